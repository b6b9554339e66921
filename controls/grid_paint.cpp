// CGrid: painting of the background, the heading and data cells and the grid lines.
#include "controls/grid.h"

namespace
{
// Cell rectangles are inclusive; fills take one pixel more to the right and bottom.
CRect Fill(const CRect& cell)
{
    // Example: a cell with left 10 and right 19 becomes right 20. Fills treat right as exclusive,
    // so pixels 10 through 19 are covered.
    return CRect(cell.left, cell.top, cell.right + 1, cell.bottom + 1);
}

// Tests the filled extent, so a cell whose last pixel alone lies in the clip is still painted.
bool Meets(const CRect& cell, const CRect& clip)
{
    CRect r;
    return r.IntersectRect(Fill(cell), clip) != FALSE;
}

void FillPart(CDC* pDC, const CRect& clip, const CRect& part, COLORREF color)
{
    CRect r;
    // An empty overlap with the clip paints nothing.
    if (r.IntersectRect(clip, part))
        pDC->FillSolidRect(r, color);
}

// Cell texts are shown as they are: "&" is never a mnemonic in a cell.
constexpr UINT kCellTextFormat = DT_NOPREFIX;
} // namespace

// PaintGrid and RedrawCell draw horizontal lines for modes 1 and 3 and vertical lines for modes 2
// and 3. Other values draw none.
void CGrid::SetGridLines(int nMode)
{
    m_nGridLines = nMode;
    if (GetWidget())
        Invalidate();
}

// Turning redraw back on from off invalidates once. While it is off, both cell painters return
// without drawing. Scroll bars are updated whenever asked, whichever way bAllow goes.
void CGrid::SetRedraw(BOOL bAllow, BOOL bResetScrollBars)
{
    if (bAllow && !m_bRedraw && GetWidget())
        Invalidate();
    m_bRedraw = bAllow != FALSE;
    if (bResetScrollBars)
        UpdateScrollBars();
}

void CGrid::PaintGrid(CDC* pDC)
{
    CRect clip;
    if (!pDC || pDC->GetClipBox(&clip) == NULLREGION)
        return;

    const int fixedW = GetFixedColumnsWidth(), fixedH = GetFixedRowsHeight();
    const CGridCellRange vis = GetVisibleDataRange();
    int scrolledIn = 0;
    // TopColumn reports in scrolledIn how many pixels of the first visible column lie hidden left
    // of the heading columns' edge.
    TopColumn(&scrolledIn);
    // right and bottom close the painted cell area. Example: fixed width 50, scrolledIn 20, and
    // visible widths 80 and 60 give right 170.
    int right = fixedW - scrolledIn, bottom = fixedH;
    for (int c = vis.minCol; c >= 0 && c <= vis.maxCol; ++c)
        right += m_colWidths[static_cast<std::size_t>(c)];
    for (int r = vis.minRow; r >= 0 && r <= vis.maxRow; ++r)
        bottom += m_rowHeights[static_cast<std::size_t>(r)];

    // Heading bands, the data area, and then grid background right of and below the cells. Every
    // fill is cut to the clip.
    FillPart(pDC, clip, CRect(clip.left, clip.top, fixedW, bottom), m_crFixedBk);
    FillPart(pDC, clip, CRect(fixedW, clip.top, right, fixedH), m_crFixedBk);
    FillPart(pDC, clip, CRect(fixedW, fixedH, right, bottom), m_crTextBk);
    FillPart(pDC, clip, CRect(right, clip.top, clip.right, clip.bottom), m_crGridBk);
    FillPart(pDC, clip, CRect(clip.left, bottom, right, clip.bottom), m_crGridBk);

    // Column and row spans: the fixed ones, then the visible ones after them.
    struct SSpan
    {
        int index, start, size;
    };
    // Fixed items start at 0, and visible ones follow them, shifted back by in. Example: a fixed
    // height of 20 and visible heights 30 and 30 give starts 20 and 50. Only columns pass a shift.
    auto spans = [](const std::vector<int>& sizes, int fixed, int first, int last, int in) {
        std::vector<SSpan> fixedSpans, visible;
        int pos = 0;
        for (int i = 0; i < fixed; ++i)
        {
            fixedSpans.push_back({i, pos, sizes[static_cast<std::size_t>(i)]});
            pos += sizes[static_cast<std::size_t>(i)];
        }
        pos -= in;
        for (int i = first; i >= 0 && i <= last; ++i)
        {
            visible.push_back({i, pos, sizes[static_cast<std::size_t>(i)]});
            pos += sizes[static_cast<std::size_t>(i)];
        }
        return std::pair(fixedSpans, visible);
    };
    const auto [fixedRows, visRows] = spans(m_rowHeights, m_nFixedRows, vis.minRow, vis.maxRow, 0);
    const auto [fixedCols, visCols] = spans(m_colWidths, m_nFixedCols, vis.minCol, vis.maxCol, scrolledIn);

    auto paint = [&](const std::vector<SSpan>& rows, const std::vector<SSpan>& cols, bool heading) {
        for (const SSpan& r : rows)
            for (const SSpan& c : cols)
            {
                const CRect rect(c.start, r.start, c.start + c.size - 1, r.start + r.size - 1);
                if (!Meets(rect, clip))
                    continue;
                if (heading)
                    PaintHeadingCell(pDC, r.index, c.index, rect, false);
                else
                    PaintDataCell(pDC, r.index, c.index, rect, false);
            }
    };
    // Order matters: column headings and data cells first, then the left band refilled, then
    // corner and row headings, which cover any part of a partly scrolled column.
    paint(fixedRows, visCols, true);
    paint(visRows, visCols, false);
    // The row headings last: what a column scrolled in at the left drew there goes under them.
    if (scrolledIn > 0)
        FillPart(pDC, clip, CRect(clip.left, clip.top, fixedW, bottom), m_crFixedBk);
    paint(fixedRows, fixedCols, true);
    paint(visRows, fixedCols, true);

    CPen pen;
    // If the pen cannot be created, the cells stay painted but no grid lines are drawn.
    if (!pen.CreatePen(PS_SOLID, 0, m_crGridLine))
        return;
    CPen* old = pDC->SelectObject(&pen);
    // Each vertical line sits on the last pixel column of its cell, from below the heading rows to
    // the bottom of the cells. The horizontal lines below mirror this.
    if (m_nGridLines == 2 || m_nGridLines == 3)
    {
        pDC->MoveTo(fixedW - 1, fixedH);
        pDC->LineTo(fixedW - 1, bottom);
        for (const SSpan& c : visCols)
        {
            pDC->MoveTo(c.start + c.size - 1, fixedH);
            pDC->LineTo(c.start + c.size - 1, bottom);
        }
    }
    if (m_nGridLines == 1 || m_nGridLines == 3)
    {
        pDC->MoveTo(fixedW, fixedH - 1);
        pDC->LineTo(right, fixedH - 1);
        for (const SSpan& r : visRows)
        {
            pDC->MoveTo(fixedW, r.start + r.size - 1);
            pDC->LineTo(right, r.start + r.size - 1);
        }
    }
    pDC->SelectObject(old);
}

