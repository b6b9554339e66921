// The link editor on a project database, driven through its controls as a user drives it: a
// link built from the pick lists and typed cells, stored, checked with the German messages,
// changed, left with and without storing, deleted with the confirmation; the user's right
// tested inside the commands; the question at closing and the setting of undriven outputs.
#include "logic/ui/vrkn_dlg.h"

#include "editors/ui/confirm_boxes.h"
#include "tests/logic/ui/vrkn_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/ui/dialog_driver.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{

using NTest::AnswerModal;
using NTest::ChooseInCell;
using NTest::ClickCell;
using NTest::FindRow;
using NTest::Pick;
using NTest::PressDelete;
using NTest::TypeIntoCell;

using Strings = std::vector<std::string>;

class VrknDlgTest : public NTest::CVrknDlgFixture
{
  protected:
    // Answers the next store or delete question with "&Ja" (IDOK) or "&Nein" (IDCANCEL).
    static void AnswerSave(int nButton, QString* pText = nullptr)
    {
        AnswerModal("Eintrag speichern", nButton, pText, CAskSaving::IDC_TEXT);
    }
    static void AnswerDelete(int nButton, QString* pText = nullptr)
    {
        AnswerModal("Eintrag löschen", nButton, pText, CDeleteBox::IDC_TEXT);
    }

    // Stores a link through the manager, as an earlier session left it.
    int StoreLink(const CVrknCard& card)
    {
        CVrknMngr mngr;
        int nId = 0;
        EXPECT_TRUE(mngr.OnMakeCard(&card, &nId));
        return nId;
    }
};

