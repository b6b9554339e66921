// CGrid: the mouse: clicks that move the focus, select and start editing, selection by
// dragging with automatic scrolling, border drags that size rows and columns, and double clicks.
#include "controls/grid.h"

namespace
{
// OnLButtonDown starts the auto-scroll timer with this id, and OnTimer ignores every other id, so
// other timers on the window go through untouched.
constexpr UINT_PTR kAutoScrollTimer = 513;
// This is the timer period. While a drag selection is held past an edge, each tick steps the focus
// once per direction, so this value sets the auto-scroll speed.
constexpr UINT kAutoScrollMs = 25;
// How near a border the pointer must be to drag it.
constexpr int kResizeDistance = 3;
// HoverMode reads these switches at compile time. With either one false, the pointer never reports
// that kind of border, so sizing of that kind can never start.
constexpr bool kRowResize = true;
constexpr bool kColumnResize = true;
} // namespace

int CGrid::HoverMode(CPoint point) const
{
    const CGridCellPos cell = GetCellFromPoint(point, true);
    CRect rect;
    if (!IsValid(cell) || !GetCellRect(cell.row, cell.col, &rect))
        return MOUSE_NONE;
    // The heading-row band is tested first, so the corner cells, which lie in both bands, can only
    // yield a column border.
    if (point.y < GetFixedRowsHeight())
    {
        if (kColumnResize &&
            ((cell.col != 0 && point.x < rect.left + kResizeDistance) || point.x > rect.right - kResizeDistance))
            return MOUSE_OVER_COLUMN_BORDER;
        return MOUSE_NONE;
    }
    if (point.x < GetFixedColumnsWidth())
    {
        if (kRowResize &&
            ((cell.row != 0 && point.y < rect.top + kResizeDistance) || point.y > rect.bottom - kResizeDistance))
            return MOUSE_OVER_ROW_BORDER;
    }
    return MOUSE_NONE;
}

// Returns the column whose right border is under the pointer, or -1. A row below 0 is clamped to 0
// so the column's rectangle can still be found. Example: x 101 with column 3 starting at x 100
// gives column 2.
int CGrid::SizedColumn(CPoint point) const
{
    const CGridCellPos cell = GetCellFromPoint(point, true);
    CRect rect;
    if (cell.col < 0 || !GetCellRect(std::max(cell.row, 0), cell.col, &rect))
        return -1;
    // Just right of a column's left edge the column before it is meant.
    if (point.x < rect.left + kResizeDistance && cell.col > 0)
        return cell.col - 1;
    return cell.col;
}

// This is the row counterpart of SizedColumn. It returns the row whose bottom border is under the
// pointer, or -1, and clamps the column to 0 because only the row's vertical extent matters.
int CGrid::SizedRow(CPoint point) const
{
    const CGridCellPos cell = GetCellFromPoint(point, true);
    CRect rect;
    if (cell.row < 0 || !GetCellRect(cell.row, std::max(cell.col, 0), &rect))
        return -1;
    if (point.y < rect.top + kResizeDistance && cell.row > 0)
        return cell.row - 1;
    return cell.row;
}

// Only the two hover-over-border modes get sizing arrows. Every other mode, including the sizing
// and selecting modes, shows the standard arrow.
void CGrid::SetHoverCursor()
{
    const int shape = m_nMouseMode == MOUSE_OVER_COLUMN_BORDER ? IDC_SIZEWE
                      : m_nMouseMode == MOUSE_OVER_ROW_BORDER  ? IDC_SIZENS
                                                               : IDC_ARROW;
    SetCursor(LoadCursor(nullptr, shape));
}

// This only invalidates. It erases the old two-pixel strip and marks the new one, and nothing is
// drawn here. A negative position only erases. The strip's direction follows m_nMouseMode, so the
// sizing mode must be set before the first call. Example: position 150 while sizing a column
// invalidates x 149..150 over the full client height.
void CGrid::MoveTrackLine(int nPos)
{
    CRect client;
    GetClientRect(&client);
    auto strip = [&](int pos) {
        return m_nMouseMode == MOUSE_SIZING_COLUMN ? CRect(pos - 1, 0, pos + 1, client.bottom)
                                                   : CRect(0, pos - 1, client.right, pos + 1);
    };
    if (m_nTrackLine >= 0)
    {
        const CRect old = strip(m_nTrackLine);
        InvalidateRect(&old);
    }
    m_nTrackLine = nPos;
    if (nPos >= 0)
    {
        const CRect now = strip(nPos);
        InvalidateRect(&now);
    }
}

