// The run dialog executing runs with the engine against a unit in memory whose dampers move on
// the fake clock, driven through its controls and its timers: the state query, the progress of
// every damper in the grid, a run to its end, "Sto&p" with the countdown, closing during a run,
// a refused login, a control that holds no value, and the messages to the scheduler.
#include "maintenance/maint_services.h"
#include "maintenance/ui/count_down_dlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_print_dlg.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "tests/editors/prop_hooks_fake.h"
#include "tests/maintenance/ui/grid_rows.h"
#include "tests/maintenance/wrtn_run_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/pdf.h"
#include "tests/support/printdlg_answerer.h"
#include "tests/support/ui/columns_whole.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"
#include "tests/support/ui/texts_whole.h"

#include "controls/grid_ctlg.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{

using C = CWrtnDlg;
using NTest::GridRows;

// The scheduler as the dialog reaches it: the messages it was sent.
class CSchedulerLog : public NMaint::IMaintServices
{
  public:
    BOOL ResetThread() override
    {
        return TRUE;
    }
    void StartThread() override
    {
    }
    void CloseThread() override
    {
    }
    bool IsThreadRunning() const override
    {
        return false;
    }
    void PutMsg(const NMaint::CMaintMsg& msg) override
    {
        m_msgs.push_back(msg);
    }
    bool RunDueRun(int, HWND, int&, bool&) override
    {
        return true;
    }
    int LoadAutoStartRuns(LPARAM) override
    {
        return 0;
    }
    int Count(int nType) const
    {
        return static_cast<int>(std::count_if(m_msgs.begin(), m_msgs.end(),
                                              [nType](const NMaint::CMaintMsg& m) { return m.nType == nType; }));
    }
    std::vector<NMaint::CMaintMsg> m_msgs;
};

class WrtnDlgRun : public NTest::CWrtnRunDb
{
  protected:
    void SetUp() override
    {
        CWrtnRunDb::SetUp();
        m_pPrevAccess = NMr::SetCtlgGrid(&m_access);
        NMaint::InstallMaintServices(&m_scheduler);
        // Two dampers of Tirl modules in two groups of a template; they travel 10 s.
        DamperModule(11, "Tirl");
        DamperModule(12, "Tirl");
        m_nGroupA = Group("A", {Damper("K11", 11, 2)});
        m_nGroupB = Group("B", {Damper("K12", 12, 2)});
        for (int nBus : {11, 12})
            m_unit.SetDamper(nBus, NTest::CSimDamper::CConfig{});
        Exec("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (5,'Quartal','')");
        Exec("UPDATE wgF_WrtnGrp SET wg_WtId = 5, wg_WtKn = 'Quartal'");
        CPropCard::CWrtn& wrtn = GetLivePropCard().m_wrtn;
        NTest::SetRunWindows(wrtn, 3, 20, 3, 20);
        wrtn.m_tsTimeout = NWrtnTime::ToOle(NLib::CDuration(60));
        wrtn.m_nRt1EndWait = 0;
        m_unit.m_nPlantReads = 1;
    }
    void TearDown() override
    {
        NMaint::InstallMaintServices(nullptr);
        NMr::SetCtlgGrid(m_pPrevAccess);
        CWrtnRunDb::TearDown();
    }

