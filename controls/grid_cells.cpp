// CGrid: the cell store and the table size.
#include "controls/grid.h"

#include <algorithm>
#include <type_traits>

// The store moves its cells when it grows or rows go; a copy would copy every text.
static_assert(std::is_nothrow_move_constructible_v<CGridCellRec> && std::is_nothrow_move_assignable_v<CGridCellRec>);

CGridCellRec CGrid::NewCell(int nRow, int nCol)
{
    CGridCellRec cell;
    cell.font = m_logFont;
    if (nRow > 0 && nCol > 0 && nCol < m_nCols)
    {
        // Data cells take the alignment of the cell above, so of their column heading.
        if (const CGridCellRec* above = GetCellRec(nRow - 1, nCol))
            cell.format = above->format;
    }
    if (nRow > 0)
        if (const CGridColumnDesc* desc = m_columns.GetAt(nCol); desc && desc->IsReadOnlyColumn())
            cell.state |= GVIS_READONLY;
    return cell;
}

void CGrid::FreeCell(CGridCellRec* pCell, int nRow, int nCol)
{
    if (!pCell)
        return;
    if (GetCellRec(nRow, nCol) == pCell)
        SetCellState(nRow, nCol, 0);
    else
        pCell->state = 0;
    pCell->text.Empty();
}

BOOL CGrid::SetRowCount(int nRows)
{
    if (nRows < 0)
        return FALSE;
    if (nRows == m_nRows)
        return TRUE;
    if (nRows < m_nFixedRows)
        m_nFixedRows = nRows;
    if (m_focus.row >= nRows)
        SetFocusCell(-1, -1);

    for (int r = m_nRows - 1; r >= nRows; --r)
        EraseRow(r);

    const int oldRows = m_nRows;
    // One step to the size needed, and room to grow row by row.
    const std::size_t cells = static_cast<std::size_t>(nRows) * static_cast<std::size_t>(m_nCols);
    if (cells > m_cells.capacity())
        m_cells.reserve(std::max(cells, 2 * m_cells.capacity()));
    m_rowHeights.resize(static_cast<std::size_t>(nRows), m_nDefRowHeight);
    m_rowData.resize(static_cast<std::size_t>(nRows), 0);
    m_rowFlags.resize(static_cast<std::size_t>(nRows), 0);
    for (int r = oldRows; r < nRows; ++r)
    {
        for (int c = 0; c < m_nCols; ++c)
            m_cells.push_back(NewCell(r, c));
        m_nRows = r + 1;
        if (r >= m_nFixedRows)
            SetCellText(r, 0, "*", 0);
    }
    if (CanPaint())
    {
        UpdateScrollBars();
        Invalidate();
    }
    return TRUE;
}

BOOL CGrid::SetColumnCount(int nCols)
{
    if (nCols < 0)
        return FALSE;
    if (nCols == m_nCols)
        return TRUE;
    if (nCols < m_nFixedCols)
        m_nFixedCols = nCols;
    if (m_focus.col >= nCols)
        SetFocusCell(-1, -1);

    for (int r = 0; r < m_nRows; ++r)
        for (int c = m_nCols - 1; c >= nCols; --c)
            FreeCell(GetCellRec(r, c), r, c);
    // The kept cells move to the new row width; new cells are made row by row, so that each
    // sees the one above it.
    const int oldCols = m_nCols;
    const int kept = std::min(oldCols, nCols);
    std::vector<CGridCellRec> cells(static_cast<std::size_t>(m_nRows) * static_cast<std::size_t>(nCols));
    for (int r = 0; r < m_nRows; ++r)
        std::move(RowStart(r), RowStart(r) + kept, cells.begin() + static_cast<std::ptrdiff_t>(r) * nCols);
    m_cells.swap(cells);
    m_colWidths.resize(static_cast<std::size_t>(nCols), m_nDefColWidth);
    m_nCols = nCols;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = oldCols; c < nCols; ++c)
            *GetCellRec(r, c) = NewCell(r, c);
    if (CanPaint())
    {
        UpdateScrollBars();
        Invalidate();
    }
    return TRUE;
}

BOOL CGrid::SetFixedRowCount(int nFixedRows)
{
    if (nFixedRows < 0)
        return FALSE;
    if (m_nRows < nFixedRows && !SetRowCount(nFixedRows))
        return FALSE;
    if (m_focus.row < nFixedRows)
        SetFocusCell(-1, -1);
    m_nFixedRows = nFixedRows;
    InvalidateIfPainting();
    return TRUE;
}

BOOL CGrid::SetFixedColumnCount(int nFixedCols)
{
    if (nFixedCols < 0)
        return FALSE;
    if (m_nCols < nFixedCols && !SetColumnCount(nFixedCols))
        return FALSE;
    if (m_focus.col < nFixedCols)
        SetFocusCell(-1, -1);
    m_nFixedCols = nFixedCols;
    InvalidateIfPainting();
    return TRUE;
}

