// The maintenance-group dialog driven through its controls on a project database: a group made
// with its name, start delay, dampers and links, stored and opened again; changed, deleted with
// the question; the checks before storing, a store the database refuses, "&Neu" after edits,
// leaving with changes, the export of the links with the overwrite question, the user's right
// tested inside the commands.
#include "maintenance/ui/wrtn_grp_dlg.h"

#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"
#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/filedlg_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using NTest::AddInput;
using NTest::AnswerDelete;
using NTest::AnswerSave;
using NTest::ClickCell;
using NTest::EnterLink;
using NTest::FindRow;
using NTest::Pick;
using NTest::PickDampers;
using NTest::TypeIntoCell;

// Adds nothing to the fixture's database, dialog hooks and box answerer; it gives the plain tests
// their suite name and is the base of each parameterized suite below.
class WrtnGrpDlgTest : public NTest::CWrtnGrpDlgFixture
{
};

// Fills a blank group through every kind of control, stores it with IDC_SAVE, then opens the same
// id in a second dialog and checks that each field, damper and link comes back as entered.
TEST_F(WrtnGrpDlgTest, GroupMadeWithDampersAndLinksIsStoredAndComesBackWhole)
{
    const int nId = NewBlankGroup();
    // Held by a unique_ptr so that the dialog can be destroyed at the reset below before the two
    // global managers are checked to be null.
    auto pDlg = std::make_unique<CWrtnGrpDlg>(nId, nullptr);
    CWrtnGrpDlg& dlg = *pDlg;
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wartungsgruppen");
        // A blank group already has two link rows, the condition and the preparation, both showing
        // "Nein"; each row string joins the grid's column texts with "|".
        EXPECT_EQ(LinkRows(dlg), (Strings{"Bedingung|Nein", "Vorbereitung|Nein"}));
        // The condition link starts entered, so the output grid shows the START output with "=".
        EXPECT_EQ(OutRows(dlg), (Strings{"START|="})) << "row 1, the condition link, is entered";
        // Save stays disabled until something is changed; the name typed next enables it.
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE));

        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "Nord");
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_START_DELAY, "30");
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE));
        PickDampers({"K-N1", "K-F1", "K-F2"});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
        NTest::PumpFor(0);
        // The grid order differs from the pick order: K-N1 was picked first but ends last.
        EXPECT_EQ(DamperRows(dlg), (Strings{"K-F1|0000003|Flur", "K-F2|0000003|Flur", "K-N1|0000001|Keller Nord"}));

        // The condition link: Taster OR Rauchmelder.
        AddInput(dlg, w, "Taster");
        // The trailing 1 makes the second input join with ODER; without it, as at the two AddInput
        // calls for Hupe, the rows join with UND.
        AddInput(dlg, w, "Rauchmelder", 1);
        // Each condition row reads negation|input|…|operator to the next row; the empty last row
        // is the open row for another input.
        EXPECT_EQ(CondRows(dlg), (Strings{"|Taster||ODER", "|Rauchmelder||", "|||"}));
        // The preparation link: the condition link is stored on the way.
        AnswerSave(IDOK);
        EnterLink(dlg, "Vorbereitung");
        // The preparation's condition is a fixed TRUE, stored below as "Lampe = 1".
        EXPECT_EQ(CondRows(dlg), (Strings{"|TRUE||"}));
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Lampe");
        EXPECT_EQ(OutRows(dlg), (Strings{"Lampe|="}));
        // An output picked for a link leaves the free list; the reopened dialog checks this for
        // all three driven outputs.
        EXPECT_EQ(FindRow(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Lampe"), -1) << "no longer free";

        // Two ordinary links.
        AnswerSave(IDOK);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(10);
        // Row 3 of the link grid is the new link, after the condition and preparation rows; the
        // second new link lands in row 4.
        TypeIntoCell(dlg.m_grLinks, 3, CWrtnGrpDlg::COL_LINK_NAME, "Hupe", false);
        // IDC_NOT negates the output: the grid shows "N" and the store has "!Horn".
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NOT);
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Horn");
        AddInput(dlg, w, "Taster");
        AddInput(dlg, w, "Rauchmelder");
        // "N" typed into column 1 of condition row 2 negates Rauchmelder, stored as "AND NOT
        // Rauchmelder".
        TypeIntoCell(dlg.m_grCond, 2, 1, "N");
        EXPECT_EQ(OutRows(dlg), (Strings{"Horn|N"}));
        EXPECT_EQ(CondRows(dlg), (Strings{"|Taster||UND", "N|Rauchmelder||", "|||"}));

        AnswerSave(IDOK);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(10);
        TypeIntoCell(dlg.m_grLinks, 4, CWrtnGrpDlg::COL_LINK_NAME, "Melden", false);
        // IDC_EQUAL keeps the output plain, stored as "Sirene = Alarmtaste".
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EQUAL);
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Sirene");
        AddInput(dlg, w, "Alarmtaste");
        EXPECT_EQ(m_boxes.Count(), 0);

        // No save answer is queued here, yet Melden is stored below, so storing the group also
        // stores the link being edited.
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(m_boxes.Count(), 0);
    pDlg.reset();
    // Both global managers are null once the dialog is gone.
    EXPECT_EQ(g_pWrtnGrpMngr, nullptr);
    EXPECT_EQ(g_pWrtnGrpVkMngr, nullptr);
    // GroupRow gives "name,start delay;" and Members lists each damper with the group's name.
    EXPECT_EQ(GroupRow(nId), "Nord,30;");
    EXPECT_EQ(Members(nId), "K-F1,Nord;K-F2,Nord;K-N1,Nord;");
    // Each link shows its kind number in brackets: 4 for the condition, 3 for the preparation and
    // 2 for the ordinary links.
    EXPECT_EQ(StoredLinks(nId),
              "Bedingung(4): START = Taster OR Rauchmelder; Hupe(2): !Horn = Taster AND NOT Rauchmelder; "
              "Melden(2): Sirene = Alarmtaste; Vorbereitung(3): Lampe = 1; ");

    CWrtnGrpDlg again(nId, nullptr);
    NTest::RunModal(again, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, CWrtnGrpDlg::IDC_NAME), "Nord");
        EXPECT_EQ(NTest::TextOf(w, CWrtnGrpDlg::IDC_START_DELAY), "30");
        EXPECT_EQ(DamperRows(again), (Strings{"K-F1|0000003|Flur", "K-F2|0000003|Flur", "K-N1|0000001|Keller Nord"}));
        EXPECT_EQ(LinkRows(again), (Strings{"Bedingung|Nein", "Hupe|Nein", "Melden|Nein", "Vorbereitung|Nein"}));
        // On reopening the condition link is entered again, now without the open empty row seen
        // while editing.
        EXPECT_EQ(CondRows(again), (Strings{"|Taster||ODER", "|Rauchmelder||"}));
        EnterLink(again, "Hupe");
        EXPECT_EQ(OutRows(again), (Strings{"Horn|N"}));
        EXPECT_EQ(CondRows(again), (Strings{"|Taster||UND", "N|Rauchmelder||"}));
        const Strings free = Column(again.m_grFree, CWrtnGrpDlg::COL_FREE);
        for (const char* pszDriven : {"Horn", "Lampe", "Sirene"})
            EXPECT_EQ(std::count(free.begin(), free.end(), pszDriven), 0) << pszDriven;
        // No text is reported clipped in the reopened layout, and the saved picture must load as
        // an image.
        EXPECT_EQ(NTest::ClippedTexts(w), std::vector<std::string>{});
        const QString png = NTest::SavePicture(w, "wrtn_grp_dlg");
        EXPECT_FALSE(QImage(png).isNull());
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
}