    // One second of the run: the clock moves on, the dialog's run timer ticks. The texts the
    // damper grid shows are collected; the status column shows each whole, in view.
    void Tick(CWrtnDlg& dlg)
    {
        m_clock.Advance(1);
        dlg.SendMessage(WM_TIMER, 1);
        for (int r = 1; r < dlg.m_grid.GetRowCount(); ++r)
            for (int nId : {int(C::COL_STATUS), int(C::COL_RT1), int(C::COL_RT2), int(C::COL_ANFANG)})
                m_seen.insert(dlg.m_grid.GetCellTextById(r, nId).Str());
        int nCol = -1;
        if (dlg.m_grid.GetColumns().FindById(C::COL_STATUS, nCol))
            for (const std::string& cut : NTest::ColumnNotInView(dlg.m_grid, nCol))
                ADD_FAILURE() << cut;
    }
    bool TickUntil(CWrtnDlg& dlg, const std::function<bool()>& done, int nMax = 200)
    {
        for (int i = 0; i < nMax && !done(); ++i)
            Tick(dlg);
        return done();
    }
    static bool Idle()
    {
        return g_pWrtnMngr && g_pWrtnMngr->GetRunState() == eWrtnIdle;
    }
    // A new run from the template: the dialog opened, the state query done, "S&tart".
    void OpenAndStart(CWrtnDlg& dlg, QWidget* w)
    {
        dlg.SendMessage(WM_TIMER, 2);
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "Zustandsabfrage läuft...");
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        dlg.SendMessage(WM_TIMER, 2);
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "Zustandsabfrage fertig !");
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        // As the scheduler starts a due run.
        dlg.SendMessage(WM_COMMAND, C::IDC_WRTN_START, 0);
        EXPECT_FALSE(Idle());
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_CLOSE));
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_STOP));
    }
    // The damper at the bus position stays where it is whatever it is told.
    void StickDamper(int nBus)
    {
        NTest::CSimDamper::CConfig stuck;
        stuck.fault = NTest::CSimDamper::EFault::eStuck;
        m_unit.SetDamper(nBus, stuck);
    }
    int RunId()
    {
        return std::stoi(Rows("SELECT MAX(Cid) FROM Wartung"));
    }

    CGridCtlgAccess m_access;
    NMr::ICtlgGrid* m_pPrevAccess = nullptr;
    CSchedulerLog m_scheduler;
    int m_nGroupA = 0, m_nGroupB = 0;
    std::set<std::string> m_seen;
};

TEST_F(WrtnDlgRun, RunShowsEveryDampersProgressAndEndsStored)
{
    m_unit.m_bMarking = true;
    NTest::CMsgBoxAnswerer boxes;
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(m_scheduler.Count(NMaint::eMaintMsgQueryDone), 1) << "the states were read already";
        OpenAndStart(dlg, w);
        EXPECT_EQ(m_scheduler.Count(NMaint::eMaintMsgQueryDone), 1) << "once";
        ASSERT_TRUE(TickUntil(dlg, [] { return g_pWrtnMngr->GetRunCard().m_arrPos[0].m_nState == ePosOutputSet; }));
        EXPECT_EQ(dlg.m_grid.GetCellTextById(1, C::COL_STATUS), "Wartungskennzeichnung wird verifiziert");
        for (const auto& t : NTest::ClippedTexts(w))
            ADD_FAILURE() << t;
        ASSERT_TRUE(TickUntil(dlg, [] { return g_pWrtnMngr->GetRunCard().m_arrPos[0].m_nState == ePosLz1First; }));
        EXPECT_EQ(dlg.m_grid.GetCellTextById(1, C::COL_STATUS), "LZ 1: erster Endschalter");
        for (const auto& t : NTest::ClippedTexts(w))
            ADD_FAILURE() << t;
        NTest::SavePicture(w, "wrtn_dlg_running");
        ASSERT_TRUE(TickUntil(dlg, [] { return g_pWrtnMngr->GetRunCard().m_arrPos[0].m_nState == ePosLz2First; }));
        EXPECT_EQ(dlg.m_grid.GetCellTextById(1, C::COL_STATUS), "LZ 2: erster Endschalter");
        ASSERT_TRUE(TickUntil(dlg, Idle));
        // Run times from the output command: the dampers take 10 s.
        EXPECT_EQ(
            GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_CHECK, C::COL_ANFANG, C::COL_RT1, C::COL_RT2, C::COL_STATUS}),
            (std::vector<std::string>{"K11|Ja|Aus|00:10|00:10|in Ordnung", "K12|Ja|Aus|00:10|00:10|in Ordnung"}));
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "in Ordnung");
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_START)) << "idle again";
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_CLOSE));
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_STOP));
        ASSERT_EQ(m_scheduler.Count(NMaint::eMaintMsgRunIdle), 1);
        EXPECT_EQ(m_scheduler.m_msgs.back().nId, RunId());
        EXPECT_EQ(m_scheduler.m_msgs.back().nParam, 1);
        EXPECT_EQ(m_scheduler.m_msgs.back().hWnd, dlg.GetSafeHwnd());
        // A run in order is not run again: "S&tart" only goes grey.
        NTest::ClickButton(w, C::IDC_WRTN_START);
        EXPECT_TRUE(Idle());
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        // As the scheduler closes it: nothing to ask, the engine stored the run.
        dlg.SendMessage(WM_COMMAND, C::IDC_WRTN_CLOSE, 0);
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(boxes.Count(), 0);
    // The progress of every damper as the grid showed it: each phase in the status column.
    for (const char* pszSeen : {"Vorbereitung der Anlage", "Warten auf Bedingung", "Kennzeichnet für Wartung",
                                "Wartungskennzeichnung wird verifiziert", "gestartet", "LZ 1: Motorzustand geändert",
                                "LZ 1: erster Endschalter", "LZ 1: zweiter Endschalter", "LZ 2: Motorzustand geändert",
                                "LZ 2: erster Endschalter", "LZ 2: zweiter Endschalter", "Aus", "Start", "00:00:05"})
        EXPECT_TRUE(m_seen.count(pszSeen)) << pszSeen;
    EXPECT_EQ(StoredStatus(RunId()), eWrtnStatusOk);
    EXPECT_EQ(StoredPositions(RunId()),
              (std::map<std::string, std::string>{{"K11", "8 1 10 10"}, {"K12", "8 1 10 10"}}));
    EXPECT_EQ(m_unit.Count("external clear"), 1) << "sent when the window went";
}

