// The dialogs around the run dialog driven through their controls: the run selection (filter,
// choice, a new run from a template, delete with its question), the protocol finder, the
// position information and the abort countdown.
#include "editors/ask_flags.h"
#include "maintenance/ui/count_down_dlg.h"
#include "maintenance/ui/maint_proc_search_dlg.h"
#include "maintenance/ui/wrtn_find_dlg.h"
#include "maintenance/ui/wrtn_pos_info.h"
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"

#include "controls/grid_ctlg.h"
#include "maintenance/wrtn_mngr.h"
#include "tests/maintenance/maint_db.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/ctlg_grid.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/texts_whole.h"
#include "tests/support/ui/ui_input.h"

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

using NLib::CDateTime;

// Each test runs with the catalog grid access swapped for m_access and one module whose input K1
// is in the group Nord. TearDown puts the previous access back.
class WrtnSelectDlgTest : public NTest::CMaintDb
{
  protected:
    void SetUp() override
    {
        NTest::CMaintDb::SetUp();
        // The previous access is kept so that TearDown can restore it before the base teardown.
        m_pPrevAccess = NMr::SetCtlgGrid(&m_access);
        AddModule("0000001", 1, "Tirl", "Keller");
        AddIo("K1", "A", 2, "0000001", true, AddGroup("Nord"), "Nord");
    }
    void TearDown() override
    {
        NMr::SetCtlgGrid(m_pPrevAccess);
        NTest::CMaintDb::TearDown();
    }

    // A stored run with one position; its id. Dates a minute apart in the order of nMinute.
    int Store(const char* pszName, int nStatus, int nMinute, bool bAuto = false)
    {
        // Stores a run with one position on K1. nMinute becomes the minute of the run's date, so 7
        // gives 14:07:00. The next maintenance date is the same for every run.
        CWrtnCard run;
        run.m_strName = pszName;
        run.m_nStatus = nStatus;
        run.m_tDatum = CDateTime(2024, 3, 5, 14, nMinute, 0, -1);
        run.m_bAutoStart = bAuto;
        run.m_tNextMaintDate = CDateTime(2024, 4, 1, 6, 30, 0, -1);
        run.m_arrPos.emplace_back();
        run.m_arrPos.back().m_strKlappe = "K1";
        CWrtnMngr mngr;
        int nId = 0;
        EXPECT_TRUE(mngr.OnMakeCard(&run, &nId));
        return nId;
    }

    // Reads columns 1 to nColumns after the rowdata, for example "5|Halbjahr A|05.03.2024
    // 14:07:00".
    static std::vector<std::string> GridRows(const CGrid& grid, int nColumns)
    {
        std::vector<std::string> rows;
        for (int r = 1; r < grid.GetRowCount(); ++r)
        {
            std::string row = std::to_string(grid.GetRowData(r));
            for (int id = 1; id <= nColumns; ++id)
                row += "|" + grid.GetCellTextById(r, id).Str();
            rows.push_back(row);
        }
        return rows;
    }
    // "&Auswählen", "&Neu", "&Löschen" enabled, and the default button.
    static std::string Buttons(CDialog& dlg, QWidget* w)
    {
        // Three enable flags and then the default button's id. For example, "111 1" means all
        // enabled with IDOK as the default.
        std::string out;
        for (int nId : {IDOK, int(CMaintProcSearchDlg::IDC_NEW), int(CMaintProcSearchDlg::IDC_DELETE)})
            out += NTest::IsEnabled(w, nId) ? "1" : "0";
        return out + " " + std::to_string(LOWORD(dlg.GetDefID()));
    }

    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevAccess = nullptr;
};