// ------------------------------------------------------------------------------- checks

struct SCheckCase
{
    // Used both by PrintTo and as the instance name at INSTANTIATE_TEST_SUITE_P.
    const char* name;
    const char* pszName;   // typed as the group's name
    const char* pszDamper; // inserted, or null
    // The exact warning text expected, with its "\r\n\n" line breaks.
    const char* pszText;
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const SCheckCase& c, std::ostream* os)
{
    *os << c.name;
}

// The name is checked before the dampers (the first case has neither), and "süd" clashes with the
// stored "Süd" whatever its case.
const SCheckCase kChecks[] = {
    {"EmptyNameWithoutDampers", "", nullptr, "Die Bezeichnung darf nicht leer sein.\r\n\nSpeichern nicht möglich."},
    {"NameOfAnotherGroup", "süd", "K-N1", "Diese Bezeichnung ist bereits vergeben.\r\n\nSpeichern nicht möglich."},
    {"NoDamper", "Nord", nullptr, "Die Liste der motorischen Klappen ist leer.\r\n\nSpeichern nicht möglich."},
};

class WrtnGrpDlgCheck : public WrtnGrpDlgTest, public ::testing::WithParamInterface<SCheckCase>
{
};

TEST_P(WrtnGrpDlgCheck, RefusedWithItsMessageAndNothingStored)
{
    const SCheckCase& c = GetParam();
    // The other group whose name the second case reuses.
    StoreGroup("Süd", 0, {"K-S1"});
    const int nId = NewBlankGroup();
    // Snapshot of the group and MelderEA rows, compared after the dialog to prove that nothing was
    // stored.
    const std::string before = Rows("SELECT * FROM wgF_WrtnGrp ORDER BY wg_Id") + Rows("SELECT * FROM MelderEA");
    CWrtnGrpDlg dlg(nId, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        // A valid delay is typed first so that only the name and the damper decide each case.
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_START_DELAY, "5");
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, QString::fromUtf8(c.pszName));
        if (c.pszDamper)
        {
            PickDampers({c.pszDamper});
            NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
            NTest::PumpFor(0);
        }
        // Answers the warning box; the save question on leaving is answered separately with
        // AnswerSave.
        m_boxes.Answer({IDOK});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, c.pszText);
        EXPECT_EQ(m_boxes.Last().caption, "Fehlerhafte Eingabe");
        // Only the icon bits of the box flags are compared.
        EXPECT_EQ(m_boxes.Last().flags & MB_ICONMASK, static_cast<UINT>(MB_ICONWARNING));
        EXPECT_TRUE(w->isVisible()) << "the dialog stays with the edits";
        EXPECT_EQ(NTest::TextOf(w, CWrtnGrpDlg::IDC_NAME), QString::fromUtf8(c.pszName));
        // Leaving throws the edits away.
        AnswerSave(IDCANCEL);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(Rows("SELECT * FROM wgF_WrtnGrp ORDER BY wg_Id") + Rows("SELECT * FROM MelderEA"), before);
}