// Captures the mouse, records the press, and then leaves one of these states: edit-on-release,
// border sizing, or selection with an optional auto-scroll timer. OnMouseMove and OnLButtonUp act
// according to that state.
void CGrid::OnLButtonDown(UINT nFlags, CPoint point)
{
    // Capture is taken before the validity check, so even a press that misses every cell gets its
    // release here.
    SetCapture();
    m_ptButtonDown = point;
    m_cellButtonDown = GetCellFromPoint(point, true);
    const CGridCellPos cell = m_cellButtonDown;
    if (!IsValid(cell))
        return;
    // Also a heading click starts a selection there (a column heading selects from its column).
    m_selStart = (nFlags & MK_SHIFT) && IsValid(m_focus) && m_allow.bSeveralRows ? m_focus : cell;
    SetFocus();

    // If leaving the current row needs confirmation and it is refused, the old focus is set again
    // and the click stops: no selection, sizing or timer follows.
    if (m_bRowLeaveQuery.Get() && cell.row >= m_nFixedRows && cell.row != LeavingRow() && !QueryRowLeave(LeavingRow()))
    {
        SetFocusCellPos(m_focus);
        return;
    }
    // A click on the focus cell edits it at the release; a border drag there still sizes.
    if (cell == m_focus && m_nMouseMode != MOUSE_OVER_COLUMN_BORDER && m_nMouseMode != MOUSE_OVER_ROW_BORDER)
    {
        m_nMouseMode = MOUSE_PREPARE_EDIT;
        return;
    }

    // A heading click that sorts keeps the focus: it goes with its row, the record shown stays
    // the one selected and the owner's record is not left.
    const bool bSorts = cell.row < m_nFixedRows && cell.col >= m_nFixedCols && m_bRowMode.Get() &&
                        m_bSortOnHeadingClick.Get() && m_nMouseMode != MOUSE_OVER_COLUMN_BORDER &&
                        m_nMouseMode != MOUSE_OVER_ROW_BORDER;
    // Unless the click sorts, the focus is cleared. It is set again only for a click at or below
    // the fixed rows, so a column-heading click that does not sort leaves no focus cell.
    if (!bSorts)
        SetFocusCell(-1, -1);
    if (cell.row >= m_nFixedRows)
        SetFocusCellPos(cell);

    CRect client;
    GetClientRect(&client);
    // ClipCursor works in screen coordinates, hence the conversion. The pointer is held from the
    // sized column's origin to the client's right edge, so the drag cannot pass that column's left
    // side.
    if (m_nMouseMode == MOUSE_OVER_COLUMN_BORDER)
    {
        m_nMouseMode = MOUSE_SIZING_COLUMN;
        m_nSizedIndex = SizedColumn(point);
        CPoint origin;
        GetCellOrigin(std::max(cell.row, 0), m_nSizedIndex, &origin);
        MoveTrackLine(point.x);
        CRect confine(origin.x, client.top, client.right, client.bottom);
        ClientToScreen(&confine);
        ClipCursor(&confine);
    }
    else if (m_nMouseMode == MOUSE_OVER_ROW_BORDER)
    {
        m_nMouseMode = MOUSE_SIZING_ROW;
        m_nSizedIndex = SizedRow(point);
        CPoint origin;
        GetCellOrigin(m_nSizedIndex, std::max(cell.col, 0), &origin);
        MoveTrackLine(point.y);
        CRect confine(client.left, origin.y, client.right, client.bottom);
        ClientToScreen(&confine);
        ClipCursor(&confine);
    }
    else if (m_bSelectionEnabled.Get())
    {
        // A plain click starts from an empty saved selection. Ctrl-click, when several rows may be
        // selected, keeps the current selection in m_prevSelected.
        m_prevSelected.clear();
        if ((nFlags & MK_CONTROL) && m_allow.bSeveralRows)
            m_prevSelected = m_selected;
        if (cell.row < m_nFixedRows)
            OnColumnHeadingClick(cell);
        else if (cell.col < m_nFixedCols)
            OnRowHeadingClick(cell);
        else
        {
            m_nMouseMode = m_bRowMode.Get() ? MOUSE_SELECT_ROWS : MOUSE_SELECT_CELLS;
            ApplySelectionMode(cell);
            SendNotify(cell.row, cell.col, GRIDN_ROWENTERED);
        }
        // In row mode, or when leaving a row needs confirmation, the drag mode is dropped at once,
        // so dragging does not extend the selection and no timer runs. Otherwise the timer drives
        // OnTimer until release or loss of capture.
        if (m_bRowLeaveQuery.Get() || m_bRowMode.Get())
            m_nMouseMode = MOUSE_NONE;
        else
            m_nTimerId = SetTimer(kAutoScrollTimer, kAutoScrollMs);
    }
    m_ptLast = point;
}

