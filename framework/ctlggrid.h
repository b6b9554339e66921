// What a manager's OnFillCtlg needs of a catalogue grid. Managers build without the widgets:
// the grid library implements this interface and the application installs it at start-up.
#pragma once

#include "framework/str.h"
#include "platform/base/wintypes.h"

class CGrid;

// A cell colour that says: use the grid's colour.
inline constexpr COLORREF CLR_GRID_DEFAULT = 0xFF000000;

namespace NMr
{

class ICtlgGrid
{
  public:
    virtual ~ICtlgGrid() = default;
    virtual int GetRowCount(CGrid& grid) = 0;
    // Columns with the row-heading column.
    virtual int GetColumnCount(CGrid& grid) = 0;
    virtual BOOL SetRowCount(CGrid& grid, int nRows) = 0;
    virtual BOOL SetRowData(CGrid& grid, int nRow, DWORD nData) = 0;
    // The row's data, which stays with the row when the grid is sorted.
    virtual DWORD GetRowData(CGrid& grid, int nRow) = 0;
    virtual void SetCellStrById(CGrid& grid, int nRow, int nGuiId, const NLib::CStr& text) = 0;
    virtual void SetCellTextById(CGrid& grid, int nRow, int nGuiId, const CString& text) = 0;
    // The text and the cell's extra value.
    virtual void SetCellTextValueById(CGrid& grid, int nRow, int nGuiId, const CString& text, int nValue) = 0;
    // A row whose flag is set cannot be edited.
    virtual BOOL SetRowFlag(CGrid& grid, int nRow, BOOL bFlag) = 0;
    virtual void SetCellReadOnlyById(CGrid& grid, int nRow, int nGuiId) = 0;
    virtual void SetCellBackColorById(CGrid& grid, int nRow, int nGuiId, COLORREF color) = 0;
    virtual CString GetCellTextById(CGrid& grid, int nRow, int nGuiId) = 0;
};

// Makes data row nRow exist, growing the grid only when it is shorter, and sets its row data.
void SetCtlgRow(ICtlgGrid& access, CGrid& grid, int nRow, DWORD nData);

// Installs the grid access (nullptr: none, catalogues then cannot be filled); returns the previous one.
ICtlgGrid* SetCtlgGrid(ICtlgGrid* pAccess);
ICtlgGrid* GetCtlgGrid();

} // namespace NMr