TEST_F(VrknDlgTest, ALinkBuiltFromThePickListsIsStored)
{
    CVrknDlg dlg(nullptr, &m_host);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Verknüpfungen");
        EXPECT_EQ(dlg.m_grCtlg.GetRowCount(), 1) << "no link yet";
        EXPECT_EQ(Column(dlg.m_grFree, CVrknDlg::COL_FREE),
                  (Strings{"EXTERNAL", "Alarmzustand", "Brand", "Horn", "Klappe", "Lampe"}))
            << "the keyword first, then the outputs and markers no link drives";
        EXPECT_EQ(
            Column(dlg.m_grInputs, CVrknDlg::COL_INPUT),
            (Strings{"TRUE", "FALSE", "Alarmzustand", "Brand", "Horn", "Klappe", "Lampe", "Rauchmelder", "Taster"}));
        EXPECT_FALSE(NTest::IsEnabled(w, CVrknDlg::IDC_SAVE));
        EXPECT_FALSE(dlg.m_grOuts.IsWindowEnabled()) << "no link to edit yet";

        NTest::ClickButton(w, CVrknDlg::IDC_NEW);
        ASSERT_EQ(dlg.m_grCtlg.GetRowCount(), 2);
        EXPECT_EQ(dlg.CurRow(), 1);
        EXPECT_TRUE(dlg.m_grCond.IsWindowEnabled());
        TypeIntoCell(dlg.m_grCtlg, 1, CVrknDlg::COL_NAME, "Entrauchung");
        TypeIntoCell(dlg.m_grCtlg, 1, CVrknDlg::COL_DELAY, "300", false);
        TypeIntoCell(dlg.m_grCtlg, 1, CVrknDlg::COL_ORDER, "3");
        EXPECT_TRUE(NTest::IsEnabled(w, CVrknDlg::IDC_SAVE));

        // Outputs: Klappe takes the negated condition, Horn and EXTERNAL the condition.
        NTest::ClickButton(w, CVrknDlg::IDC_NOT);
        Pick(dlg.m_grFree, CVrknDlg::COL_FREE, "Klappe");
        NTest::ClickButton(w, CVrknDlg::IDC_EQUAL);
        Pick(dlg.m_grFree, CVrknDlg::COL_FREE, "Horn");
        Pick(dlg.m_grFree, CVrknDlg::COL_FREE, "EXTERNAL");
        EXPECT_EQ(OutRows(dlg.m_grOuts), (Strings{"Klappe|N", "Horn|=", "EXTERNAL|="}));
        EXPECT_EQ(Column(dlg.m_grFree, CVrknDlg::COL_FREE), (Strings{"Alarmzustand", "Brand", "Lampe"}));

        // The condition row by row: each operand joined to the one above by the operator
        // chosen when it is picked; an empty row always ends the grid.
        Pick(dlg.m_grInputs, CVrknDlg::COL_INPUT, "Taster");
        Pick(dlg.m_grInputs, CVrknDlg::COL_INPUT, "Rauchmelder");
        NTest::ClickButton(w, CVrknDlg::IDC_OR);
        Pick(dlg.m_grInputs, CVrknDlg::COL_INPUT, "Brand");
        NTest::ClickButton(w, CVrknDlg::IDC_XOR);
        Pick(dlg.m_grInputs, CVrknDlg::COL_INPUT, "TRUE");
        EXPECT_EQ(CondRows(dlg.m_grCond),
                  (Strings{"|Taster||UND", "|Rauchmelder||ODER", "|Brand||X-OD", "|TRUE||", "|||"}));
        // NOT and parentheses typed around the second and third rows.
        TypeIntoCell(dlg.m_grCond, 2, 1, "n(");
        TypeIntoCell(dlg.m_grCond, 3, 3, ")");
        NTest::SavePicture(w, "vrkn_dlg_editing");

        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        EXPECT_FALSE(NTest::IsEnabled(w, CVrknDlg::IDC_SAVE));
        EXPECT_EQ(CtlgRows(dlg.m_grCtlg), (Strings{"Entrauchung|Nein|3|255"})) << "the delay kept within 255";
        EXPECT_NE(dlg.m_grCtlg.GetRowData(1), 0U) << "the row carries the new record id";
        EXPECT_EQ(dlg.m_grCtlg.GetCellText(1, 0), "") << "no longer a new row";
        // Shown again as stored: outputs in name order, the condition as token lines.
        EXPECT_EQ(OutRows(dlg.m_grOuts), (Strings{"EXTERNAL|=", "Horn|=", "Klappe|N"}));
        EXPECT_EQ(CondRows(dlg.m_grCond),
                  (Strings{"|Taster||UND", "N(|Rauchmelder||ODER", "|Brand|)|X-OD", "|TRUE||"}));
        NTest::SavePicture(w, "vrkn_dlg_stored");
        // The links changed since they were last sent: closing asks to send them.
        m_boxes.Answer({IDNO});
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    EXPECT_EQ(nResult, IDOK);
    ASSERT_EQ(m_boxes.Count(), 1);
    EXPECT_EQ(m_boxes.Last().caption, "Verknüpfungen an Zentrale senden");
    EXPECT_EQ(g_pVrknMngr, nullptr) << "the editor's manager goes with it";
    EXPECT_EQ(StoredLinks(), "Entrauchung#3+255: DELAY:255 EXTERNAL = Horn = NOT Klappe = Taster AND NOT ( "
                             "Rauchmelder OR Brand ) XOR 1; ");
    EXPECT_TRUE(GetVrknZntrPrg().IsVrknChanged()) << "the reminder to send";
}

