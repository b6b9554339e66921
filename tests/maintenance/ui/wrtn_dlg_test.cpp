// The run dialog without the engine, driven through its controls: a new run made from a
// template, edited and stored; the checks and failures of storing; leaving with changes; a
// stored run shown as a read-only protocol with the position information.
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_pos_info.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_tmpl_mngr.h"
#include "tests/maintenance/ui/wrtn_dlg_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using NTest::CWrtnDlgTest;
using NTest::GridRows;
using C = CWrtnDlg;

// Today as the new run's name begins.
std::string Today()
{
    // Builds the name prefix from the current date as year, month and day followed by an
    // underscore, so 5 March 2024 gives "20240305_"; the 16-byte buffer holds these nine
    // characters and the terminator.
    const NLib::CDateTime now = NLib::CDateTime::Now();
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d_", now.GetYear(), now.GetMonth(), now.GetDay());
    return buf;
}

TEST_F(CWrtnDlgTest, NewRunFromATemplateIsMadeEditedAndStored)
{
    // A run of today's name exists: the new one gets the next free one.
    StoreRun((Today() + "Halbjahr").c_str(), eWrtnStatusOk, 1);
    NTest::CMsgBoxAnswerer boxes;
    // Held by a unique_ptr so it can be destroyed at a chosen point, after the modal run and
    // before the global manager pointers are checked.
    auto pDlg = std::make_unique<CWrtnDlg>(eWrtnDlgRun, 0, m_nTmpl, nullptr);
    CWrtnDlg& dlg = *pDlg;
    // RunModal shows the dialog modally, hands its widget to the lambda and returns the code the
    // dialog closed with.
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wartung von motorischen Klappen");
        // With "20240305_Halbjahr" already stored, the proposal is that name with "_001" appended.
        EXPECT_EQ(NTest::TextOf(w, C::IDC_NAME).toStdString(), Today() + "Halbjahr_001");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "neu");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_BSK_RT1_MIN), "00:10");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_ERK_RT2_MAX), "00:41");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_TIMEOUT), "01:30");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_RT1_END_WAIT), "50");
        // GridRows joins the chosen columns of each row with "|"; before any test the start reads
        // "?" and the first run time 00:00.
        EXPECT_EQ(GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_BUS, C::COL_TYPE, C::COL_ORT, C::COL_GROUP, C::COL_CHECK,
                                        C::COL_ANFANG, C::COL_RT1, C::COL_STATUS}),
                  (std::vector<std::string>{"K-N1|001|Tirl|Keller Nord|Nord|Ja|?|00:00|neu",
                                            "K-S1|003|Tirlo|Flur Süd|Süd|Ja|?|00:00|neu",
                                            "K-S2|003|Tirlo|Flur Süd|Süd|Ja|?|00:00|neu"}));
        EXPECT_EQ(GridRows(dlg.m_grpGrid, {C::COL_GRP_NAME, C::COL_GRP_CHECK}),
                  (std::vector<std::string>{"Nord|Ja", "Süd|Ja"}));
        // m_bShowIOname2 is not set here, so the maintenance-name column yields an empty text.
        EXPECT_EQ(dlg.m_grid.GetCellTextById(1, C::COL_MAINT_NAME), CString("")) << "no column without the option";
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_STOP));
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_SAVE)) << "nothing changed yet";
        // Every text that does not fit its control counts as a separate failure.
        for (const auto& t : NTest::ClippedTexts(w))
            ADD_FAILURE() << t;
        NTest::SavePicture(w, "wrtn_dlg_new");

        // The group "Süd" left out of the test: its dampers follow.
        dlg.m_grpGrid.SetCellTextById(2, C::COL_GRP_CHECK, "Nein");
        // Setting the cell alone does not notify the dialog; the notification runs the change
        // handler that unchecks both dampers of group "Süd" (rows two and three) and enables
        // saving.
        dlg.m_grpGrid.SendNotify(2, C::COL_GRP_CHECK, GRIDN_CELLCHANGED);
        EXPECT_EQ(GridRows(dlg.m_grid, {C::COL_CHECK}), (std::vector<std::string>{"Ja", "Nein", "Nein"}));
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_SAVE));
        NTest::TypeInto(w, C::IDC_NAME, "Frühjahr");
        // "01:23" is read as minutes and seconds, which is why 83 seconds is expected when the
        // card is read back.
        NTest::TypeInto(w, C::IDC_BSK_RT1_MAX, "01:23");
        NTest::ClickButton(w, C::IDC_AUTO_START);
        // Both keys go to the dialog while it stays open, so the typed values are still present
        // when saving.
        NTest::PressEnter(w);
        NTest::PressEscape(w);
        EXPECT_TRUE(w->isVisible()) << "Enter and Escape do not close it";
        // Saving stores the run and ends the modal loop with IDOK.
        NTest::ClickButton(w, C::IDC_SAVE);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(boxes.Count(), 0);
    // Destroying the dialog first is what clears the three global managers checked next.
    pDlg.reset();
    for (void* p :
         {static_cast<void*>(g_pWrtnMngr), static_cast<void*>(g_pWrtnTmplMngr), static_cast<void*>(g_pWrtnGrpMngr)})
        EXPECT_EQ(p, nullptr) << "the dialog deleted every manager";
    EXPECT_EQ(Rows("SELECT Name,Status,AutoStart,MtId,MtCode,Precision FROM Wartung WHERE Name = 'Frühjahr'"),
              "Frühjahr,0,-1,9,Halbjahr,5;");
    // A checked position is stored as -1 and an unchecked one as 0, so only K-N1 stays in the
    // test.
    EXPECT_EQ(Rows("SELECT Klappe,[Check] FROM Wartungspos WHERE Klappe LIKE 'K-%' ORDER BY Klappe"),
              "K-N1,-1;K-S1,0;K-S2,0;");
    CWrtnMngr mngr;
    // The stored run is loaded again by its Cid through a separate manager, so its times are
    // checked as stored, not as shown.
    ASSERT_TRUE(mngr.OnTakeCard(std::stoi(Rows("SELECT Cid FROM Wartung WHERE Name = 'Frühjahr'"))));
    CWrtnCard card;
    mngr.GetCard(&card);
    EXPECT_EQ(card.m_bsk.m_rt1Max.GetSeconds(), 83) << "a minute and 23 seconds";
}