// The fourth argument names each instance after its case.
INSTANTIATE_TEST_SUITE_P(Checks, WrtnGrpDlgCheck, ::testing::ValuesIn(kChecks),
                         [](const ::testing::TestParamInfo<SCheckCase>& info) { return std::string(info.param.name); });

// The start delay emptied with the keys to type a new one: no box while typing, here or in the
// other fields; the number is checked when the group is stored.
TEST_F(WrtnGrpDlgTest, StartDelayIsCheckedWhenStoredNotWhileTyped)
{
    const int nId = StoreGroup("Nord", 10, {"K-N1"});
    CWrtnGrpDlg dlg(nId, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        QWidget* delay = NTest::Control(w, CWrtnGrpDlg::IDC_START_DELAY);
        // The two backspaces after End remove both digits of the stored "10" key by key, so the
        // field's per-keystroke handling is exercised, not just a set text.
        delay->setFocus(Qt::MouseFocusReason);
        NTest::PressKey(delay, Qt::Key_End);
        NTest::PressKey(delay, Qt::Key_Backspace);
        NTest::PressKey(delay, Qt::Key_Backspace);
        EXPECT_EQ(NTest::TextOf(w, CWrtnGrpDlg::IDC_START_DELAY), "");
        // Typing into the filter and the name as well shows that no field reacts to the empty
        // delay.
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_OUTS_FILTER, "H");
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "Nordflügel");
        EXPECT_EQ(m_boxes.Count(), 0) << "nothing refused while typing";
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE));

        // Stored empty: refused, the field has the focus, nothing is stored.
        m_boxes.Answer({IDOK});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "Geben Sie eine ganze Zahl ein.");
        EXPECT_TRUE(w->isVisible());
        // After the refusal the focus is back in the delay field, where the next text goes.
        EXPECT_EQ(QApplication::focusWidget(), delay);
        // The stored delay is still 10.
        EXPECT_EQ(GroupRow(nId), "Nord,10;");

        // Typed into the focused field; this save stores the name typed earlier too.
        NTest::TypeText(delay, "45");
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(nResult, IDOK);
    // Still one box: the second save raised none.
    EXPECT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(GroupRow(nId), "Nordflügel,45;");
}

