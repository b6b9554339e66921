// CGrid: row and column sizes, fitting and stretching, measuring, geometry and scroll bars.
#include "controls/grid.h"
#include "platform/ui/sysparams.h"
#include "platform/ui/wnd_widget.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{
int Sum(const std::vector<int>& sizes, int from, int to)
{
    int total = 0;
    for (int i = std::max(from, 0); i < to && i < static_cast<int>(sizes.size()); ++i)
        total += sizes[static_cast<std::size_t>(i)];
    return total;
}

// The first index >= first at which the sizes from first on add up to at least pos, at most last.
int FirstAtPos(const std::vector<int>& sizes, int first, int last, int pos)
{
    int i = first, total = 0;
    while (total < pos && i < last)
        total += sizes[static_cast<std::size_t>(i++)];
    return i;
}
} // namespace

int CGrid::GetRowHeight(int nRow) const
{
    return IsValidRow(nRow) ? m_rowHeights[static_cast<std::size_t>(nRow)] : -1;
}

int CGrid::GetColumnWidth(int nCol) const
{
    return nCol >= 0 && nCol < m_nCols ? m_colWidths[static_cast<std::size_t>(nCol)] : -1;
}

BOOL CGrid::SetRowHeight(int nRow, int nHeight)
{
    if (!IsValidRow(nRow) || nHeight < 0)
        return FALSE;
    m_rowHeights[static_cast<std::size_t>(nRow)] = nHeight;
    return TRUE;
}

BOOL CGrid::SetColumnWidth(int nCol, int nWidth)
{
    if (nCol < 0 || nCol >= m_nCols || nWidth < 0)
        return FALSE;
    m_colWidths[static_cast<std::size_t>(nCol)] = nWidth;
    // Widths set from outside: the next stretch shares the room as they say.
    if (nCol >= m_nFixedCols)
        m_stretchTargets.clear();
    return TRUE;
}

int CGrid::GetAllColumnsWidth() const
{
    return Sum(m_colWidths, 0, m_nCols);
}

int CGrid::GetAllRowsHeight() const
{
    return Sum(m_rowHeights, 0, m_nRows);
}

int CGrid::GetFixedRowsHeight() const
{
    return Sum(m_rowHeights, 0, m_nFixedRows);
}

int CGrid::GetFixedColumnsWidth() const
{
    return Sum(m_colWidths, 0, m_nFixedCols);
}

CSize CGrid::MeasureCell(int nRow, int nCol, CDC* pDC)
{
    if (!pDC)
        return CSize();
    const CGridCellRec* cell = Cell(nRow, nCol);
    LOGFONT lf = cell ? cell->font.Get() : m_logFont;
    if (nRow < m_nFixedRows || nCol < m_nFixedCols)
        lf.lfWeight = FW_SEMIBOLD;
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* old = pDC->SelectObject(&font);
    const CSize extent = pDC->GetTextExtent(cell ? cell->text : CString());
    pDC->SelectObject(old);
    return {extent.cx + 4 * m_nMargin, extent.cy + 2 * m_nMargin};
}

CSize CGrid::MeasureText(const CString& text)
{
    LOGFONT lf = m_logFont;
    lf.lfWeight = FW_SEMIBOLD;
    CFont font;
    font.CreateFontIndirect(&lf);
    CDC* dc = MeasureDC();
    CFont* old = dc->SelectObject(&font);
    const CSize extent = dc->GetTextExtent(text);
    dc->SelectObject(old);
    return {extent.cx + 2 * m_nMargin, extent.cy + 2 * m_nMargin};
}

CGrid::SCharWidths& CGrid::CharWidths(const CGridCellFont& cellFont, bool bBold)
{
    for (const auto& pWidths : m_charWidths)
        if (pWidths->cellFont == cellFont && pWidths->bBold == bBold)
            return *pWidths;
    auto pWidths = std::make_unique<SCharWidths>();
    pWidths->cellFont = cellFont;
    pWidths->bBold = bBold;
    LOGFONT lf = cellFont.Get();
    if (bBold)
        lf.lfWeight = FW_SEMIBOLD;
    pWidths->font.CreateFontIndirect(&lf);
    std::fill(std::begin(pWidths->low), std::end(pWidths->low), -1);
    return *m_charWidths.emplace_back(std::move(pWidths));
}

