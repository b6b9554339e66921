// CGrid: scrolling by scroll bar, wheel and program. Positions are pixels of non-fixed rows
// (columns) scrolled out; the cells are drawn from the top-left data cell on.
#include "controls/grid.h"

#include "platform/ui/sysparams.h"

#include <cstdlib>

// A scroll position with the first row (column) drawn at it and that row's offset.
struct CGrid::SScrollState
{
    int pos = 0;
    int top = 0;
    int topOffset = 0;
};

const std::vector<int>& CGrid::Sizes(int nBar) const
{
    return nBar == SB_VERT ? m_rowHeights : m_colWidths;
}

CGrid::SScrollState CGrid::ScrollState(int nBar) const
{
    return ScrollStateAt(nBar, ScrollPos(nBar));
}

CGrid::SScrollState CGrid::ScrollStateAt(int nBar, int nPos) const
{
    SScrollState s;
    s.pos = nPos;
    s.top = nBar == SB_VERT ? m_nFixedRows : m_nFixedCols;
    const int count = nBar == SB_VERT ? m_nRows : m_nCols;
    const std::vector<int>& sizes = Sizes(nBar);
    while (s.topOffset < s.pos && s.top < count - 1)
        s.topOffset += sizes[static_cast<std::size_t>(s.top++)];
    return s;
}

int CGrid::LastScrollPos(int nBar) const
{
    SCROLLINFO si;
    if (!GetWidget() || !GetScrollInfo(nBar, &si, SIF_RANGE | SIF_PAGE))
        return 0;
    return si.nPage ? std::max(si.nMin, si.nMax - static_cast<int>(si.nPage) + 1) : si.nMax;
}

void CGrid::StepLine(int nBar, SScrollState& s, bool bForward) const
{
    const int first = nBar == SB_VERT ? m_nFixedRows : m_nFixedCols;
    const int count = nBar == SB_VERT ? m_nRows : m_nCols;
    const std::vector<int>& sizes = Sizes(nBar);
    if (bForward)
    {
        // By the size of the first row drawn, as far as the bar goes.
        if (s.pos >= ScrollMax(nBar) || s.top >= count)
            return;
        s.pos = std::min(s.pos + sizes[static_cast<std::size_t>(s.top)], LastScrollPos(nBar));
        while (s.topOffset < s.pos && s.top < count - 1)
            s.topOffset += sizes[static_cast<std::size_t>(s.top++)];
    }
    else
    {
        // By the size of the row before the first one drawn.
        if (s.pos <= 0 || s.top <= first)
            return;
        s.pos = std::max(s.pos - sizes[static_cast<std::size_t>(s.top - 1)], 0);
        while (s.top > first && s.topOffset - sizes[static_cast<std::size_t>(s.top - 1)] >= s.pos)
            s.topOffset -= sizes[static_cast<std::size_t>(--s.top)];
    }
}

int CGrid::DrawnFrom(int nBar) const
{
    if (nBar == SB_VERT)
        return ScrollState(nBar).topOffset;
    int scrolledIn = 0;
    const int top = TopColumn(&scrolledIn);
    int offset = scrolledIn;
    for (int c = m_nFixedCols; c < top; ++c)
        offset += m_colWidths[static_cast<std::size_t>(c)];
    return offset;
}

CRect CGrid::ScrollArea(int nBar) const
{
    CRect client;
    GetClientRect(&client);
    if (nBar == SB_VERT)
        client.top = std::min<LONG>(client.bottom, GetFixedRowsHeight());
    else
        client.left = std::min<LONG>(client.right, GetFixedColumnsWidth());
    return client;
}

void CGrid::BeforeScroll()
{
    // Scrolling ends an edit: the grid takes the keyboard focus from any other window.
    CWnd* focus = GetFocus();
    if (focus && focus != this)
        SetFocus();
    m_titleTip.Hide();
}

void CGrid::ScrollTo(int nBar, int nPos)
{
    if (!GetWidget())
        return;
    // The picture is brought up to date before its pixels move.
    UpdateWindow();
    const int before = DrawnFrom(nBar);
    SetScrollPos(nBar, nPos);
    const int after = DrawnFrom(nBar);
    if (after == before)
        return;
    // The cells move by the offset of their first row; what comes into view is painted.
    const int shift = before - after;
    const CRect area = ScrollArea(nBar);
    const int extent = nBar == SB_VERT ? area.Height() : area.Width();
    if (std::abs(shift) >= extent || !CanPaint())
        InvalidateIfPainting();
    else if (nBar == SB_VERT)
        ScrollWindow(0, shift, &area);
    else
        ScrollWindow(shift, 0, &area);
}