bool CGrid::PaintHeadingCell(CDC* pDC, int nRow, int nCol, CRect rect, bool bErase)
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    if (!m_bRedraw || !cell || !pDC)
        return false;
    // A custom background forces an erase, even when the caller passed false. When printing,
    // nothing is ever filled.
    if (cell->backColor != CLR_GRID_DEFAULT)
        bErase = true;
    if (!pDC->IsPrinting() && bErase)
        pDC->FillSolidRect(Fill(rect), cell->backColor != CLR_GRID_DEFAULT ? cell->backColor : m_crFixedBk);

    pDC->SetTextColor(cell->textColor != CLR_GRID_DEFAULT ? cell->textColor : m_crFixedText);
    // Headings in the focus cell's row or column get semibold text and a raised edge. The others
    // get a light top-left and dark bottom-right bevel.
    const bool inFocusLine = IsValid(m_focus) && (nRow == m_focus.row || nCol == m_focus.col);
    // The font is copied by value, so the weight change does not touch the cell's own font.
    LOGFONT lf = cell->font.Get();
    if (inFocusLine)
        lf.lfWeight = FW_SEMIBOLD;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = pDC->SelectObject(&font);

    if (!inFocusLine)
    {
        CPen light(PS_SOLID, 0, GetSysColor(COLOR_BTNHIGHLIGHT));
        CPen dark(PS_SOLID, 0, GetSysColor(COLOR_3DDKSHADOW));
        CPen* oldPen = pDC->SelectObject(&light);
        pDC->MoveTo(rect.right, rect.top);
        pDC->LineTo(rect.left, rect.top);
        pDC->LineTo(rect.left, rect.bottom);
        pDC->SelectObject(&dark);
        pDC->MoveTo(rect.right, rect.top);
        pDC->LineTo(rect.right, rect.bottom);
        pDC->LineTo(rect.left, rect.bottom);
        pDC->SelectObject(oldPen);
    }
    else
    {
        CRect edge = Fill(rect);
        pDC->DrawEdge(&edge, EDGE_RAISED, BF_RECT);
    }
    // The text area is inset one pixel for the bevel, then by m_nMargin horizontally.
    rect.DeflateRect(1, 1);

    pDC->SetBkMode(TRANSPARENT);
    rect.DeflateRect(m_nMargin, 0);
    pDC->DrawText(cell->text, &rect, cell->format | kCellTextFormat);
    pDC->SelectObject(oldFont);
    return true;
}

