// CWrtnGrpDlg ("Wartungsgruppen"): one maintenance group with its name, start delay and
// motorised dampers on the left; on the right the group's links (preparation, condition and
// ordinary links) edited as in the link editor, in its condition and output grids, with the
// free outputs and the inputs as filtered pick lists. Stores and deletes the group, exports its
// links as link text.
#pragma once

#include "controls/datarecfilter.h"
#include "controls/grid.h"
#include "controls/prevdialog.h"
#include "logic/ui/vrkn_cond_grid.h"
#include "logic/ui/vrkn_dlg.h"
#include "maintenance/wrtn_grp_card.h"
#include "maintenance/wrtn_grp_vk_card.h"

#include <memory>
#include <vector>

class CWrtnGrpDlg : public CPrevDialog
{
  public:
    enum
    {
        IDD = 233,
        IDC_OUTS = 1023,
        IDC_COND = 1024,
        IDC_NEW = 1035,
        IDC_SAVE = 1036,
        IDC_DELETE = 1037,
        IDC_EXIT = 1038,
        IDC_LINKS = 1041,
        IDC_FREE = 1042,
        IDC_EQUAL = 1044, // negation choice: "=", "nicht"
        IDC_NOT = 1045,
        IDC_AND = 1046, // operator choice: "und", "oder", "x-oder"
        IDC_OR = 1047,
        IDC_XOR = 1048,
        IDC_INPUTS = 1049,
        IDC_UNUSED0 = 1050, // undriven outputs: "0", "1", kept
        IDC_UNUSED1 = 1051,
        IDC_UNUSED_KEEP = 1052,
        IDC_PRINT = 1094,
        IDC_NAME = 1194,
        IDC_PRINT_LINKS = 1218,
        IDC_DAMPERS = 1342,
        IDC_NEW_LINK = 1343,
        IDC_SAVE_LINK = 1344,
        IDC_DELETE_LINK = 1345,
        IDC_INSERT = 1346,
        IDC_REMOVE = 1347,
        IDC_START_DELAY = 1366,
        IDC_INPUTS_FILTER = 1367,
        IDC_OUTS_FILTER = 1368,
        IDC_OUTS_OK = 1369,
        IDC_INPUTS_OK = 1370,
    };
    // The export of the group's links; nothing in the dialog sends it.
    static constexpr UINT ID_EXPORT = 32784;
    // GUI-IDs: the damper grid, the link list, the free outputs and the inputs.
    enum
    {
        COL_OBJ = 1,
        COL_SNR = 2,
        COL_ORT = 3,
        COL_LINK_NAME = CVrknCtlgGrid::COL_NAME, // the link's kind as the cell's extra value
        COL_LINK_DISABLED = CVrknCtlgGrid::COL_DISABLED,
        COL_FREE = 301,
        COL_INPUT = 401,
    };
    // Record ids of the constants in the inputs' filter.
    static constexpr int ID_TRUE = -1;
    static constexpr int ID_FALSE = -2;
    static constexpr int MAX_NAME = 32;
    static constexpr int MAX_LINK_NAME = 80;
    // The right the commands that store, delete or export ask for: maintenance.
    static constexpr int RIGHT_WRTN = 1;

    // nGrpId: an existing group, or 0 for an empty one. Makes the group manager and the
    // group-link manager on the dialog's cards when there are none.
    CWrtnGrpDlg(int nGrpId, CWnd* pParent);
    ~CWrtnGrpDlg() override;
    static const NDlg::CDlgTemplate& Template();

    // Choices of the radio groups.
    int m_nNot = 0;        // 0 "=", 1 "nicht"
    int m_nOp = 0;         // 0 "und", 1 "oder", 2 "x-oder"
    int m_nUnusedOuts = 0; // shows the setting VK_UnusedOuts; stored nowhere
    CString m_strName;
    int m_nStartDelay = 0;
    CString m_strInputsFilter;
    CString m_strOutsFilter;

