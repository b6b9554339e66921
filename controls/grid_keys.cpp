// CGrid: the keyboard: moving the focus, selecting with Shift, new-record rows, Delete, the
// clipboard keys and typing into a cell.
#include "controls/grid.h"

namespace
{
const char* const kNewRow = "*";

bool IsDown(int vk)
{
    return GetKeyState(vk) < 0;
}
} // namespace

UINT CGrid::OnGetDlgCode()
{
    UINT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Tab stays in the grid; Ctrl+Tab goes to the dialog.
    if (m_bWantsTab && !IsDown(VK_CONTROL))
        code |= DLGC_WANTTAB;
    return code;
}

bool CGrid::CanAddNewRecordRow() const
{
    return m_bEditable.Get() && m_allow.bNewRows && FindNewRecordRow() < 0;
}

int CGrid::AppendNewRecordRow()
{
    SetRowCount(m_nRows + 1);
    const int row = m_nRows - 1;
    SetCellText(row, 0, kNewRow, 0);
    m_rowFlags[static_cast<std::size_t>(row)] |= ROW_NEW_RECORD;
    return row;
}

int CGrid::ShownRowFrom(int nRow, int nStep) const
{
    for (int row = nRow; row >= m_nFixedRows && row < m_nRows; row += nStep)
        if (GetRowHeight(row) > 0)
            return row;
    return -1;
}

bool CGrid::MoveByKey(UINT nChar, bool bShift, CGridCellPos& next, bool& bWrapped)
{
    const int firstRow = m_nFixedRows, firstCol = m_nFixedCols;
    const int lastRow = m_nRows - 1, lastCol = m_nCols - 1;
    // A new row goes below the last one, also in an empty list, while the list holds none; it is
    // appended (row m_nRows) once the row left lets the focus go.
    const auto canAppend = [this] { return CanAddNewRecordRow(); };
    // A shown row from nRow on in the direction nStep, else the other way, else nRow itself.
    const auto shownRowOr = [this](int nRow, int nStep) {
        if (const int row = ShownRowFrom(nRow, nStep); row >= 0)
            return row;
        const int row = ShownRowFrom(nRow, -nStep);
        return row >= 0 ? row : nRow;
    };
    switch (nChar)
    {
    case VK_TAB:
        if (!bShift)
        {
            if (next.col < lastCol)
                ++next.col;
            else if (const int row = ShownRowFrom(next.row + 1, 1); row >= 0)
                next = CGridCellPos(row, firstCol), bWrapped = true;
            else if (canAppend())
                next = CGridCellPos(m_nRows, firstCol), bWrapped = true;
            else
                return false;
        }
        else
        {
            if (next.col > firstCol)
                --next.col;
            else if (const int row = ShownRowFrom(next.row - 1, -1); row >= 0)
                next = CGridCellPos(row, lastCol), bWrapped = true;
            else
                return false;
        }
        return true;
    case VK_PRIOR: {
        const int top = GetTopLeftDataCell().row;
        SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
        const int moved = top - GetTopLeftDataCell().row;
        next.row = moved ? next.row - moved : firstRow;
        next.row = std::max(next.row, firstRow);
        next.row = shownRowOr(next.row, -1);
        return true;
    }
    case VK_NEXT: {
        const int top = GetTopLeftDataCell().row;
        SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        const int moved = GetTopLeftDataCell().row - top;
        next.row = moved ? next.row + moved : lastRow;
        next.row = std::min(next.row, lastRow);
        next.row = shownRowOr(next.row, 1);
        return true;
    }
    case VK_END:
        SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        next.row = shownRowOr(lastRow, -1);
        return true;
    case VK_HOME:
        SendMessage(WM_VSCROLL, SB_TOP, 0);
        next.row = shownRowOr(firstRow, 1);
        return true;
    case VK_LEFT:
        if (next.col > firstCol)
            --next.col;
        return true;
    case VK_UP:
        if (const int row = ShownRowFrom(next.row - 1, -1); row >= 0)
            next.row = row;
        return true;
    case VK_RIGHT:
        if (next.col < lastCol)
            ++next.col;
        return true;
    case VK_DOWN:
        if (const int row = ShownRowFrom(next.row + 1, 1); row >= 0)
            next.row = row;
        else if (canAppend())
            next = CGridCellPos(m_nRows, firstCol), bWrapped = true;
        return true;
    default:
        return false;
    }
}