// Runs are listed by date: A (14:07) comes before B (14:09) although B was stored first. The
// finished run is left out. Only the auto-start run shows its next date; the other shows "Nein".
TEST_F(WrtnSelectDlgTest, RunSelectionListsRunsThatCanExecuteAndChoosesOne)
{
    const int nB = Store("Halbjahr B", eWrtnStatusAborted, 9, true);
    const int nA = Store("Halbjahr A", eWrtnStatusNew, 7);
    Store("Erledigt", eWrtnStatusOk, 8);
    CMaintProcSearchDlg dlg(nullptr);
    EXPECT_NE(g_pWrtnMngr, nullptr);
    EXPECT_EQ(NTest::RunModal(dlg,
                              [&](QWidget* w) {
                                  EXPECT_EQ(w->windowTitle(), "Wartungslauf auswählen");
                                  EXPECT_EQ(GridRows(dlg.m_grid, 4),
                                            (std::vector<std::string>{
                                                std::to_string(nA) + "|Halbjahr A|05.03.2024 14:07:00|neu|Nein",
                                                std::to_string(nB) +
                                                    "|Halbjahr B|05.03.2024 14:09:00|abgebrochen|01.04.24 06:30:00"}));
                                  EXPECT_EQ(Buttons(dlg, w), "111 1");
                                  EXPECT_TRUE(NTest::ClippedTexts(w).empty());
                                  NTest::SavePicture(w, "maint_proc_search");
                                  // "* B" keeps only Halbjahr B, so Enter chooses it with no
                                  // click.
                                  NTest::TypeInto(w, CMaintProcSearchDlg::IDC_FILTER, "* B");
                                  EXPECT_EQ(GridRows(dlg.m_grid, 1),
                                            (std::vector<std::string>{std::to_string(nB) + "|Halbjahr B"}));
                                  NTest::PressEnter(w);
                              }),
              IDOK);
    EXPECT_EQ(dlg.m_nRunId, nB);
    // Choosing an existing run leaves the template id at 0.
    EXPECT_EQ(dlg.m_nTmplId, 0);
}

TEST_F(WrtnSelectDlgTest, NothingMatchingLeavesNewAsDefaultAndEnterAsksForTheTemplate)
{
    Store("Halbjahr", eWrtnStatusNew, 7);
    Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (12,'Jahresprüfung','')");
    CMaintProcSearchDlg dlg(nullptr);
    bool bAsked = false;
    EXPECT_EQ(NTest::RunModal(dlg,
                              [&](QWidget* w) {
                                  // Row count 1 is the heading alone. The default then becomes
                                  // "&Neu", so Enter asks for a template.
                                  NTest::TypeInto(w, CMaintProcSearchDlg::IDC_FILTER, "x");
                                  EXPECT_EQ(dlg.m_grid.GetRowCount(), 1);
                                  EXPECT_EQ(Buttons(dlg, w), "010 1208");
                                  // The template choice cancelled: the selection stays.
                                  NTest::DriveNextModal([](QWidget* t) { NTest::ClickButton(t, IDCANCEL); });
                                  NTest::PressEnter(w);
                                  // Cancelling the template choice leaves the run selection open.
                                  EXPECT_TRUE(w->isVisible());
                                  NTest::DriveNextModal([&](QWidget* t) {
                                      bAsked = true;
                                      EXPECT_EQ(t->windowTitle(), "Wartungsvorlage auswählen");
                                      // Inside the run selection, the template choice offers no
                                      // "&Neu".
                                      EXPECT_FALSE(NTest::IsEnabled(t, CWrtnTmplSearchDlg::IDC_NEW));
                                      NTest::ClickButton(t, IDOK);
                                  });
                                  NTest::PressEnter(w);
                              }),
              IDOK);
    EXPECT_TRUE(bAsked);
    EXPECT_EQ(dlg.m_nRunId, 0);
    // A new run is reported as run id 0 plus the chosen template 12.
    EXPECT_EQ(dlg.m_nTmplId, 12);
}

// m_onRunsChanged fires once for each run actually deleted and never for "&Nein". The dialog is
// held in a unique_ptr so it can be destroyed before the manager pointer is checked.
TEST_F(WrtnSelectDlgTest, DeleteAsksAndTellsTheScheduler)
{
    const int nA = Store("A", eWrtnStatusNew, 7);
    Store("B", eWrtnStatusNew, 8);
    auto pDlg = std::make_unique<CMaintProcSearchDlg>(nullptr);
    CMaintProcSearchDlg& dlg = *pDlg;
    int nReloads = 0;
    dlg.m_onRunsChanged = [&] { ++nReloads; };
    NAsk::AskFlag(NAsk::eDeleteVrkn) = FALSE; // the links' question silenced leaves this one
    NTest::RunModal(dlg, [&](QWidget* w) {
        // Row 2 in date order is B.
        NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 2, 1));
        NTest::PumpFor(0);
        NTest::DriveNextModal([](QWidget* box) {
            EXPECT_EQ(NTest::TextOf(box, 1261), "Möchten Sie den Wartungslauf wirklich löschen ?");
            NTest::ClickButton(box, IDCANCEL);
        });
        NTest::ClickButton(w, CMaintProcSearchDlg::IDC_DELETE);
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 3) << "\"&Nein\" keeps it";
        EXPECT_EQ(nReloads, 0);

        NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDOK); });
        NTest::ClickButton(w, CMaintProcSearchDlg::IDC_DELETE);
        EXPECT_EQ(GridRows(dlg.m_grid, 1), (std::vector<std::string>{std::to_string(nA) + "|A"}));
        EXPECT_EQ(nReloads, 1);
        EXPECT_EQ(Rows("SELECT Name FROM Wartung"), "A;");
        // B's position went with it; only A's single position is left.
        EXPECT_EQ(Rows("SELECT COUNT(*) FROM Wartungspos"), "1;");

        // The last one: the list is empty and only "&Neu" is left.
        NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDOK); });
        // No row is clicked: the last remaining run, A, is deleted.
        NTest::ClickButton(w, CMaintProcSearchDlg::IDC_DELETE);
        EXPECT_EQ(dlg.m_grid.GetRowCount(), 1);
        EXPECT_EQ(nReloads, 2);
        EXPECT_EQ(Buttons(dlg, w), "010 1208");
        // With nothing listed, the filter is disabled as well.
        EXPECT_FALSE(NTest::IsEnabled(w, CMaintProcSearchDlg::IDC_FILTER));
        NTest::ClickButton(w, IDCANCEL);
    });
    NAsk::AskFlag(NAsk::eDeleteVrkn) = TRUE;
    pDlg.reset();
    EXPECT_EQ(g_pWrtnMngr, nullptr) << "the dialog deleted the run manager";
}

