// CGrid: the focus cell, the selected cells, heading clicks and sorting.
#include "controls/grid.h"

#include "platform/db/sqlite_util.h"

#include <algorithm>

// Redraws the heading cells of column nCol in the fixed rows and of row nRow in the fixed columns,
// each only when it differs from the old one; SetFocusCellPos calls it with old and new swapped,
// so both the headings left and those entered repaint.
void CGrid::RedrawHeadings(int nRow, int nCol, int nOldRow, int nOldCol)
{
    if (nCol != nOldCol && nCol >= 0)
        for (int r = 0; r < m_nFixedRows; ++r)
            RedrawCell(r, nCol);
    if (nRow != nOldRow && nRow >= 0)
        for (int c = 0; c < m_nFixedCols; ++c)
            RedrawCell(nRow, c);
}

// Returns the previous focus; the same cell returns at once without notifications. m_focus already
// holds the new cell when GRIDN_ROWLEFT and GRIDN_ROWENTERED go out.
CGridCellPos CGrid::SetFocusCellPos(CGridCellPos cell)
{
    if (cell == m_focus)
        return m_focus;
    const CGridCellPos old = m_focus;
    m_focus = cell;
    if (IsValid(old))
    {
        // Moving within a row, say from (3,1) to (3,2), sends neither row notification; only the
        // cell flags and headings change.
        if (old.row != cell.row)
            SendNotify(old.row, old.col, GRIDN_ROWLEFT);
        SetCellState(old.row, old.col, GetCellState(old.row, old.col) & ~GVIS_FOCUSED);
        RedrawCell(old.row, old.col);
        RedrawHeadings(old.row, old.col, cell.row, cell.col);
    }
    if (IsValid(cell))
    {
        SetCellState(cell.row, cell.col, GetCellState(cell.row, cell.col) | GVIS_FOCUSED);
        RedrawCell(cell.row, cell.col);
        RedrawHeadings(cell.row, cell.col, old.row, old.col);
        if (cell.row != old.row)
            SendNotify(cell.row, cell.col, GRIDN_ROWENTERED);
    }
    return old;
}

void CGrid::ResetSelection()
{
    m_prevSelected.clear();
    // The loop runs over a copy, so that changes SetCellState may make to m_selected do not
    // disturb it.
    const auto selected = m_selected;
    for (const auto& [key, cell] : selected)
    {
        SetCellState(cell.row, cell.col, GetCellState(cell.row, cell.col) & ~GVIS_SELECTED);
        RedrawCell(cell.row, cell.col);
    }
    m_selected.clear();
    // Clearing the selection also clears the focus cell.
    SetFocusCell(-1, -1);
}

// bPaintNow is ignored. Without bKeep, selected cells outside the range lose their mark and cells
// inside keep it without a redraw; an invalid range therefore only deselects.
void CGrid::SelectRange(int nMinRow, int nMinCol, int nMaxRow, int nMaxCol, BOOL /*bPaintNow*/, BOOL bKeep)
{
    if (!m_bSelectionEnabled.Get())
        return;
    const CGridCellRange range{nMinRow, nMinCol, nMaxRow, nMaxCol};
    const bool valid = IsValid(range) != FALSE;
    auto inside = [&](const CGridCellPos& c) {
        return valid && c.row >= nMinRow && c.row <= nMaxRow && c.col >= nMinCol && c.col <= nMaxCol;
    };
    if (!bKeep)
    {
        const auto selected = m_selected;
        for (const auto& [key, cell] : selected)
        {
            if (inside(cell))
                continue;
            SetCellState(cell.row, cell.col, GetCellState(cell.row, cell.col) & ~GVIS_SELECTED);
            RedrawCell(cell.row, cell.col);
        }
    }
    // A selection taken over by Ctrl+click stays.
    for (const auto& [key, cell] : m_prevSelected)
    {
        const UINT state = GetCellState(cell.row, cell.col);
        if (IsValid(cell) && !(state & GVIS_SELECTED))
        {
            SetCellState(cell.row, cell.col, state | GVIS_SELECTED);
            RedrawCell(cell.row, cell.col);
        }
    }
    if (!valid)
        return;
    for (int r = nMinRow; r <= nMaxRow; ++r)
        for (int c = nMinCol; c <= nMaxCol; ++c)
        {
            const UINT state = GetCellState(r, c);
            // Cells already selected are skipped, so they are not redrawn.
            if (state & GVIS_SELECTED)
                continue;
            SetCellState(r, c, state | GVIS_SELECTED);
            RedrawCell(r, c);
        }
}

