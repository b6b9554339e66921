// The group's links in the group dialog, driven through its grids: what is stored without a
// message, the checks with their messages, leaving a changed link with "&Nein", the condition
// link's fixed output, several free outputs taken at once, the inputs' filter with Enter,
// deleting a link, an output given back and the choice columns edited, and a link store the
// database refuses.
#include "maintenance/ui/wrtn_grp_dlg.h"

#include "tests/maintenance/ui/wrtn_grp_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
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
using NTest::TypeIntoCell;

// Each test starts from group "Nord", which holds damper K-N1, and one stored link "Hupe" that
// drives Horn from Taster. The dialog lists it between the condition link "Bedingung" and
// "Vorbereitung", so "Hupe" is row 2 of the link list and a new link lands at row 4.
class WrtnGrpDlgLinks : public NTest::CWrtnGrpDlgFixture
{
  protected:
    void SetUp() override
    {
        NTest::CWrtnGrpDlgFixture::SetUp();
        m_nId = StoreGroup("Nord", 0, {"K-N1"});
        StoreLink(GroupLink("Hupe", eWgvKindLink, m_nId, {{"Horn", false}}, "Taster"));
    }

    // "Neue Verknüpfung" and its name typed.
    static void NewLink(CWrtnGrpDlg& dlg, QWidget* w, const char* pszName)
    {
        // The new link's row is the last row of the link list. The pump lets the dialog add that
        // row before the name is typed into column 1. An empty name types nothing, which the
        // "NoName" check relies on.
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NTest::PumpFor(10);
        if (*pszName)
            TypeIntoCell(dlg.m_grLinks, dlg.m_grLinks.GetRowCount() - 1, 1, QString::fromUtf8(pszName), false);
    }

    int m_nId = 0;
};

// Two links each lack one half. "Leer" has an output and no condition and is stored as "Sirene =
// ". "Vorbereitung" gets an input but no output, so its store button greys out without a message
// and no record is made.
TEST_F(WrtnGrpDlgLinks, LinkWithoutConditionAndPreparationWithoutOutputsStoreWithoutAMessage)
{
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(LinkRows(dlg), (Strings{"Bedingung|Nein", "Hupe|Nein", "Vorbereitung|Nein"}));
        NewLink(dlg, w, "Leer");
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Sirene");
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));

        EnterLink(dlg, "Vorbereitung");
        AddInput(dlg, w, "Taster");
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));
        EXPECT_EQ(LinkRows(dlg), (Strings{"Bedingung|Nein", "Hupe|Nein", "Vorbereitung|Nein", "Leer|Nein"}));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
    EXPECT_EQ(StoredLinks(m_nId), "Bedingung(4): START = ; Hupe(2): Horn = Taster; Leer(2): Sirene = ; ")
        << "a preparation link without outputs drives nothing and is not made";
}

// Hupe is changed (Brand added, Lampe taken), then the move to "Bedingung" is answered "&Nein".
// The move is refused: row 2 keeps the focus and the grids fall back to the stored link, so Lampe
// is free again. The next move goes through without a question, since nothing is changed any more.
TEST_F(WrtnGrpDlgLinks, ChangedLinkLeftWithNeinStaysAsStoredAndTheNextMoveGoes)
{
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EnterLink(dlg, "Hupe");
        AddInput(dlg, w, "Brand");
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Lampe");
        EXPECT_EQ(OutRows(dlg), (Strings{"Horn|=", "Lampe|="}));

        // The question's text is only checked for being there. Such answers go through the modal
        // answerer, not m_boxes, which is why m_boxes counts none.
        QString question;
        AnswerSave(IDCANCEL, &question);
        EnterLink(dlg, "Bedingung");
        EXPECT_EQ(question.isEmpty(), false);
        EXPECT_EQ(dlg.m_grLinks.GetFocusRow(), 2) << "the focus stays on the changed row";
        EXPECT_EQ(dlg.CurLinkRow(), 2);
        EXPECT_EQ(OutRows(dlg), (Strings{"Horn|="})) << "the link as stored";
        EXPECT_EQ(CondRows(dlg), (Strings{"|Taster||"}));
        EXPECT_GT(FindRow(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Lampe"), 0) << "free again";
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));

        EnterLink(dlg, "Bedingung");
        EXPECT_EQ(dlg.CurLinkRow(), 1);
        EXPECT_EQ(OutRows(dlg), (Strings{"START|="}));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
    EXPECT_EQ(StoredLinks(m_nId), "Bedingung(4): START = ; Hupe(2): Horn = Taster; ");
}