// Without runs, "&Öffnen" starts disabled. The finder lists only executed runs, so the new run is
// missing; "&Löschen" stays disabled and "&Neu" is hidden.
TEST_F(WrtnSelectDlgTest, FinderListsExecutedRunsAndOpensOne)
{
    {
        CWrtnFindDlg empty(nullptr);
        EXPECT_EQ(NTest::RunModal(empty,
                                  [&](QWidget* w) {
                                      EXPECT_FALSE(NTest::IsEnabled(w, CWrtnFindDlg::IDC_OPEN));
                                      NTest::ClickButton(w, IDCANCEL);
                                  }),
                  IDCANCEL);
    }
    Store("Neu", eWrtnStatusNew, 6);
    const int nOk = Store("Geprüft", eWrtnStatusOk, 7);
    const int nBad = Store("Mängel", eWrtnStatusFaulty, 8);
    CWrtnFindDlg dlg(nullptr);
    EXPECT_EQ(NTest::RunModal(dlg,
                              [&](QWidget* w) {
                                  EXPECT_EQ(w->windowTitle(), "Wartungsauswahl");
                                  EXPECT_EQ(GridRows(dlg.m_grid, 3),
                                            (std::vector<std::string>{
                                                std::to_string(nOk) + "|Geprüft|05.03.2024 14:07:00|in Ordnung",
                                                std::to_string(nBad) + "|Mängel|05.03.2024 14:08:00|fehlerhaft"}));
                                  EXPECT_TRUE(NTest::IsEnabled(w, CWrtnFindDlg::IDC_OPEN));
                                  EXPECT_FALSE(NTest::IsEnabled(w, CWrtnFindDlg::IDC_DELETE));
                                  EXPECT_FALSE(NTest::Control(w, CWrtnFindDlg::IDC_NEW)->isVisible());
                                  EXPECT_TRUE(NTest::ClippedTexts(w).empty());
                                  NTest::SavePicture(w, "wrtn_find");
                                  NTest::PressEnter(w); // chooses nothing
                                  EXPECT_TRUE(w->isVisible());
                                  NTest::Click(dlg.m_grid.GetWidget(), NTest::CellCenter(dlg.m_grid, 2, 1));
                                  NTest::PumpFor(0);
                                  // Row 2 in date order is "Mängel", so its id is returned.
                                  NTest::ClickButton(w, CWrtnFindDlg::IDC_OPEN);
                              }),
              IDOK);
    EXPECT_EQ(dlg.m_nRunId, nBad);
}

// The count starts at 180, and each timer tick takes one second off. After 1 + 178 ticks one
// second is left, and the 180th tick closes the dialog with IDOK at 0.
TEST_F(WrtnSelectDlgTest, CountdownEndsAfterItsSecondsOrWhenTheUserStopsWaiting)
{
    CCountDownDlg dlg(nullptr);
    EXPECT_EQ(NTest::RunModal(dlg,
                              [&](QWidget* w) {
                                  EXPECT_EQ(w->windowTitle(), "Wartungsabbruch");
                                  EXPECT_EQ(NTest::TextOf(w, CCountDownDlg::IDC_SECONDS), "180");
                                  dlg.SendMessage(WM_TIMER, CCountDownDlg::TIMER_TICK);
                                  EXPECT_EQ(NTest::TextOf(w, CCountDownDlg::IDC_SECONDS), "179");
                                  EXPECT_TRUE(NTest::ClippedTexts(w).empty());
                                  NTest::SavePicture(w, "count_down");
                                  for (int i = 0; i < 178; ++i)
                                      dlg.SendMessage(WM_TIMER, CCountDownDlg::TIMER_TICK);
                                  EXPECT_TRUE(w->isVisible()) << "one second left";
                                  dlg.SendMessage(WM_TIMER, CCountDownDlg::TIMER_TICK);
                              }),
              IDOK);
    EXPECT_EQ(dlg.m_nSeconds, 0);

    CCountDownDlg again(nullptr);
    // OK closes at once and leaves the count untouched at 180.
    EXPECT_EQ(NTest::RunModal(again, [&](QWidget* w) { NTest::ClickButton(w, IDOK); }), IDOK);
    EXPECT_EQ(again.m_nSeconds, 180) << "a new countdown starts at 180";
}