void CGrid::SelectRow(int nRow)
{
    // The row is taken from column 0, its heading cells included.
    SelectRange(nRow, 0, nRow, m_nCols - 1, FALSE, FALSE);
}

void CGrid::GetSelectedCells(std::set<CGridCellPos>& cells) const
{
    cells.clear();
    for (const auto& [key, cell] : m_selected)
        cells.insert(cell);
}

// Selected cells give each row once, in ascending order; heading rows and hidden rows (height 0)
// are left out.
std::vector<int> CGrid::GetSelectedRows() const
{
    std::set<int> rows;
    for (const auto& [key, cell] : m_selected)
        if (cell.row >= m_nFixedRows && cell.row < m_nRows && GetRowHeight(cell.row) > 0)
            rows.insert(cell.row);
    return {rows.begin(), rows.end()};
}

std::vector<DWORD> CGrid::GetSelectedRowData() const
{
    std::vector<DWORD> data;
    for (const int nRow : GetSelectedRows())
        data.push_back(GetRowData(nRow));
    return data;
}

// A row outside the selection stands alone; for example, with rows {5,6} selected, row 8 gives {8}
// and row 6 gives {5,6}. A hidden row is never among the selected rows, so it gives itself alone.
std::vector<int> CGrid::GetSelectedRowsWith(int nRow) const
{
    if (nRow < m_nFixedRows || nRow >= m_nRows)
        return {};
    std::vector<int> rows = GetSelectedRows();
    if (std::find(rows.begin(), rows.end(), nRow) == rows.end())
        rows = {nRow};
    return rows;
}

CGridCellRange CGrid::GetSelectionBounds() const
{
    // With nothing selected the bounds stay inverted (min above max), which IsValid can reject.
    CGridCellRange range{m_nRows, m_nCols, -1, -1};
    for (const auto& [key, cell] : m_selected)
    {
        range.minRow = std::min(range.minRow, cell.row);
        range.minCol = std::min(range.minCol, cell.col);
        range.maxRow = std::max(range.maxRow, cell.row);
        range.maxCol = std::max(range.maxCol, cell.col);
    }
    return range;
}

void CGrid::SelectAllCells()
{
    SelectRange(m_nFixedRows, m_nFixedCols, m_nRows - 1, m_nCols - 1);
}

void CGrid::SelectAllCommand()
{
    if (m_allow.bSeveralRows)
        SelectAllCells();
}

void CGrid::EnableSelection(BOOL bEnable)
{
    ResetSelection();
    m_bSelectionEnabled.Set(bEnable);
    ResetSelection();
}

