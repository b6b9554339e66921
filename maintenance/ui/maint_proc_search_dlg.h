// CMaintProcSearchDlg ("Wartungslauf auswählen"): the maintenance runs that can still be
// executed (new or aborted), with a filter on their names; choose one, make a new one from a
// template, or delete one.
#pragma once

#include "controls/datarecfilter.h"
#include "controls/grid.h"
#include "platform/ui/dialog.h"

#include <functional>
#include <memory>

class CMaintProcSearchDlg : public CDialog
{
  public:
    enum
    {
        IDD = 242,
        IDC_NEW = 1208,
        IDC_GRID = 1353,
        IDC_FILTER = 1354,
        IDC_DELETE = 1355,
    };
    // GUI-IDs of the grid.
    enum
    {
        COL_NAME = 1,
        COL_DATUM = 2,
        COL_STATUS = 3,
        COL_AUTO = 4,
    };

    // Makes the run manager when there is none; the destructor deletes the one there is.
    explicit CMaintProcSearchDlg(CWnd* pParent);
    ~CMaintProcSearchDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // Shows the runs whose name matches the text ("*" and "?" as wildcards).
    void ApplyFilter(const char* pszFilter);
    void UpdateButtons();

    // The result after IDOK: the chosen run, or run 0 and the template of a new run.
    int m_nRunId = 0;
    int m_nTmplId = 0;
    CString m_strFilter;
    CGrid m_grid;
    // Called after a run was deleted (the scheduler reloads its runs).
    std::function<void()> m_onRunsChanged;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // "&Auswählen" and Enter: the run of the focus row.
    void OnOK() override;

  private:
    void OnNew();
    void OnDelete();
    void OnFilterChange();
    // The runs into the grid and the filter's index.
    void Fill();
    void Enable(int nID, BOOL bEnable);
    void ShowDbError(const CString& strError);

    std::unique_ptr<CDataRecFilter> m_pFilter;
};