TEST_F(CWrtnDlgTest, StoringRefusesWhatCannotBeStoredAndKeepsTheDialog)
{
    StoreRun("Vorhanden", eWrtnStatusNew, 1);
    // From now on every insert into Wartung with a positive Cid aborts with the message "voll", so
    // the last case fails in the database itself; the run "Vorhanden" was stored before the
    // trigger existed.
    Exec("CREATE TRIGGER fail BEFORE INSERT ON Wartung WHEN NEW.Cid > 0 BEGIN SELECT RAISE(ABORT,'voll'); END");
    NTest::CMsgBoxAnswerer boxes;
    CWrtnDlg dlg(eWrtnDlgRun, 0, m_nTmpl, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Each case types one bad value and names the start of the message box text that saving
        // must show.
        struct
        {
            int nId;
            const char* pszText;
            const char* pszBox;
        } cases[] = {
            {C::IDC_NAME, "",
             "Fehlerhafte Eingabe. Die Bezeichnung darf nicht leer sein.\r\n\nSpeichern nicht möglich."},
            {C::IDC_NAME, "vorhanden",
             "Fehlerhafte Eingabe. Diese Bezeichnung ist bereits vergeben.\r\n\nSpeichern nicht möglich."},
            {C::IDC_TIMEOUT, "1:75", "Geben Sie bitte ein Datum und/oder eine Zeit ein."},
            {C::IDC_NEXT_DATE, "30.02.2024 08:00", "Geben Sie bitte ein Datum und/oder eine Zeit ein."},
            {C::IDC_NAME, "Neu", "Datensatz konnte nicht gespeichert werden.\nDie Änderung verletzt eine Regel"},
        };
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.pszBox);
            NTest::TypeInto(w, c.nId, c.pszText);
            const int nBefore = boxes.Count();
            // The queued OK closes the expected error box so that the dialog's command returns.
            boxes.Answer({IDOK});
            // The menu's command: the focus stays where the text was typed.
            dlg.SendMessage(WM_COMMAND, C::ID_WRTN_SAVE, 0);
            // Without exactly one new box the remaining cases would read the wrong message, so the
            // loop stops here.
            ASSERT_EQ(boxes.Count(), nBefore + 1);
            EXPECT_TRUE(boxes.Last().text.Str().starts_with(c.pszBox)) << boxes.Last().text.Str();
            EXPECT_TRUE(w->isVisible());
            // All three fields are reset to valid values, so each later case fails only because of
            // its own field.
            NTest::TypeInto(w, C::IDC_NEXT_DATE, "01.03.2024 08:00:00");
            NTest::TypeInto(w, C::IDC_NAME, "Neu");
            NTest::TypeInto(w, C::IDC_TIMEOUT, "01:30");
        }
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM Wartung"), "1;") << "nothing stored";

        // Leaving: "Abbrechen" stays, "Nein" leaves without storing.
        const int nBefore = boxes.Count();
        // The first answer goes to the question raised by the close box and keeps the dialog open;
        // the second goes to the question raised by the Close button and leaves without storing.
        boxes.Answer({IDCANCEL, IDNO});
        NTest::CloseBox(w);
        // Gives the queued close handling time to run before the dialog's visibility is checked.
        NTest::PumpFor(20);
        EXPECT_TRUE(w->isVisible());
        EXPECT_STREQ(boxes.Last().text.GetString(), "Änderungen speichern ?");
        EXPECT_STREQ(boxes.Last().caption.GetString(), "Wartung");
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
        EXPECT_EQ(boxes.Count(), nBefore + 2);
    });
    EXPECT_EQ(Rows("SELECT Name FROM Wartung"), "Vorhanden;");
}