TEST_F(WrtnDlgRun, StopWaitsForTheDampersAndTheRunIsStoredAborted)
{
    NTest::CMsgBoxAnswerer boxes;
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        OpenAndStart(dlg, w);
        ASSERT_TRUE(TickUntil(dlg, [] { return g_pWrtnMngr->GetRunCard().m_arrPos[0].m_nState == ePosLz1First; }));
        m_unit.Take();
        QString countdown;
        NTest::DriveNextModal([&](QWidget* box) {
            countdown = box->windowTitle() + " " + NTest::TextOf(box, CCountDownDlg::IDC_SECONDS);
            NTest::ClickButton(box, IDOK); // "Wartezeit ignorieren"
        });
        NTest::ClickButton(w, C::IDC_WRTN_STOP);
        EXPECT_EQ(countdown, "Wartungsabbruch 180");
        EXPECT_EQ(m_unit.Count("maintenance clear"), 1);
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_STOP));
        EXPECT_TRUE(dlg.m_grid.GetSortOnHeadingClick()) << "the rows may be sorted now";
        ASSERT_TRUE(TickUntil(dlg, Idle, 5));
        EXPECT_EQ(m_unit.Count("output 11 2 0"), 1) << "the damper back to its initial state";
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "abgebrochen");
        EXPECT_EQ(GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_ANFANG, C::COL_STATUS}),
                  (std::vector<std::string>{"K11|Aus|abgebrochen", "K12|?|abgebrochen"}))
            << "K12 was never switched";
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_START)) << "an aborted run can go on";
        // Sorted the other way round, the rows are still each their own damper's when stored.
        NTest::ClickCell(dlg.m_grid, 0, 1);
        NTest::ClickCell(dlg.m_grid, 0, 1);
        ASSERT_EQ(dlg.m_grid.GetCellTextById(1, C::COL_OBJ), "K12");
        int nCheckCol = 0;
        ASSERT_TRUE(dlg.m_grid.GetColumns().FindById(C::COL_CHECK, nCheckCol));
        NTest::ChooseInCell(dlg.m_grid, 1, nCheckCol, "n");
        NTest::ClickButton(w, C::IDC_SAVE);
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    EXPECT_EQ(boxes.Count(), 0) << (boxes.Count() > 0 ? boxes.Last().text : "");
    EXPECT_EQ(StoredStatus(RunId()), eWrtnStatusAborted);
    EXPECT_EQ(StoredPositions(RunId())["K11"].substr(0, 4), "9 3 ");
    EXPECT_EQ(Rows("SELECT Klappe,[Check] FROM Wartungspos WHERE WrtnCid = ? ORDER BY Klappe",
                   {COleVariant(static_cast<LONG>(RunId()))}),
              "K11,-1;K12,0;");
}

