/*
 * CPage keeps one CPageTextState and hands it to CPrinter for each text, line or box it draws.
 * Text calls write their row, column, size and flags into m_state and leave them there for the
 * next call. Line and box calls run inside KeepingState, which saves m_state on a fixed stack, or
 * in a local copy when the stack is full, and then takes it back. After each text, m_nLastRight
 * takes the right end the printer measured, which a column of -1 and GetNextColumn read. Inch
 * conversions use the resolution read from the device context in the constructor.
 */
#include "controls/page.h"

#include "framework/logfile.h"
#include "platform/base/printdlg.h"
#include "platform/gdi/dc.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

CPage::CPage(int nLeft, int nTop, int nRight, int nBottom, CDC* pDC, int nMapMode)
{
    // Without a device context both resolutions stay 0, so InchesToUnits and UnitsToInches return
    // 0 for every value.
    if (pDC)
    {
        pDC->SetMapMode(nMapMode);
        m_nLogPixelsX = pDC->GetDeviceCaps(LOGPIXELSX);
        m_nLogPixelsY = pDC->GetDeviceCaps(LOGPIXELSY);
    }
    m_state.m_pDC = pDC;
    m_state.m_x = nLeft;
    m_state.m_y = nTop;
    m_state.m_nRight = m_state.m_nDefRight = nRight;
    m_state.m_nBottom = m_state.m_nDefBottom = nBottom;
    // The state points at this page's own TEXTMETRIC, so each text drawn refreshes the metrics
    // that GetNextColumn reads its widest character from.
    m_state.m_pTextMetric = &m_textMetric;
    m_nOrientation = NPlat::GetPrinterChoice().orientation;
}

CPage::~CPage() = default;

int CPage::InchesToUnits(double dInches, bool bVertical) const
{
    if (dInches <= 0.0)
        return 0;
    // Example: 0.5 inch at 300 dots per inch gives 150 units; fractions are cut off, so 0.01 inch
    // at 72 gives 0.
    return static_cast<int>(dInches * (bVertical ? m_nLogPixelsY : m_nLogPixelsX));
}

double CPage::UnitsToInches(int nUnits, bool bVertical) const
{
    const int dpi = bVertical ? m_nLogPixelsY : m_nLogPixelsX;
    if (nUnits <= 0 || dpi <= 0)
        return 0.0;
    return static_cast<double>(nUnits) / dpi;
}

bool CPage::PushState()
{
    // m_nStackTop starts at -1 and is the index of the last save, so saves succeed while it runs
    // from -1 up to 8 and fill all ten slots; an eleventh is refused.
    if (m_nStackTop + 1 >= kStackSize)
    {
        g_logErrorAct.Write("CPage: Zeichenzustand nicht gesichert, der Stapel ist voll");
        return false;
    }
    m_stack[static_cast<std::size_t>(++m_nStackTop)] = m_state;
    return true;
}

void CPage::PopState()
{
    if (m_nStackTop < 0)
        return;
    m_state = m_stack[static_cast<std::size_t>(m_nStackTop--)];
}

template <class F> void CPage::KeepingState(F draw)
{
    if (PushState())
    {
        draw();
        PopState();
        return;
    }
    // When the stack is full, a local copy still gives the caller back an unchanged state, so
    // drawing never depends on the stack having room.
    const CPageTextState kept = m_state;
    draw();
    m_state = kept;
}

int CPage::OutputText(const char* pszText, int nColumn, UINT nFlags, int nSize)
{
    // Beyond the right or bottom edge nothing is drawn, and the row comes back unchanged.
    if (nColumn > m_state.m_nRight || m_state.m_y > m_state.m_nBottom)
        return m_state.m_y;
    m_state.m_strText = pszText ? pszText : "";
    if (nSize > 0)
        m_state.m_nFontSize = nSize;
    if (nFlags != PAGE_KEEP_STYLE)
        m_state.m_nFlags = nFlags;
    // A column of -1 continues right after the last text, so several calls can fill one row.
    m_state.m_x = nColumn == -1 ? m_nLastRight : nColumn;
    m_printer.TextAt(m_state, m_dLineSpacing);
    m_nLastRight = m_state.m_nLastRight;
    // The next row is the bottom of the rectangle the printer measured for this text.
    return m_state.m_rectLast.bottom;
}

int CPage::PrintV(int nRow, int nColumn, UINT nFlags, int nSize, const char* pszFormat, va_list args)
{
    const int n = std::vsnprintf(m_szBuffer, sizeof m_szBuffer, pszFormat ? pszFormat : "", args);
    if (n < 0)
        m_szBuffer[0] = 0;
    else if (n >= kBufferSize)
    {
        // Cut at the buffer's end, but never inside a character.
        std::size_t len = std::strlen(m_szBuffer);
        // When the output is truncated, vsnprintf has written kBufferSize - 1 bytes. The loop
        // walks back over UTF-8 continuation bytes to the lead byte, whose high bits give the
        // length of its sequence.
        std::size_t lead = len;
        while (lead > 0 && (static_cast<unsigned char>(m_szBuffer[lead - 1]) & 0xC0) == 0x80)
            --lead;
        if (lead > 0 && (static_cast<unsigned char>(m_szBuffer[lead - 1]) & 0xC0) == 0xC0)
        {
            const unsigned char c = static_cast<unsigned char>(m_szBuffer[lead - 1]);
            const std::size_t need = c >= 0xF0 ? 4 : (c >= 0xE0 ? 3 : 2);
            // Example: the buffer ends with a three-byte lead followed by only one continuation
            // byte; 2 bytes are present and 3 are needed, so the cut falls just before the lead
            // byte.
            if (len - (lead - 1) < need)
                len = lead - 1;
        }
        m_szBuffer[len] = 0;
    }
    m_state.m_y = nRow;
    int nNext = OutputText(m_szBuffer, nColumn, nFlags, nSize);
    // Extra spacing adds a share of the font height: 12 points at 300 dots per inch is 50 units,
    // and a factor of 1.5 adds 25.
    if (m_dLineSpacing > 1.0)
        nNext += static_cast<int>(InchesToUnits(m_state.m_nFontSize / 72.0, true) * (m_dLineSpacing - 1.0));
    return nNext;
}