// Selects from the anchor m_selStart to cell in the current mouse mode; for example, anchor row 3
// and cell row 7 in row mode select rows 3 to 7 over all data columns.
void CGrid::ApplySelectionMode(CGridCellPos cell)
{
    if (!IsValid(cell))
        return;
    // One row at a time: the row reached alone, never every row or whole columns.
    if (!m_allow.bSeveralRows)
    {
        if (m_nMouseMode == MOUSE_SELECT_ALL || m_nMouseMode == MOUSE_SELECT_COLUMNS)
            return;
        // Moving the anchor onto the cell makes the range a single row.
        m_selStart = cell;
    }
    switch (m_nMouseMode)
    {
    case MOUSE_SELECT_ALL:
        SelectAllCells();
        break;
    case MOUSE_SELECT_COLUMNS:
        // In column mode, a click on a fixed column selects nothing.
        if (cell.col >= m_nFixedCols)
            SelectRange(m_nFixedRows, std::min(m_selStart.col, cell.col), m_nRows - 1,
                        std::max(m_selStart.col, cell.col));
        break;
    case MOUSE_SELECT_ROWS:
        if (cell.row >= m_nFixedRows)
            SelectRange(std::min(m_selStart.row, cell.row), m_nFixedCols, std::max(m_selStart.row, cell.row),
                        m_nCols - 1);
        break;
    case MOUSE_SELECT_CELLS:
        if (cell.row >= m_nFixedRows && cell.col >= m_nFixedCols)
            SelectRange(std::min(m_selStart.row, cell.row), std::min(m_selStart.col, cell.col),
                        std::max(m_selStart.row, cell.row), std::max(m_selStart.col, cell.col));
        break;
    default:
        break;
    }
}

void CGrid::OnSetFocus(CWnd* pOldWnd)
{
    CWnd::OnSetFocus(pOldWnd);
    // The cell's focus mark follows the keyboard focus of the grid: it is set again here and
    // cleared in OnKillFocus.
    if (IsValid(m_focus))
    {
        SetCellState(m_focus.row, m_focus.col, GetCellState(m_focus.row, m_focus.col) | GVIS_FOCUSED);
        RedrawCell(m_focus.row, m_focus.col);
    }
}

void CGrid::OnKillFocus(CWnd* pNewWnd)
{
    CWnd::OnKillFocus(pNewWnd);
    if (IsValid(m_focus))
    {
        SetCellState(m_focus.row, m_focus.col, GetCellState(m_focus.row, m_focus.col) & ~GVIS_FOCUSED);
        RedrawCell(m_focus.row, m_focus.col);
    }
}

void CGrid::OnRowHeadingClick(CGridCellPos cell)
{
    if (!IsValid(cell))
        return;
    // A click on a corner heading cell (in a fixed row) selects everything.
    m_nMouseMode = cell.row < m_nFixedRows ? MOUSE_SELECT_ALL : MOUSE_SELECT_ROWS;
    ApplySelectionMode(cell);
}

void CGrid::OnColumnHeadingClick(CGridCellPos cell)
{
    if (!IsValid(cell))
        return;
    // Outside row mode a column heading selects columns; in row mode it sorts, if that is enabled.
    if (!m_bRowMode.Get())
    {
        m_nMouseMode = cell.col < m_nFixedCols ? MOUSE_SELECT_ALL : MOUSE_SELECT_COLUMNS;
        ApplySelectionMode(cell);
        return;
    }
    if (!m_bSortOnHeadingClick.Get())
        return;
    const CWaitCursor wait;
    // Clicking the sort column again flips the direction; a new column always starts ascending.
    if (cell.col == m_nSortColumn)
        m_bSortAscending = !m_bSortAscending;
    else
    {
        m_nSortColumn = cell.col;
        m_bSortAscending = true;
    }
    SortByColumn(m_nSortColumn, m_bSortAscending ? TRUE : FALSE);
    // The focus went with its row: the row stays in view; the columns stay where the user sees
    // the heading just clicked.
    if (IsValid(m_focus) && m_focus.row >= m_nFixedRows && GetWidget())
        EnsureVisible(SB_VERT, m_focus.row);
    InvalidateIfPainting();
}

BOOL CGrid::SortByColumn(int nCol, BOOL bAscending)
{
    return SortRange(nCol, bAscending, m_nFixedRows, -1);
}

