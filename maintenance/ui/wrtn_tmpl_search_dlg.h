// CWrtnTmplSearchDlg ("Wartungsvorlage auswählen"): the maintenance templates with a filter on
// their names; choose one, ask for a new one or delete one. The menu's template command shows
// it before the template editor (mode 3), a new run's choice of its template with mode 4.
#pragma once

#include "controls/datarecfilter.h"
#include "controls/grid.h"
#include "maintenance/wrtn_tmpl_card.h"
#include "platform/ui/dialog.h"

#include <memory>

// The mode's bits: "&Neu" allowed, "&Löschen" allowed.
inline constexpr int WTSF_NEW = 1;
inline constexpr int WTSF_DELETE = 2;

class CWrtnTmplSearchDlg : public CDialog
{
  public:
    enum
    {
        IDD = 236,
        IDC_NEW = 1208,
        IDC_GRID = 1353,
        IDC_FILTER = 1354,
        IDC_DELETE = 1355,
    };
    // GUI-IDs of the grid.
    enum
    {
        COL_NAME = 1,
        COL_DESCR = 2,
    };

    // Makes the template manager when there is none; the destructor deletes the one there is.
    CWrtnTmplSearchDlg(CWnd* pParent, int nMode);
    ~CWrtnTmplSearchDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // Shows the templates whose name matches the text ("*" and "?" as wildcards).
    void ApplyFilter(const char* pszFilter);
    void UpdateControls();

    int m_nTmplId = 0; // the result after IDOK: the chosen template, 0 for a new one
    int m_nMode = 0;   // WTSF_ bits
    CString m_strFilter;
    CGrid m_grid;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // "&Auswählen" and Enter: the template of the focus row.
    void OnOK() override;

  private:
    void OnNew();
    void OnDelete();
    void OnFilterChange();
    void Enable(int nID, BOOL bEnable);
    BOOL HasFocusRow() const;
    void ShowDbError(const CString& strError);

    CWrtnTmplCard m_card;
    std::unique_ptr<CDataRecFilter> m_pFilter;
};