TEST_F(VrknDlgTest, WrongLinksAreRefusedWithTheirMessages)
{
    StoreLink(Link("Vorhanden", {{"Lampe", false}}, "Taster", 5));
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CVrknDlg::IDC_NEW);
        const int r = dlg.CurRow();
        ASSERT_EQ(r, 2);
        const auto save = [&](const char* pszText, const char* pszCaption) {
            const int nBefore = m_boxes.Count();
            m_boxes.Answer({IDOK});
            NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
            ASSERT_EQ(m_boxes.Count(), nBefore + 1) << pszText;
            EXPECT_EQ(m_boxes.Last().text, pszText);
            EXPECT_EQ(m_boxes.Last().caption, pszCaption);
        };
        // The name is tested first, even for a link without output and condition.
        TypeIntoCell(dlg.m_grCtlg, r, CVrknDlg::COL_NAME, "Vorhanden");
        save("Verknüpfung bereits vorhanden.\r\n\nSpeichern nicht möglich.", "Meldung");
        TypeIntoCell(dlg.m_grCtlg, r, CVrknDlg::COL_NAME, "Neu");
        TypeIntoCell(dlg.m_grCtlg, r, CVrknDlg::COL_ORDER, "-1");
        save("Die Reihenfolge-Nummer ist ungültig.\r\n\nSpeichern nicht möglich.", "Meldung");
        TypeIntoCell(dlg.m_grCtlg, r, CVrknDlg::COL_ORDER, "5");
        save("Die Reihenfolge-Nummer wurde bereits vergeben.\r\n\nSpeichern nicht möglich.", "Meldung");
        TypeIntoCell(dlg.m_grCtlg, r, CVrknDlg::COL_ORDER, "0");
        save("Verknüpfung ohne Eingänge.\r\n\nSpeichern nicht möglich.", "Meldung");
        Pick(dlg.m_grInputs, CVrknDlg::COL_INPUT, "Taster");
        save("Verknüpfung ohne Ausgang.\r\n\nSpeichern nicht möglich.", "Meldung");
        Pick(dlg.m_grFree, CVrknDlg::COL_FREE, "Horn");
        // Wrong conditions: the calculator's message names the row.
        TypeIntoCell(dlg.m_grCond, 1, 1, "(");
        EXPECT_EQ(CondRows(dlg.m_grCond), (Strings{"(|Taster||", "|||"}));
        save("Das Symbol ')' erwartet.\rZeile 1", "Error");
        TypeIntoCell(dlg.m_grCond, 1, 1, "N");
        Pick(dlg.m_grInputs, CVrknDlg::COL_INPUT, "Brand");
        PressDelete(dlg.m_grCond, 1, 4); // the operator between the rows taken away
        EXPECT_EQ(CondRows(dlg.m_grCond), (Strings{"N|Taster||", "|Brand||", "|||"}));
        save("Ein erwartetes Symbol nicht gefunden.\rZeile 2", "Error");
        ChooseInCell(dlg.m_grCond, 1, 4, "o");
        TypeIntoCell(dlg.m_grCtlg, r, CVrknDlg::COL_NAME, " ");
        save("Die Bezeichnung ist leer.\r\n\nSpeichern nicht möglich.", "Meldung");
        EXPECT_EQ(StoredLinks(), "Vorhanden#5: Lampe = Taster; ") << "nothing stored so far";

        TypeIntoCell(dlg.m_grCtlg, r, CVrknDlg::COL_NAME, "Neu");
        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
        EXPECT_FALSE(dlg.m_bModified);
        ExitWithoutSending(dlg, w);
    });
    EXPECT_EQ(StoredLinks(), "Neu: Horn = NOT Taster OR Brand; Vorhanden#5: Lampe = Taster; ");
}

TEST_F(VrknDlgTest, LeavingAChangedLinkAsksAndStoresOrThrowsTheEditsAway)
{
    StoreLink(Link("Alpha", {{"Horn", false}}, "Taster AND Brand"));
    StoreLink(Link("Beta", {{"Lampe", true}}, "Rauchmelder"));
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(dlg.CurRow(), 1) << "the first link is loaded";
        EXPECT_EQ(CondRows(dlg.m_grCond), (Strings{"|Taster||UND", "|Brand||"}));

        // A changed operator, then a click on the other link: "&Nein" throws the edit away.
        ChooseInCell(dlg.m_grCond, 1, 4, "x");
        Pick(dlg.m_grFree, CVrknDlg::COL_FREE, "Klappe");
        EXPECT_TRUE(dlg.m_bModified);
        QString strText;
        AnswerSave(IDCANCEL, &strText);
        ClickCell(dlg.m_grCtlg, 2, CVrknDlg::COL_ORDER);
        EXPECT_EQ(strText, "Sollen die Änderungen gespeichert werden ?");
        EXPECT_EQ(dlg.CurRow(), 2);
        EXPECT_EQ(OutRows(dlg.m_grOuts), (Strings{"Lampe|N"}));
        EXPECT_NE(FindRow(dlg.m_grFree, CVrknDlg::COL_FREE, "Klappe"), -1) << "free again";

        // The other way "&Ja" stores it on leaving.
        ChooseInCell(dlg.m_grCtlg, 2, CVrknDlg::COL_DISABLED, "j");
        TypeIntoCell(dlg.m_grCtlg, 2, CVrknDlg::COL_NAME, "Beta 2");
        AnswerSave(IDOK);
        ClickCell(dlg.m_grCtlg, 1, CVrknDlg::COL_ORDER);
        EXPECT_EQ(dlg.CurRow(), 1);
        EXPECT_FALSE(dlg.m_bModified);
        ExitWithoutSending(dlg, w);
    });
    EXPECT_EQ(StoredLinks(), "Alpha: Horn = Taster AND Brand; Beta 2[disabled]: NOT Lampe = Rauchmelder; ");
}