// The condition link starts selected (row 1) with its fixed output START. Picking a free output
// for it brings a message answered with IDOK, and Delete on START's row changes neither the
// outputs nor the free list. As a standard link it cannot be deleted, and nothing changed, so both
// buttons stay grey.
TEST_F(WrtnGrpDlgLinks, ConditionLinkKeepsItsOutput)
{
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_EQ(dlg.CurLinkRow(), 1);
        ASSERT_EQ(OutRows(dlg), (Strings{"START|="}));
        // The free list as it stands before, to show that neither the refused pick nor the Delete
        // gave anything away or back.
        const Strings free = Column(dlg.m_grFree, CWrtnGrpDlg::COL_FREE);
        m_boxes.Answer({IDOK});
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Lampe");
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "Der Ausgang der Standardverknüpfung darf nicht geändert werden.");
        NTest::PressDelete(dlg.m_grOuts, 1, 1);
        EXPECT_EQ(OutRows(dlg), (Strings{"START|="}));
        EXPECT_EQ(Column(dlg.m_grFree, CWrtnGrpDlg::COL_FREE), free);
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_DELETE_LINK)) << "a standard link";
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(m_boxes.Count(), 1);
}

TEST_F(WrtnGrpDlgLinks, SelectedFreeOutputsAreTakenInTheirOrderAndInputsByFilterAndEnter)
{
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NewLink(dlg, w, "Alle");
        // The free outputs are unused outputs, the dampers (K-N1 too, though it belongs to this
        // group) and the marker, in letter order. Horn is missing because Hupe drives it.
        ASSERT_EQ(Column(dlg.m_grFree, CWrtnGrpDlg::COL_FREE),
                  (Strings{"Brand", "K-F1", "K-F2", "K-N1", "K-S1", "Lampe", "Sirene", "Summer"}));
        // Rows count from 1, so rows 2, 3 and 5 are K-F1, K-F2 and K-S1. The OK button takes them
        // in list order and removes them from the free list.
        ClickCell(dlg.m_grFree, 2, 1);
        ClickCell(dlg.m_grFree, 3, 1, Qt::ControlModifier);
        ClickCell(dlg.m_grFree, 5, 1, Qt::ControlModifier);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_OUTS_OK);
        EXPECT_EQ(OutRows(dlg), (Strings{"K-F1|=", "K-F2|=", "K-S1|="}));
        EXPECT_EQ(Column(dlg.m_grFree, CWrtnGrpDlg::COL_FREE), (Strings{"Brand", "K-N1", "Lampe", "Sirene", "Summer"}));

        // The inputs' filter narrows the list; Enter takes its first row.
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_INPUTS_FILTER, "A*");
        EXPECT_EQ(Column(dlg.m_grInputs, CWrtnGrpDlg::COL_INPUT), (Strings{"Alarmtaste"}));
        // Typing into the filter makes the inputs' OK button the default, so Enter takes the
        // single row. The condition grid then shows that operand and an empty row for the next
        // one.
        EXPECT_EQ(LOWORD(dlg.GetDefID()), CWrtnGrpDlg::IDC_INPUTS_OK);
        NTest::PressEnter(w);
        EXPECT_EQ(CondRows(dlg), (Strings{"|Alarmtaste||", "|||"}));
        // A filter that matches nothing empties the list and greys out the OK button.
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_INPUTS_FILTER, "X*");
        EXPECT_TRUE(Column(dlg.m_grInputs, CWrtnGrpDlg::COL_INPUT).empty());
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_INPUTS_OK));
        // The filter ignores case: "t*" finds Taster and the constant TRUE.
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_INPUTS_FILTER, "t*");
        EXPECT_EQ(Column(dlg.m_grInputs, CWrtnGrpDlg::COL_INPUT), (Strings{"Taster", "TRUE"}))
            << "the constants among the identifiers, in letter order";

        // The main "&Speichern" also stores the changed link "Alle", without a question, and
        // closes the dialog. The stored outputs keep the order they were taken in.
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
    EXPECT_EQ(StoredLinks(m_nId),
              "Alle(2): K-F1 K-F2 K-S1 = Alarmtaste; Bedingung(4): START = ; Hupe(2): Horn = Taster; ");
}