TEST_F(WrtnSelectDlgTest, PositionInformationOfATestedAndAnUntestedDamper)
{
    // Only the module's data and the check flag are set: there is no start value, result or times
    // yet.
    CWrtnCard::CPos pos;
    pos.m_strModType = "Tirlo";
    pos.m_strModOrt = "Flur Süd";
    pos.m_nModBusPos = 13;
    pos.m_strModSerNr = "0000003";
    pos.m_bCheck = TRUE;
    {
        CWrtnPosInfo info(nullptr);
        info.TakePos(pos);
        NTest::RunModal(info, [&](QWidget* w) {
            // An unknown start value shows "?" and the unset times and inputs stay empty.
            EXPECT_EQ(NTest::TextOf(w, CWrtnPosInfo::IDC_ANFANG), "?");
            EXPECT_EQ(NTest::TextOf(w, CWrtnPosInfo::IDC_CHECKED), "Nein") << "selected, never judged";
            EXPECT_EQ(NTest::TextOf(w, CWrtnPosInfo::IDC_RESULT), "neu");
            for (int nId : {int(CWrtnPosInfo::IDC_RT1_START), int(CWrtnPosInfo::IDC_RT1_START_IN),
                            int(CWrtnPosInfo::IDC_RT2_SECOND_IN)})
                EXPECT_EQ(NTest::TextOf(w, nId), "") << nId;
            NTest::PressEnter(w);
        });
    }
    // Channel 2 of a Tirlo: its end switches are inputs 3 and 4.
    pos.m_nAnfangswert = 0;
    pos.m_nStatus = eWrtnStatusOk;
    pos.m_nState = ePosDone;
    pos.m_nPrevState = ePosLz2Second;
    pos.m_tRt1Start = CDateTime(2024, 3, 5, 14, 7, 9, -1);
    pos.m_tRt1Fc = CDateTime(2024, 3, 5, 14, 7, 20, -1);
    pos.m_tRt1Sc = CDateTime(2024, 3, 5, 14, 7, 31, -1);
    pos.m_nRt1StInVect = 0x4;
    pos.m_nRt1FcInVect = 0x0;
    pos.m_nRt1ScInVect = 0x8 | 0x1;
    CWrtnPosInfo info(nullptr);
    info.TakePos(pos);
    NTest::RunModal(info, [&](QWidget* w) {
        EXPECT_EQ(w->windowTitle(), "Wartung - Prüfungsdaten");
        const std::vector<std::pair<int, QString>> expected = {
            {CWrtnPosInfo::IDC_MODTYPE, "Tirlo"},
            {CWrtnPosInfo::IDC_ORT, "Flur Süd"},
            {CWrtnPosInfo::IDC_BUSPOS, "13"},
            {CWrtnPosInfo::IDC_SERNR, "0000003"},
            {CWrtnPosInfo::IDC_ANFANG, "Aus"},
            {CWrtnPosInfo::IDC_CHECKED, "Ja"},
            {CWrtnPosInfo::IDC_PREV_STATE, "LZ 2: zweiter Endschalter"},
            {CWrtnPosInfo::IDC_RESULT, "in Ordnung"},
            {CWrtnPosInfo::IDC_RT1_START, "14:07:09"},
            {CWrtnPosInfo::IDC_RT1_SECOND, "14:07:31"},
            {CWrtnPosInfo::IDC_RT1_START_IN, "E3"},
            {CWrtnPosInfo::IDC_RT1_FIRST_IN, ""},
            {CWrtnPosInfo::IDC_RT1_SECOND_IN, "E1, E4"},
        };
        for (const auto& [nId, text] : expected)
            EXPECT_EQ(NTest::TextOf(w, nId), text) << nId;
        EXPECT_TRUE(NTest::ClippedTexts(w).empty());
        NTest::SavePicture(w, "wrtn_pos_info");
        NTest::ClickButton(w, IDOK);
    });
}

} // namespace