TEST_F(WrtnGrpDlgTest, StoreTheDatabaseRefusesIsReportedAndTheEditsStay)
{
    const int nId = StoreGroup("Nord", 10, {"K-N1"});
    // The SQLite trigger aborts every update of the group table with the message 'gesperrt', so
    // the store fails inside the database.
    Exec("CREATE TRIGGER fail BEFORE UPDATE ON wgF_WrtnGrp BEGIN SELECT RAISE(ABORT,'gesperrt'); END");
    const std::string before = GroupRow(nId) + Members(nId);
    CWrtnGrpDlg dlg(nId, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "Nordflügel");
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_START_DELAY, "25");
        PickDampers({"K-S1"});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
        NTest::PumpFor(0);
        m_boxes.Answer({IDOK});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().caption, "Fehler");
        // The error box carries the database's own message.
        EXPECT_TRUE(m_boxes.Last().text.Str().find("gesperrt") != std::string::npos) << m_boxes.Last().text.Str();
        // Neither the group row nor the memberships changed: the new member K-S1 was not stored
        // either.
        EXPECT_EQ(GroupRow(nId) + Members(nId), before) << "nothing of it stored";
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(NTest::TextOf(w, CWrtnGrpDlg::IDC_NAME), "Nordflügel");
        EXPECT_EQ(DamperRows(dlg), (Strings{"K-N1|0000001|Keller Nord", "K-S1|0000002|Keller Süd"}));
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE)) << "still to be stored";

        // With the trigger gone the same edits, still in the dialog, store on the second try.
        Exec("DROP TRIGGER fail");
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(GroupRow(nId), "Nordflügel,25;");
    EXPECT_EQ(Members(nId), "K-N1,Nordflügel;K-S1,Nordflügel;");
}

// ------------------------------------------------------------------------------- dampers

TEST_F(WrtnGrpDlgTest, RemovedDamperIsOfferedAgainAndTheMembersChangeOnlyWhenStored)
{
    const int nId = StoreGroup("Nord", 0, {"K-N1", "K-S1"});
    CWrtnGrpDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Remove is enabled only once a damper row has the focus, given by the cell click.
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_REMOVE)) << "no damper row in focus";
        // Row 1 is K-N1 here.
        ClickCell(dlg.m_grDampers, 1, 1);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_REMOVE);
        EXPECT_EQ(Column(dlg.m_grDampers, CWrtnGrpDlg::COL_OBJ), (Strings{"K-S1"}));
        EXPECT_EQ(Members(nId), "K-N1,Nord;K-S1,Nord;") << "not stored yet";
        // The selection lists the outputs of no group, and the one just taken out.
        PickDampers({"K-N1"});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
        NTest::PumpFor(0);
        // After a removal no row has the focus, so the inserted damper is appended.
        EXPECT_EQ(Column(dlg.m_grDampers, CWrtnGrpDlg::COL_OBJ), (Strings{"K-S1", "K-N1"}))
            << "without a focus row: at the end";

        // Row 1 is now K-S1, which is taken out for good.
        ClickCell(dlg.m_grDampers, 1, 1);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_REMOVE);
        PickDampers({"K-F1", "K-F2"});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
        NTest::PumpFor(0);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
    EXPECT_EQ(Members(nId), "K-F1,Nord;K-F2,Nord;K-N1,Nord;");
    // The removed damper's MelderEA row has its group id reset to 0 and its code emptied.
    EXPECT_EQ(Rows("SELECT io_MgId,io_MgCode FROM MelderEA WHERE Bez = 'K-S1'"), "0,;");
}

// ------------------------------------------------------------------------------- delete

