// CWrtnGrpSearchDlg ("Wartungsgruppe auswählen"): the maintenance groups in a grid with a filter
// on their names; choose one, make a new one or delete one. The menu's maintenance-group command
// shows it before the group editor, the template editor to pick groups.
#pragma once

#include "controls/datarecfilter.h"
#include "controls/grid.h"
#include "maintenance/wrtn_grp_card.h"
#include "platform/ui/dialog.h"

#include <memory>
#include <utility>
#include <vector>

// The mode's bits: "&Neu" allowed, "&Löschen" allowed, only groups of no template.
inline constexpr int WGSF_NEW = 1;
inline constexpr int WGSF_DELETE = 2;
inline constexpr int WGSF_FREEONLY = 4;

class CWrtnGrpSearchDlg : public CDialog
{
  public:
    enum
    {
        IDD = 237,
        IDC_NEW = 1208,
        IDC_GRID = 1353,
        IDC_FILTER = 1354,
        IDC_DELETE = 1355,
    };
    // GUI-ID of the name column.
    static constexpr int COL_NAME = 1;

    // Makes the group manager when there is none; the destructor deletes the one there is.
    CWrtnGrpSearchDlg(CWnd* pParent, int nMode);
    ~CWrtnGrpSearchDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // Shows the groups whose name matches the text ("*" and "?" as wildcards).
    void ApplyFilter(const char* pszFilter);
    void UpdateControls();

    int m_nGrpId = 0; // the result: the chosen or new group, 0 for none
    int m_nMode = 0;  // WGSF_ bits
    CString m_strFilter;
    CGrid m_grid;
    // After IDOK: the groups of every row with a selected cell, {id, name} in row order.
    std::vector<std::pair<int, CString>> m_selected;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // "&Auswählen" and Enter: the group of the focus row.
    void OnOK() override;

  private:
    void OnNew();
    void OnDelete();
    void OnFilterChange();
    void EndWith(int nGrpId);
    void Enable(int nID, BOOL bEnable);
    BOOL HasFocusRow() const;
    void ShowDbError(const CString& strError);

    CWrtnGrpCard m_card;
    std::unique_ptr<CDataRecFilter> m_pFilter;
};
