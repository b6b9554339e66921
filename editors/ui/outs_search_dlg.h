// COutsSearchDlg ("Ausgänge auswählen"): the motorised-damper outputs of a maintenance group, of
// all groups or outside it, in a grid with a filter on the identifier; the caller takes the
// chosen output (and every selected row) after IDOK. CMldrSearchDlg ("Melderauswahl"): a damper
// module that belongs to no maintenance group.
#pragma once

#include "controls/datarecfilter.h"
#include "controls/grid.h"
#include "platform/ui/dialog.h"

#include <map>
#include <memory>
#include <vector>

class COutsSearchDlg : public CDialog
{
  public:
    enum
    {
        IDD = 239,
        IDC_NEW = 1208,
        IDC_GRID = 1353,
        IDC_FILTER = 1354,
        IDC_DELETE = 1355,
    };
    // GUI-IDs of the grid.
    enum
    {
        COL_NAME = 1,
        COL_NUTZ = 2,
        COL_SNR = 3, // the module's record id as the cell's extra value
        COL_ORT = 4,
    };
    // The list modes.
    enum
    {
        eModeGroup = 0,   // the outputs of the group
        eModeAll = 1,     // every motorised output
        eModeOutside = 2, // the motorised outputs outside the group
    };

    // One selected row as the caller takes it.
    struct COut
    {
        LONG nIoId = 0;
        LONG nMldrId = 0;
        CString strName;
        CString strNutz;
        CString strSnr;
        CString strOrt;
    };

    // chosenNames: the identifiers of the outputs the group holds already (not offered);
    // addIds: outputs offered in addition (taken out of the group and not yet stored).
    COutsSearchDlg(CWnd* pParent, LONG nGrpId, int nMode, std::vector<CString> chosenNames = {},
                   std::vector<LONG> addIds = {});
    ~COutsSearchDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // The selected rows (the focus row when none is selected).
    std::vector<COut> GetSelectedOutputs() const;

    CString m_strFilter;
    LONG m_nGrpId;
    int m_nMode;
    CGrid m_grid;
    LONG m_nResult = 0; // the chosen output's record id; 0: none

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnOK() override;

  private:
    void AddRow(LONG nIoId, const CString& strName, const CString& strNutz, const CString& strSnr, LONG nMldrId,
                const CString& strOrt);
    void OnFilterChange();
    void ApplyFilter(const CString& strFilter);
    void UpdateButtons();
    COut RowOut(int nRow) const;

    std::vector<CString> m_chosenNames;
    std::vector<LONG> m_addIds;
    std::unique_ptr<CDataRecFilter> m_pFilter;
    std::map<LONG, LONG> m_mldrIds; // output id -> module record id
    std::map<LONG, CString> m_nutz; // output id -> maintenance name
};

class CMldrSearchDlg : public CDialog
{
  public:
    enum
    {
        IDD = 234,
        IDC_GRID = 1030,
        IDC_DELETE = 1185,
        IDC_OK = 1205,
        IDC_NEW = 1331,
        IDC_CANCEL = 1348,
    };

    explicit CMldrSearchDlg(CWnd* pParent = nullptr);
    static const NDlg::CDlgTemplate& Template();

    CGrid m_grid;
    LONG m_nResult = 0; // the chosen module's record id
    CString m_strSnr;   // and its serial number

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

  private:
    void OnChoose();
    void OnAbort();
    void Choose(int nRow);
};
