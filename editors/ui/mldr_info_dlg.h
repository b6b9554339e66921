// CMldrInfoDlg ("Melder - Information"): one bus module with its inputs and outputs, their
// identifiers, normal and live states, and a short diagnosis from the live words. A normal state
// chosen in a grid is stored in the project at once.
#pragma once

#include "controls/grid.h"
#include "platform/ui/dialog.h"
#include "project/mldr_card.h"

class CMldrInfoDlg : public CDialog
{
  public:
    enum
    {
        IDD = 150,
        IDC_GRID_OUT = 1130,
        IDC_GRID_IN = 1131,
        IDC_SERIAL = 1132,
        IDC_LOCATION = 1133,
        IDC_TYPE = 1134,
        IDC_BUS = 1135,
        IDC_GROUP = 1136,
        IDC_REMARK = 1337,
    };
    // GUI-IDs of the grid columns; the output grid's are these plus 10.
    enum
    {
        COL_BEZ = 101,
        COL_NR = 102,
        COL_NORM = 103,
        COL_LIVE = 104,
        COL_OUT_OFFSET = 10,
    };
    static constexpr COLORREF CLR_UNUSED = RGB(127, 127, 127);
    static constexpr COLORREF CLR_AS_NORMAL = RGB(0, 0, 0);
    static constexpr COLORREF CLR_DEVIATING = RGB(255, 0, 0);

    // The module with this serial number, its live input and output words.
    CMldrInfoDlg(const CString& strSerial, DWORD nInputs, DWORD nOutputs, CWnd* pParent = nullptr);
    // Lets the central-unit manager read the module's words again.
    ~CMldrInfoDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // Fills both grids from the card and puts the diagnosis into the remark.
    void MakeDiagnosis();

    CString m_strOrt;
    CString m_strGruppe;
    CString m_strSnr;
    CString m_strTyp;
    int m_nBus = 0;
    CGrid m_gridIn;
    CGrid m_gridOut;
    DWORD m_nInputs = 0;
    DWORD m_nOutputs = 0;
    CString m_strRemark;
    NMldr::CCard m_card;
    int m_nRowIn = 0;
    int m_nRowOut = 0;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  private:
    BOOL OnNotifyIn(const CGridNotifyRec& rec);
    BOOL OnNotifyOut(const CGridNotifyRec& rec);
    // What both grids do with a notification; nIdBase is the grid's first GUI-ID.
    BOOL OnNotifyGrid(CGrid& grid, int& nCurRow, int nIdBase, const CGridNotifyRec& rec, bool bInput);
    // Stores the normal state chosen in the row of the grid.
    void StoreNorm(CGrid& grid, int nRow, int nIdBase);
    void SetupGrid(CGrid& grid, int nIdBase);
    void AddRow(CGrid& grid, int nIdBase, std::size_t nIndex, DWORD nWord);
    static void LayoutColumns(CGrid& grid);
    // The live supply flag of the module's slot.
    bool SupplyFailed() const;
};
