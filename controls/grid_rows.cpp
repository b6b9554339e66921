// CGrid: the column layer by GUI-ID, cell access by GUI-ID, rows with their record id and
// read-only flag, the "*" new-record row and the notifications to the owner.
#include "controls/grid.h"

#include <cctype>
#include <charconv>
#include <climits>
#include <cstdio>

namespace
{
// A data row's heading text while the row holds a record that is not stored yet; SetCellText
// clears it once a data column is written.
const char* const kNewRow = "*";

// The heading formats: left, right or centred; vertically centred, one line, end ellipsis.
constexpr UINT kHeadingLeft = 0x8024;
constexpr UINT kHeadingRight = 0x8026;
constexpr UINT kHeadingCenter = 0x8025;

// A signed decimal number at the start of the text (after blanks); 0 without digits.
int LeadingNumber(const char* s)
{
    while (*s && std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    bool negative = false;
    if (*s == '+' || *s == '-')
        negative = *s++ == '-';
    long long value = 0;
    while (std::isdigit(static_cast<unsigned char>(*s)))
    {
        value = std::min<long long>(value * 10 + (*s++ - '0'), static_cast<long long>(INT_MAX) + 1);
    }
    value = negative ? -value : value;
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
} // namespace

// Asking before a row is left implies row mode, and row mode implies selection. Column 0 is always
// the row-heading column with GUI-ID 0, width 16 and read-only; the given descriptions follow from
// column 1 on, up to the first null one.
BOOL CGrid::SetupColumns(UINT nFlags, std::initializer_list<CGridColumnDesc*> columns)
{
    m_bEditable.Set(!(nFlags & GRIDF_READONLY));
    m_bRowLeaveQuery.Set(nFlags & GRIDF_ASKROWLEAVE);
    m_bRowMode.Set(m_bRowLeaveQuery.Get() || (nFlags & GRIDF_ROWSELECT));
    m_bSelectionEnabled.Set(m_bRowMode.Get() || (nFlags & GRIDF_SELECTSORT));
    m_bSortOnHeadingClick.Set(nFlags & GRIDF_SELECTSORT);
    // 3 makes PrintLines draw both horizontal and vertical lines.
    m_nGridLines = 3;

    RemoveAll();
    m_columns.Add(new CGridColumnDesc(0, "", 0, 16, GRIDCOL_READONLY));
    bool ended = false;
    for (CGridColumnDesc* desc : columns)
    {
        ended = ended || !desc;
        if (ended)
            delete desc; // the grid owns what it was given, also past the end mark
        else
            m_columns.Add(desc);
    }

    CWnd* parent = GetParent();
    // The grid takes its parent's font, or none when it has no parent.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(parent ? parent->GetFont() : nullptr), TRUE);

    // Row 0 becomes the heading row and column 0 the fixed heading column; ApplyColumnDesc then
    // writes each title and format into row 0 and sets each column's width.
    SetRowCount(1);
    SetFixedRowCount(1);
    SetColumnCount(m_columns.GetCount());
    SetFixedColumnCount(1);
    SetColumnWidth(0, 16);
    for (int c = 0; c < m_columns.GetCount(); ++c)
        ApplyColumnDesc(m_columns.GetAt(c), c);
    return TRUE;
}

void CGrid::AddColumn(int nGuiId, const char* title, int nMaxEdit, int nWidth, UINT nFlags, CStringArray* pChoices)
{
    auto* desc = new CGridColumnDesc(nGuiId, title, nMaxEdit, nWidth, nFlags, pChoices);
    // When the column layer refuses the description, the grid's columns stay unchanged.
    if (!m_columns.Add(desc))
        return;
    SetColumnCount(m_columns.GetCount());
    ApplyColumnDesc(desc, m_columns.GetCount() - 1);
}

void CGrid::ApplyColumnDesc(const CGridColumnDesc* pDesc, int nCol)
{
    if (!pDesc)
        return;
    if (CGridCellRec* cell = GetCellRec(0, nCol))
    {
        cell->text = pDesc->m_strTitle;
        // GRIDCOL_RIGHT is tested first, so a column with both flags is right-aligned.
        cell->format = (pDesc->m_nFlags & GRIDCOL_RIGHT)    ? kHeadingRight
                       : (pDesc->m_nFlags & GRIDCOL_CENTER) ? kHeadingCenter
                                                            : kHeadingLeft;
    }
    SetColumnWidth(nCol, pDesc->m_nWidth);
}

// An unknown GUI-ID is ignored without any sign to the caller; the other ...ById methods treat it
// the same way and return an empty text, 0 or FALSE.
void CGrid::SetCellTextById(int nRow, int nGuiId, const CString& text, int nExtra)
{
    int col = 0;
    if (m_columns.FindById(nGuiId, col))
        SetCellText(nRow, col, text, nExtra);
}

void CGrid::SetCellStrById(int nRow, int nGuiId, const NLib::CStr& text, int nExtra)
{
    SetCellTextById(nRow, nGuiId, text.ToCString(), nExtra);
}

// -42 at width 5 gives '-', 5 - 2 - 1 = 2 zeros and "42", so "-0042"; when the width leaves no
// room the zero count is negative and no zeros are written. Zero with bBlankForZero gives an empty
// text. The cell's extra value is set to 0.
void CGrid::SetCellNumberById(int nRow, int nGuiId, int nValue, BOOL bBlankForZero, int nWidth)
{
    // As "%0*d" would write it: the sign, then zeros up to the width (at most 20), then the digits.
    char text[32];
    char* end = text;
    if (nValue != 0 || !bBlankForZero)
    {
        char digits[16];
        // Negating in unsigned arithmetic gives the right magnitude for INT_MIN too.
        const auto magnitude = nValue < 0 ? 0u - static_cast<unsigned>(nValue) : static_cast<unsigned>(nValue);
        const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
        if (nValue < 0)
            *end++ = '-';
        // With the width capped at 20, the text is at most 20 characters, or 21 with the sign of a
        // number whose digits alone are longer than that.
        const int zeros = std::min(nWidth, 20) - count - (nValue < 0 ? 1 : 0);
        for (int i = 0; i < zeros; ++i)
            *end++ = '0';
        end = std::copy(digits, digits + count, end);
    }
    SetCellTextById(nRow, nGuiId, CString(text, static_cast<int>(end - text)), 0);
}

void CGrid::SetCellYesNoById(int nRow, int nGuiId, BOOL bYes)
{
    SetCellTextById(nRow, nGuiId, NLib::CYesNoStr(bYes), 0);
}

void CGrid::SetRowHeadingText(int nRow, const CString& text)
{
    SetCellText(nRow, 0, text, 0);
}

CString CGrid::GetCellTextById(int nRow, int nGuiId, int* pExtra) const
{
    int col = 0;
    return m_columns.FindById(nGuiId, col) ? GetCellText(nRow, col, pExtra) : CString();
}

int CGrid::GetCellIntById(int nRow, int nGuiId) const
{
    return LeadingNumber(GetCellTextById(nRow, nGuiId));
}

BOOL CGrid::GetCellYesById(int nRow, int nGuiId) const
{
    return NLib::CYesNoStr::IsYesText(GetCellTextById(nRow, nGuiId));
}

BOOL CGrid::RedrawCellById(int nRow, int nGuiId, CDC* pDC)
{
    int col = 0;
    return m_columns.FindById(nGuiId, col) ? RedrawCell(nRow, col, pDC) : FALSE;
}

// A row either keeps its own cells or refers to the cells of a shared new-row pattern
// (m_newRows[nNew]); a cell is stored for the row only when the text or extra value differs from
// that pattern.
BOOL CGrid::SetCellText(int nRow, int nCol, const CString& text, int nExtra)
{
    if (!IsValid(nRow, nCol))
        return FALSE;
    SRow& row = m_rows[static_cast<std::size_t>(nRow)];
    // A row keeps sharing its cells while nothing changes in them.
    if (Cell(nRow, nCol)->text != text)
        ColumnTextsChanged(nCol);
    if (row.cells)
    {
        CGridCellRec& cell = row.cells[nCol];
        cell.text = text;
        cell.extra = nExtra;
    }
    else if (const CGridCellRec& made = m_newRows[row.nNew][static_cast<std::size_t>(nCol)];
             made.text != text || made.extra != nExtra)
    {
        CGridCellRec* cell = StoredCell(nRow, nCol);
        cell->text = text;
        cell->extra = nExtra;
    }
    // A row that receives data stops being a new-record row.
    if (nRow >= m_nFixedRows && nCol > 0)
        if (const CGridCellRec* heading = Cell(nRow, 0); heading && heading->text == kNewRow)
        {
            StoredCell(nRow, 0)->text.Empty();
            ColumnTextsChanged(0);
        }
    return TRUE;
}

void CGrid::SetCellReadOnly(int nRow, int nCol)
{
    // The cell is stored for the row only when the flag is not set yet.
    if (const CGridCellRec* cell = Cell(nRow, nCol); cell && !(cell->state & GVIS_READONLY))
        StoredCell(nRow, nCol)->state |= GVIS_READONLY;
}

BOOL CGrid::IsCellReadOnly(int nRow, int nCol) const
{
    // A grid that is not editable reports every cell read-only.
    return !m_bEditable.Get() || (GetCellState(nRow, nCol) & GVIS_READONLY) ? TRUE : FALSE;
}

BOOL CGrid::IsCellEditable(int nRow, int nCol) const
{
    // Headings are never edited.
    if (nRow < m_nFixedRows || nCol < m_nFixedCols)
        return FALSE;
    // A row with its flag set (SetRowFlag) cannot be edited, whatever its cells say.
    return m_bEditable.Get() && !GetRowFlag(nRow) && !(GetCellState(nRow, nCol) & GVIS_READONLY) ? TRUE : FALSE;
}

BOOL CGrid::SetRowColors(int nRow, COLORREF textColor, COLORREF backColor)
{
    if (!IsValidRow(nRow))
        return FALSE;
    // Column 0, the row heading, keeps its colours; CLR_LEAVE leaves that colour as it is.
    for (int c = 1; c < m_columns.GetCount(); ++c)
    {
        if (textColor != CLR_LEAVE)
            SetCellTextColor(nRow, c, textColor);
        if (backColor != CLR_LEAVE)
            SetCellBackColor(nRow, c, backColor);
    }
    return TRUE;
}

// Returns the index of the new row, or of an existing new-record row that takes its place. An
// out-of-range nBefore appends the row.
int CGrid::InsertRow(const char* heading, int nBefore)
{
    if (nBefore >= m_nRows || nBefore < -1)
        nBefore = -1;
    ResetSelection();
    // Inserting before a row that is already a "*" row returns that row.
    if (nBefore > 0 && GetCellTextById(nBefore, 0) == kNewRow)
        return nBefore;
    if (m_nCols == 0)
        SetColumnCount(1);

    const int row = nBefore == -1 ? m_nRows : nBefore;
    const bool noText = !heading || !*heading;
    // A list takes one record not stored yet at a time: a second "&Neu" goes to the first.
    const bool newRecord = noText && row >= m_nFixedRows && m_allow.bNewRows;
    // With new rows allowed and an empty heading, an existing new-record row is returned, so there
    // is never a second one.
    if (const int pending = newRecord ? FindNewRecordRow() : -1; pending > 0)
        return pending;
    const CString text(noText && row >= m_nFixedRows ? kNewRow : (heading ? heading : ""));
    std::vector<CGridCellRec> cells;
    NewRowCells(row, &text, nullptr, cells);
    // m_rows, m_rowHeights, m_rowData and m_rowFlags are indexed by row and must stay the same
    // length, so each one gets its entry at the same place.
    m_rows.insert(m_rows.begin() + row, MakeRow(cells));
    m_rowHeights.insert(m_rowHeights.begin() + row, m_nDefRowHeight);
    m_rowData.insert(m_rowData.begin() + row, 0);
    m_rowFlags.insert(m_rowFlags.begin() + row, newRecord ? ROW_NEW_RECORD : 0);
    ++m_nRows;
    ColumnTextsChanged(-1);
    // The record row keeps pointing at the same row after the rows below it move down; 0 means
    // there is none and stays 0.
    if (m_nRecordRow >= row && m_nRecordRow > 0)
        ++m_nRecordRow;

    // The default height is replaced by the height the heading text needs.
    m_rowHeights[static_cast<std::size_t>(row)] = MeasureText(text).cy;
    UpdateScrollBars();
    return row;
}

// The selection map is keyed by row and column, so it is built again with the moved rows' new
// keys; a cell on the deleted row keeps its index and so belongs to the row that moved into it.
void CGrid::MoveRowsUp(int nDeleted)
{
    // Focus and selection stay on the rows they were on; those rows moved up by one.
    if (m_focus.row > nDeleted)
        --m_focus.row;
    m_prevSelected.clear();
    std::map<std::uint64_t, CGridCellPos> moved;
    for (const auto& [key, cell] : m_selected)
    {
        const int row = cell.row > nDeleted ? cell.row - 1 : cell.row;
        moved[CellKey(row, cell.col)] = CGridCellPos(row, cell.col);
    }
    m_selected.swap(moved);
}

BOOL CGrid::DeleteRow(int nRow)
{
    if (!IsValidRow(nRow))
        return FALSE;
    BOOL allow = TRUE;
    SendNotify(nRow, 0, GRIDN_ROWDELETING, &allow);
    // The owner may veto through the low byte of allow; the row is checked again because the
    // owner's handler may have changed the rows.
    if (!(allow & 0xFF) || !IsValidRow(nRow))
        return FALSE;

    // The focus cell goes with its row; no notification: the owner hears of the deletion.
    if (m_focus.row == nRow)
        m_focus = CGridCellPos();
    EraseRow(nRow);
    MoveRowsUp(nRow);
    // Deleting a heading row leaves one fewer fixed row.
    if (nRow < m_nFixedRows)
        --m_nFixedRows;
    UpdateScrollBars();
    InvalidateIfPainting();
    SendNotify(nRow, 0, GRIDN_ROWDELETED);
    return TRUE;
}

void CGrid::DeleteFocusRow()
{
    const CGridCellPos old = m_focus;
    if (old.row < m_nFixedRows || !DeleteRow(old.row))
        return;
    CGridCellPos next = old;
    // When the last row was deleted, the focus moves to the row above it: with rows 0 to 4,
    // deleting row 4 leaves m_nRows = 4, so the focus goes to row 3.
    if (old.row == m_nRows)
        --next.row;
    m_focus = CGridCellPos();
    if (GetWidget())
        Invalidate();
    // With no data row left the focus stays cleared instead of going to the heading row.
    if (next.row >= m_nFixedRows)
        SetFocusCellPos(next);
}

BOOL CGrid::DeleteNonFixedRows()
{
    // The loop runs from the end so the rows still to delete keep their indexes; the first pass
    // asks for row m_nRows, which DeleteRow refuses as invalid. Each deletion can be vetoed, and
    // the result is TRUE anyway.
    for (int r = m_nRows; r >= m_nFixedRows; --r)
        DeleteRow(r);
    return TRUE;
}

BOOL CGrid::SetRowData(int nRow, DWORD nData)
{
    if (!IsValidRow(nRow))
        return FALSE;
    m_rowData[static_cast<std::size_t>(nRow)] = nData;
    // A record id: the record is stored.
    if (nData != 0)
        m_rowFlags[static_cast<std::size_t>(nRow)] &= ~ROW_NEW_RECORD;
    return TRUE;
}

DWORD CGrid::GetRowData(int nRow) const
{
    return IsValidRow(nRow) ? m_rowData[static_cast<std::size_t>(nRow)] : 0;
}

BOOL CGrid::SetRowFlag(int nRow, BOOL bFlag)
{
    if (!IsValidRow(nRow))
        return FALSE;
    DWORD& flags = m_rowFlags[static_cast<std::size_t>(nRow)];
    flags = bFlag ? flags | ROW_FLAG : flags & ~ROW_FLAG;
    return TRUE;
}

BOOL CGrid::GetRowFlag(int nRow) const
{
    return IsValidRow(nRow) && (m_rowFlags[static_cast<std::size_t>(nRow)] & ROW_FLAG) ? TRUE : FALSE;
}

bool CGrid::IsNewRecordRow(int nRow) const
{
    if (nRow < m_nFixedRows || !IsValidRow(nRow))
        return false;
    const auto r = static_cast<std::size_t>(nRow);
    // Also a row still as SetRowCount made it: "*", no record id.
    const CGridCellRec* heading = Cell(nRow, 0);
    return (m_rowFlags[r] & ROW_NEW_RECORD) || (m_rowData[r] == 0 && heading && heading->text == kNewRow);
}

int CGrid::FindNewRecordRow() const
{
    for (int r = m_nFixedRows; r < m_nRows; ++r)
        if (IsNewRecordRow(r))
            return r;
    return -1;
}

int CGrid::FindRowByData(DWORD nData) const
{
    // 0 is the id of rows without a record, so it is never looked for.
    if (nData == 0)
        return -1;
    for (int r = m_nFixedRows; r < m_nRows; ++r)
        if (m_rowData[static_cast<std::size_t>(r)] == nData)
            return r;
    return -1;
}

void CGrid::SetRecordRow(int nRow)
{
    // 0 stands for no record row; row 0 and heading rows are never taken.
    m_nRecordRow = nRow >= m_nFixedRows && nRow > 0 && nRow < m_nRows ? nRow : 0;
}

int CGrid::GetFocusRow() const
{
    // No focus cell (a negative row) gives 0.
    return m_focus.row > 0 ? m_focus.row : 0;
}

DWORD CGrid::GetFocusRowData() const
{
    const int row = GetFocusRow();
    return row > 0 && row < m_nRows ? GetRowData(row) : 0;
}

BOOL CGrid::QueryRowLeave(int nRow)
{
    BOOL answer = TRUE;
    // Only with GRIDF_ASKROWLEAVE and a valid row other than 0 is the owner asked; otherwise
    // leaving is allowed. Only the low byte of the answer counts.
    if (m_bRowLeaveQuery.Get() && nRow > 0 && nRow < m_nRows)
        SendNotify(nRow, 0, GRIDN_ROWLEAVEQUERY, &answer);
    return (answer & 0xFF) ? TRUE : FALSE;
}

LRESULT CGrid::SendNotify(int nRow, int nCol, int nCode, void* pData)
{
    // A grid whose window is gone (also with its parent's) sends nothing.
    CWnd* owner = GetOwner();
    if (!GetWidget() || !owner)
        return 0;
    CGridNotifyRec rec;
    rec.hdr.hwndFrom = GetSafeHwnd();
    rec.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    rec.hdr.code = static_cast<UINT>(nCode);
    // The record carries the column's GUI-ID next to its index, so the owner can handle columns by
    // ID; the owner's reply to the message is returned.
    rec.guiId = m_columns.GetIdAt(nCol);
    rec.row = nRow;
    rec.col = nCol;
    rec.data = pData;
    return owner->SendMessage(WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&rec));
}