namespace
{
// The code point of the UTF-8 sequence at text[i] and its length in bytes; length 0 for a
// sequence that is not UTF-8.
std::pair<char32_t, std::size_t> NextChar(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead < 0x80)
        return {lead, 1};
    const std::size_t n = lead >= 0xF0 && lead < 0xF8 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > text.size())
        return {0, 0};
    char32_t ch = lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
    {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
            return {0, 0};
        ch = (ch << 6) | (next & 0x3F);
    }
    return {ch, n};
}
} // namespace

int CGrid::CellTextWidth(int nRow, int nCol, const CGridCellRec& cell)
{
    CDC* dc = MeasureDC();
    // Headings are few: measured whole.
    if (nRow < m_nFixedRows)
        return MeasureCell(nRow, nCol, dc).cx;
    // A text as wide as its characters: as GDI measures, without kerning, so never narrower than
    // it is drawn. Each character is measured once per font, not each text in each layout.
    SCharWidths& widths = CharWidths(cell.font, nCol < m_nFixedCols);
    const std::string_view text = cell.text.Str();
    int width = 0;
    for (std::size_t i = 0; i < text.size();)
    {
        const auto [ch, n] = NextChar(text, i);
        if (n == 0)
            return MeasureCell(nRow, nCol, dc).cx;
        int* known = ch < 256 ? &widths.low[ch] : nullptr;
        if (!known)
            if (auto it = widths.high.find(ch); it != widths.high.end())
                known = &it->second;
        if (!known || *known < 0)
        {
            CFont* old = dc->SelectObject(&widths.font);
            const int measured = static_cast<int>(dc->GetTextExtent(CString(text.substr(i, n))).cx);
            dc->SelectObject(old);
            if (!known)
                known = &widths.high.emplace(ch, measured).first->second;
            *known = measured;
        }
        width += *known;
        i += n;
    }
    return width + 4 * m_nMargin;
}

void CGrid::ColumnTextsChanged(int nCol)
{
    if (nCol < 0)
        m_colTextWidths.clear();
    else if (nCol < static_cast<int>(m_colTextWidths.size()))
        m_colTextWidths[static_cast<std::size_t>(nCol)] = -1;
}

void CGrid::MeasureChanged()
{
    m_charWidths.clear();
    ColumnTextsChanged(-1);
}

int CGrid::TextWidth(int nCol)
{
    if (nCol < 0 || nCol >= m_nCols)
        return 0;
    m_colTextWidths.resize(static_cast<std::size_t>(m_nCols), -1);
    int& known = m_colTextWidths[static_cast<std::size_t>(nCol)];
    if (known >= 0)
        return known;
    int width = 0;
    for (int r = 0; r < m_nRows; ++r)
        width = std::max(width, CellTextWidth(r, nCol, *Cell(r, nCol)));
    known = width;
    return width;
}

BOOL CGrid::FitColumnToText(int nCol)
{
    if (nCol < 0 || nCol >= m_nCols)
        return FALSE;
    m_colWidths[static_cast<std::size_t>(nCol)] = TextWidth(nCol);
    UpdateScrollBars();
    return TRUE;
}

BOOL CGrid::FitRowToText(int nRow)
{
    if (!IsValidRow(nRow))
        return FALSE;
    CDC* dc = MeasureDC();
    int height = 0;
    for (int c = 0; c < m_nCols; ++c)
        height = std::max<int>(height, MeasureCell(nRow, c, dc).cy);
    m_rowHeights[static_cast<std::size_t>(nRow)] = height;
    UpdateScrollBars();
    return TRUE;
}

void CGrid::FitAllColumnsToText()
{
    for (int c = 0; c < m_nCols; ++c)
        FitColumnToText(c);
}

