/*
 * CPrinter turns a CPageTextState into drawing on its device context: a text in a font built from
 * the state's size, face and flags, a line from (m_x, m_y) to (m_nRight, m_nBottom), or a
 * rectangle over the same corners. Two helpers map the fill and line style bits to stock brushes
 * and pen styles. TextAt works in device pixels between SaveDC and RestoreDC. It then writes the
 * measured rectangle of the text back into the state in the caller's logical units, and the page
 * reads its next row and column from there.
 */
#include "controls/printer.h"

#include "platform/gdi/dc.h"

namespace
{
int FillBrush(UINT nFill)
{
    // The bits are tested in this order, so with several set the first one wins; no fill bit gives
    // a hollow brush, and only the outline is drawn.
    if (nFill & PFS_GRAY)
        return GRAY_BRUSH;
    if (nFill & PFS_LTGRAY)
        return LTGRAY_BRUSH;
    if (nFill & PFS_DKGRAY)
        return DKGRAY_BRUSH;
    if (nFill & PFS_BLACK)
        return BLACK_BRUSH;
    return HOLLOW_BRUSH;
}

// Box outlines know dash and dot only.
int PenStyle(UINT nLineStyle, bool bBox)
{
    if (nLineStyle & PLS_DASH)
        return PS_DASH;
    if (nLineStyle & PLS_DOT)
        return PS_DOT;
    if (!bBox && (nLineStyle & PLS_DASHDOT))
        return PS_DASHDOT;
    if (!bBox && (nLineStyle & PLS_DASHDOTDOT))
        return PS_DASHDOTDOT;
    return PS_SOLID;
}

} // namespace

UINT CPrinter::TextFormat(UINT nFlags)
{
    UINT format = DT_NOPREFIX;
    // Centring wins over right alignment. Without single-line, text wraps at words, and a last
    // line that only partly fits is not shown.
    if (nFlags & PTF_CENTER)
        format |= DT_CENTER;
    else if (nFlags & PTF_RIGHT)
        format |= DT_RIGHT;
    if (nFlags & PTF_VCENTER)
        format |= DT_VCENTER;
    if (nFlags & PTF_EXPANDTABS)
        format |= DT_EXPANDTABS;
    if (nFlags & PTF_NOCLIP)
        format |= DT_NOCLIP;
    format |= (nFlags & PTF_SINGLELINE) ? DT_SINGLELINE : DT_WORDBREAK | DT_EDITCONTROL;
    return format;
}

void CPrinter::TextAt(CPageTextState& state, double /*dLineSpacing*/)
{
    if (state.m_strText.IsEmpty() || !state.m_pDC)
        return;
    CDC& dc = *state.m_pDC;
    CRect rect(state.m_x, state.m_y, state.m_nRight, state.m_nBottom);
    dc.LPtoDP(&rect);
    const int nSaved = dc.SaveDC();
    // Text mapping with both origins at 0 makes the device rectangle and the font height plain
    // pixels.
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);

    LOGFONT lf;
    // A negative height asks for the character height: 10 points at 600 dots per inch gives -83.
    lf.lfHeight = -MulDiv(state.m_nFontSize, dc.GetDeviceCaps(LOGPIXELSY), 72);
    lf.lfWeight = (state.m_nFlags & PTF_BOLD) ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = (state.m_nFlags & PTF_ITALIC) ? 1 : 0;
    lf.lfUnderline = (state.m_nFlags & PTF_UNDERLINE) ? 1 : 0;
    lf.lfStrikeOut = (state.m_nFlags & PTF_STRIKEOUT) ? 1 : 0;
    NPlat::SetFaceName(lf, state.m_strFaceName.GetString());
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* pOldFont = dc.SelectObject(&font);

    const UINT format = TextFormat(state.m_nFlags);
    // A rectangle with right and bottom at 0 has no extent, so it is first sized to the text.
    if (rect.right == 0 && rect.bottom == 0)
        dc.DrawText(state.m_strText, &rect, format | DT_CALCRECT);

    if (state.m_nFlags & PTF_BOX)
    {
        CGdiObject* pOldBrush = dc.SelectStockObject(FillBrush(state.m_nFillStyle));
        dc.Rectangle(rect);
        dc.SelectObject(pOldBrush);
        // On a black or dark grey fill the text turns white so that it stays readable.
        if (state.m_nFillStyle & (PFS_BLACK | PFS_DKGRAY))
            dc.SetTextColor(RGB(255, 255, 255));
    }
    // The text lies on its box, not on a background of its own.
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(state.m_strText, &rect, format);

    CRect measured = rect;
    // The drawn text is measured again; its real right end and bottom become the page's next
    // column and row.
    dc.DrawText(state.m_strText, &measured, format | DT_CALCRECT);
    if (state.m_pTextMetric)
        dc.GetTextMetrics(state.m_pTextMetric);

    // Font, colour, background mode and mapping as they were.
    dc.SelectObject(pOldFont);
    // The restore comes before the conversion to logical units, so the measured rectangle is
    // converted in the caller's mapping, not in the pixel mapping used for drawing.
    dc.RestoreDC(nSaved);
    dc.DPtoLP(&measured);
    state.m_nLastHeight = measured.Height();
    state.m_nLastRight = measured.right;
    state.m_rectLast = measured;
}

void CPrinter::Polyline(CPageTextState& state, int nPenWidth)
{
    if (!state.m_pDC)
        return;
    // Lines are always black; only their style and width vary.
    CPen pen(PenStyle(state.m_nLineStyle, false), nPenWidth, RGB(0, 0, 0));
    CPen* pOld = state.m_pDC->SelectObject(&pen);
    const POINT points[2] = {{state.m_x, state.m_y}, {state.m_nRight, state.m_nBottom}};
    state.m_pDC->Polyline(points, 2);
    state.m_pDC->SelectObject(pOld);
}

void CPrinter::FilledPolygon(CPageTextState& state, int nPenWidth)
{
    if (!state.m_pDC)
        return;
    CDC& dc = *state.m_pDC;
    CGdiObject* pOldBrush = dc.SelectStockObject(FillBrush(state.m_nFillStyle));
    CPen pen(PenStyle(state.m_nLineStyle, true), nPenWidth, RGB(0, 0, 0));
    CPen* pOldPen = dc.SelectObject(&pen);
    // The corners run clockwise from (m_x, m_y) to (m_nRight, m_nBottom), so the polygon is the
    // upright rectangle between them, outlined with the pen and filled with the brush.
    const POINT corners[4] = {{state.m_x, state.m_y},
                              {state.m_nRight, state.m_y},
                              {state.m_nRight, state.m_nBottom},
                              {state.m_x, state.m_nBottom}};
    dc.Polygon(corners, 4);
    dc.SelectObject(pOldPen);
    dc.SelectObject(pOldBrush);
}