    CGrid m_grDampers;
    // The dampers taken out with "&Entfernen" in this dialog, in the order of removal.
    std::vector<LONG> m_removedIds;
    CVrknCtlgGrid m_grLinks;
    // The row of the link list whose link is edited (0: none), wherever a sort has put it.
    int CurLinkRow() const
    {
        return m_grLinks.GetRecordRow();
    }
    CVrknOutGrid m_grOuts;
    CVrknCondGrid m_grCond;
    CGrid m_grFree;
    CGrid m_grInputs;

    int m_nGrpId = 0;
    CWrtnGrpCard m_groupCard;  // the group manager's card when the dialog makes the manager
    CWrtnGrpCard& m_group;     // the edited group: the group manager's current card
    CWrtnGrpVkCard m_link;     // the edited group link
    CWrtnGrpVkCard m_linkMngr; // the current card of the group-link manager it made

    BOOL m_bEnableNew = TRUE;
    BOOL m_bGroupModified = FALSE;
    BOOL m_bLinkModified = FALSE;
    BOOL m_bEnableDelete = TRUE;

    void UpdateButtons();
    void UpdateLinkButtons();

  protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // Enter presses the default button; the dialog itself does nothing on IDOK.
    void OnOK() override;
    void OnCancel() override;
    void OnClose() override;

  private:
    // --- The group (wrtn_grp_dlg.cpp) ---
    void OnNew();
    void OnSave();
    void OnDelete();
    void OnExit();
    void OnExport();
    void OnInsertDampers();
    void OnRemoveDampers();
    void OnNameChange();
    void OnStartDelayChange();
    void SetGroupGuiData();
    BOOL GetGroupGuiData();
    // The damper grid into the group card.
    void TakeDampers();
    BOOL LeaveGroup(bool bClose);
    BOOL SaveGroup();
    void SetGroupModified(BOOL bModified);
    // The group card as stored (or empty for a group not stored), into the controls.
    void ReloadGroup();
    // Whether the user may store, delete or export; a box says so when not.
    BOOL CheckRight();
    void Enable(int nID, BOOL bEnable);

    // --- The group's links (wrtn_grp_dlg_links.cpp) ---
    bool SetupLinkGrids();
    // The link list and the pick lists for the group (a group not stored has no links yet),
    // and its first link.
    void LoadLinks();
    void ApplyOutsFilter(const char* pszFilter);
    void ApplyInputsFilter(const char* pszFilter);
    void UpdateOutsFilterButtons();
    void UpdateInputsFilterButtons();
    void RebuildFreeOutputs();
    void EnableLinkGrids(BOOL bEnable);
    void OnLinksNotify(const CGridNotifyRec& rec);
    void OnLinkRowEntered(int nRow);
    void OnOutputDeleting(int nRow, BOOL* pAllow);
    void SetLinkGuiData();
    BOOL GetLinkGuiData();
    BOOL LeaveLink();
    BOOL SaveLink();
    // The stored state of the edited link back into it (a link not stored: its kind's empty link).
    void ReloadLink();
    void SetLinkModified(BOOL bModified);
    void OnNewLink();
    void OnSaveLink();
    void OnDeleteLink();
    BOOL CanDeleteLink();
    BOOL DeleteLink();
    // Moves the free outputs of the record ids into the edited link, in the order given.
    void AddOutputs(const std::vector<DWORD>& ids);
    // Appends the inputs of the rows to the condition, in the order given.
    void AddOperands(const std::vector<int>& rows);
    void OnOutsOk();
    void OnInputsOk();
    void OnUnusedOuts();
    // A filter box lost the focus: "&Beenden" is the default button again.
    void OnFilterKillFocus();
    void OnOutsFilterChange();
    void OnInputsFilterChange();
    bool IsLinkRow(int nRow) const;
    // The kind held by a link-list row's name cell.
    int RowKind(int nRow) const;

    std::unique_ptr<CDataRecFilter> m_pOutsFilter;
    std::unique_ptr<CDataRecFilter> m_pInputsFilter;
};
