// The grid's side of the catalogue access: managers fill a CGrid through it without linking
// the widgets. The application installs one instance at start-up (NMr::SetCtlgGrid).
#pragma once

#include "framework/ctlggrid.h"

class CGridCtlgAccess : public NMr::ICtlgGrid
{
  public:
    int GetRowCount(CGrid& grid) override;
    int GetColumnCount(CGrid& grid) override;
    BOOL SetRowCount(CGrid& grid, int nRows) override;
    BOOL SetRowData(CGrid& grid, int nRow, DWORD nData) override;
    DWORD GetRowData(CGrid& grid, int nRow) override;
    void SetCellStrById(CGrid& grid, int nRow, int nGuiId, const NLib::CStr& text) override;
    void SetCellTextById(CGrid& grid, int nRow, int nGuiId, const CString& text) override;
    void SetCellTextValueById(CGrid& grid, int nRow, int nGuiId, const CString& text, int nValue) override;
    BOOL SetRowFlag(CGrid& grid, int nRow, BOOL bFlag) override;
    void SetCellReadOnlyById(CGrid& grid, int nRow, int nGuiId) override;
    void SetCellBackColorById(CGrid& grid, int nRow, int nGuiId, COLORREF color) override;
    CString GetCellTextById(CGrid& grid, int nRow, int nGuiId) override;
};