TEST_F(WrtnGrpDlgLinks, DeletedLinkGivesItsOutputsBackThroughTheFilter)
{
    // "Melden" holds Lampe, Sirene and Summer, with Summer negated. Under the filter "S*" the free
    // list is empty, since Sirene and Summer are taken and Lampe does not match. Deleting "Melden"
    // returns its outputs, and the filter still in force shows just Sirene and Summer.
    StoreLink(GroupLink("Melden", eWgvKindLink, m_nId, {{"Lampe", false}, {"Sirene", false}, {"Summer", true}},
                        "Rauchmelder"));
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_OUTS_FILTER, "S*");
        EXPECT_TRUE(Column(dlg.m_grFree, CWrtnGrpDlg::COL_FREE).empty());
        EnterLink(dlg, "Melden");
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_DELETE_LINK));

        // The first delete is answered "&Nein" and leaves all four link rows; the second is
        // answered "&Ja".
        AnswerDelete(IDCANCEL);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_DELETE_LINK);
        EXPECT_EQ(LinkRows(dlg).size(), 4U);

        QString question;
        AnswerDelete(IDOK, &question);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_DELETE_LINK);
        EXPECT_EQ(question, "Möchten Sie die Verknüpfung wirklich löschen ?");
        EXPECT_EQ(LinkRows(dlg), (Strings{"Bedingung|Nein", "Hupe|Nein", "Vorbereitung|Nein"}));
        EXPECT_EQ(Column(dlg.m_grFree, CWrtnGrpDlg::COL_FREE), (Strings{"Sirene", "Summer"}));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
    EXPECT_EQ(StoredLinks(m_nId), "Bedingung(4): START = ; Hupe(2): Horn = Taster; ");
}