int CPage::Print(int nRow, int nColumn, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    const int nNext = PrintV(nRow, nColumn, PAGE_KEEP_STYLE, 0, pszFormat, args);
    va_end(args);
    return nNext;
}

int CPage::PrintSized(int nRow, int nColumn, UINT nFlags, int nSize, const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    const int nNext = PrintV(nRow, nColumn, nFlags, nSize, pszFormat, args);
    va_end(args);
    return nNext;
}

double CPage::SetLineSpacing(double dFactor)
{
    const double old = m_dLineSpacing;
    if (dFactor > 0.0)
        m_dLineSpacing = dFactor;
    return old;
}

CString CPage::SetFontName(const char* pszName)
{
    const CString old = m_state.m_strFaceName;
    if (pszName)
        m_state.m_strFaceName = pszName;
    return old;
}

double CPage::GetNextColumn(BOOL bInches, BOOL bPlusChar)
{
    // The widest character is added so that the next text starts a full character clear of the
    // last one.
    const int nUnits = m_nLastRight + (bPlusChar ? m_textMetric.tmMaxCharWidth : 0);
    return bInches ? UnitsToInches(nUnits, false) : static_cast<double>(nUnits);
}

COLORREF CPage::SetTextColor(COLORREF color)
{
    return m_state.m_pDC ? m_state.m_pDC->SetTextColor(color) : 0;
}

int CPage::SetFontSize(int nPoints)
{
    const int old = m_state.m_nFontSize;
    m_state.m_nFontSize = nPoints;
    return old;
}

namespace
{
// A value above 0 sets the edge and -1 restores the default; 0 and any other value leave the edge
// unchanged, so 0 only reads it.
int SetEdge(int& nEdge, int nDefault, int nValue)
{
    const int old = nEdge;
    if (nValue > 0)
        nEdge = nValue;
    else if (nValue == -1)
        nEdge = nDefault;
    return old;
}
} // namespace

int CPage::SetRightEdge(int nValue)
{
    return SetEdge(m_state.m_nRight, m_state.m_nDefRight, nValue);
}

int CPage::SetBottomEdge(int nValue)
{
    return SetEdge(m_state.m_nBottom, m_state.m_nDefBottom, nValue);
}

void CPage::DrawLine(int y1, int x1, int y2, int x2, int nPenWidth, UINT nLineStyle)
{
    KeepingState([&] {
        if (nLineStyle != PAGE_KEEP_STYLE)
            m_state.m_nLineStyle = nLineStyle;
        m_state.m_x = x1;
        m_state.m_y = y1;
        m_state.m_nRight = x2;
        m_state.m_nBottom = y2;
        m_printer.Polyline(m_state, nPenWidth);
    });
}

void CPage::DrawBox(int nTop, int nLeft, int nBottom, int nRight, int nPenWidth, UINT nFillStyle, UINT nLineStyle)
{
    KeepingState([&] {
        if (nFillStyle != PAGE_KEEP_STYLE)
            m_state.m_nFillStyle = nFillStyle;
        if (nLineStyle != PAGE_KEEP_STYLE)
            m_state.m_nLineStyle = nLineStyle;
        m_state.m_x = nLeft;
        m_state.m_y = nTop;
        m_state.m_nRight = nRight;
        m_state.m_nBottom = nBottom;
        m_printer.FilledPolygon(m_state, nPenWidth);
    });
}

int CPage::PrintFramedText(const char* pszText, BOOL bTicked, int nRow, int nColumn, int nSize, int nMode,
                           int nPenWidth, UINT nFillStyle, UINT nFlags)
{
    if (nMode != 0)
        return nRow;
    // The box side is nSize points: at 600 dots per inch, 10 points gives 83 units, and the text
    // starts two box widths to the right.
    const double dSide = nSize / 72.0;
    const int u = InchesToUnits(dSide, false);
    const int v = InchesToUnits(dSide, true);
    int nNext = nRow;
    KeepingState([&] {
        // The text is printed as it is, never read as a format.
        nNext = PrintSized(nRow, nColumn + 2 * u, nFlags, nSize, "%s", pszText ? pszText : "");
        // The empty frame is drawn with no fill; a tick then either fills the same square or
        // crosses it from corner to corner.
        DrawBox(nRow, nColumn, nRow + v, nColumn + u, nPenWidth, 0, 0);
        if (!bTicked)
            return;
        if (nFillStyle != 0)
            DrawBox(nRow, nColumn, nRow + v, nColumn + u, nPenWidth, nFillStyle, 0);
        else
        {
            DrawLine(nRow, nColumn, nRow + v, nColumn + u, nPenWidth, 0);
            DrawLine(nRow + v, nColumn, nRow, nColumn + u, nPenWidth, 0);
        }
    });
    return nNext;
}
