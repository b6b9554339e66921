// CGrid: the cell store and the table size.
#include "controls/grid.h"

CGridCellRec* CGrid::NewCell(int nRow, int nCol)
{
    auto* cell = new CGridCellRec;
    cell->font = m_logFont;
    if (nRow > 0 && nCol > 0 && nCol < m_nCols)
    {
        // Data cells take the alignment of the cell above, so of their column heading.
        if (const CGridCellRec* above = GetCellRec(nRow - 1, nCol))
            cell->format = above->format;
    }
    if (nRow > 0)
        if (const CGridColumnDesc* desc = m_columns.GetAt(nCol); desc && desc->IsReadOnlyColumn())
            cell->state |= GVIS_READONLY;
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
    m_rows.resize(static_cast<std::size_t>(nRows));
    m_rowHeights.resize(static_cast<std::size_t>(nRows), m_nDefRowHeight);
    m_rowData.resize(static_cast<std::size_t>(nRows), 0);
    m_rowFlags.resize(static_cast<std::size_t>(nRows), 0);
    m_nRows = nRows;
    for (int r = oldRows; r < nRows; ++r)
    {
        CRow& row = m_rows[static_cast<std::size_t>(r)];
        row.reserve(static_cast<std::size_t>(m_nCols));
        for (int c = 0; c < m_nCols; ++c)
            row.emplace_back(NewCell(r, c));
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
    {
        CRow& row = m_rows[static_cast<std::size_t>(r)];
        for (int c = m_nCols - 1; c >= nCols; --c)
        {
            FreeCell(row[static_cast<std::size_t>(c)].get(), r, c);
            row.pop_back();
        }
    }
    const int oldCols = m_nCols;
    m_colWidths.resize(static_cast<std::size_t>(nCols), m_nDefColWidth);
    m_nCols = nCols;
    for (int r = 0; r < m_nRows; ++r)
        for (int c = oldCols; c < nCols; ++c)
            m_rows[static_cast<std::size_t>(r)].emplace_back(NewCell(r, c));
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
    CRow& row = m_rows[static_cast<std::size_t>(nRow)];
    for (int c = 0; c < static_cast<int>(row.size()); ++c)
        FreeCell(row[static_cast<std::size_t>(c)].get(), nRow, c);
    m_rows.erase(m_rows.begin() + nRow);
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

BOOL CGrid::IsValid(int nRow, int nCol) const
{
    return nRow >= 0 && nRow < m_nRows && nCol >= 0 && nCol < m_nCols ? TRUE : FALSE;
}

BOOL CGrid::IsValid(const CGridCellRange& r) const
{
    return IsValid(r.minRow, r.minCol) && IsValid(r.maxRow, r.maxCol) && r.maxRow >= r.minRow && r.maxCol >= r.minCol
               ? TRUE
               : FALSE;
}

CGridCellRec* CGrid::GetCellRec(int nRow, int nCol) const
{
    if (!IsValid(nRow, nCol))
        return nullptr;
    const CRow& row = m_rows[static_cast<std::size_t>(nRow)];
    return static_cast<std::size_t>(nCol) < row.size() ? row[static_cast<std::size_t>(nCol)].get() : nullptr;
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