// The grids of a stored link edited in place: an output given back with Delete, another's
// "=/N" and the link's "Sperren" chosen; what is stored is what the grids show.
TEST_F(WrtnGrpDlgLinks, OutputGivenBackNegationAndSperrenAreStoredAsShown)
{
    StoreLink(GroupLink("Melden", eWgvKindLink, m_nId, {{"Lampe", false}, {"Sirene", false}, {"Summer", true}},
                        "Rauchmelder"));
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EnterLink(dlg, "Melden");
        ASSERT_EQ(OutRows(dlg), (Strings{"Lampe|=", "Sirene|=", "Summer|N"}));
        EXPECT_EQ(FindRow(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Sirene"), -1);
        // Deleting row 2 of the outputs gives Sirene back. Choosing "n" in column 2 of row 1
        // negates Lampe, and "j" in the link's column 2 sets "Sperren" to "Ja". One store writes
        // all three, read back as "[disabled]" and as "!" before each negated output.
        NTest::PressDelete(dlg.m_grOuts, 2, 1);
        EXPECT_EQ(OutRows(dlg), (Strings{"Lampe|=", "Summer|N"}));
        EXPECT_GT(FindRow(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Sirene"), 0) << "free again";
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));
        NTest::ChooseInCell(dlg.m_grOuts, 1, 2, "n");
        EXPECT_EQ(OutRows(dlg), (Strings{"Lampe|N", "Summer|N"}));
        const int r = FindRow(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME, "Melden");
        NTest::ChooseInCell(dlg.m_grLinks, r, 2, "j");
        EXPECT_EQ(dlg.m_grLinks.GetCellTextById(r, CWrtnGrpDlg::COL_LINK_DISABLED), CString("Ja"));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        EXPECT_FALSE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(m_boxes.Count(), 0);
    EXPECT_EQ(StoredLinks(m_nId),
              "Bedingung(4): START = ; Hupe(2): Horn = Taster; Melden(2)[disabled]: !Lampe !Summer = Rauchmelder; ");
}

// The central unit does not report markers: "&Speichern" refuses a link that reads a marker no
// link evaluated with it sets, naming both; the condition link is evaluated alone, an ordinary
// link with the other ordinary links of its group.
TEST_F(WrtnGrpDlgLinks, MarkerReadIsRefusedUnlessALinkEvaluatedWithItSetsIt)
{
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The condition link reading Brand is refused with one message and stays to be stored;
        // "&Beenden" is not needed because the dialog stays open.
        EnterLink(dlg, "Bedingung");
        AddInput(dlg, w, "Brand");
        m_boxes.Answer({IDOK});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "Die Verknüpfung 'Bedingung' liest den Merker 'Brand'. Die Zentrale meldet "
                                       "keine Merker, und keine Verknüpfung der Wartungsgruppe, die mit ihr "
                                       "berechnet wird, setzt ihn.\r\n\nSpeichern nicht möglich.");
        EXPECT_EQ(m_boxes.Last().caption, "Meldung");
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK)) << "still to be stored";

        // The change dropped; an ordinary link that sets the marker.
        AnswerSave(IDCANCEL);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_NEW_LINK);
        NewLink(dlg, w, "Brandmeldung");
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Brand");
        AddInput(dlg, w, "Rauchmelder");
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        // No second message comes here: a link that only sets the marker passes the check.
        EXPECT_EQ(m_boxes.Count(), 1);

        // Another ordinary link reads it now.
        EnterLink(dlg, "Hupe");
        AddInput(dlg, w, "Brand");
        // This store passes: "Brandmeldung" is an ordinary link of the same group and sets Brand,
        // so Hupe may read it. The default operator 0 is stored as AND.
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(StoredLinks(m_nId),
              "Bedingung(4): START = ; Brandmeldung(2): Brand = Rauchmelder; Hupe(2): Horn = Taster AND Brand; ");
}

// ------------------------------------------------------------------------------- checks

struct SLinkCheck
{
    // The case's name, shown by PrintTo and used as the suffix of each instantiated test's name.
    const char* name;
    const char* pszLink;   // the new link's name
    const char* pszOutput; // taken from the free outputs, or null
    const char* pszSuffix; // typed after the first operand
    // The message text expected, or null where only the caption is checked.
    const char* pszText;
    const char* pszCaption;
};

void PrintTo(const SLinkCheck& c, std::ostream* os)
{
    *os << c.name;
}

// Each case gives one refused store. "hupe" clashes with "Hupe" although the letter case differs;
// "Ohne" has no output; an empty name is never typed; a ")" typed into the suffix column of the
// first condition row breaks the expression, and for that case only the caption "Error" is
// checked.
const SLinkCheck kLinkChecks[] = {
    {"NameOfAnotherLink", "hupe", "Sirene", "", "Verknüpfung bereits vorhanden.\r\n\nSpeichern nicht möglich.",
     "Meldung"},
    {"NoOutput", "Ohne", nullptr, "", "Verknüpfung ohne Ausgang.\r\n\nSpeichern nicht möglich.", "Meldung"},
    {"NoName", "", "Sirene", "", "Die Bezeichnung ist leer.\r\n\nSpeichern nicht möglich.", "Meldung"},
    {"Syntax", "Klammer", "Sirene", ")", nullptr, "Error"},
};

// Inherits the links fixture's SetUp, so each case meets group "Nord" with its link "Hupe".
class WrtnGrpDlgLinkCheck : public WrtnGrpDlgLinks, public ::testing::WithParamInterface<SLinkCheck>
{
};

