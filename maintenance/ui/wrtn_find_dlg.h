// CWrtnFindDlg ("Wartungsauswahl"): the executed maintenance runs, by date, whose protocol the
// user opens.
#pragma once

#include "controls/grid.h"
#include "platform/ui/dialog.h"

class CWrtnFindDlg : public CDialog
{
  public:
    enum
    {
        IDD = 159,
        IDC_GRID = 1198,
        IDC_DELETE = 1185,
        IDC_NEW = 1331,
        IDC_OPEN = 1332,
    };
    // GUI-IDs of the grid.
    enum
    {
        COL_NAME = 1,
        COL_DATUM = 2,
        COL_STATUS = 3,
    };
    // The id "&Neu" answers.
    static constexpr int NEW_RUN = 65535;

    // Makes the run manager when there is none; the destructor deletes the one there is.
    explicit CWrtnFindDlg(CWnd* pParent);
    ~CWrtnFindDlg() override;
    static const NDlg::CDlgTemplate& Template();

    int m_nRunId = 0; // the result after IDOK
    CGrid m_grid;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Enter chooses nothing.
    void OnOK() override;

  private:
    void OnOpen();
    void OnNew();
    void EnableOpen(BOOL bEnable);

    int m_nListMode = 0;
    BOOL m_bNewAllowed = TRUE;
    BOOL m_bDeleteAllowed = FALSE;
};