BOOL CGrid::SortRange(int nCol, BOOL bAscending, int nFirstRow, int nLastRow)
{
    if (nCol < 0 || nCol >= m_nCols)
        return FALSE;
    // nLastRow -1 stands for the last row; a range of fewer than two rows, or one outside the
    // grid, returns FALSE unsorted.
    if (nLastRow == -1)
        nLastRow = m_nRows - 1;
    if (nFirstRow < 0 || nLastRow >= m_nRows || nFirstRow >= nLastRow)
        return FALSE;

    // The new order of the rows, by the cell texts as the program compares names (the database's
    // collation); texts equal that way keep their order.
    const auto first = static_cast<std::size_t>(nFirstRow);
    const std::size_t count = static_cast<std::size_t>(nLastRow - nFirstRow + 1);
    std::vector<std::pair<const std::string*, int>> keys;
    keys.reserve(count);
    for (int r = nFirstRow; r <= nLastRow; ++r)
    {
        const CGridCellRec* cell = Cell(r, nCol);
        static const std::string empty;
        // A row without a cell sorts as an empty text. The pointers point into m_rows and are used
        // only while sorting, before any row moves.
        keys.emplace_back(cell ? &cell->text.Str() : &empty, r);
    }
    // Descending swaps the arguments rather than reversing the result, so the stable sort still
    // keeps rows with equal texts in their old order.
    const auto before = [](const std::string& a, const std::string& b) { return NSqlite::CompareNoCase(a, b) < 0; };
    if (bAscending)
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const auto& a, const auto& b) { return before(*a.first, *b.first); });
    else
        std::stable_sort(keys.begin(), keys.end(),
                         [&](const auto& a, const auto& b) { return before(*b.first, *a.first); });

    // Rows, heights, record ids and flags move together; positions held elsewhere follow.
    std::vector<int> newIndex(static_cast<std::size_t>(m_nRows));
    // Rows outside the sorted range map to themselves.
    for (int r = 0; r < m_nRows; ++r)
        newIndex[static_cast<std::size_t>(r)] = r;
    // The rows go into temporaries first: their targets overlap their sources, so moving in place
    // would overwrite rows not yet read.
    std::vector<SRow> rows(count);
    std::vector<int> heights(count);
    std::vector<DWORD> data(count), flags(count);
    for (std::size_t i = 0; i < count; ++i)
    {
        const auto old = static_cast<std::size_t>(keys[i].second);
        rows[i] = std::move(m_rows[old]);
        heights[i] = m_rowHeights[old];
        data[i] = m_rowData[old];
        flags[i] = m_rowFlags[old];
        // For example, with nFirstRow 1, if old row 7 sorts first, newIndex[7] becomes 1.
        newIndex[old] = static_cast<int>(first + i);
    }
    for (std::size_t i = 0; i < count; ++i)
    {
        m_rows[first + i] = std::move(rows[i]);
        m_rowHeights[first + i] = heights[i];
        m_rowData[first + i] = data[i];
        m_rowFlags[first + i] = flags[i];
    }
    auto moved = [&](CGridCellPos pos) {
        // A position outside the rows, such as -1 for none, is left as it is.
        if (pos.row >= 0 && pos.row < m_nRows)
            pos.row = newIndex[static_cast<std::size_t>(pos.row)];
        return pos;
    };
    auto remap = [&](std::map<std::uint64_t, CGridCellPos>& cells) {
        std::map<std::uint64_t, CGridCellPos> out;
        for (const auto& [key, cell] : cells)
        {
            const CGridCellPos pos = moved(cell);
            // Keys are rebuilt with CellKey from the moved positions, since the old keys were made
            // from the old rows.
            out[CellKey(pos.row, pos.col)] = pos;
        }
        cells.swap(out);
    };
    m_focus = moved(m_focus);
    // A record row of 0 or less is left unchanged.
    if (m_nRecordRow > 0)
        m_nRecordRow = moved(CGridCellPos(m_nRecordRow, 0)).row;
    m_selStart = moved(m_selStart);
    m_editCell = moved(m_editCell);
    remap(m_selected);
    remap(m_prevSelected);
    return TRUE;
}