void CGrid::Scroll(int nBar, UINT nSBCode)
{
    BeforeScroll();
    SScrollState s = ScrollState(nBar);
    const CRect area = ScrollArea(nBar);
    const int page = nBar == SB_VERT ? area.Height() : area.Width();
    const int max = ScrollMax(nBar);
    switch (nSBCode)
    {
    case SB_LINEUP:
        StepLine(nBar, s, false);
        break;
    case SB_LINEDOWN:
        StepLine(nBar, s, true);
        break;
    case SB_PAGEUP:
        if (s.pos > 0)
            s.pos = std::max(s.pos - page, 0);
        break;
    case SB_PAGEDOWN:
        if (s.pos < max)
            s.pos = std::min(s.pos + page, max);
        break;
    case SB_TOP:
        s.pos = 0;
        break;
    case SB_BOTTOM:
        s.pos = max;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SCROLLINFO si;
        GetScrollInfo(nBar, &si, SIF_TRACKPOS);
        s.pos = si.nTrackPos;
        break;
    }
    default:
        return;
    }
    ScrollTo(nBar, s.pos);
}

void CGrid::OnHScroll(UINT nSBCode, UINT, CWnd*)
{
    Scroll(SB_HORZ, nSBCode);
}

void CGrid::OnVScroll(UINT nSBCode, UINT, CWnd*)
{
    Scroll(SB_VERT, nSBCode);
}

BOOL CGrid::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    // Parts of a step are kept for the next turn in the same direction.
    if ((m_nWheelRest > 0 && zDelta < 0) || (m_nWheelRest < 0 && zDelta > 0))
        m_nWheelRest = 0;
    const bool pages = m_nWheelLines == WHEEL_PAGESCROLL;
    m_nWheelRest += pages ? zDelta : zDelta * m_nWheelLines;
    const int steps = m_nWheelRest / WHEEL_DELTA;
    m_nWheelRest -= steps * WHEEL_DELTA;
    const int code = pages ? (steps > 0 ? SB_PAGEUP : SB_PAGEDOWN) : (steps > 0 ? SB_LINEUP : SB_LINEDOWN);
    for (int i = 0; i < std::abs(steps); ++i)
        PostMessage(WM_VSCROLL, MAKEWPARAM(static_cast<WORD>(code), 0), 0);
    return CWnd::OnMouseWheel(nFlags, zDelta, pt);
}

void CGrid::EnsureCellVisible(int nRow, int nCol)
{
    if (!IsValid(nRow, nCol) || !GetWidget())
        return;
    EnsureVisible(SB_HORZ, nCol);
    EnsureVisible(SB_VERT, nRow);
}

bool CGrid::IsCutAtBarEnd(int nCol) const
{
    int scrolledIn = 0;
    return TopColumn(&scrolledIn) == nCol && scrolledIn > 0 &&
           scrolledIn > m_colWidths[static_cast<std::size_t>(nCol)] - ScrollArea(SB_HORZ).Width();
}

void CGrid::EnsureVisible(int nBar, int nIndex)
{
    const bool bVert = nBar == SB_VERT;
    const int fixed = bVert ? m_nFixedRows : m_nFixedCols;
    if (nIndex < fixed)
        return;
    const CGridCellRange vis = GetVisibleDataRange();
    const CRect area = ScrollArea(nBar);
    const int limit = bVert ? area.bottom : area.right;
    const int extent = bVert ? area.Height() : area.Width();
    const std::vector<int>& sizes = Sizes(nBar);
    // As many line steps as the cell lies beyond the visible cells, and one more when it still
    // sticks out at the right or the bottom and fits the area: a cell larger than the area is
    // shown from its start (a list's first column keeps its first letters in view).
    SScrollState s = ScrollState(nBar);
    const int start = s.pos;
    for (int i = bVert ? vis.maxRow : vis.maxCol; i < nIndex; ++i)
        StepLine(nBar, s, true);
    // A cell before the first one drawn is shown from its start, as is a column shown from inside
    // only because the bar is at its end; a wide one the user scrolled into stays as it is.
    const int first = bVert ? vis.minRow : vis.minCol;
    if (nIndex < first || (!bVert && nIndex == first && IsCutAtBarEnd(nIndex)))
    {
        int nStart = 0;
        for (int i = fixed; i < nIndex; ++i)
            nStart += sizes[static_cast<std::size_t>(i)];
        s = ScrollStateAt(nBar, std::min(nStart, LastScrollPos(nBar)));
    }
    if (nIndex >= s.top && sizes[static_cast<std::size_t>(nIndex)] <= extent)
    {
        int end = bVert ? GetFixedRowsHeight() : GetFixedColumnsWidth();
        for (int i = s.top; i <= nIndex; ++i)
            end += sizes[static_cast<std::size_t>(i)];
        if (end - 1 >= limit)
            StepLine(nBar, s, true);
    }
    if (s.pos != start)
    {
        BeforeScroll();
        ScrollTo(nBar, s.pos);
    }
}
