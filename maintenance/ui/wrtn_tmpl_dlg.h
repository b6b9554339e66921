// CWrtnTmplDlg ("Wartungsvorlage für motorische Klappen"): one maintenance template with its
// name, description and groups, and the motorised dampers of those groups; groups are added
// from the groups of no template and removed, the template is stored or deleted.
#pragma once

#include "controls/grid.h"
#include "maintenance/wrtn_tmpl_card.h"
#include "platform/ui/dialog.h"

class CWrtnTmplDlg : public CDialog
{
  public:
    enum
    {
        IDD = 235,
        IDC_BEENDEN = 1142,
        IDC_NEW = 1183,
        IDC_SAVE = 1184,
        IDC_DELETE = 1185,
        IDC_NAME = 1194,
        IDC_DESCR = 1195,
        IDC_GROUPS = 1350,
        IDC_INSERT = 1351,
        IDC_REMOVE = 1352,
        IDC_DAMPERS = 1358,
    };
    // GUI-IDs of the damper grid; the group grid's name column is 1.
    enum
    {
        COL_GROUP = 1,
        COL_OBJ = 1,
        COL_BUS = 2,
        COL_TYPE = 3,
        COL_NR = 4,
        COL_ORT = 5,
        COL_GRP = 6,
    };
    static constexpr int MAX_NAME = 32;
    static constexpr int MAX_DESCR = 128;

    // nTmplId 0: a new template. Makes the template manager on the dialog's card when there is
    // none; the destructor deletes the one there is.
    CWrtnTmplDlg(int nTmplId, CWnd* pParent);
    ~CWrtnTmplDlg() override;
    static const NDlg::CDlgTemplate& Template();

    CGrid m_grpGrid;
    CGrid m_mldrGrid;
    BOOL m_bChanged = FALSE;
    int m_nTmplId = 0;
    CWrtnTmplCard m_card;

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter stores and closes as "&Speichern"; Escape and the close box end as "&Beenden".
    void OnOK() override;
    void OnCancel() override;

  private:
    void OnInsertGrp();
    void OnRemoveGrp();
    void OnSave();
    void OnDelete();
    void OnChange();
    // The card into the controls and the grids.
    void ShowCard();
    // Name, description and the groups of the group grid into the card.
    void TakeData();
    // Checks and stores the card; FALSE (with the box that says why) when it was not stored.
    BOOL Save();
    void SetChanged(BOOL bChanged);
    void Close();
    CWrtnTmplCard& Card()
    {
        return *m_pCard;
    }

    CString m_strName;
    CString m_strDescr;
    CWrtnTmplCard* m_pCard = &m_card; // the template manager's current card
};