TEST_F(VrknDlgTest, ALinkDeletedMeanwhileIsNotStoredAndSaysSo)
{
    const int nId = StoreLink(Link("Alpha", {{"Horn", false}}, "Taster"));
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ASSERT_EQ(dlg.m_grCtlg.GetRowData(1), static_cast<DWORD>(nId));
        TypeIntoCell(dlg.m_grCtlg, 1, CVrknDlg::COL_NAME, "Beta");
        // Another session deletes the link while it is edited here.
        CVrknMngr other;
        ASSERT_TRUE(other.OnTakeCard(nId));
        ASSERT_TRUE(other.OnDeleteCard());
        m_boxes.Answer({IDOK});
        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
        ASSERT_EQ(m_boxes.Count(), 1);
        EXPECT_EQ(m_boxes.Last().text, "Die Verknüpfung konnte nicht gespeichert werden.");
        EXPECT_TRUE(dlg.m_bModified) << "the edit stays";
        AnswerSave(IDCANCEL);
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    EXPECT_EQ(StoredLinks(), "");
}

TEST_F(VrknDlgTest, DeletingAsksAndGivesTheOutputsBack)
{
    StoreLink(Link("Alpha", {{"Horn", false}}, "Taster"));
    StoreLink(Link("Beta", {{"Lampe", false}, {"Brand", true}}, "Rauchmelder"));
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        ClickCell(dlg.m_grCtlg, 2, CVrknDlg::COL_ORDER);
        QString strText;
        AnswerDelete(IDCANCEL, &strText);
        NTest::ClickButton(w, CVrknDlg::IDC_DELETE);
        EXPECT_EQ(strText, "Möchten Sie die Verknüpfung wirklich löschen ?");
        EXPECT_EQ(CtlgRows(dlg.m_grCtlg), (Strings{"Alpha|Nein|0|0", "Beta|Nein|0|0"})) << "kept";

        AnswerDelete(IDOK);
        NTest::ClickButton(w, CVrknDlg::IDC_DELETE);
        EXPECT_EQ(CtlgRows(dlg.m_grCtlg), (Strings{"Alpha|Nein|0|0"}));
        const Strings free = Column(dlg.m_grFree, CVrknDlg::COL_FREE);
        ASSERT_GE(free.size(), 2U);
        EXPECT_EQ(Strings(free.end() - 2, free.end()), (Strings{"Brand", "Lampe"})) << "at the end";
        EXPECT_EQ(dlg.CurRow(), 1) << "the focus went to the link above";
        EXPECT_EQ(OutRows(dlg.m_grOuts), (Strings{"Horn|="}));

        // A new link never stored is only a row: deleting it frees what was moved into it,
        // without the question to store it first.
        NTest::ClickButton(w, CVrknDlg::IDC_NEW);
        Pick(dlg.m_grFree, CVrknDlg::COL_FREE, "Klappe");
        AnswerDelete(IDOK);
        NTest::ClickButton(w, CVrknDlg::IDC_DELETE);
        EXPECT_EQ(dlg.m_grCtlg.GetRowCount(), 2);
        EXPECT_NE(FindRow(dlg.m_grFree, CVrknDlg::COL_FREE, "Klappe"), -1);
        ExitWithoutSending(dlg, w);
    });
    EXPECT_EQ(StoredLinks(), "Alpha: Horn = Taster; ");
    EXPECT_TRUE(GetVrknZntrPrg().IsVrknChanged());
}