TEST_F(WrtnGrpDlgTest, DeleteAsksThenTakesTheGroupWithItsMembershipsAndLinks)
{
    const int nId = StoreGroup("Nord", 0, {"K-N1"});
    StoreLink(GroupLink("Hupe", eWgvKindLink, nId, {{"Horn", false}}, "Taster"));
    auto pDlg = std::make_unique<CWrtnGrpDlg>(nId, nullptr);
    QString question;
    const long long nResult = NTest::RunModal(*pDlg, [&](QWidget* w) {
        // Cancel to the delete question keeps the dialog open and the group stored.
        AnswerDelete(IDCANCEL);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_DELETE);
        EXPECT_TRUE(w->isVisible());
        EXPECT_EQ(GroupRow(nId), "Nord,0;");

        // The second answer also captures the question's text for the check after the dialog.
        AnswerDelete(IDOK, &question);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_DELETE);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(question, "Möchten Sie die Wartungsgruppe wirklich löschen ?");
    // Unlike the first test, the manager is null already before the dialog object is destroyed.
    EXPECT_EQ(g_pWrtnGrpMngr, nullptr);
    pDlg.reset();
    EXPECT_EQ(GroupRow(nId), "");
    EXPECT_EQ(Members(nId), "");
    // K-N1 no longer points to a group.
    EXPECT_EQ(Rows("SELECT io_MgId FROM MelderEA WHERE Bez = 'K-N1'"), "0;");
    // No link row of any group is left.
    EXPECT_EQ(AllGroupLinkRows(), "||");
}

TEST_F(WrtnGrpDlgTest, DeleteTheDatabaseRefusesIsReportedAndTheDialogEnds)
{
    const int nId = StoreGroup("Nord", 0, {"K-N1"});
    // The trigger aborts every delete on the group table.
    Exec("CREATE TRIGGER fail BEFORE DELETE ON wgF_WrtnGrp BEGIN SELECT RAISE(ABORT,'gesperrt'); END");
    const std::string before = GroupRow(nId) + Members(nId) + AllGroupLinkRows();
    CWrtnGrpDlg dlg(nId, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        // The IDOK answers the error box; AnswerDelete answers the question before it.
        m_boxes.Answer({IDOK});
        AnswerDelete(IDOK);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_DELETE);
    });
    // A refused delete still ends the dialog with IDOK.
    EXPECT_EQ(nResult, IDOK);
    ASSERT_EQ(m_boxes.Count(), 1);
    EXPECT_TRUE(m_boxes.Last().text.Str().find("gesperrt") != std::string::npos);
    // Group, memberships and links are all as before.
    EXPECT_EQ(GroupRow(nId) + Members(nId) + AllGroupLinkRows(), before);
}

// ------------------------------------------------------------------------------- leaving a changed group

struct SLeaveCase
{
    const char* name;
    int nAnswer; // to the save question: IDOK "&Ja", IDCANCEL "&Nein"
    // What StoredLinks of group A must give after the answer.
    const char* pszStoredA;
};