void CGrid::OnMouseMove(UINT nFlags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // Moves outside the client area are ignored entirely, including the track line and m_ptLast.
    // Scrolling past an edge is left to OnTimer, which reads the cursor itself.
    if (!client.PtInRect(point))
        return;
    if (nFlags & MK_LBUTTON)
    {
        // A drag acts only when its press hit a valid cell.
        if (IsValid(m_cellButtonDown))
            switch (m_nMouseMode)
            {
            case MOUSE_SELECT_ALL:
            case MOUSE_SELECT_COLUMNS:
            case MOUSE_SELECT_ROWS:
            case MOUSE_SELECT_CELLS: {
                const CGridCellPos cell = GetCellFromPoint(point, true);
                ApplySelectionMode(cell);
                // The selection follows the pointer everywhere, but the focus moves only over data
                // cells.
                if (IsValid(cell) && cell.row >= m_nFixedRows && cell.col >= m_nFixedCols)
                    SetFocusCellPos(cell);
                break;
            }
            case MOUSE_SIZING_ROW:
                MoveTrackLine(point.y);
                break;
            case MOUSE_SIZING_COLUMN:
                MoveTrackLine(point.x);
                break;
            default:
                break;
            }
    }
    else
    {
        // Without a button down, hover classification runs on every move, and the cursor is
        // reloaded only when the mode changes.
        const int mode = HoverMode(point);
        if (mode != m_nMouseMode)
        {
            m_nMouseMode = mode;
            SetHoverCursor();
        }
        if (m_nMouseMode == MOUSE_NONE)
        {
            const CGridCellPos cell = GetCellFromPoint(point, true);
            CRect rect;
            // Away from borders, the title tip is given the hovered cell's rectangle and text.
            if (IsValid(cell) && GetCellRect(cell.row, cell.col, &rect))
                m_titleTip.Show(rect, GetCellText(cell.row, cell.col), 0);
        }
    }
    m_ptLast = point;
}

void CGrid::OnLButtonUp(UINT nFlags, CPoint point)
{
    CWnd::OnLButtonUp(nFlags, point);
    // The confinement set by a sizing drag is lifted on every release, whatever the mode.
    ClipCursor(nullptr);
    if (GetCapture() == this)
    {
        ReleaseCapture();
        if (m_nTimerId)
            KillTimer(m_nTimerId);
        m_nTimerId = 0;
    }

    // A press on the focus cell enters edit mode here, on release, rather than on the press.
    if (m_nMouseMode == MOUSE_PREPARE_EDIT)
        BeginCellEdit(m_focus.row, m_focus.col, 1);
    else if (m_nMouseMode == MOUSE_SIZING_COLUMN || m_nMouseMode == MOUSE_SIZING_ROW)
    {
        const bool column = m_nMouseMode == MOUSE_SIZING_COLUMN;
        MoveTrackLine(-1);
        CPoint origin;
        // A release at the press point leaves the size unchanged. The new size is the release
        // coordinate minus the sized item's origin, never below 0. Example: an origin at x 100
        // with a release at x 160 gives width 60.
        if (point != m_ptButtonDown && m_nSizedIndex >= 0 &&
            GetCellOrigin(column ? std::max(m_cellButtonDown.row, 0) : m_nSizedIndex,
                          column ? m_nSizedIndex : std::max(m_cellButtonDown.col, 0), &origin))
        {
            if (column)
                SetColumnWidth(m_nSizedIndex, std::max<int>(0, point.x - origin.x));
            else
                SetRowHeight(m_nSizedIndex, std::max<int>(0, point.y - origin.y));
            UpdateScrollBars();
            InvalidateIfPainting();
        }
    }
    // The mode is reset and then recomputed from the hover position. A double click that follows
    // on a border then reaches OnLButtonDblClk in a border mode.
    m_nMouseMode = MOUSE_NONE;
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    // The pointer may rest on a border again (a double click there fits).
    m_nMouseMode = HoverMode(point);
    if (m_nMouseMode != MOUSE_NONE)
        SetHoverCursor();

    // For each release whose press hit a valid cell, the owner gets WM_COMMAND with this control's
    // id, code 0 and this window's handle. The message is posted, so it arrives after this handler
    // returns.
    if (IsValid(m_cellButtonDown))
        if (CWnd* owner = GetOwner())
            owner->PostMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), 0),
                               reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// Relies on m_nMouseMode as OnLButtonUp left it: a border mode fits that column or row, and only