TEST_F(VrknDlgTest, WithoutTheRightNothingIsStoredDeletedImportedOrSent)
{
    StoreLink(Link("Alpha", {{"Horn", false}}, "Taster"));
    m_host.m_bRight = false;
    const std::string before = AllLinkRows();
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // The menu greys the commands; the buttons stay, and every command asks again.
        CMenu* pMenu = dlg.GetMenu();
        ASSERT_NE(pMenu, nullptr);
        for (int nPopup : {0, 1})
            dlg.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(pMenu->GetSubMenu(nPopup)), nPopup);
        for (UINT nID :
             {CVrknDlg::ID_VRKN_NEW, CVrknDlg::ID_VRKN_SAVE, CVrknDlg::ID_VRKN_DELETE, CVrknDlg::ID_VRKN_SEND})
            EXPECT_TRUE(pMenu->GetMenuState(nID, MF_BYCOMMAND) & MF_GRAYED) << nID;
        EXPECT_FALSE(pMenu->GetMenuState(CVrknDlg::ID_VRKN_EXPORT, MF_BYCOMMAND) & MF_GRAYED);

        TypeIntoCell(dlg.m_grCtlg, 1, CVrknDlg::COL_NAME, "Omega");
        m_boxes.AnswerAlways(IDOK);
        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
        for (int nID : {CVrknDlg::ID_VRKN_DELETE, CVrknDlg::ID_VRKN_IMPORT, CVrknDlg::ID_VRKN_SEND})
            MenuCommand(dlg, nID);
        ASSERT_EQ(m_boxes.Count(), 4);
        for (const NPlat::MsgBoxArgs& box : m_boxes.Boxes())
            EXPECT_EQ(box.text, "Sie haben keine Berechtigung für diese Funktion !");
        EXPECT_TRUE(m_host.m_switches.empty()) << "monitoring untouched";
        // Leaving asks to store, which is refused again; "&Nein" then lets the dialog go.
        AnswerSave(IDCANCEL);
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
    EXPECT_EQ(AllLinkRows(), before);
}

TEST_F(VrknDlgTest, WithTheQuestionsOffANewLinkCanBeDeletedAndTheEditorClosed)
{
    // The questions silenced: leaving a changed link stores it at once.
    m_prop.m_opt.m_bDeleteDirect = TRUE;
    StoreLink(Link("Alpha", {{"Horn", false}}, "Taster"));
    CVrknDlg dlg(nullptr, &m_host);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        // A new link that cannot be stored yet goes with "&Löschen", its output free again.
        NTest::ClickButton(w, CVrknDlg::IDC_NEW);
        Pick(dlg.m_grFree, CVrknDlg::COL_FREE, "Klappe");
        NTest::ClickButton(w, CVrknDlg::IDC_DELETE);
        EXPECT_EQ(m_boxes.Count(), 0) << m_boxes.Last().text.Str();
        EXPECT_EQ(CtlgRows(dlg.m_grCtlg), (Strings{"Alpha|Nein|0|0"}));
        EXPECT_NE(FindRow(dlg.m_grFree, CVrknDlg::COL_FREE, "Klappe"), -1);

        // With the last link gone only the setting of undriven outputs changes: nothing of a
        // link is stored, and "&Beenden" closes.
        ClickCell(dlg.m_grCtlg, 1, CVrknDlg::COL_ORDER);
        NTest::ClickButton(w, CVrknDlg::IDC_DELETE);
        EXPECT_EQ(dlg.m_grCtlg.GetRowCount(), 1);
        NTest::ClickButton(w, CVrknDlg::IDC_UNUSED_KEEP);
        ExitWithoutSending(dlg, w);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(m_boxes.Count(), 1) << "only the question to send";
    EXPECT_EQ(StoredLinks(), "");
    CPropCard stored;
    ASSERT_TRUE(m_pProps->OnRead(stored));
    EXPECT_EQ(stored.m_nVkUnusedOuts, 2);
}