void CGrid::InvalidateIfPainting()
{
    if (CanPaint())
        Invalidate();
}

void CGrid::EraseRow(int nRow)
{
    for (int c = 0; c < m_nCols; ++c)
        FreeCell(GetCellRec(nRow, c), nRow, c);
    m_cells.erase(RowStart(nRow), RowStart(nRow + 1));
    m_rowHeights.erase(m_rowHeights.begin() + nRow);
    m_rowData.erase(m_rowData.begin() + nRow);
    m_rowFlags.erase(m_rowFlags.begin() + nRow);
    --m_nRows;
}

void CGrid::RemoveAll()
{
    ResetSelection();
    for (int r = m_nRows - 1; r >= 0; --r)
        EraseRow(r);
    m_rowHeights.clear();
    m_colWidths.clear();
    m_rowData.clear();
    m_rowFlags.clear();
    m_selected.clear();
    m_columns.RemoveAll();
    m_focus = CGridCellPos();
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    UpdateScrollBars();
}

BOOL CGrid::IsValid(const CGridCellRange& r) const
{
    return IsValid(r.minRow, r.minCol) && IsValid(r.maxRow, r.maxCol) && r.maxRow >= r.minRow && r.maxCol >= r.minCol
               ? TRUE
               : FALSE;
}

CString CGrid::GetCellText(int nRow, int nCol, int* pExtra) const
{
    const CGridCellRec* cell = GetCellRec(nRow, nCol);
    if (!cell)
        return CString();
    if (pExtra)
        *pExtra = cell->extra;
    return cell->text;
}

UINT CGrid::GetCellState(int nRow, int nCol) const
{
    const CGridCellRec* cell = GetCellRec(nRow, nCol);
    return cell ? cell->state : 0;
}

BOOL CGrid::SetCellState(int nRow, int nCol, UINT nState)
{
    CGridCellRec* cell = GetCellRec(nRow, nCol);
    if (!cell)
        return FALSE;
    // The selected-cells map holds exactly the cells with the selected bit.
    if (nState & GVIS_SELECTED)
        m_selected[CellKey(nRow, nCol)] = CGridCellPos(nRow, nCol);
    else
        m_selected.erase(CellKey(nRow, nCol));
    cell->state = nState;
    return TRUE;
}

UINT CGrid::GetCellFormat(int nRow, int nCol) const
{
    const CGridCellRec* cell = GetCellRec(nRow, nCol);
    return cell ? cell->format : 0;
}

BOOL CGrid::SetCellBackColor(int nRow, int nCol, COLORREF color)
{
    CGridCellRec* cell = GetCellRec(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->backColor = color;
    return TRUE;
}

BOOL CGrid::SetCellTextColor(int nRow, int nCol, COLORREF color)
{
    CGridCellRec* cell = GetCellRec(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->textColor = color;
    return TRUE;
}

BOOL CGrid::GetCellFont(int nRow, int nCol, LOGFONT* pFont) const
{
    const CGridCellRec* cell = GetCellRec(nRow, nCol);
    if (!cell || !pFont)
        return FALSE;
    *pFont = cell->font;
    return TRUE;
}

BOOL CGrid::SetCellFont(int nRow, int nCol, const LOGFONT& font)
{
    CGridCellRec* cell = GetCellRec(nRow, nCol);
    if (!cell)
        return FALSE;
    cell->font = font;
    return TRUE;
}

BOOL CGrid::GetItem(CGridItemRec* pItem) const
{
    const CGridCellRec* cell = pItem ? GetCellRec(pItem->row, pItem->col) : nullptr;
    if (!cell)
        return FALSE;
    const UINT mask = pItem->mask;
    if (mask & GVIF_TEXT)
        pItem->text = cell->text;
    if (mask & GVIF_STATE)
        pItem->state = cell->state;
    if (mask & GVIF_BKCLR)
        pItem->backColor = cell->backColor;
    if (mask & GVIF_FGCLR)
        pItem->textColor = cell->textColor;
    if (mask & GVIF_FORMAT)
        pItem->format = cell->format;
    if (mask & GVIF_FONT)
        pItem->font = cell->font;
    return TRUE;
}

BOOL CGrid::SetItem(const CGridItemRec* pItem)
{
    CGridCellRec* cell = pItem ? GetCellRec(pItem->row, pItem->col) : nullptr;
    if (!cell)
        return FALSE;
    const UINT mask = pItem->mask;
    if (mask & GVIF_TEXT)
        cell->text = pItem->text;
    if (mask & GVIF_STATE)
        SetCellState(pItem->row, pItem->col, pItem->state);
    if (mask & GVIF_BKCLR)
        cell->backColor = pItem->backColor;
    if (mask & GVIF_FGCLR)
        cell->textColor = pItem->textColor;
    if (mask & GVIF_FORMAT)
        cell->format = pItem->format;
    if (mask & GVIF_FONT)
        cell->font = pItem->font;
    return TRUE;
}
