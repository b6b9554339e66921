/*
 * Implements the catalogue access interface by passing each call to the matching CGrid method, so
 * code that holds only the interface can fill a grid. The read-only and back-colour setters first
 * turn the GUI-ID into a column index through the grid's column set.
 */
#include "controls/grid_ctlg.h"

#include "controls/grid.h"

int CGridCtlgAccess::GetRowCount(CGrid& grid)
{
    return grid.GetRowCount();
}

int CGridCtlgAccess::GetColumnCount(CGrid& grid)
{
    return grid.GetColumnCount();
}

BOOL CGridCtlgAccess::SetRowCount(CGrid& grid, int nRows)
{
    return grid.SetRowCount(nRows);
}

BOOL CGridCtlgAccess::SetRowData(CGrid& grid, int nRow, DWORD nData)
{
    return grid.SetRowData(nRow, nData);
}

DWORD CGridCtlgAccess::GetRowData(CGrid& grid, int nRow)
{
    return grid.GetRowData(nRow);
}

void CGridCtlgAccess::SetCellStrById(CGrid& grid, int nRow, int nGuiId, const NLib::CStr& text)
{
    grid.SetCellStrById(nRow, nGuiId, text);
}

void CGridCtlgAccess::SetCellTextById(CGrid& grid, int nRow, int nGuiId, const CString& text)
{
    grid.SetCellTextById(nRow, nGuiId, text);
}

void CGridCtlgAccess::SetCellTextValueById(CGrid& grid, int nRow, int nGuiId, const CString& text, int nValue)
{
    // The interface's separately named variant with a value maps onto the SetCellTextById overload
    // that also takes nValue.
    grid.SetCellTextById(nRow, nGuiId, text, nValue);
}

BOOL CGridCtlgAccess::SetRowFlag(CGrid& grid, int nRow, BOOL bFlag)
{
    return grid.SetRowFlag(nRow, bFlag);
}

void CGridCtlgAccess::SetCellReadOnlyById(CGrid& grid, int nRow, int nGuiId)
{
    int nCol = 0;
    // An unknown GUI-ID changes nothing; nCol is used only when FindById found the column.
    if (grid.GetColumns().FindById(nGuiId, nCol))
        grid.SetCellReadOnly(nRow, nCol);
}

void CGridCtlgAccess::SetCellBackColorById(CGrid& grid, int nRow, int nGuiId, COLORREF color)
{
    int nCol = 0;
    if (grid.GetColumns().FindById(nGuiId, nCol))
        grid.SetCellBackColor(nRow, nCol, color);
}

CString CGridCtlgAccess::GetCellTextById(CGrid& grid, int nRow, int nGuiId)
{
    return grid.GetCellTextById(nRow, nGuiId);
}