TEST_F(CWrtnDlgTest, NextDateThatIsNoTimeIsRefusedWhenLeft)
{
    // The OK is queued in advance because the box appears while focus moves, not from a direct
    // call.
    NTest::CMsgBoxAnswerer boxes({IDOK});
    CWrtnDlg dlg(eWrtnDlgRun, 0, m_nTmpl, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        const QString before = NTest::TextOf(w, C::IDC_NEXT_DATE);
        NTest::TypeInto(w, C::IDC_NEXT_DATE, "morgen");
        // Focus enters and then leaves the date field; leaving it is what triggers the check.
        NTest::Control(w, C::IDC_NEXT_DATE)->setFocus();
        NTest::Control(w, C::IDC_NAME)->setFocus();
        NTest::PumpFor(20);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Ungültige Zeitangabe");
        // After the refusal the field shows its earlier value again.
        EXPECT_EQ(NTest::TextOf(w, C::IDC_NEXT_DATE), before);
        // Queued so that a question raised by closing is answered No and nothing is stored.
        boxes.Answer({IDNO});
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
}

TEST_F(CWrtnDlgTest, StoredRunAsAReadOnlyProtocolWithThePositionInformation)
{
    // The option adds the maintenance-name column that the protocol grid shows below.
    m_prop.m_opt.m_bShowIOname2 = TRUE;
    const int nId = StoreRun("Protokoll", eWrtnStatusFaulty, 3, {eWrtnStatusOk, eWrtnStatusFaulty});
    // An I/O entry for K0002 together with the position's MaintName gives that row the name
    // "Zuluft 2", while the other rows stay empty.
    Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,EANutz) VALUES (900,'0000001','A','K0002','Zuluft 2')");
    Exec("UPDATE Wartungspos SET MaintName = 'Zuluft 2' WHERE Klappe = 'K0002'");
    NTest::CMsgBoxAnswerer boxes;
    // Protocol mode loads the stored run by its id and uses no template, so 0 is passed.
    CWrtnDlg dlg(eWrtnDlgProtocol, nId, 0, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Protokoll der Wartung von motorischen Klappen");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_DATUM), "05.03.2024 14:07:09");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "fehlerhaft");
        EXPECT_EQ(GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_MAINT_NAME, C::COL_CHECK, C::COL_ANFANG, C::COL_RT1,
                                        C::COL_RT2, C::COL_STATUS}),
                  (std::vector<std::string>{"K0001||Ja|An|00:12|00:14|in Ordnung",
                                            "K0002|Zuluft 2|Ja|An|00:13|00:15|fehlerhaft",
                                            "K0003||Ja|An|00:14|00:16|in Ordnung"}));
        // In a protocol the dialog disables every action that would start, stop or store a run.
        for (int nId2 : {int(C::IDC_SAVE), int(C::IDC_WRTN_START), int(C::IDC_WRTN_STOP), int(C::IDC_AUTO_START)})
            EXPECT_FALSE(NTest::IsEnabled(w, nId2)) << nId2;
        NTest::TypeInto(w, C::IDC_NAME, "anders");
        // The name control accepts no typing in protocol mode.
        EXPECT_EQ(NTest::TextOf(w, C::IDC_NAME), "Protokoll") << "read-only";
        EXPECT_TRUE(dlg.m_grid.IsReadOnly());
        for (const auto& t : NTest::ClippedTexts(w))
            ADD_FAILURE() << t;
        NTest::SavePicture(w, "wrtn_dlg_protocol");

        QString result;
        // The handler must be registered before the double-click, because the position dialog
        // opens modally and blocks until it is closed; it reads the result and closes with OK.
        NTest::DriveNextModal([&](QWidget* info) {
            result = NTest::TextOf(info, CWrtnPosInfo::IDC_RESULT);
            NTest::ClickButton(info, IDOK);
        });
        // Row 2 is K0002, the faulty position, so its information dialog shows "fehlerhaft".
        NTest::DoubleClick(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 2, 1));
        // Waits up to 3000 for the handler to have run.
        NTest::PumpUntil([&] { return !result.isEmpty(); }, 3000);
        EXPECT_EQ(result, "fehlerhaft");
        NTest::CloseBox(w); // as "&Beenden"
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(boxes.Count(), 0);
}

