// CGrid: the focus cell and the selected cells.
#include "controls/grid.h"

void CGrid::RedrawHeadings(int nRow, int nCol, int nOldRow, int nOldCol)
{
    if (nCol != nOldCol && nCol >= 0)
        for (int r = 0; r < m_nFixedRows; ++r)
            RedrawCell(r, nCol);
    if (nRow != nOldRow && nRow >= 0)
        for (int c = 0; c < m_nFixedCols; ++c)
            RedrawCell(nRow, c);
}

CGridCellPos CGrid::SetFocusCellPos(CGridCellPos cell)
{
    if (cell == m_focus)
        return m_focus;
    const CGridCellPos old = m_focus;
    m_focus = cell;
    if (IsValid(old))
    {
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
    const auto selected = m_selected;
    for (const auto& [key, cell] : selected)
    {
        SetCellState(cell.row, cell.col, GetCellState(cell.row, cell.col) & ~GVIS_SELECTED);
        RedrawCell(cell.row, cell.col);
    }
    m_selected.clear();
    SetFocusCell(-1, -1);
}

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
    if (!valid)
        return;
    for (int r = nMinRow; r <= nMaxRow; ++r)
        for (int c = nMinCol; c <= nMaxCol; ++c)
        {
            const UINT state = GetCellState(r, c);
            if (state & GVIS_SELECTED)
                continue;
            SetCellState(r, c, state | GVIS_SELECTED);
            RedrawCell(r, c);
        }
}

void CGrid::SelectRow(int nRow)
{
    SelectRange(nRow, 0, nRow, m_nCols - 1, FALSE, FALSE);
}

void CGrid::GetSelectedCells(std::set<CGridCellPos>& cells) const
{
    cells.clear();
    for (const auto& [key, cell] : m_selected)
        cells.insert(cell);
}

CGridCellRange CGrid::GetSelectionBounds() const
{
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