void CGrid::FitColumnsToText()
{
    if (m_nCols <= m_nFixedCols)
        return;
    for (int c = 1; c < m_nCols - m_nFixedCols; ++c)
        FitColumnToText(c);
    // The last column takes what is left, and never less than its texts need.
    int& last = m_colWidths[static_cast<std::size_t>(m_nCols - 1)];
    last = std::max(last, TextWidth(m_nCols - 1));
    CRect client;
    GetClientRect(&client);
    const int free = client.Width() - GetAllColumnsWidth();
    if (free > 0)
        last += free;
    UpdateScrollBars();
    InvalidateIfPainting();
}

void CGrid::StretchColumnsToWindow()
{
    if (m_nCols <= m_nFixedCols)
        return;
    // The columns of width 0 share the room. When there are none, the columns that shared it the
    // last time do so again (after new rows, say), or every data column once a width was set.
    std::vector<int> zero;
    for (int c = m_nFixedCols; c < m_nCols; ++c)
        if (m_colWidths[static_cast<std::size_t>(c)] == 0)
            zero.push_back(c);
    if (!zero.empty())
        m_stretchTargets = std::move(zero);
    m_bStretched = true;
    Stretch();
}

int CGrid::WindowWidthFor(int nColumnsWidth) const
{
    CRect client;
    GetClientRect(&client);
    const QWidget* widget = GetWidget();
    int extra = widget ? widget->width() - client.Width() : 0;
    if (m_nVScrollMax == 0)
        extra += GetSystemMetrics(SM_CXVSCROLL);
    return nColumnsWidth + extra;
}

void CGrid::AskForColumnsWidth()
{
    auto* widget = dynamic_cast<CWndWidget*>(GetWidget());
    if (!widget)
        return;
    int width = GetFixedColumnsWidth();
    for (int c = m_nFixedCols; c < m_nCols; ++c)
        width += TextWidth(c);
    widget->SetSizeHint(QSize(WindowWidthFor(width), widget->sizeHint().height()));
}

void CGrid::KeepHeadingsInView()
{
    QWidget* widget = GetWidget();
    if (!widget)
        return;
    CDC* dc = MeasureDC();
    int width = GetFixedColumnsWidth();
    for (int c = m_nFixedCols; c < m_nCols; ++c)
        width += MeasureCell(0, c, dc).cx;
    widget->setMinimumWidth(WindowWidthFor(width));
}

void CGrid::Stretch()
{
    CRect client;
    GetClientRect(&client);
    m_nStretchedWidth = client.Width();

    // No column narrower than its heading and its widest text.
    std::vector<int> floors(static_cast<std::size_t>(m_nCols), 0);
    for (int c = m_nFixedCols; c < m_nCols; ++c)
    {
        floors[static_cast<std::size_t>(c)] = TextWidth(c);
        int& width = m_colWidths[static_cast<std::size_t>(c)];
        width = std::max(width, floors[static_cast<std::size_t>(c)]);
    }
    int free = client.Width() - GetAllColumnsWidth();
    std::vector<int> targets;
    for (int c : m_stretchTargets)
        if (c >= m_nFixedCols && c < m_nCols)
            targets.push_back(c);
    if (targets.empty())
        for (int c = m_nFixedCols; c < m_nCols; ++c)
            targets.push_back(c);
    if (free > 0)
    {
        // Shared out, the remainder one pixel each to the last ones (the heading column and
        // the columns not shared keep their width).
        const int n = static_cast<int>(targets.size());
        const int share = free / n;
        const int remainder = free % n;
        for (int i = 0; i < n; ++i)
            m_colWidths[static_cast<std::size_t>(targets[static_cast<std::size_t>(i)])] +=
                share + (i >= n - remainder ? 1 : 0);
    }
    // Too wide: the columns wider than their texts give back alike, as far as their texts allow;
    // what is still too wide scrolls sideways.
    while (free < 0)
    {
        std::vector<int> slack;
        for (int c = m_nFixedCols; c < m_nCols; ++c)
            if (m_colWidths[static_cast<std::size_t>(c)] > floors[static_cast<std::size_t>(c)])
                slack.push_back(c);
        if (slack.empty())
            break;
        const int share = std::max(1, -free / static_cast<int>(slack.size()));
        for (auto it = slack.rbegin(); it != slack.rend() && free < 0; ++it)
        {
            int& width = m_colWidths[static_cast<std::size_t>(*it)];
            const int give = std::min({share, width - floors[static_cast<std::size_t>(*it)], -free});
            width -= give;
            free += give;
        }
    }
    // Still too wide: the columns that elide their texts give back, the last first, down to
    // their headings.
    for (int c = m_nCols - 1; c >= m_nFixedCols && free < 0; --c)
    {
        if (!Elides(c))
            continue;
        int heading = 0;
        for (int r = 0; r < m_nFixedRows; ++r)
            heading = std::max(heading, CellTextWidth(r, c, *Cell(r, c)));
        int& width = m_colWidths[static_cast<std::size_t>(c)];
        const int give = std::min(std::max(0, width - heading), -free);
        width -= give;
        free += give;
    }
    UpdateScrollBars();
    InvalidateIfPainting();
}