TEST_P(WrtnGrpDlgLinkCheck, RefusedWithItsMessageAndNothingStored)
{
    const SLinkCheck& c = GetParam();
    // Every group link row is taken before and after, to show that the refused store left the
    // database unchanged.
    const std::string before = AllGroupLinkRows();
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NewLink(dlg, w, c.pszLink);
        if (c.pszOutput)
            Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, c.pszOutput);
        AddInput(dlg, w, "Taster");
        // Column 3 of condition row 1 is the suffix that follows the operand Taster.
        if (*c.pszSuffix)
            TypeIntoCell(dlg.m_grCond, 1, 3, c.pszSuffix);
        m_boxes.Answer({IDOK});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        ASSERT_EQ(m_boxes.Count(), 1);
        if (c.pszText)
        {
            EXPECT_EQ(m_boxes.Last().text, c.pszText);
        }
        EXPECT_EQ(m_boxes.Last().caption, c.pszCaption);
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK)) << "still to be stored";
        // "&Nein" to the store question on leaving drops the new link, so "&Beenden" stores
        // nothing either.
        AnswerSave(IDCANCEL);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(AllGroupLinkRows(), before);
}

// The name generator takes each case's name, so the instances end in "/NoName", "/Syntax" and so
// on.
INSTANTIATE_TEST_SUITE_P(Checks, WrtnGrpDlgLinkCheck, ::testing::ValuesIn(kLinkChecks),
                         [](const ::testing::TestParamInfo<SLinkCheck>& info) { return std::string(info.param.name); });

TEST_F(WrtnGrpDlgLinks, LinkStoreTheDatabaseRefusesIsReportedAndTheLinkStaysChanged)
{
    // The trigger aborts every insert into the link outputs table with the text "gesperrt", so
    // storing a link that has an output fails inside the database.
    Exec("CREATE TRIGGER fail BEFORE INSERT ON wgvoF_VrknAusg BEGIN SELECT RAISE(ABORT,'gesperrt'); END");
    const std::string before = AllGroupLinkRows();
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NewLink(dlg, w, "Melden");
        Pick(dlg.m_grFree, CWrtnGrpDlg::COL_FREE, "Sirene");
        AddInput(dlg, w, "Rauchmelder");
        m_boxes.Answer({IDOK});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().caption, "Fehler");
        EXPECT_NE(m_boxes.Last().text.Str().find("gesperrt"), std::string::npos);
        // The failed store leaves the link rows as they were, while the dialog keeps the new
        // link's grids.
        EXPECT_EQ(AllGroupLinkRows(), before);
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));
        EXPECT_EQ(OutRows(dlg), (Strings{"Sirene|="}));
        // Row 4, the new link, carries no record id (0) until a store goes through. Once the
        // trigger is dropped, the same button stores the link and the row gets an id.
        EXPECT_EQ(dlg.m_grLinks.GetRowData(4), 0U) << "no record";

        Exec("DROP TRIGGER fail");
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
        EXPECT_NE(dlg.m_grLinks.GetRowData(4), 0U);
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
    });
    EXPECT_EQ(StoredLinks(m_nId), "Bedingung(4): START = ; Hupe(2): Horn = Taster; Melden(2): Sirene = Rauchmelder; ");
}

// "&Speichern" stores the group, then the changed link; when the link's store fails the group
// stays stored and the link still to be stored, the dialog open.
TEST_F(WrtnGrpDlgLinks, GroupStoredButItsLinkRefusedKeepsTheLinkToBeStored)
{
    Exec("CREATE TRIGGER fail BEFORE INSERT ON wgvoF_VrknAusg BEGIN SELECT RAISE(ABORT,'gesperrt'); END");
    const std::string before = AllGroupLinkRows();
    CWrtnGrpDlg dlg(m_nId, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The start delay and the changed Hupe go into one "&Speichern". The group row is written
        // ("Nord,15;") while the link's output insert is refused. The dialog stays open with both
        // store buttons enabled, and the second "&Speichern" stores the link with no further
        // message.
        NTest::TypeInto(w, CWrtnGrpDlg::IDC_START_DELAY, "15");
        EnterLink(dlg, "Hupe");
        AddInput(dlg, w, "Rauchmelder");
        m_boxes.Answer({IDOK});
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_NE(m_boxes.Last().text.Str().find("gesperrt"), std::string::npos);
        EXPECT_EQ(GroupRow(m_nId), "Nord,15;") << "the group is stored";
        EXPECT_EQ(AllGroupLinkRows(), before);
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE));
        EXPECT_TRUE(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK));

        Exec("DROP TRIGGER fail");
        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE);
    });
    EXPECT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(StoredLinks(m_nId), "Bedingung(4): START = ; Hupe(2): Horn = Taster AND Rauchmelder; ");
}

} // namespace