TEST_F(WrtnDlgRun, RunThatTimedOutIsStartedAgainForTheDampersThatFailed)
{
    StickDamper(12);
    NTest::CMsgBoxAnswerer boxes;
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        OpenAndStart(dlg, w);
        ASSERT_TRUE(TickUntil(dlg, Idle));
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "Timeout");
        EXPECT_EQ(GridRows(dlg.m_grid, {C::COL_OBJ, C::COL_STATUS}),
                  (std::vector<std::string>{"K11|in Ordnung", "K12|Timeout"}));
        ASSERT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_START));

        // The damper mended: the next start tests it alone.
        m_unit.SetDamper(12, NTest::CSimDamper::CConfig{});
        m_unit.Take();
        NTest::ClickButton(w, C::IDC_WRTN_START);
        EXPECT_FALSE(Idle());
        ASSERT_TRUE(TickUntil(dlg, Idle));
        EXPECT_EQ(m_unit.Count("output 11"), 0) << "the damper in order is not moved again";
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "in Ordnung");
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(StoredStatus(RunId()), eWrtnStatusOk);
}

TEST_F(WrtnDlgRun, ClosingDuringARunAsksAndAbortsBeforeTheDialogGoes)
{
    NTest::CMsgBoxAnswerer boxes;
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    const long long nResult = NTest::RunModal(dlg, [&](QWidget* w) {
        OpenAndStart(dlg, w);
        ASSERT_TRUE(TickUntil(dlg, [] { return g_pWrtnMngr->GetRunCard().m_arrPos[0].m_nState == ePosLz1Moved; }));
        boxes.Answer({IDNO});
        NTest::CloseBox(w);
        NTest::PumpFor(20);
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_STREQ(boxes.Last().text.GetString(), "Die Wartung läuft noch.\r\n\nSoll sie abgebrochen werden ?");
        EXPECT_TRUE(w->isVisible());
        EXPECT_FALSE(Idle()) << "\"Nein\": the run goes on";
        Tick(dlg);

        boxes.Answer({IDYES});
        NTest::DriveNextModal([](QWidget* box) { NTest::ClickButton(box, IDOK); });
        NTest::CloseBox(w);
        EXPECT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }, 5000)) << "closed when the run ended";
    });
    EXPECT_EQ(nResult, IDOK);
    EXPECT_EQ(StoredStatus(RunId()), eWrtnStatusAborted);
    EXPECT_EQ(m_unit.Count("output 11 2 0"), 1) << "the damper back before the window went";
    EXPECT_EQ(m_scheduler.Count(NMaint::eMaintMsgRunIdle), 1);
}