void PrintTo(const SLeaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// "Ja" stores Hupe with Rauchmelder added by AND; "Nein" leaves it with Taster only; A's empty
// condition link is stored either way.
const SLeaveCase kNewAfterEdits[] = {
    {"Ja", IDOK, "Bedingung(4): START = ; Hupe(2): Horn = Taster AND Rauchmelder; "},
    {"Nein", IDCANCEL, "Bedingung(4): START = ; Hupe(2): Horn = Taster; "},
};

class WrtnGrpDlgNew : public WrtnGrpDlgTest, public ::testing::WithParamInterface<SLeaveCase>
{
};

// "&Neu" after a link of the group was changed: the question decides what of group A is
// stored; the new group starts without links and nothing of A is stored under it.
TEST_P(WrtnGrpDlgNew, NewGroupStartsWithoutLinksAndTheOldOnesStayAsAnswered)
{
    const int nA = StoreGroup("A", 0, {"K-N1"});
    StoreLink(GroupLink("Hupe", eWgvKindLink, nA, {{"Horn", false}}, "Taster"));
    CWrtnGrpDlg dlg(nA, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EnterLink(dlg, "Hupe");
        // Adding Rauchmelder changes Hupe, which enables Save.
        AddInput(dlg, w, "Rauchmelder");
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE));

        // Answers the save question raised by IDC_NEW.
        AnswerSave(GetParam().nAnswer);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW);
        NTest::PumpFor(10);
        EXPECT_EQ(NTest::TextOf(w, CWrtnGrpDlg::IDC_NAME), "");
        EXPECT_TRUE(DamperRows(dlg).empty());
        EXPECT_TRUE(LinkRows(dlg).empty()) << "no link of A under the new group";
        EXPECT_TRUE(OutRows(dlg).empty());
        EXPECT_TRUE(CondRows(dlg).empty());
        // New and New-link stay disabled until group B has been stored.
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_NEW)) << "until the new group is stored";
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_NEW_LINK));

        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "B");
        PickDampers({"K-S1"});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_INSERT);
        NTest::PumpFor(0);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
    EXPECT_EQ(StoredLinks(nA), GetParam().pszStoredA);
    // B's id is looked up by its name after the dialog.
    const std::string idB = Rows("SELECT wg_Id FROM wgF_WrtnGrp WHERE wg_Kn = 'B'");
    ASSERT_FALSE(idB.empty());
    const int nB = std::stoi(idB);
    EXPECT_EQ(Members(nB), "K-S1,B;");
    EXPECT_EQ(Members(nA), "K-N1,A;");
    // B gets only the standard condition link, not A's Hupe.
    EXPECT_EQ(StoredLinks(nB), "Bedingung(4): START = ; ") << "only its own standard link";
}

INSTANTIATE_TEST_SUITE_P(Answers, WrtnGrpDlgNew, ::testing::ValuesIn(kNewAfterEdits),
                         [](const ::testing::TestParamInfo<SLeaveCase>& info) { return std::string(info.param.name); });

// The same expectations as for "&Neu": Escape asks and stores the same way.
const SLeaveCase kEscape[] = {
    {"Ja", IDOK, "Bedingung(4): START = ; Hupe(2): Horn = Taster AND Rauchmelder; "},
    {"Nein", IDCANCEL, "Bedingung(4): START = ; Hupe(2): Horn = Taster; "},
};

class WrtnGrpDlgEscape : public WrtnGrpDlgTest, public ::testing::WithParamInterface<SLeaveCase>
{
};

// Escape with a changed name and link: the question comes through the close command; "&Ja"
// stores the group and the current link, "&Nein" leaves both as stored; the dialog closes.
TEST_P(WrtnGrpDlgEscape, AsksThroughTheCloseCommandAndCloses)
{
    const int nId = StoreGroup("A", 0, {"K-N1"});
    StoreLink(GroupLink("Hupe", eWgvKindLink, nId, {{"Horn", false}}, "Taster"));
    const bool bYes = GetParam().nAnswer == IDOK;
    CWrtnGrpDlg dlg(nId, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "A2");
        EnterLink(dlg, "Hupe");
        AddInput(dlg, w, "Rauchmelder");
        AnswerSave(GetParam().nAnswer);
        // Escape runs the close command, which asks; the pump waits until the dialog is hidden,
        // with 3000 as its limit.
        NTest::PressEscape(w);
        NTest::PumpUntil([&] { return !w->isVisible(); }, 3000);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(m_boxes.Count(), 0);
    // The changed name is stored only with "Ja".
    EXPECT_EQ(GroupRow(nId), bYes ? "A2,0;" : "A,0;");
    EXPECT_EQ(StoredLinks(nId), GetParam().pszStoredA);
}