// A paste into the group's link list (a column copied from a spreadsheet, Ctrl+V) stays in the
// link edited: the other links' rows show what they did; what the list shows after "Verkn.
// &Speichern" is what it shows when the dialog opens again; "&Beenden" right after a paste asks,
// and "&Nein" leaves every link as stored.
TEST_F(WrtnGrpDlgLinks, PasteStaysInTheLinkEditedAndIsStoredAsShown)
{
    // Each case pastes into Hupe's row. A name paste of one line or many, with or without a second
    // column, shows only its first cell "Sirene an" and leaves the link to be stored. "Ja\nJa"
    // pasted into "Sperren" leaves nothing to store (null), so the store button stays grey.
    const NTest::SPasteCase cases[] = {
        {CWrtnGrpDlg::COL_LINK_NAME, "Sirene an", "Sirene an"},
        {CWrtnGrpDlg::COL_LINK_NAME, "Sirene an\nLicht an\n", "Sirene an"},
        {CWrtnGrpDlg::COL_LINK_NAME, "Sirene an\tJa\nLicht an\tJa", "Sirene an"},
        {CWrtnGrpDlg::COL_LINK_DISABLED, "Ja\nJa", nullptr},
    };
    // A second ordinary link "Licht" adds another row whose display must not change with the
    // paste.
    StoreLink(GroupLink("Licht", eWgvKindLink, m_nId, {{"Lampe", false}}, "Rauchmelder"));
    const std::string stored = StoredLinks(m_nId);
    // Each case runs twice: once stored with the link's store button, once left with "&Nein" to
    // the question on leaving. A case with nothing to store asks nothing.
    for (const bool bSave : {true, false})
        for (const NTest::SPasteCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.pszText) + (bSave ? " stored" : " asked, Nein"));
            Strings atClose;
            {
                CWrtnGrpDlg dlg(m_nId, nullptr);
                NTest::RunModal(dlg, [&](QWidget* w) {
                    const int nRow = FindRow(dlg.m_grLinks, CWrtnGrpDlg::COL_LINK_NAME, "Hupe");
                    ASSERT_GT(nRow, 0);
                    NTest::PasteIntoRecord(dlg.m_grLinks, nRow, c);
                    EXPECT_EQ(NTest::IsEnabled(w, CWrtnGrpDlg::IDC_SAVE_LINK), c.pszShown != nullptr);
                    if (c.pszShown && bSave)
                        NTest::ClickButton(w, CWrtnGrpDlg::IDC_SAVE_LINK);
                    else if (c.pszShown)
                        AnswerSave(IDCANCEL);
                    // The rows are taken before "&Beenden", to compare them with a fresh dialog on
                    // the stored data.
                    atClose = LinkRows(dlg);
                    NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
                });
            }
            EXPECT_EQ(m_boxes.Count(), 0);
            // Where nothing was stored, the links must equal those stored at the start, and the
            // rename below is not needed.
            if (!bSave || !c.pszShown)
            {
                EXPECT_EQ(StoredLinks(m_nId), stored);
                continue;
            }
            CWrtnGrpDlg again(m_nId, nullptr);
            NTest::RunModal(again, [&](QWidget* w) {
                // Both lists are sorted, so only the rows are compared and not their order.
                EXPECT_EQ(NTest::Sorted(LinkRows(again)), NTest::Sorted(atClose)) << "stored otherwise than shown";
                NTest::ClickButton(w, CWrtnGrpDlg::IDC_EXIT);
            });
            // The next case begins with the links as stored at first.
            Exec("UPDATE wgvF_Vrkn SET wgv_Kn = 'Hupe' WHERE wgv_Kn = 'Sirene an'");
            ASSERT_EQ(StoredLinks(m_nId), stored);
        }
}
