// The maintenance-group dialog on a project database with motorised dampers, inputs, outputs and
// a marker, driven as a user drives it: buttons and edits by control id, clicks, double clicks
// and typing in the grids, the output selection that "&Einfügen" opens, the questions answered.
#pragma once

#include "controls/grid_ctlg.h"
#include "editors/ui/mldr_dlg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "project/prop_hooks.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/maintenance/maint_db.h"
#include "tests/support/msgbox_answerer.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace NTest
{

// What the group dialog needs of the program around it, installed for the object's life: the
// grid access of the managers' catalogues, the module manager of the open project, the user's
// right 1 (m_hooks) and the questions before storing and deleting switched on.
class CGrpDlgEnv
{
  public:
    CGrpDlgEnv();
    ~CGrpDlgEnv();
    CGrpDlgEnv(const CGrpDlgEnv&) = delete;
    CGrpDlgEnv& operator=(const CGrpDlgEnv&) = delete;

    CPropHooksFake m_hooks;

  private:
    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevAccess = nullptr;
    IPropHooks* m_pPrevHooks = nullptr;
    std::unique_ptr<NMldr::CMngr> m_pMldr;
};

// The module editor's host of a user who holds every right.
class CMldrHostWithRights : public IMldrDlgHost
{
  public:
    bool HasRight(int) const override
    {
        return true;
    }
    bool CheckUserLevel(int) override
    {
        return true;
    }
};

// --- a user's input to the group dialog ---
// Answers the next store or delete question with "&Ja" (IDOK) or "&Nein" (IDCANCEL).
void AnswerSave(int nButton, QString* pText = nullptr);
void AnswerDelete(int nButton, QString* pText = nullptr);
// In the output selection that "&Einfügen" opens: selects the rows of the identifiers and
// chooses them.
void PickDampers(std::vector<std::string> names);
// Enters the row of the link list (a click on its name).
void EnterLink(CWrtnGrpDlg& dlg, const char* pszName);
// Chooses the operator ("und" 0, "oder" 1, "x-oder" 2) and double-clicks the input.
void AddInput(CWrtnGrpDlg& dlg, QWidget* w, const char* pszInput, int nOp = 0);

class CWrtnGrpDlgFixture : public CMaintDb
{
  protected:
    using Strings = std::vector<std::string>;

    void SetUp() override;
    void TearDown() override;

    // Dampers K-N1 (0000001, Tirl, "Keller Nord"), K-S1 (0000002, Tirl, "Keller Süd"), K-F1 and
    // K-F2 (0000003, Tirlo, "Flur"); inputs Taster, Rauchmelder, Alarmtaste and outputs Horn,
    // Lampe, Sirene, Summer of 0000005 (Kabo); the marker Brand.
    void AddProject();
    // A group as the selection's "&Neu" leaves it: no name, no damper, its "Bedingung" stored.
    int NewBlankGroup();
    // A group stored with its name, start delay and dampers (by identifier); its id.
    int StoreGroup(const char* pszName, int nDelay, std::initializer_list<const char*> dampers);
    // A group link stored as an earlier session left it; its id.
    int StoreLink(const CWrtnGrpVkCard& card);

    // --- what is stored ---
    // "name,start delay" of the group.
    std::string GroupRow(int nGroupId);
    // The identifiers of the group's dampers in name order, joined by ",".
    std::string Members(int nGroupId);
    // The group's links in name order: "name(kind)[disabled]: !OUT,OUT = infix; ".
    std::string StoredLinks(int nGroupId);

    // --- what the dialog shows ---
    static Strings DamperRows(const CWrtnGrpDlg& dlg);
    // Per row of the link list: name|disabled.
    static Strings LinkRows(const CWrtnGrpDlg& dlg);
    // Per row of the driven outputs: identifier|=/N.
    static Strings OutRows(const CWrtnGrpDlg& dlg);
    // Per row of the condition: prefix|operand|suffix|operator.
    static Strings CondRows(const CWrtnGrpDlg& dlg);
    static Strings Column(const CGrid& grid, int nGuiId);

    CPropCard m_prop;
    std::unique_ptr<CGrpDlgEnv> m_pEnv;
    CPropHooksFake* m_pHooks = nullptr;
    CMsgBoxAnswerer m_boxes;
};

} // namespace NTest