bool CGrid::Elides(int nCol) const
{
    const CGridColumnDesc* pDesc = m_columns.GetAt(nCol);
    return pDesc && (pDesc->m_nFlags & GRIDCOL_ELIDE) != 0;
}

int CGrid::ScrollPos(int nBar) const
{
    return GetWidget() ? GetScrollPos(nBar) : 0;
}

CGridCellPos CGrid::GetTopLeftDataCell() const
{
    return CGridCellPos(FirstAtPos(m_rowHeights, m_nFixedRows, m_nRows - 1, ScrollPos(SB_VERT)), TopColumn(nullptr));
}

int CGrid::TopColumn(int* pScrolledIn) const
{
    const int pos = ScrollPos(SB_HORZ);
    if (pScrolledIn)
        *pScrolledIn = 0;
    // The column that holds the position. One wider than the data area is shown from inside, so
    // that its end can be scrolled to, and so is any at the bar's end, so that the last column
    // ends at the right edge; any other begins at the left edge.
    int c = m_nFixedCols, edge = 0;
    while (c < m_nCols - 1 && edge + m_colWidths[static_cast<std::size_t>(c)] <= pos)
        edge += m_colWidths[static_cast<std::size_t>(c++)];
    if (c < m_nCols && pos > edge)
    {
        CRect client;
        GetClientRect(&client);
        const int page = client.Width() - GetFixedColumnsWidth();
        const int over = m_colWidths[static_cast<std::size_t>(c)] - page;
        const bool atEnd = pos >= Sum(m_colWidths, m_nFixedCols, m_nCols) - page;
        if ((over > 0 && pos - edge <= over) || atEnd)
        {
            if (pScrolledIn)
                *pScrolledIn = pos - edge;
            return c;
        }
    }
    return FirstAtPos(m_colWidths, m_nFixedCols, m_nCols - 1, pos);
}

CGridCellRange CGrid::GetVisibleDataRange(bool bFullyVisible) const
{
    CRect client;
    GetClientRect(&client);
    const CGridCellPos tl = GetTopLeftDataCell();
    int scrolledIn = 0;
    TopColumn(&scrolledIn);
    // The last index whose far edge first reaches the limit, capped at the last one.
    auto last = [bFullyVisible](const std::vector<int>& sizes, int first, int count, int start, int limit) {
        int i = first, edge = start;
        while (i < count)
        {
            edge += sizes[static_cast<std::size_t>(i)];
            if (edge >= limit)
                break;
            ++i;
        }
        if (i >= count)
            return count - 1;
        if (bFullyVisible && edge > limit && i > 0)
            --i;
        return i;
    };
    CGridCellRange range;
    range.minRow = tl.row;
    range.minCol = tl.col;
    range.maxRow = last(m_rowHeights, tl.row, m_nRows, GetFixedRowsHeight(), client.bottom);
    range.maxCol = last(m_colWidths, tl.col, m_nCols, GetFixedColumnsWidth() - scrolledIn, client.right);
    return range;
}