INSTANTIATE_TEST_SUITE_P(Answers, WrtnGrpDlgEscape, ::testing::ValuesIn(kEscape),
                         [](const ::testing::TestParamInfo<SLeaveCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------------------- export

class WrtnGrpDlgExport : public WrtnGrpDlgTest
{
  protected:
    std::string Path(const char* pszName) const
    {
        // Each file name is placed in the fixture's directory m_dir.
        return m_dir.filePath(pszName).toStdString();
    }
    std::string FileText(const char* pszName) const
    {
        // Read binary so the text keeps its "\r\n" exactly, as the byte-for-byte check needs.
        std::ifstream in(Path(pszName), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void Export(CWrtnGrpDlg& dlg)
    {
        // The export is started by sending ID_EXPORT as a command; PumpFor(0) lets the events it
        // queued run.
        dlg.SendMessage(WM_COMMAND, CWrtnGrpDlg::ID_EXPORT, 0);
        NTest::PumpFor(0);
    }
};

// Choosing links.exp writes the ordinary links there and the condition and preparation links to
// links_Condition.exp and links_Preparation.exp beside it.
TEST_F(WrtnGrpDlgExport, ThreeLinkTextFilesAndNoFileOverwrittenWithoutTheQuestion)
{
    const int nId = StoreGroup("Nord", 0, {"K-N1"});
    StoreLink(GroupLink("Hupe", eWgvKindLink, nId, {{"Horn", false}}, "Taster AND Rauchmelder"));
    StoreLink(GroupLink("Vorbereitung", eWgvKindPrep, nId, {{"Lampe", false}}, "1"));
    {
        // An existing derived file, which makes the export ask before overwriting it.
        std::ofstream old(Path("links_Condition.exp"));
        old << "alt";
    }
    NTest::CFileDlgAnswerer files;
    CWrtnGrpDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // "&Nein" to the question brings the chooser back; then it is cancelled.
        files.AnswerPath(Path("links.exp").c_str());
        files.AnswerCancel();
        m_boxes.Answer({IDNO});
        Export(dlg);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "links_Condition.exp\nist bereits vorhanden.\nMöchten Sie sie ersetzen?");
        // Nothing was written, neither the old file replaced nor links.exp made.
        EXPECT_EQ(FileText("links_Condition.exp"), "alt");
        EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("links.exp"))));

        // Second export: the same path, "Ja" to the question, and all three files are written.
        files.AnswerPath(Path("links.exp").c_str());
        m_boxes.Answer({IDYES});
        Export(dlg);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    // Three choosers in all: path, cancel, path.
    ASSERT_EQ(files.Count(), 3);
    // The chooser proposes a file name beginning with "VK_".
    EXPECT_EQ(files.Choosers()[0].fileName.Str().substr(0, 3), "VK_");
    EXPECT_EQ(files.Choosers()[0].filter, "Exportdatei der Verknüpfungen (*.exp)|*.exp|Alle Dateien (*.*)|*.*|");
    // One question for each export.
    EXPECT_EQ(m_boxes.Count(), 2);
    const std::string prep = FileText("links_Preparation.exp");
    const std::string cond = FileText("links_Condition.exp");
    const std::string links = FileText("links.exp");
    EXPECT_NE(prep.find("Vorbereitung"), std::string::npos) << prep;
    EXPECT_NE(prep.find("Lampe"), std::string::npos) << prep;
    EXPECT_NE(cond.find("Bedingung"), std::string::npos) << cond;
    // The condition file must contain "=K4" when START is set.
    EXPECT_NE(cond.find("=K4"), std::string::npos) << "START set: " << cond;
    EXPECT_NE(links.find("Hupe"), std::string::npos) << links;
    EXPECT_NE(links.find("Rauchmelder"), std::string::npos) << links;
    // The ordinary links' file holds no condition link.
    EXPECT_EQ(links.find("Bedingung"), std::string::npos) << "each kind in its own file";
}

// The file chosen itself, there already, is asked about by the chooser: "Nein" and then Cancel
// keep it byte for byte.
TEST_F(WrtnGrpDlgExport, TheChosenFileThatIsThereIsKeptWithNo)
{
    const int nId = StoreGroup("Nord", 0, {"K-N1"});
    StoreLink(GroupLink("Hupe", eWgvKindLink, nId, {{"Horn", false}}, "Taster AND Rauchmelder"));
    {
        std::ofstream old(Path("links.exp"), std::ios::binary);
        old << "Export von gestern\r\n";
    }
    NTest::CFileDlgAnswerer files;
    CWrtnGrpDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        files.AnswerPath(Path("links.exp").c_str());
        // The Cancel answers the chooser shown again after "Nein".
        files.AnswerCancel();
        m_boxes.Answer({IDNO});
        Export(dlg);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    ASSERT_EQ(m_boxes.Count(), 1);
    // This question is on one line, unlike the one for a derived file.
    EXPECT_EQ(m_boxes.Last().text, "links.exp ist bereits vorhanden.\nMöchten Sie sie ersetzen?");
    EXPECT_EQ(files.Count(), 2);
    EXPECT_EQ(FileText("links.exp"), "Export von gestern\r\n");
    // After the cancel no file at all is written.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(Path("links_Condition.exp"))));
}