// MOUSE_NONE treats the double click as a cell click.
void CGrid::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (m_nMouseMode == MOUSE_OVER_COLUMN_BORDER)
    {
        FitColumnToText(SizedColumn(point));
        InvalidateIfPainting();
    }
    else if (m_nMouseMode == MOUSE_OVER_ROW_BORDER)
    {
        FitRowToText(SizedRow(point));
        InvalidateIfPainting();
    }
    else if (m_nMouseMode == MOUSE_NONE)
    {
        const CGridCellPos down = m_cellButtonDown;
        // A double click in the data area edits the focus cell set by the preceding press, not a
        // cell read again from the point.
        if (IsValid(down) && down.row >= m_nFixedRows && down.col >= m_nFixedCols)
        {
            const CGridCellPos focus = m_focus;
            BeginCellEdit(focus.row, focus.col, 1);
            SendNotify(focus.row, focus.col, GRIDN_DBLCLICK);
        }
        else if (m_bRowMode.Get())
        {
            const CGridCellPos cell = GetCellFromPoint(point, true);
            if (IsValid(cell))
            {
                // In row mode a double click on a row heading edits it, while other headings only
                // notify.
                if (cell.row >= m_nFixedRows && cell.col < m_nFixedCols)
                    BeginCellEdit(cell.row, cell.col, 1);
                SendNotify(cell.row, cell.col, GRIDN_DBLCLICK);
            }
        }
    }
    CWnd::OnLButtonDblClk(nFlags, point);
}

BOOL CGrid::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // Outside the client area the default handling keeps the frame's own cursors. Returning TRUE
    // stops the default arrow from replacing the hover cursor.
    if (nHitTest != HTCLIENT)
        return CWnd::OnSetCursor(pWnd, nHitTest, message);
    SetHoverCursor();
    return TRUE;
}

void CGrid::OnCaptureChanged(CWnd* pWnd)
{
    // Losing capture to another window ends auto-scroll, since no release will arrive here to kill
    // the timer.
    if (pWnd != this && m_nTimerId)
    {
        KillTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    CWnd::OnCaptureChanged(pWnd);
}

void CGrid::OnTimer(UINT_PTR nIDEvent)
{
    if (nIDEvent != kAutoScrollTimer)
        return;
    CPoint point;
    // Reads the live cursor position, because past the client edge OnMouseMove discards moves and
    // m_ptLast goes stale.
    GetCursorPos(&point);
    ScreenToClient(&point);
    CRect client;
    GetClientRect(&client);

    // Beyond an edge the key in that direction moves the focus and scrolls; the selection then
    // reaches the last cell inside.
    auto step = [&](LONG& coord, LONG limit, int fixed, UINT keyBack, UINT keyOn) {
        if (coord >= limit)
        {
            SendMessage(WM_KEYDOWN, keyOn, 0);
            coord = limit - 1;
        }
        else if (coord < fixed)
        {
            SendMessage(WM_KEYDOWN, keyBack, 0);
            coord = fixed + 1;
        }
        else
            return false;
        return true;
    };
    // Rows are stepped first and the selection applied. The columns follow, and the selection is
    // applied again only after a horizontal step.
    step(point.y, client.bottom, GetFixedRowsHeight(), VK_UP, VK_DOWN);
    ApplySelectionMode(GetCellFromPoint(point, true));
    if (step(point.x, client.right, GetFixedColumnsWidth(), VK_LEFT, VK_RIGHT))
        ApplySelectionMode(GetCellFromPoint(point, true));
}