TEST_F(VrknDlgTest, EscapeAsksToSendAndTheUndrivenOutputsSettingIsStored)
{
    GetVrknZntrPrg().SetVrknChanged();
    for (const int nAnswer : {IDNO, IDYES})
    {
        m_prop.m_nVkUnusedOuts = 7; // read as 0
        const int nBefore = m_boxes.Count();
        CVrknDlg dlg(nullptr, &m_host);
        NTest::RunModal(dlg, [&](QWidget* w) {
            EXPECT_TRUE(NTest::IsChecked(w, CVrknDlg::IDC_UNUSED0));
            NTest::ClickButton(w, CVrknDlg::IDC_UNUSED1);
            EXPECT_TRUE(NTest::IsEnabled(w, CVrknDlg::IDC_SAVE)) << "the radio buttons mark a change";
            // "&Nein" is asked again by the close command; "&Ja" sends (the unit is not
            // connected: nothing goes) and is not asked again.
            m_boxes.Answer({nAnswer});
            if (nAnswer == IDNO)
                m_boxes.Answer({IDNO});
            AnswerSave(IDCANCEL);
            NTest::PressEscape(w);
        });
        ASSERT_EQ(m_boxes.Count() - nBefore, nAnswer == IDNO ? 2 : 1);
        EXPECT_EQ(m_boxes.Last().text, "Die Verknüpfungen wurden geändert !\nMöchten Sie die neuen Verknüpfungen nun "
                                       "an die Zentrale schicken ?");
        EXPECT_EQ(m_boxes.Last().caption, "Verknüpfungen an Zentrale senden");
    }
    EXPECT_TRUE(GetVrknZntrPrg().IsVrknChanged()) << "nothing was acknowledged";
    CPropCard stored;
    ASSERT_TRUE(m_pProps->OnRead(stored));
    EXPECT_EQ(stored.m_nVkUnusedOuts, 1);
}

// The link list shows its texts whole: the name column takes the longest name (an umlaut and a
// dash beyond Latin-1 among its letters), the number columns their bold headings, each
// measured by the real font with the cell margins.
TEST_F(VrknDlgTest, TheLinkListIsWideEnoughForEveryText)
{
    StoreLink(Link("Lüftung", {{"Horn", false}}, "Taster"));
    StoreLink(Link("Überdruck – Treppenhaus Nord, Klappen und Ventilatoren im 1. Obergeschoss", {{"Lampe", false}},
                   "Rauchmelder"));
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        const CGrid& grid = dlg.m_grCtlg;
        ASSERT_EQ(grid.GetRowCount(), 3);
        LOGFONT lf;
        ASSERT_TRUE(grid.GetCellFont(1, CVrknDlg::COL_NAME, &lf));
        const auto width = [&](const CString& text, int nWeight) {
            LOGFONT font = lf;
            font.lfWeight = nWeight;
            return static_cast<int>(CTextMeasure::FontMetrics().GetTextExtent(font, text).cx) + 4 * grid.GetMargin();
        };
        const CString strLong = grid.GetCellText(2, CVrknDlg::COL_NAME);
        EXPECT_GE(grid.GetColumnWidth(CVrknDlg::COL_NAME), width(strLong, lf.lfWeight)) << strLong.Str();
        for (int nCol : {CVrknDlg::COL_ORDER, CVrknDlg::COL_DELAY})
            EXPECT_GE(grid.GetColumnWidth(nCol), width(grid.GetCellText(0, nCol), FW_SEMIBOLD))
                << grid.GetCellText(0, nCol).Str();
        NTest::SavePicture(w, "vrkn_dlg_long_names");
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
}