TEST_F(WrtnGrpDlgExport, LinkNamingAnUnknownInputIsReportedInTwoBoxes)
{
    const int nId = StoreGroup("Nord", 0, {"K-N1"});
    // "Geist" is no input known to the project.
    StoreLink(GroupLink("Hupe", eWgvKindLink, nId, {{"Horn", false}}, "Geist"));
    NTest::CFileDlgAnswerer files;
    files.AnswerPath(Path("links.exp").c_str());
    CWrtnGrpDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Two answers, one for each error box.
        m_boxes.Answer({IDOK, IDOK});
        Export(dlg);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    ASSERT_EQ(m_boxes.Count(), 2);
    EXPECT_EQ(m_boxes.Boxes()[0].text, "Unbekannter Eingang Geist in Verknüpfung Hupe.");
    EXPECT_EQ(m_boxes.Boxes()[1].text, "Die Verknüpfungen konnten nicht exportiert werden.");
    for (const auto& box : m_boxes.Boxes())
        EXPECT_EQ(box.caption, "Export");
}

// ------------------------------------------------------------------------------- rights

struct SRightCase
{
    const char* name;
    // The command id sent to the dialog.
    UINT nID;
};

void PrintTo(const SRightCase& c, std::ostream* os)
{
    *os << c.name;
}

// Each command that stores, deletes or exports, tested without the right.
const SRightCase kRights[] = {
    {"Speichern", CWrtnGrpDlg::IDC_SAVE},
    {"Loeschen", CWrtnGrpDlg::IDC_DELETE},
    {"VerknSpeichern", CWrtnGrpDlg::IDC_SAVE_LINK},
    {"VerknLoeschen", CWrtnGrpDlg::IDC_DELETE_LINK},
    {"Export", CWrtnGrpDlg::ID_EXPORT},
};

class WrtnGrpDlgRight : public WrtnGrpDlgTest, public ::testing::WithParamInterface<SRightCase>
{
};

TEST_P(WrtnGrpDlgRight, WithoutTheMaintenanceRightNothingChanges)
{
    const int nId = StoreGroup("Nord", 0, {"K-N1"});
    StoreLink(GroupLink("Hupe", eWgvKindLink, nId, {{"Horn", false}}, "Taster"));
    const std::string before = Rows("SELECT * FROM wgF_WrtnGrp") + Rows("SELECT * FROM MelderEA") + AllGroupLinkRows();
    // Takes the maintenance right away before the dialog opens.
    m_pHooks->m_bRight = false;
    NTest::CFileDlgAnswerer files; // no chooser may show
    CWrtnGrpDlg dlg(nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_NAME, "Süd");
        EnterLink(dlg, "Hupe");
        AddInput(dlg, w, "Rauchmelder");
        m_boxes.Answer({IDOK});
        // Sent straight as WM_COMMAND so the right is tested inside each command's handler.
        dlg.SendMessage(WM_COMMAND, GetParam().nID, 0);
        NTest::PumpFor(0);
        // Exactly one box, the rights message; no save or chooser follows.
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "Sie haben keine Berechtigung für diese Funktion !");
        EXPECT_TRUE(w->isVisible());
        // "Nein" on leaving drops the typed name and the changed link.
        AnswerSave(IDCANCEL);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(files.Count(), 0);
    // Groups, MelderEA rows and links are unchanged.
    EXPECT_EQ(Rows("SELECT * FROM wgF_WrtnGrp") + Rows("SELECT * FROM MelderEA") + AllGroupLinkRows(), before);
}

INSTANTIATE_TEST_SUITE_P(Commands, WrtnGrpDlgRight, ::testing::ValuesIn(kRights),
                         [](const ::testing::TestParamInfo<SRightCase>& info) { return std::string(info.param.name); });

} // namespace