// The project file refuses the run's final store (a trigger on the real file): the box says why,
// the window keeps the measured results, prints them, and stores them once the file takes
// writes again.
TEST_F(WrtnDlgRun, ResultsTheFileRefusedStayToBePrintedAndStored)
{
    NTest::CPropHooksFake hooks;
    hooks.m_strUser = "TECHNIK";
    IPropHooks* pPrevHooks = GetPropHooks();
    SetPropHooks(&hooks);
    NTest::CMsgBoxAnswerer boxes({IDOK});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("Protokoll.pdf");
    NTest::CPrintDlgAnswerer printer;
    printer.AnswerPdf(pdf.toUtf8().constData());
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        OpenAndStart(dlg, w);
        // The second group's damper runs; the first one's result is stored.
        ASSERT_TRUE(TickUntil(dlg, [] { return g_pWrtnMngr->GetRunCard().m_arrPos[1].m_nState == ePosLz2Moved; }));
        for (const char* pszTable : {"Wartung", "Wartungspos"})
            Exec((std::string("CREATE TRIGGER voll_") + pszTable + " BEFORE UPDATE ON " + pszTable +
                  " BEGIN SELECT RAISE(ABORT, 'Datenträger voll'); END")
                     .c_str());
        ASSERT_TRUE(TickUntil(dlg, Idle));
        ASSERT_EQ(boxes.Count(), 1);
        EXPECT_NE(boxes.Last().text.Find("Das Ergebnis des Wartungslaufs konnte nicht gespeichert werden:\n"), -1);
        EXPECT_NE(boxes.Last().text.Find("Datenträger voll"), -1) << "the reason";
        const std::vector<std::string> results{"K11|Ja|Aus|00:10|00:10|in Ordnung",
                                               "K12|Ja|Aus|00:10|00:10|in Ordnung"};
        const auto rows = [&] {
            return GridRows(dlg.m_grid,
                            {C::COL_OBJ, C::COL_CHECK, C::COL_ANFANG, C::COL_RT1, C::COL_RT2, C::COL_STATUS});
        };
        EXPECT_EQ(rows(), results) << "as measured";
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "in Ordnung");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_USER), "TECHNIK") << "the whole run kept, its user too";
        EXPECT_EQ(NTest::TextOf(w, C::IDC_NAME), dlg.m_sName.GetString());
        EXPECT_EQ(StoredStatus(RunId()), eWrtnStatusAborted) << "as stored while it ran";

        NTest::DriveNextModal("Wartungsprotokoll drucken", [](QWidget* choice) {
            // Every result (the choice is kept from the protocols printed before).
            for (int i = 0; i < CWrtnPrintDlg::RESULTS; ++i)
                if (!NTest::IsChecked(choice, CWrtnPrintDlg::IDC_FIRST + i))
                    NTest::ClickButton(choice, CWrtnPrintDlg::IDC_FIRST + i);
            NTest::ClickButton(choice, IDOK);
        });
        NTest::ClickButton(w, C::IDC_PRINT);
        EXPECT_EQ(rows(), results) << "after printing";

        Exec("DROP TRIGGER voll_Wartung");
        Exec("DROP TRIGGER voll_Wartungspos");
        ASSERT_TRUE(NTest::IsEnabled(w, C::IDC_SAVE));
        NTest::ClickButton(w, C::IDC_SAVE);
        EXPECT_TRUE(NTest::PumpUntil([&] { return !w->isVisible(); }, 5000)) << "stored and closed";
    });
    SetPropHooks(pPrevHooks);
    EXPECT_EQ(boxes.Count(), 1) << boxes.Last().text.GetString();
    ASSERT_GE(NTest::PdfPageCount(pdf), 2);
    EXPECT_TRUE(NTest::PdfText(pdf, 1).simplified().contains("Benutzer : TECHNIK"))
        << NTest::PdfText(pdf, 1).toStdString();
    EXPECT_EQ(Rows("SELECT UserCode FROM Wartung"), "TECHNIK;") << "stored with its user";
    const QString list = NTest::PdfText(pdf, 2).simplified();
    EXPECT_TRUE(list.contains(QRegularExpression("K11 .*00:10 00:10 in Ordnung"))) << list.toStdString();
    EXPECT_TRUE(list.contains(QRegularExpression("K12 .*00:10 00:10 in Ordnung"))) << list.toStdString();
    EXPECT_EQ(StoredStatus(RunId()), eWrtnStatusOk);
    EXPECT_EQ(StoredPositions(RunId()),
              (std::map<std::string, std::string>{{"K11", "8 1 10 10"}, {"K12", "8 1 10 10"}}));
}