// An identifier wider than the pick lists: picking an entry by a double click leaves each list
// where it was, every entry shown from its first letter.
TEST_F(VrknDlgTest, PickListsKeepTheirFirstLettersInView)
{
    const char* const pszLong = "Zuluftklappe_Treppenhaus_Nord_Abschnitt_West_1";
    AddIo(pszLong, "E", 3, "0000003");
    AddIo("Zuluftklappe_Treppenhaus_Nord_Abschnitt_West_2", "A", 4, "0000004");
    CVrknDlg dlg(nullptr, &m_host);
    NTest::RunModal(dlg, [&](QWidget* w) {
        NTest::ClickButton(w, CVrknDlg::IDC_NEW);
        for (CGrid* pGrid : {&dlg.m_grInputs, &dlg.m_grFree})
        {
            CRect client;
            pGrid->GetClientRect(&client);
            // Its long entries elided in the middle: the column keeps to the list.
            ASSERT_EQ(pGrid->GetColumnWidth(1), client.Width() - pGrid->GetColumnWidth(0));
        }
        Pick(dlg.m_grInputs, CVrknDlg::COL_INPUT, pszLong);
        Pick(dlg.m_grInputs, CVrknDlg::COL_INPUT, "Taster");
        Pick(dlg.m_grFree, CVrknDlg::COL_FREE, "Horn");
        EXPECT_EQ(CondRows(dlg.m_grCond), (Strings{std::string("|") + pszLong + "||UND", "|Taster||", "|||"}));
        EXPECT_EQ(OutRows(dlg.m_grOuts), (Strings{"Horn|="}));
        for (CGrid* pGrid : {&dlg.m_grInputs, &dlg.m_grFree})
        {
            EXPECT_EQ(pGrid->GetScrollPos(SB_HORZ), 0);
            CRect heading;
            ASSERT_TRUE(pGrid->GetCellRect(0, 1, &heading));
            EXPECT_EQ(heading.left, pGrid->GetColumnWidth(0)) << "the heading shown from its start";
        }
        NTest::SavePicture(w, "vrkn_dlg_pick_lists");
        AnswerModal("Eintrag speichern", IDCANCEL);
        NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
    });
}

} // namespace

// A paste into the link list (a column copied from a spreadsheet, Ctrl+V) stays in the link
// edited: the other links' rows show what they did, and what the list shows after "&Speichern" is
// what it shows when the editor opens again. "&Beenden" right after a paste asks, and "&Nein"
// leaves every link as stored.
TEST_F(VrknDlgTest, PasteStaysInTheLinkEditedAndIsStoredAsShown)
{
    const NTest::SPasteCase cases[] = {
        {CVrknDlg::COL_NAME, "Entrauchung", "Entrauchung"},
        {CVrknDlg::COL_NAME, "Entrauchung\nLüftung\n", "Entrauchung"},
        {CVrknDlg::COL_NAME, "Entrauchung\tJa\t7\t30\nLüftung\tJa\t8\t40", "Entrauchung"},
        {CVrknDlg::COL_DISABLED, "Ja\nJa", nullptr},
        {CVrknDlg::COL_ORDER, "7\n8", "7"},
        {CVrknDlg::COL_DELAY, "30\n40", "30"},
    };
    m_boxes.AnswerAlways(IDNO); // not sent to the unit
    for (const bool bSave : {true, false})
        for (const NTest::SPasteCase& c : cases)
        {
            SCOPED_TRACE(std::string(c.pszText) + (bSave ? " stored" : " asked, Nein"));
            Exec("DELETE FROM vkF_Vrkn");
            Exec("DELETE FROM vkoF_VrknAusg");
            Exec("DELETE FROM vksF_VrknStack");
            StoreLink(Link("L1", {{"Horn", false}}, "Taster"));
            StoreLink(Link("L2", {{"Lampe", false}}, "Rauchmelder"));
            StoreLink(Link("L3", {{"Klappe", false}}, "Brand"));
            const std::string stored = StoredLinks();
            Strings atClose;
            {
                CVrknDlg dlg(nullptr, &m_host);
                NTest::RunModal(dlg, [&](QWidget* w) {
                    NTest::PasteIntoRecord(dlg.m_grCtlg, 1, c);
                    EXPECT_EQ(dlg.m_bModified != FALSE, c.pszShown != nullptr);
                    if (c.pszShown && bSave)
                        NTest::ClickButton(w, CVrknDlg::IDC_SAVE);
                    else if (c.pszShown)
                        AnswerSave(IDCANCEL);
                    atClose = CtlgRows(dlg.m_grCtlg);
                    NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
                });
            }
            if (!bSave || !c.pszShown)
            {
                EXPECT_EQ(StoredLinks(), stored);
                continue;
            }
            CVrknDlg again(nullptr, &m_host);
            NTest::RunModal(again, [&](QWidget* w) {
                EXPECT_EQ(NTest::Sorted(CtlgRows(again.m_grCtlg)), NTest::Sorted(atClose))
                    << "stored otherwise than shown";
                NTest::ClickButton(w, CVrknDlg::IDC_EXIT);
            });
        }
}