// The erase flag is unused: the background is always filled.
bool CGrid::PaintDataCell(CDC* pDC, int nRow, int nCol, CRect rect, bool)
{
    const CGridCellRec* cell = Cell(nRow, nCol);
    if (!m_bRedraw || !cell || !pDC)
        return false;
    const COLORREF back = cell->backColor != CLR_GRID_DEFAULT ? cell->backColor : m_crTextBk;
    COLORREF text = cell->textColor != CLR_GRID_DEFAULT ? cell->textColor : m_crText;
    pDC->SetBkMode(TRANSPARENT);

    const bool printing = pDC->IsPrinting() != FALSE;
    const bool focus = (cell->state & GVIS_FOCUSED) != 0;
    auto frame = [pDC](const CRect& r) {
        CGdiObject* oldPen = pDC->SelectStockObject(BLACK_PEN);
        CGdiObject* oldBrush = pDC->SelectStockObject(HOLLOW_BRUSH);
        pDC->Rectangle(r);
        pDC->SelectObject(oldPen);
        pDC->SelectObject(oldBrush);
    };
    // On screen a focused cell gets inverted background and text, for example white becoming
    // black, inside a two-pixel black frame. A selected cell uses the system highlight colours.
    if (focus && !printing)
    {
        pDC->FillSolidRect(Fill(rect), back ^ 0xFFFFFF);
        frame(rect);
        text ^= 0xFFFFFF;
        rect.DeflateRect(1, 1);
        frame(rect);
    }
    else if ((cell->state & GVIS_SELECTED) && !printing)
    {
        pDC->FillSolidRect(Fill(rect), GetSysColor(COLOR_HIGHLIGHT));
        text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    }
    else
    {
        pDC->FillSolidRect(Fill(rect), back);
        // While printing, a focused cell keeps its background and its text becomes back XOR
        // 0xF0F0F0. Example: white gives 0x0F0F0F.
        if (focus)
            text = back ^ 0xF0F0F0;
    }
    pDC->SetTextColor(text);

    CFont font;
    font.CreateFontIndirect(&cell->font.Get());
    CFont* oldFont = pDC->SelectObject(&font);
    rect.DeflateRect(m_nMargin, 0);
    // Columns for which Elides returns true shorten long text with a path ellipsis.
    pDC->DrawText(cell->text, &rect, cell->format | kCellTextFormat | (Elides(nCol) ? DT_PATH_ELLIPSIS : 0));
    pDC->SelectObject(oldFont);
    return true;
}

BOOL CGrid::RedrawCell(int nRow, int nCol, CDC* pDC)
{
    CRect rect;
    if (!m_bRedraw || !IsCellVisible(nRow, nCol) || !GetCellRect(nRow, nCol, &rect))
        return FALSE;
    // A cell of a column scrolled in at the left is painted with the row headings over it.
    if (!pDC || (nCol >= m_nFixedCols && rect.left < GetFixedColumnsWidth()))
    {
        // Widgets paint in their paint event: the cell is painted there.
        const CRect area = Fill(rect);
        InvalidateRect(&area);
        return TRUE;
    }
    const bool heading = nRow < m_nFixedRows || nCol < m_nFixedCols;
    const bool painted =
        heading ? PaintHeadingCell(pDC, nRow, nCol, rect, true) : PaintDataCell(pDC, nRow, nCol, rect, true);
    // The cell's own bottom and right grid lines are drawn again, since the erasing fill covered
    // them.
    CPen pen(PS_SOLID, 0, m_crGridLine);
    CPen* old = pDC->SelectObject(&pen);
    if (m_nGridLines == 1 || m_nGridLines == 3)
    {
        pDC->MoveTo(rect.left, rect.bottom);
        pDC->LineTo(rect.right + 1, rect.bottom);
    }
    if (m_nGridLines == 2 || m_nGridLines == 3)
    {
        pDC->MoveTo(rect.right, rect.top);
        pDC->LineTo(rect.right, rect.bottom + 1);
    }
    pDC->SelectObject(old);
    return painted ? TRUE : FALSE;
}