TEST_F(WrtnDlgRun, RefusedLoginIsShownAndTheRunEnds)
{
    m_unit.m_bConnected = false;
    NTest::CMsgBoxAnswerer boxes({IDOK});
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        OpenAndStart(dlg, w);
        ASSERT_TRUE(TickUntil(dlg, Idle, 5));
        ASSERT_EQ(boxes.Count(), 1);
        // The box names the run: a run the scheduler started is shown without the user.
        EXPECT_EQ(boxes.Last().text, "Fehler bei der Anmeldung an Zentrale.\n\nWartungslauf \"" + dlg.m_sName + "\"");
        EXPECT_NE(dlg.m_sName.Find("_Quartal"), -1) << dlg.m_sName.GetString();
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        EXPECT_TRUE(NTest::IsEnabled(w, C::IDC_WRTN_CLOSE));
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
}

TEST_F(WrtnDlgRun, StartStopsAtAControlThatHoldsNoValueAndAtAFinishedRun)
{
    NTest::CMsgBoxAnswerer boxes({IDOK});
    {
        CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
        NTest::RunModal(dlg, [&](QWidget* w) {
            NTest::TypeInto(w, C::IDC_TIMEOUT, "1:99");
            dlg.SendMessage(WM_COMMAND, C::IDC_WRTN_START, 0);
            ASSERT_EQ(boxes.Count(), 1);
            EXPECT_STREQ(boxes.Last().text.GetString(), "Geben Sie bitte ein Datum und/oder eine Zeit ein.");
            EXPECT_TRUE(Idle()) << "not started with what was read so far";
            EXPECT_EQ(m_unit.Count("login"), 0);
            boxes.Answer({IDNO});
            NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
        });
    }
    const CWrtnCard run = Run({m_nGroupA});
    Exec("UPDATE Wartung SET Status = 1");
    CWrtnDlg dlg(eWrtnDlgRun, run.m_nCid, 0, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        dlg.SendMessage(WM_COMMAND, C::IDC_WRTN_START, 0);
        EXPECT_TRUE(Idle());
        EXPECT_FALSE(NTest::IsEnabled(w, C::IDC_WRTN_START));
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
}

// The run names the user logged in when it started: shown in "Benutzer" and stored; started
// again by another user, it names that one; the protocol shows who ran it, whoever reads it.
TEST_F(WrtnDlgRun, RunNamesTheUserLoggedInWhenItStarted)
{
    NTest::CPropHooksFake hooks;
    hooks.m_strUser = "MÜLLER";
    IPropHooks* pPrevHooks = GetPropHooks();
    SetPropHooks(&hooks);
    StickDamper(12);
    NTest::CMsgBoxAnswerer boxes;
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, C::IDC_USER), "") << "not run yet";
        OpenAndStart(dlg, w); // as the scheduler starts a run
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return NTest::TextOf(w, C::IDC_USER) == "MÜLLER"; }, 3));
        ASSERT_TRUE(TickUntil(dlg, Idle));
        EXPECT_EQ(NTest::TextOf(w, C::IDC_USER), "MÜLLER");
        EXPECT_EQ(Rows("SELECT UserCode FROM Wartung"), "MÜLLER;");

        // Another user goes on with the timed-out damper; a name longer than the column is cut.
        hooks.m_strUser = "Sachverständiger";
        m_unit.SetDamper(12, NTest::CSimDamper::CConfig{});
        NTest::ClickButton(w, C::IDC_WRTN_START);
        ASSERT_TRUE(TickUntil(dlg, Idle));
        EXPECT_EQ(NTest::TextOf(w, C::IDC_STATUS), "in Ordnung");
        EXPECT_EQ(NTest::TextOf(w, C::IDC_USER), "Sachverstä");
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    EXPECT_EQ(boxes.Count(), 0);
    EXPECT_EQ(Rows("SELECT UserCode FROM Wartung"), "Sachverstä;");

    hooks.m_strUser = "MÜLLER";
    CWrtnDlg protocol(eWrtnDlgProtocol, RunId(), 0, nullptr);
    NTest::RunModal(protocol, [&](QWidget* w) {
        EXPECT_EQ(NTest::TextOf(w, C::IDC_USER), "Sachverstä");
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    SetPropHooks(pPrevHooks);
}

// A group's condition stored before it was checked reads a marker: the central unit does not
// report markers, so the run does not test its dampers as if the condition held; the user is
// told which link reads which marker.
TEST_F(WrtnDlgRun, ConditionReadingAMarkerTheGroupDoesNotSetStopsTheRunWithItsName)
{
    AddIo("Mk1", "M", 1);
    Condition(m_nGroupA, "NOT Mk1");
    NTest::CMsgBoxAnswerer boxes({IDOK});
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    NTest::RunModal(dlg, [&](QWidget* w) {
        OpenAndStart(dlg, w);
        ASSERT_TRUE(TickUntil(dlg, Idle, 20));
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    ASSERT_GE(boxes.Count(), 1);
    const std::string text = boxes.Boxes()[0].text.Str();
    EXPECT_NE(text.find("\"A\""), std::string::npos) << text;
    EXPECT_NE(text.find("Die Verknüpfung 'Bedingung' liest den Merker 'Mk1'."), std::string::npos) << text;
    EXPECT_EQ(m_unit.Count("output"), 0) << "no damper switched";
}

// A box of the run (here: the links of the second group cannot be run) opens after the run's
// tick, not inside it: while it is open the run's timer steps on, and the run ends, switching
// off the fan its first group's preparation switched on, before the user presses OK.
TEST_F(WrtnDlgRun, TheRunsBoxOpensAfterItsTickAndTheRunEndsWhileItIsOpen)
{
    AddModule("0000040", 40);
    AddIo("Luefter", "A", 1, "0000040");
    Link(m_nGroupA, eWgvKindPrep, "Vorbereitung", "Luefter", "1");
    AddIo("Mk1", "M", 1);
    Condition(m_nGroupB, "NOT Mk1");
    CWrtnDlg dlg(eWrtnDlgRun, 0, 5, nullptr);
    std::vector<std::string> texts;
    DWORD nFanAtOpen = 0;
    bool bIdleBeforeOk = false;
    DWORD nFanBeforeOk = 1;
    const NPlat::MsgBoxHandler previous = NPlat::SetMessageBoxHandler([&](const NPlat::MsgBoxArgs& a) {
        texts.push_back(a.text.Str());
        if (texts.size() == 1)
        {
            nFanAtOpen = m_unit.GetSlotOutputs(40);
            bIdleBeforeOk = TickUntil(dlg, Idle, 30);
            nFanBeforeOk = m_unit.GetSlotOutputs(40);
        }
        return IDOK;
    });
    NTest::RunModal(dlg, [&](QWidget* w) {
        OpenAndStart(dlg, w);
        ASSERT_TRUE(TickUntil(
            dlg, [&] { return !texts.empty(); }, 200));
        ASSERT_TRUE(TickUntil(dlg, Idle, 30));
        NTest::ClickButton(w, C::IDC_WRTN_CLOSE);
    });
    NPlat::SetMessageBoxHandler(previous);
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts[0].find("\"B\""), std::string::npos) << texts[0];
    EXPECT_EQ(nFanAtOpen, 1u) << "the fan on when the box opened";
    EXPECT_TRUE(bIdleBeforeOk) << "the run ended while the box was open";
    EXPECT_EQ(nFanBeforeOk, 0u) << "the fan off before OK";
    EXPECT_EQ(texts.size(), 1u);
}

} // namespace