CGridCellPos CGrid::GetCellFromPoint(CPoint point, bool bAllowFixed) const
{
    const CGridCellPos tl = GetTopLeftDataCell();
    int scrolledIn = 0;
    TopColumn(&scrolledIn);
    auto find = [bAllowFixed](const std::vector<int>& sizes, int fixed, int count, int first, int p, int in) {
        if (p < 0)
            return -1;
        const int fixedSize = Sum(sizes, 0, fixed);
        if (p < fixedSize)
        {
            if (!bAllowFixed)
                return -1;
            int i = 0, edge = 0;
            while (i < fixed && p >= edge + sizes[static_cast<std::size_t>(i)])
                edge += sizes[static_cast<std::size_t>(i++)];
            return i;
        }
        int i = first, edge = fixedSize - in;
        while (i < count)
        {
            edge += sizes[static_cast<std::size_t>(i)];
            if (p < edge)
                return i;
            ++i;
        }
        return -1;
    };
    return CGridCellPos(find(m_rowHeights, m_nFixedRows, m_nRows, tl.row, point.y, 0),
                        find(m_colWidths, m_nFixedCols, m_nCols, tl.col, point.x, scrolledIn));
}

bool CGrid::GetCellOrigin(int nRow, int nCol, CPoint* pOrigin) const
{
    if (!IsValid(nRow, nCol))
        return false;
    const CGridCellPos tl = GetTopLeftDataCell();
    if ((nRow >= m_nFixedRows && nRow < tl.row) || (nCol >= m_nFixedCols && nCol < tl.col))
        return false;
    int scrolledIn = 0;
    TopColumn(&scrolledIn);
    const int x = nCol < m_nFixedCols ? Sum(m_colWidths, 0, nCol)
                                      : GetFixedColumnsWidth() - scrolledIn + Sum(m_colWidths, tl.col, nCol);
    const int y =
        nRow < m_nFixedRows ? Sum(m_rowHeights, 0, nRow) : GetFixedRowsHeight() + Sum(m_rowHeights, tl.row, nRow);
    if (pOrigin)
        *pOrigin = CPoint(x, y);
    return true;
}

bool CGrid::GetCellRect(int nRow, int nCol, CRect* pRect) const
{
    CPoint origin;
    if (!GetCellOrigin(nRow, nCol, &origin))
        return false;
    if (pRect)
        *pRect = CRect(origin.x, origin.y, origin.x + GetColumnWidth(nCol) - 1, origin.y + GetRowHeight(nRow) - 1);
    return true;
}

bool CGrid::IsCellVisible(int nRow, int nCol) const
{
    CPoint origin;
    if (!GetCellOrigin(nRow, nCol, &origin))
        return false;
    CRect client;
    GetClientRect(&client);
    return origin.x < client.right && origin.y < client.bottom;
}

void CGrid::UpdateScrollBars()
{
    if (!CanPaint())
        return;
    CRect client;
    GetClientRect(&client);
    const int fixedW = GetFixedColumnsWidth(), fixedH = GetFixedRowsHeight();
    if (client.Width() <= fixedW || client.Height() <= fixedH)
        return;
    // Without data columns there is nothing to scroll. Without data rows the rows keep their
    // range; the headings of columns wider than the window still scroll sideways.
    if (m_nCols <= m_nFixedCols)
        return;
    const int pageW = client.Width() - fixedW, pageH = client.Height() - fixedH;
    const int colsW = Sum(m_colWidths, m_nFixedCols, m_nCols);
    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    if (m_nRows > m_nFixedRows)
    {
        const int rowsH = Sum(m_rowHeights, m_nFixedRows, m_nRows);
        m_nVScrollMax = rowsH > pageH ? rowsH - 1 : 0;
        si.nPage = static_cast<UINT>(pageH);
        si.nMax = m_nVScrollMax;
        SetScrollInfo(SB_VERT, &si, TRUE);
        // A bar that came or went changed the client area, and the update ran again for it.
        CRect now;
        GetClientRect(&now);
        if (now != client)
            return;
    }
    m_nHScrollMax = colsW > pageW ? colsW - 1 : 0;
    si.nPage = static_cast<UINT>(pageW);
    si.nMax = m_nHScrollMax;
    SetScrollInfo(SB_HORZ, &si, TRUE);
}