TEST_F(CWrtnDlgTest, ProtocolThatCannotBeReadSaysSoAndCloses)
{
    NTest::CMsgBoxAnswerer boxes({IDOK});
    // No run with id 4711 exists; the dialog reports this in a box, answered by the queued OK, and
    // ends with IDCANCEL without showing its grid.
    CWrtnDlg dlg(eWrtnDlgProtocol, 4711, 0, nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(boxes.Count(), 1);
    EXPECT_STREQ(boxes.Last().text.GetString(),
                 "FEHLER: Das ausgewählte Wartungsprotokoll kann nicht eingelesen werden!");
}

} // namespace

// The run's positions are stored all together with the run; what a paste may write there is
// only what the user may type: the "Wart." choices take only what their list offers and the
// other cells are the run's, so a paste of two lines changes no row and leaves nothing to store.
TEST_F(CWrtnDlgTest, PasteIntoThePositionsChangesNoRow)
{
    // A run with three new positions, so the grid has rows for a paste of two lines starting at
    // row 1.
    const int nId = StoreRun("Lauf", eWrtnStatusNew, 3, {eWrtnStatusNew});
    NTest::CMsgBoxAnswerer boxes;
    CWrtnDlg dlg(eWrtnDlgRun, nId, 0, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        const std::vector<std::string> before =
            GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_BUS, C::COL_ORT, C::COL_CHECK, C::COL_RT1, C::COL_STATUS});
        // Pastes once into a choice column and once into one of the run's own columns, expecting
        // the grid unchanged both times.
        for (const int nGuiId : {int(C::COL_CHECK), int(C::COL_OBJ)})
        {
            int nCol = 0;
            // The column's position in the grid can differ from its GUI id, so it is looked up
            // first.
            ASSERT_TRUE(dlg.m_grid.GetColumns().FindById(nGuiId, nCol));
            NTest::PasteIntoCell(dlg.m_grid, 1, nCol, "Nein\tx\nNein\ty\n");
            EXPECT_EQ(
                GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_BUS, C::COL_ORT, C::COL_CHECK, C::COL_RT1, C::COL_STATUS}),
                before)
                << nGuiId;
        }
        // No paste changed a row, so saving stays disabled.
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_SAVE)) << "nothing to store";
        NTest::CloseBox(w);
    });
    EXPECT_EQ(boxes.Count(), 0);
}