bool CGrid::DeleteKey(CGridCellPos& next)
{
    const CGridCellPos focus = m_focus;
    if (IsCellEditable(focus.row, focus.col))
    {
        if (KeepsChoice(focus.col))
            return false;
        SetCellText(focus.row, focus.col, CString(), 0);
        RedrawCell(focus.row, focus.col);
        SendNotify(focus.row, focus.col, GRIDN_CELLCHANGED);
        m_bWasEdited = true;
        return true;
    }
    const bool onRowHeading = m_bEditable.Get() && !m_bRowLeaveQuery.Get() && focus.row > 0 && focus.col == 0;
    const bool onReadOnlyRow = m_bRowMode.Get() && m_bEditable.Get() && IsCellReadOnly(focus.row, focus.col);
    if (!onRowHeading && !onReadOnlyRow)
        return true;
    const UINT nCmd = m_allow.nDeleteKey;
    if (nCmd != DELETE_KEY_REMOVES_ROW)
    {
        // The window deletes its records itself, with its question and checks; the key handling
        // ends here, whatever the command did to the grid.
        CWnd* owner = GetOwner();
        const CWnd* button = owner ? owner->GetDlgItem(static_cast<int>(nCmd)) : nullptr;
        if (owner && nCmd != DELETE_KEY_KEEPS_ROW && (!button || button->IsWindowEnabled()))
            owner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(nCmd), 0), 0);
        return false;
    }
    if (!DeleteRow(focus.row))
        return false;
    if (focus.row == m_nRows)
        --next.row;
    m_focus = CGridCellPos();
    InvalidateIfPainting();
    // With no data row left there is nothing to put the focus on.
    if (next.row < m_nFixedRows)
        next = CGridCellPos();
    return true;
}

void CGrid::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (!IsValid(m_focus))
        m_focus = CGridCellPos(0, 0);
    CGridCellPos next = m_focus;
    bool wrapped = false;
    const bool ctrl = IsDown(VK_CONTROL);
    const bool shift = IsDown(VK_SHIFT);

    if (ctrl)
        switch (nChar)
        {
        case VK_INSERT:
            if (CanAddNewRecordRow() && !m_bRowLeaveQuery.Get())
            {
                if (next.row < m_nFixedRows)
                    ++next.row;
                InsertRow(nullptr, next.row);
                InvalidateIfPainting();
            }
            nChar = 0;
            break;
        case 'A':
            SelectAllCommand();
            break;
        case 'C':
            CopyToClipboard();
            break;
        case 'V':
            PasteFromClipboard();
            break;
        case 'X':
            CutToClipboard();
            break;
        default:
            break;
        }

    if (nChar == VK_DELETE)
    {
        if (!DeleteKey(next))
            return;
    }
    else if (!MoveByKey(nChar, shift, next, wrapped))
    {
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
        if (nChar != 0)
            return;
    }

    // Leaving a data row (the focus row, or without one the owner's record row) may be refused
    // by the owner; a new row is appended only when it is left, and only while the list still
    // takes one (the owner may have kept a record not stored).
    const bool append = next.row == m_nRows;
    if (m_bRowLeaveQuery.Get() && next.row != LeavingRow() && next.row > 0 && LeavingRow() > 0 &&
        !QueryRowLeave(LeavingRow()))
        next = m_focus;
    else if (append)
        next = CanAddNewRecordRow() ? CGridCellPos(AppendNewRecordRow(), next.col) : m_focus;
    if (next == m_focus)
        return;

    if (!IsMouseBusy())
    {
        // The pointer may rest on a border: it still does afterwards.
        const int hover = m_nMouseMode;
        m_prevSelected.clear();
        m_nMouseMode = m_bRowMode.Get() ? MOUSE_SELECT_ROWS : MOUSE_SELECT_CELLS;
        if (!shift || nChar == VK_TAB || !m_allow.bSeveralRows)
            m_selStart = next;
        else if (!IsValid(m_selStart))
            m_selStart = m_focus;
        ApplySelectionMode(next);
        m_nMouseMode = hover;
    }
    SetFocusCellPos(next);
    if (!IsValid(next) || (IsCellVisible(next.row, next.col) && !IsCutAtBarEnd(next.col)))
        return;

    EnsureCellVisible(next.row, next.col);
    // One step more in the direction of the key, so that the next cell shows too.
    switch (nChar)
    {
    case VK_TAB:
        if (!wrapped)
            SendMessage(WM_HSCROLL, shift ? SB_LINELEFT : SB_LINERIGHT, 0);
        else if (!shift)
        {
            ScrollTo(SB_HORZ, 0);
            SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        }
        else
        {
            ScrollTo(SB_HORZ, m_nHScrollMax);
            SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        }
        break;
    case VK_LEFT:
        SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        break;
    case VK_RIGHT:
        SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        break;
    case VK_UP:
        SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        break;
    case VK_DOWN:
        SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        break;
    default:
        break;
    }
}

void CGrid::OnChar(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (IsValid(m_focus) && !IsDown(VK_CONTROL) && !IsMouseBusy() && nChar != '\t')
        BeginCellEdit(m_focus.row, m_focus.col, nChar);
    CWnd::OnChar(nChar, nRepCnt, nFlags);
}
