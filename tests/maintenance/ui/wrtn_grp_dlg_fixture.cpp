/*
 * Sets up the maintenance-group dialog tests. CGrpDlgEnv installs the catalogue grid access, a
 * module manager, fake property hooks and both ask flags for its lifetime, and its destructor puts
 * the previous ones back. The fixture's SetUp builds the environment after the database and
 * installs a live property card; TearDown takes them down in reverse order. Helpers store groups
 * and links through their managers and read back what is stored as joined strings. The free
 * functions script modal dialogs and grid clicks as a user would.
 */
#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"

#include "editors/ask_flags.h"
#include "editors/ui/confirm_boxes.h"
#include "editors/ui/outs_search_dlg.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "tests/maintenance/ui/grid_rows.h"
#include "tests/support/ui/grid_input.h"

#include <QWidget>

namespace NTest
{

// The previous grid access and property hooks are captured while the members are initialised,
// before the body installs replacements, so the destructor can restore them. The fake hooks get
// RIGHT_WRTN before they are installed.
CGrpDlgEnv::CGrpDlgEnv()
    : m_pPrevAccess(NMr::SetCtlgGrid(&m_access)), m_pPrevHooks(GetPropHooks()),
      m_pMldr(std::make_unique<NMldr::CMngr>())
{
    // The global points into m_pMldr; the destructor clears it before the manager is freed.
    g_pMldrMngr = m_pMldr.get();
    m_hooks.m_nRight = CWrtnGrpDlg::RIGHT_WRTN;
    SetPropHooks(&m_hooks);
    // Both questions are on, so storing and deleting ask, and the tests answer with AnswerSave and
    // AnswerDelete.
    NAsk::AskFlag(NAsk::eSaveVrkn) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
}

// Undoes the constructor in reverse order: the hooks go back, the global is cleared before its
// manager is freed, and the previous grid access is installed last.
CGrpDlgEnv::~CGrpDlgEnv()
{
    NAsk::AskFlag(NAsk::eSaveVrkn) = TRUE;
    NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
    SetPropHooks(m_pPrevHooks);
    g_pMldrMngr = nullptr;
    m_pMldr.reset();
    NMr::SetCtlgGrid(m_pPrevAccess);
}

// The database comes first. m_pHooks points into the environment and stays valid until TearDown
// resets it. The live property card points at m_prop, so TearDown clears it first.
void CWrtnGrpDlgFixture::SetUp()
{
    CMaintDb::SetUp();
    m_pEnv = std::make_unique<CGrpDlgEnv>();
    m_pHooks = &m_pEnv->m_hooks;
    m_prop.m_opt.m_bDeleteDirect = FALSE;
    m_prop.m_nVkUnusedOuts = 2;
    SetLivePropCard(&m_prop);
    AddProject();
}

void CWrtnGrpDlgFixture::TearDown()
{
    SetLivePropCard(nullptr);
    m_pEnv.reset();
    CMaintDb::TearDown();
}

// Builds four modules (1, 2, 3 and 5) and twelve IOs. The dampers are outputs of modules 1 to 3,
// module 5 holds three inputs and four outputs, and the marker Brand has no module.
void CWrtnGrpDlgFixture::AddProject()
{
    AddModule("0000001", 1, "Tirl", "Keller Nord", "BSK");
    AddModule("0000002", 2, "Tirl", "Keller Süd", "BSK");
    AddModule("0000003", 3, "Tirlo", "Flur", "ERK");
    AddModule("0000005", 5, "Kabo", "Zentrale");
    AddIo("K-N1", "A", 2, "0000001");
    AddIo("K-S1", "A", 2, "0000002");
    AddIo("K-F1", "A", 1, "0000003");
    AddIo("K-F2", "A", 2, "0000003");
    AddIo("Taster", "E", 1, "0000005");
    AddIo("Rauchmelder", "E", 2, "0000005");
    AddIo("Alarmtaste", "E", 3, "0000005");
    AddIo("Horn", "A", 1, "0000005");
    AddIo("Lampe", "A", 2, "0000005");
    AddIo("Sirene", "A", 3, "0000005");
    AddIo("Summer", "A", 4, "0000005");
    AddIo("Brand", "M", 1);
}

// OnMakeCard with no source card stores the manager's blank card and returns its id.
int CWrtnGrpDlgFixture::NewBlankGroup()
{
    CWrtnGrpCard card;
    CWrtnGrpMngr mngr(&card);
    int nId = 0;
    EXPECT_TRUE(mngr.OnMakeCard(nullptr, &nId));
    return nId;
}

// Each damper is found by its identifier in MelderEA. The single-column result ends in ";" (as in
// "Nord,15;"), and std::stoi stops there, so only the id's digits are read. The identifier must be
// one that AddProject made.
int CWrtnGrpDlgFixture::StoreGroup(const char* pszName, int nDelay, std::initializer_list<const char*> dampers)
{
    CWrtnGrpCard card;
    CWrtnGrpMngr mngr(&card);
    card.m_strName = pszName;
    card.m_nStartDelay = nDelay;
    for (const char* pszBez : dampers)
    {
        CWrtnGrpCard::CKlappe klappe;
        klappe.m_strBez = pszBez;
        const std::string id = Rows("SELECT MelderEAID FROM MelderEA WHERE Bez = ?", {CString(pszBez)});
        klappe.m_nIoId = std::stoi(id);
        card.AddKlappe(klappe);
    }
    int nId = 0;
    EXPECT_TRUE(mngr.OnMakeCard(nullptr, &nId));
    return nId;
}

// The given card is what OnMakeCard stores; current is only the manager's working card.
int CWrtnGrpDlgFixture::StoreLink(const CWrtnGrpVkCard& card)
{
    CWrtnGrpVkCard current;
    CWrtnGrpVkMngr mngr(&current);
    int nId = 0;
    EXPECT_TRUE(mngr.OnMakeCard(&card, &nId));
    return nId;
}

std::string CWrtnGrpDlgFixture::GroupRow(int nGroupId)
{
    // Gives the name and the start delay of the group, e.g. "Nord,15;".
    return Rows("SELECT wg_Kn,wg_StartDelay FROM wgF_WrtnGrp WHERE wg_Id = ?",
                {COleVariant(static_cast<LONG>(nGroupId))});
}

std::string CWrtnGrpDlgFixture::Members(int nGroupId)
{
    return Rows("SELECT Bez,io_MgCode FROM MelderEA WHERE io_MgId = ? ORDER BY Bez",
                {COleVariant(static_cast<LONG>(nGroupId))});
}

// Collects the link ids in name order first, then reads each link whole by its id and skips any it
// cannot read. A link renders as in "Melden(2)[disabled]: !Lampe !Summer = Rauchmelder; ", where
// "!" marks a negated output.
std::string CWrtnGrpDlgFixture::StoredLinks(int nGroupId)
{
    CDaoRecordset rs(&Db());
    rs.Open(dbOpenSnapshot, "SELECT wgv_Id FROM wgvF_Vrkn WHERE wgv_MdId = ? ORDER BY wgv_Kn",
            CDaoParams{COleVariant(static_cast<LONG>(nGroupId))});
    std::vector<int> ids;
    for (; !rs.IsEOF(); rs.MoveNext())
        ids.push_back(rs.GetFieldValue(0).ToLong());
    std::string out;
    CWrtnGrpVkCard current;
    CWrtnGrpVkMngr mngr(&current);
    for (const int nId : ids)
    {
        CWrtnGrpVkCard card;
        if (!mngr.ReadLinkById(card, nId))
            continue;
        out += card.m_strName.Str() + "(" + std::to_string(card.m_nKind) + ")" +
               (card.m_bDisabled ? "[disabled]" : "") + ":";
        for (const CWrtnGrpVkCard::COut& o : card.m_outs)
            out += std::string(o.m_bNot ? " !" : " ") + o.m_strName.Str();
        out += " = " + Text(card.m_condition) + "; ";
    }
    return out;
}

CWrtnGrpDlgFixture::Strings CWrtnGrpDlgFixture::DamperRows(const CWrtnGrpDlg& dlg)
{
    return GridRows(dlg.m_grDampers, {CWrtnGrpDlg::COL_OBJ, CWrtnGrpDlg::COL_SNR, CWrtnGrpDlg::COL_ORT});
}

CWrtnGrpDlgFixture::Strings CWrtnGrpDlgFixture::LinkRows(const CWrtnGrpDlg& dlg)
{
    return GridRows(dlg.m_grLinks, {CWrtnGrpDlg::COL_LINK_NAME, CWrtnGrpDlg::COL_LINK_DISABLED});
}

CWrtnGrpDlgFixture::Strings CWrtnGrpDlgFixture::OutRows(const CWrtnGrpDlg& dlg)
{
    return GridRows(dlg.m_grOuts, {CVrknOutGrid::COL_NAME, CVrknOutGrid::COL_NOT});
}

CWrtnGrpDlgFixture::Strings CWrtnGrpDlgFixture::CondRows(const CWrtnGrpDlg& dlg)
{
    return GridRows(dlg.m_grCond, {CVrknCondGrid::COL_PREFIX, CVrknCondGrid::COL_OPERAND, CVrknCondGrid::COL_SUFFIX,
                                   CVrknCondGrid::COL_OP});
}

CWrtnGrpDlgFixture::Strings CWrtnGrpDlgFixture::Column(const CGrid& grid, int nGuiId)
{
    return GridRows(grid, {nGuiId});
}

// The question is found by its caption; pText, when given, receives the text of that question's
// text control.
void AnswerSave(int nButton, QString* pText)
{
    AnswerModal("Eintrag speichern", nButton, pText, CAskSaving::IDC_TEXT);
}

void AnswerDelete(int nButton, QString* pText)
{
    AnswerModal("Eintrag löschen", nButton, pText, CDeleteBox::IDC_TEXT);
}

// The names are copied into the callback, which runs only when the selection dialog opens. The
// first row is clicked plainly and each further one with Ctrl, so all stay selected. An identifier
// that is not offered fails the test and leaves the callback.
void PickDampers(std::vector<std::string> names)
{
    DriveNextModal("Ausgänge auswählen", [names](QWidget* w) {
        auto* pDlg = dynamic_cast<COutsSearchDlg*>(CWnd::FromWidget(w));
        ASSERT_NE(pDlg, nullptr);
        bool bFirst = true;
        for (const std::string& name : names)
        {
            const int r = FindRow(pDlg->m_grid, COutsSearchDlg::COL_NAME, name.c_str());
            ASSERT_GT(r, 0) << name << " not offered";
            ClickCell(pDlg->m_grid, r, 1, bFirst ? Qt::NoModifier : Qt::ControlModifier);
            bFirst = false;
        }
        ClickToClose(w, IDOK);
    });
}

void EnterLink(CWrtnGrpDlg& dlg, const char* pszName)
{
    const int r = FindRow(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME, pszName);
    ASSERT_GT(r, 0) << pszName;
    ClickCell(dlg.m_grLinks, r, 1);
}

// nOp indexes the three radio buttons and must be 0, 1 or 2. The operator is chosen before the
// input is picked, so it applies to that input.
void AddInput(CWrtnGrpDlg& dlg, QWidget* w, const char* pszInput, int nOp)
{
    static const int kRadios[] = {CWrtnGrpDlg::IDC_AND, CWrtnGrpDlg::IDC_OR, CWrtnGrpDlg::IDC_XOR};
    ClickButton(w, kRadios[nOp]);
    Pick(dlg.m_grInputs, CWrtnGrpDlg::COL_INPUT, pszInput);
}

} // namespace NTest
