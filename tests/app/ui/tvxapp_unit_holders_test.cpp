// The windows that hold the central unit in the running program against the simulated unit on a
// pseudo-terminal, its dampers moving on the fake clock: the simulation window across a user
// change (to a user with the simulation right and to one without) and while a run comes due; the
// run dialog in each state of a run when the system asks the program to end (SIGTERM) and when its
// close box is used; a maintenance login the unit refuses; a run that comes due while the program
// closes. Judged by the lines the unit received, what it holds, and the boxes shown.
#include "app/core/cmdids.h"
#include "app/core/login.h"
#include "app/ui/closesignal.h"
#include "app/ui/login_dlg.h"
#include "app/ui/mainfrm.h"
#include "app/ui/tvxview.h"
#include "link/prot_dp.h"
#include "link/ui/sim_dlg.h"
#include "link/zntr_mngr.h"
#include "maintenance/ui/count_down_dlg.h"
#include "maintenance/ui/maint_proc_search_dlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/wrtn_mngr.h"
#include "tests/app/core/usrfile_fixture.h"
#include "tests/app/ui/sim_pump.h"
#include "tests/app/ui/tvxapp_wrtn_unit_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/ui/grid_input.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

using namespace NTest;

namespace
{

using C = CWrtnDlg;

class TvxAppHolders : public TvxAppWrtnUnit
{
  protected:
    // The simulation window from the menu: inputs simulated, outputs set, the unit's links off,
    // K1's input 3 toggled, as the unit confirms.
    CSimDlg* SimulateK1()
    {
        Choose(ID_SIMULATION);
        CSimDlg* pSim = CSimDlg::GetOpen();
        if (!pSim)
            return nullptr;
        QWidget* w = pSim->GetWidget();
        ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
        ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
        ClickButton(w, CSimDlg::IDC_LINKS_OFF);
        m_nE3Before = m_sim.Inputs(1) & 0x4;
        DoubleClickCell(pSim->m_grid, SimRowOf(*pSim, "K1.E3"), 1);
        if (!PumpWithClock(
                [&] { return (m_sim.Inputs(1) & 0x4) != m_nE3Before && m_sim.Simulating() && m_sim.LinksOff(); },
                20000))
            return nullptr;
        return pSim;
    }
    // "Anmelden" from the menu, the login dialog answered by typing.
    void LogInAs(const char* pszName, const char* pszPassword)
    {
        bool bShown = false;
        DriveNextModal([&](QWidget* w) {
            bShown = true;
            TypeInto(w, CLoginDlg::IDC_USER, pszName);
            TypeInto(w, CLoginDlg::IDC_PASSWORD, pszPassword);
            ClickButton(w, IDOK);
        });
        Choose(ID_LOGIN);
        ASSERT_TRUE(bShown);
        ASSERT_STREQ(static_cast<const char*>(g_login.g_curUser.m_strName), pszName);
    }
    int Boxes(const char* pszPart) const
    {
        return static_cast<int>(std::count_if(m_answers.Boxes().begin(), m_answers.Boxes().end(),
                                              [&](const auto& b) { return b.text.Find(pszPart) >= 0; }));
    }
    std::string BoxTexts() const
    {
        std::string text;
        for (const auto& b : m_answers.Boxes())
            text += std::string(b.text.Str()) + "\n--\n";
        return text;
    }
    // The index of the first line the unit received since the transcript was cleared that ends
    // with the text; the number of lines when none does.
    std::size_t First(const std::string& tail) const
    {
        const std::vector<std::string> lines = m_sim.Received();
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].size() >= tail.size() &&
                lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) == 0)
                return i;
        return lines.size();
    }
    std::size_t Last(const std::string& part) const
    {
        const std::vector<std::string> lines = m_sim.Received();
        for (std::size_t i = lines.size(); i-- > 0;)
            if (lines[i].find(part) != std::string::npos)
                return i;
        return lines.size();
    }
    int Count(const std::string& part) const
    {
        const std::vector<std::string> lines = m_sim.Received();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(part) != std::string::npos; }));
    }

    // From now on a run window that opens is noted and ended at once, whatever its run does (a
    // test that expects none fails instead of waiting in it).
    void WatchRunWindows()
    {
        QObject::connect(&m_watch, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->windowTitle() == "Wartung von motorischen Klappen" && !m_bRunWindow)
            {
                m_bRunWindow = true;
                if (CWrtnDlg* pDlg = RunDlg(modal))
                    pDlg->EndDialog(IDCANCEL);
            }
        });
        m_watch.start(20);
    }
    // The run "Nachts" of both groups that starts by itself at the date, read by the scheduler;
    // its id.
    int DueRun(std::int64_t nDate)
    {
        StoreRun("Nachts", true, nDate);
        NMaint::CMaintMsg reload;
        reload.nType = NMaint::eMaintMsgReload;
        m_app->SendToMaintThread(reload);
        m_app->Maintenance().Thread().WaitOrWake(0);
        return Rows("SELECT Cid FROM Wartung WHERE Name = 'Nachts'");
    }

    std::uint32_t m_nE3Before = 0;
    QTimer m_watch;
    bool m_bRunWindow = false;
};

} // namespace

// "Anmelden" with the simulation window open: a user who holds the simulation right keeps it and
// its switches; a user without it closes it, and the unit gets back the input, simulation mode,
// external access and its links, with the link up and no box.
TEST_F(TvxAppHolders, UserChangeKeepsOrClosesTheSimulationWindow)
{
    AddUser(*g_pUsrMngr, "OTTO", "Geheim-1", {NUsr::RIGHT_WRTN, NUsr::RIGHT_SIM});
    AddUser(*g_pUsrMngr, "ANNA", "Geheim-2", {NUsr::RIGHT_WRTN, NUsr::RIGHT_INBT});
    CSimDlg* pSim = SimulateK1();
    ASSERT_NE(pSim, nullptr) << m_sim.TranscriptText();
    m_sim.ClearTranscript();

    LogInAs("OTTO", "Geheim-1");
    EXPECT_EQ(CSimDlg::GetOpen(), pSim);
    PumpWithClock([] { return false; }, 2000);
    EXPECT_EQ(Count("input"), 0) << m_sim.TranscriptText();
    EXPECT_TRUE(m_sim.Simulating());
    EXPECT_TRUE(m_sim.LinksOff());

    const int nBoxes = m_answers.Count();
    LogInAs("ANNA", "Geheim-2");
    EXPECT_EQ(CSimDlg::GetOpen(), nullptr);
    ASSERT_TRUE(PumpWithClock(
        [&] { return (m_sim.Inputs(1) & 0x4) == m_nE3Before && !m_sim.Simulating() && !m_sim.LinksOff(); }, 20000))
        << m_sim.TranscriptText();
    EXPECT_LT(First("external clear"), m_sim.Received().size());
    EXPECT_EQ(m_answers.Count(), nBoxes) << BoxTexts();
}

// SIGTERM while the simulation window holds the unit, inputs of two modules toggled: the program
// ends, and before its link goes the unit has every point back at its value before the window,
// simulation mode, external access and its links; no other point is touched and no box is shown.
// (The window's sorts meet the same put-back: tests/link/ui/sim_dlg_sort_test.cpp.)
TEST_F(TvxAppHolders, SigtermPutsBackWhatTheSimulationWindowSet)
{
    NApp::CloseOnSignal();
    CSimDlg* pSim = SimulateK1();
    ASSERT_NE(pSim, nullptr) << m_sim.TranscriptText();
    const std::uint32_t nK2Before = m_sim.Inputs(2) & 0x4;
    DoubleClickCell(pSim->m_grid, SimRowOf(*pSim, "K2.E3"), 1);
    ASSERT_TRUE(PumpWithClock([&] { return (m_sim.Inputs(2) & 0x4) != nK2Before; }, 20000)) << m_sim.TranscriptText();
    m_sim.ClearTranscript();
    const int nBoxes = m_answers.Count();

    ::raise(SIGTERM);
    QTimer clockRuns;
    QObject::connect(&clockRuns, &QTimer::timeout, [&] {
        m_clock.AdvanceMs(20);
        m_sim.ClockMoved();
    });
    clockRuns.start(20);
    ASSERT_TRUE(PumpUntil([&] { return m_app->m_pMainWnd == nullptr; }, 60000)) << "the program ends\n" << BoxTexts();
    clockRuns.stop();
    const std::size_t nQuit = First("quit");
    ASSERT_LT(nQuit, m_sim.Received().size()) << m_sim.TranscriptText();
    const std::string k2Back = nK2Before ? " input 2 3 1" : " input 2 3 0";
    for (const std::string& back : {std::string(" input 1 3 0"), k2Back, std::string("simulation 0"),
                                    std::string("manual 0"), std::string("external clear")})
        EXPECT_LT(First(back), nQuit) << back << "\n" << m_sim.TranscriptText();
    EXPECT_EQ(Count("] input"), 2) << m_sim.TranscriptText();
    EXPECT_EQ(Count("] output"), 0) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Inputs(1) & 0x4, m_nE3Before);
    EXPECT_EQ(m_sim.Inputs(2) & 0x4, nK2Before);
    EXPECT_FALSE(m_sim.Simulating());
    EXPECT_FALSE(m_sim.LinksOff());
    EXPECT_EQ(m_answers.Count(), nBoxes) << BoxTexts();
}

// A run comes due while the simulation window holds the unit (simulation, links off, an end
// switch simulated): it waits, nothing is sent for it; a run started from the menu meanwhile is
// refused with the reason. Once the window has put back and closed, the due run opens by itself
// and tests both dampers, after the unit has its links, simulation and input back.
TEST_F(TvxAppHolders, DueRunWaitsWhileTheSimulationHoldsTheUnit)
{
    CSimDlg* pSim = SimulateK1();
    ASSERT_NE(pSim, nullptr) << m_sim.TranscriptText();
    DueRun(NPlat::Now() - 10);
    m_sim.ClearTranscript();
    // Several of the scheduler's seconds.
    WatchRunWindows();
    PumpWithClock([&] { return m_bRunWindow; }, 6000);
    m_watch.stop();
    ASSERT_FALSE(m_bRunWindow) << "the due run waits";
    EXPECT_EQ(Count("login maintenance"), 0) << m_sim.TranscriptText();
    EXPECT_EQ(Boxes("Wartung"), 0) << BoxTexts();

    // "&Beenden": the window puts back and closes; then the run opens by itself and ends.
    bool bRan = false;
    DriveNextModal(
        "Wartung von motorischen Klappen",
        [&](QWidget* w) {
            CWrtnDlg* pDlg = RunDlg(w);
            ASSERT_NE(pDlg, nullptr);
            ASSERT_TRUE(PumpWithClock([] { return !Idle(); }, 30000));
            ASSERT_TRUE(TickUntil(*pDlg, Idle));
            bRan = true;
            EXPECT_TRUE(PumpUntil([&] { return !w->isVisible(); }, 10000)) << "closed by the scheduler";
        },
        60000);
    ClickButton(pSim->GetWidget(), CSimDlg::IDC_CLOSE);
    for (int i = 0; i <= CSimDlg::CLOSE_WAIT_SECONDS && CSimDlg::GetOpen(); ++i)
        pSim->Tick();
    ASSERT_TRUE(PumpWithClock([&] { return bRan && !m_app->m_bWrtnDlgOpen; }, 60000)) << m_sim.TranscriptText();
    EXPECT_EQ(Rows("SELECT Status FROM Wartung WHERE Name = 'Nachts'"), eWrtnStatusOk);
    const std::size_t nLogin = First("login maintenance dp");
    ASSERT_LT(nLogin, m_sim.Received().size()) << m_sim.TranscriptText();
    for (const char* pszBack : {"simulation 0", "manual 0", " input 1 3 0"})
        EXPECT_LT(First(pszBack), nLogin) << pszBack << "\n" << m_sim.TranscriptText();
    EXPECT_TRUE(LockFreed());
}

// A run started from the menu while the simulation window holds the unit: "S&tart" is refused
// with the reason; nothing is sent for the run, and closing its window leaves the simulation's
// external access alone.
TEST_F(TvxAppHolders, RunFromTheMenuIsRefusedWhileTheSimulationHoldsTheUnit)
{
    CSimDlg* pSim = SimulateK1();
    ASSERT_NE(pSim, nullptr) << m_sim.TranscriptText();
    StoreRun("Jetzt", false, NPlat::Now() + 86400);
    m_sim.ClearTranscript();
    bool bClosed = false;
    DriveNextModal([&](QWidget* search) {
        DriveNextModal("Wartung von motorischen Klappen", [&](QWidget* w) {
            ASSERT_TRUE(PumpWithClock([&] { return IsEnabled(w, C::IDC_WRTN_START); }, 30000));
            ClickButton(w, C::IDC_WRTN_START);
            ASSERT_TRUE(Idle());
            DriveNextModal("Wartungslauf auswählen", [&](QWidget* again) {
                bClosed = true;
                ClickButton(again, IDCANCEL);
            });
            ClickButton(w, C::IDC_WRTN_CLOSE);
        });
        PressEnter(search);
    });
    Choose(ID_WRTN);
    ASSERT_TRUE(PumpUntil([&] { return bClosed && !m_app->m_bWrtnDlgOpen; }, 60000));
    EXPECT_EQ(Boxes("Die Wartung kann nicht gestartet werden, solange die Simulation"), 1) << BoxTexts();
    EXPECT_EQ(Count("login maintenance"), 0) << m_sim.TranscriptText();
    EXPECT_EQ(Count("] output"), 0) << m_sim.TranscriptText();
    // The window's external access stays as the simulation window set it.
    EXPECT_EQ(Count("external clear"), 0) << m_sim.TranscriptText();
    EXPECT_EQ(CSimDlg::GetOpen(), pSim);
}

namespace
{

// Where the run stands when the program is asked to end or the run window's close box is used.
enum class ERunAt
{
    eBeforeStart, // the window open, the run not started
    eLoggingIn,   // "S&tart": the maintenance login sent, the unit's answer still out
    eDamperRuns,  // K1 switched, its run time counting
    ePuttingBack, // "Sto&p": the run puts back, the unit's answers still out
    eAfterRun,    // the run at its end, the window open
};

enum class EEnd
{
    eSigterm,  // the system asks the program to end
    eCloseBox, // the run window's close box, "Ja" to the question
};

struct SEndCase
{
    ERunAt at;
    EEnd end;
};

void PrintTo(const SEndCase& c, std::ostream* os)
{
    static const char* const s_at[] = {"BeforeStart", "LoggingIn", "DamperRuns", "PuttingBack", "AfterRun"};
    *os << s_at[static_cast<int>(c.at)] << (c.end == EEnd::eSigterm ? "Sigterm" : "CloseBox");
}

class TvxAppRunEnd : public TvxAppHolders, public ::testing::WithParamInterface<SEndCase>
{
  protected:
    // The run window brought to where the case says.
    void BringTo(ERunAt at, CWrtnDlg& dlg, QWidget* w)
    {
        ASSERT_TRUE(PumpWithClock([&] { return IsEnabled(w, C::IDC_WRTN_START); }, 30000));
        if (at == ERunAt::eBeforeStart)
            return;
        if (at == ERunAt::eLoggingIn)
            m_sim.HoldAnswers(true);
        ClickButton(w, C::IDC_WRTN_START);
        ASSERT_FALSE(Idle());
        if (at == ERunAt::eLoggingIn)
        {
            ASSERT_TRUE(PumpUntil([&] { return Count("login maintenance dp") > 0; }, 10000));
            return;
        }
        ASSERT_TRUE(TickUntil(dlg, [&] { return FirstDamperRuns(dlg); })) << m_sim.TranscriptText();
        ASSERT_NE(m_sim.Outputs(1) & 0x2, 0u) << "K1 switched";
        if (at == ERunAt::ePuttingBack)
        {
            m_sim.HoldAnswers(true);
            DriveNextModal("Wartungsabbruch", [](QWidget* countdown) { ClickButton(countdown, IDOK); });
            ClickButton(w, C::IDC_WRTN_STOP);
            // Ticks without waiting for the answers kept back (the engine's deadlines not reached).
            for (int i = 0; i < 3 && g_pWrtnMngr->GetRunState() != eWrtnEnd; ++i)
            {
                m_clock.Advance(1);
                dlg.SendMessage(WM_TIMER, 1);
                PumpFor(40);
            }
            ASSERT_EQ(g_pWrtnMngr->GetRunState(), eWrtnEnd);
            return;
        }
        if (at == ERunAt::eAfterRun)
        {
            ASSERT_TRUE(TickUntil(dlg, Idle));
        }
    }
    // Answers kept back come now, and every later one at once.
    void AnswerAgain()
    {
        m_sim.HoldAnswers(false);
        m_sim.ReleaseHeld();
    }
};

INSTANTIATE_TEST_SUITE_P(
    States, TvxAppRunEnd,
    ::testing::Values(SEndCase{ERunAt::eBeforeStart, EEnd::eSigterm}, SEndCase{ERunAt::eLoggingIn, EEnd::eSigterm},
                      SEndCase{ERunAt::eDamperRuns, EEnd::eSigterm}, SEndCase{ERunAt::ePuttingBack, EEnd::eSigterm},
                      SEndCase{ERunAt::eAfterRun, EEnd::eSigterm}, SEndCase{ERunAt::eBeforeStart, EEnd::eCloseBox},
                      SEndCase{ERunAt::eLoggingIn, EEnd::eCloseBox}, SEndCase{ERunAt::eDamperRuns, EEnd::eCloseBox},
                      SEndCase{ERunAt::ePuttingBack, EEnd::eCloseBox}, SEndCase{ERunAt::eAfterRun, EEnd::eCloseBox}),
    [](const ::testing::TestParamInfo<SEndCase>& info) {
        std::ostringstream os;
        PrintTo(info.param, &os);
        return os.str();
    });

// SIGTERM stops a run as "Sto&p" stops it, without a question and without the wait for the
// dampers, puts back what it set and ends the program; the close box asks once and, with "Ja",
// does the same for the window alone. Either way the dampers are back at their initial state, the
// logout follows the last output, and the run is stored as the state says.
TEST_P(TvxAppRunEnd, RunStopsPutsBackAndTheWindowOrProgramEnds)
{
    const SEndCase& c = GetParam();
    const bool bRunning = c.at == ERunAt::eLoggingIn || c.at == ERunAt::eDamperRuns || c.at == ERunAt::ePuttingBack;
    NApp::CloseOnSignal();
    StoreRun("Jetzt", false, NPlat::Now() + 86400);
    m_answers.AnswerAlways(c.end == EEnd::eSigterm ? IDNO : IDYES);
    m_sim.ClearTranscript();
    // The program's clock goes at its real pace while the windows' own loops run.
    QTimer clockRuns;
    QObject::connect(&clockRuns, &QTimer::timeout, [&] {
        m_clock.AdvanceMs(20);
        m_sim.ClockMoved();
    });
    bool bWindowGone = false;
    DriveNextModal([&](QWidget* search) {
        DriveNextModal("Wartung von motorischen Klappen", [&](QWidget* w) {
            CWrtnDlg* pDlg = RunDlg(w);
            ASSERT_NE(pDlg, nullptr);
            BringTo(c.at, *pDlg, w);
            if (c.end == EEnd::eSigterm)
            {
                // The window's own loop goes on; the end of the program closes what is open.
                clockRuns.start(20);
                ::raise(SIGTERM);
                AnswerAgain();
                return;
            }
            if (bRunning)
                DriveNextModal("Wartungsabbruch", [](QWidget* countdown) { ClickButton(countdown, IDOK); });
            DriveNextModal("Wartungslauf auswählen", [](QWidget* again) { ClickButton(again, IDCANCEL); });
            CloseBox(w);
            AnswerAgain();
            bWindowGone = PumpWithClock([&] { return !w->isVisible(); }, 30000);
        });
        PressEnter(search);
    });
    Choose(ID_WRTN);
    if (c.end == EEnd::eSigterm)
    {
        ASSERT_TRUE(PumpUntil([&] { return m_app->m_pMainWnd == nullptr; }, 60000)) << "the program ends\n"
                                                                                    << BoxTexts();
        clockRuns.stop();
        EXPECT_FALSE(m_app->m_bWrtnDlgOpen);
    }
    else
    {
        ASSERT_TRUE(bWindowGone) << m_sim.TranscriptText();
        ASSERT_TRUE(PumpUntil([&] { return !m_app->m_bWrtnDlgOpen; }, 10000));
    }
    EXPECT_EQ(Boxes("Die Wartung läuft noch"), c.end == EEnd::eCloseBox && bRunning ? 1 : 0) << BoxTexts();
    EXPECT_EQ(Boxes("nicht vollständig zurückgestellt"), 0) << BoxTexts();
    EXPECT_EQ(m_sim.Outputs(1) & 0x2, 0u) << "K1 back\n" << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Outputs(2) & 0x2, 0u) << "K2 never left\n" << m_sim.TranscriptText();
    EXPECT_EQ(Count("] output 2 2 1"), c.at == ERunAt::eAfterRun ? 1 : 0) << "K2 tested only by the run to its end";
    if (c.at != ERunAt::eBeforeStart)
    {
        ASSERT_LT(Last("logout"), m_sim.Received().size()) << m_sim.TranscriptText();
        if (Count("] output") > 0)
        {
            EXPECT_GT(Last("logout"), Last("] output")) << m_sim.TranscriptText();
        }
    }
    if (c.end == EEnd::eSigterm)
    {
        EXPECT_EQ(Last("quit"), m_sim.Received().size() - 1) << m_sim.TranscriptText();
    }
    const int nStatus = Rows("SELECT Status FROM Wartung WHERE Name = 'Jetzt'");
    switch (c.at)
    {
    case ERunAt::eBeforeStart:
    case ERunAt::eLoggingIn:
        EXPECT_EQ(nStatus, eWrtnStatusNew);
        break;
    case ERunAt::eDamperRuns:
    case ERunAt::ePuttingBack:
        EXPECT_EQ(nStatus, eWrtnStatusAborted);
        break;
    case ERunAt::eAfterRun:
        EXPECT_EQ(nStatus, eWrtnStatusOk);
        break;
    }
}

} // namespace

// The unit answers the maintenance login "ERROR": the one box says the login failed, nothing is
// switched, and nothing is said of a plant left set.
TEST_F(TvxAppHolders, RefusedLoginShowsOnlyTheLoginFailure)
{
    StoreRun("Jetzt", false, NPlat::Now() + 86400);
    m_sim.ScriptAnswer("login maintenance", {"ERROR"});
    m_sim.ClearTranscript();
    const int nBoxes = m_answers.Count();
    bool bClosed = false;
    DriveNextModal([&](QWidget* search) {
        DriveNextModal("Wartung von motorischen Klappen", [&](QWidget* w) {
            CWrtnDlg* pDlg = RunDlg(w);
            ASSERT_NE(pDlg, nullptr);
            StartRun(w);
            ASSERT_TRUE(TickUntil(*pDlg, Idle, 20)) << m_sim.TranscriptText();
            // Whatever the unit answers late, nothing more is told.
            PumpWithClock([] { return false; }, 3000);
            DriveNextModal("Wartungslauf auswählen", [&](QWidget* again) {
                bClosed = true;
                ClickButton(again, IDCANCEL);
            });
            ClickButton(w, C::IDC_WRTN_CLOSE);
        });
        PressEnter(search);
    });
    Choose(ID_WRTN);
    ASSERT_TRUE(PumpUntil([&] { return bClosed && !m_app->m_bWrtnDlgOpen; }, 60000));
    ASSERT_EQ(m_answers.Count() - nBoxes, 1) << BoxTexts();
    EXPECT_EQ(m_answers.Last().text.Find("Fehler bei der Anmeldung an Zentrale."), 0) << BoxTexts();
    EXPECT_EQ(Count("] output"), 0) << m_sim.TranscriptText();
    EXPECT_EQ(Count("] maintenance"), 0) << m_sim.TranscriptText();
    // The unit holds no maintenance login: nothing is owed, no logout goes.
    EXPECT_EQ(Count("logout"), 0) << m_sim.TranscriptText();
    EXPECT_FALSE(g_pZntrMngr->Owed().IsOwed(0));
}

// The main window closed while the simulation window holds a point of a unit that answers 3.5 s
// late: while the close waits for the unit, a run's date passes and a due command of the
// scheduler already on its way arrives. No run opens, nothing is sent for one, and what the
// simulation set goes back before the link is closed.
TEST_F(TvxAppHolders, NoRunComesDueWhileTheProgramCloses)
{
    CSimDlg* pSim = SimulateK1();
    ASSERT_NE(pSim, nullptr) << m_sim.TranscriptText();
    const int nRunId = DueRun(NPlat::Now() + 3);
    ASSERT_GT(nRunId, 0);
    WatchRunWindows();
    m_sim.SetAnswerDelay(3500);
    QTimer clockTimer;
    QObject::connect(&clockTimer, &QTimer::timeout, [&] {
        m_clock.AdvanceMs(100);
        m_sim.ClockMoved();
    });
    clockTimer.start(20);
    m_answers.AnswerAlways(IDYES); // monitoring runs: "trotzdem beenden"
    m_sim.ClearTranscript();
    Frame()->PostMessage(WM_CLOSE);
    // The close waits for the unit: the run's date passes meanwhile.
    ASSERT_TRUE(PumpUntil([&] { return m_app->IsPuttingBack() || !m_app->m_pMainWnd; }, 10000));
    if (m_app->m_pMainWnd)
        Frame()->PostMessage(WM_COMMAND, NMaint::ID_WRTN_RUN_DUE, nRunId);
    EXPECT_TRUE(PumpUntil([&] { return m_app->m_pMainWnd == nullptr; }, 60000)) << m_sim.TranscriptText();
    clockTimer.stop();
    m_watch.stop();
    EXPECT_FALSE(m_bRunWindow);
    EXPECT_EQ(Count("login maintenance"), 0) << m_sim.TranscriptText();
    EXPECT_EQ(Count("] output"), 0) << m_sim.TranscriptText();
    for (const char* pszLine : {"input 1 3 0", "simulation 0", "manual 0"})
        EXPECT_LT(First(pszLine), First("quit")) << pszLine << "\n" << m_sim.TranscriptText();
    EXPECT_FALSE(m_sim.Simulating());
    EXPECT_FALSE(m_sim.LinksOff());
    EXPECT_EQ(Rows("SELECT Status FROM Wartung WHERE Name = 'Nachts'"), eWrtnStatusNew) << "still to run";
}

namespace
{

// A modal window from the menu that works with the central unit.
struct SModalCase
{
    const char* pszName;
    UINT nCommand;
};

void PrintTo(const SModalCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class TvxAppDueUnderWindow : public TvxAppHolders, public ::testing::WithParamInterface<SModalCase>
{
};

INSTANTIATE_TEST_SUITE_P(Windows, TvxAppDueUnderWindow,
                         ::testing::Values(SModalCase{"TestPc", ID_TEST_PC}, SModalCase{"Test3964", ID_TEST_3964},
                                           SModalCase{"TestModbus", ID_TEST_MODBUS}),
                         [](const ::testing::TestParamInfo<SModalCase>& info) { return info.param.pszName; });

} // namespace

// A run comes due while a protocol test window is open: it waits, nothing is
// sent for it and no box of it shows over the window; once the window is closed, it opens by
// itself.
TEST_P(TvxAppDueUnderWindow, DueRunWaitsUntilTheWindowIsClosed)
{
    bool bShown = false;
    bool bRunUnder = true;
    int nBoxes = 0;
    DriveNextModal(
        [&](QWidget* w) {
            bShown = true;
            DueRun(NPlat::Now() - 10);
            m_sim.ClearTranscript();
            nBoxes = m_answers.Count();
            // Several of the scheduler's seconds.
            WatchRunWindows();
            PumpWithClock([&] { return m_bRunWindow; }, 6000);
            m_watch.stop();
            bRunUnder = m_bRunWindow;
            EXPECT_EQ(Count("login maintenance"), 0) << m_sim.TranscriptText();
            EXPECT_EQ(m_answers.Count(), nBoxes) << BoxTexts();
            CloseBox(w);
        },
        30000);
    Choose(GetParam().nCommand);
    ASSERT_TRUE(PumpUntil([&] { return bShown; }, 30000));
    EXPECT_FALSE(bRunUnder) << "the due run waits for the window";
    // Closed, the window lets the run come.
    m_bRunWindow = false;
    m_watch.start(20);
    EXPECT_TRUE(PumpWithClock([&] { return m_bRunWindow; }, 20000)) << "the run opens once the window is closed";
    m_watch.stop();
}

// The simulation window holds the unit (inputs simulated, outputs set, links off, K1's input 3
// toggled) while a protocol test window opens and closes over it; then "&Beenden": the unit gets
// back the input, simulation mode, external access and its links after the test, and no other
// point is touched.
TEST_P(TvxAppDueUnderWindow, SimulationPutsBackAfterATestWindow)
{
    CSimDlg* pSim = SimulateK1();
    ASSERT_NE(pSim, nullptr) << m_sim.TranscriptText();
    bool bShown = false;
    DriveNextModal(
        [&](QWidget* w) {
            bShown = true;
            PumpWithClock([] { return false; }, 3000);
            CloseBox(w);
        },
        30000);
    Choose(GetParam().nCommand);
    ASSERT_TRUE(PumpUntil([&] { return bShown; }, 30000));
    PumpWithClock([] { return false; }, 3000);
    m_sim.ClearTranscript();
    ClickButton(pSim->GetWidget(), CSimDlg::IDC_CLOSE);
    for (int i = 0; i <= CSimDlg::CLOSE_WAIT_SECONDS && CSimDlg::GetOpen(); ++i)
    {
        pSim->Tick();
        PumpWithClock([] { return false; }, 200);
    }
    ASSERT_TRUE(PumpWithClock(
        [&] {
            return CSimDlg::GetOpen() == nullptr && (m_sim.Inputs(1) & 0x4) == m_nE3Before && !m_sim.Simulating() &&
                   !m_sim.LinksOff() && !g_pZntrMngr->Owed().IsOwed(0);
        },
        30000))
        << m_sim.TranscriptText();
    EXPECT_EQ(Count("] output"), 0) << m_sim.TranscriptText();
    EXPECT_EQ(Count("] input"), 1) << m_sim.TranscriptText();
    EXPECT_LT(First("external clear"), m_sim.Received().size()) << m_sim.TranscriptText();
}

// SIGTERM while a protocol test window is open over the simulation window that holds the unit:
// the program ends, and the unit has the input, simulation mode, external access and its links
// back; no other point is touched.
TEST_P(TvxAppDueUnderWindow, SigtermOverATestWindowPutsBackWhatTheSimulationSet)
{
    NApp::CloseOnSignal();
    CSimDlg* pSim = SimulateK1();
    ASSERT_NE(pSim, nullptr) << m_sim.TranscriptText();
    m_answers.AnswerAlways(IDYES);
    QTimer clockRuns;
    QObject::connect(&clockRuns, &QTimer::timeout, [&] {
        m_clock.AdvanceMs(20);
        m_sim.ClockMoved();
    });
    bool bShown = false;
    DriveNextModal(
        [&](QWidget*) {
            bShown = true;
            m_sim.ClearTranscript();
            clockRuns.start(20);
            ::raise(SIGTERM);
        },
        30000);
    Choose(GetParam().nCommand);
    ASSERT_TRUE(PumpUntil([&] { return bShown && m_app->m_pMainWnd == nullptr; }, 60000))
        << "the program ends\n"
        << BoxTexts();
    clockRuns.stop();
    // The 3964R test ended the PC connection when it opened: the program's end may send no "quit".
    for (const std::string& back :
         {std::string(" input 1 3 0"), std::string("simulation 0"), std::string("manual 0"), std::string("external clear")})
        EXPECT_LT(First(back), m_sim.Received().size()) << back << "\n" << m_sim.TranscriptText();
    EXPECT_EQ(Count("] output"), 0) << m_sim.TranscriptText();
    EXPECT_EQ(m_sim.Inputs(1) & 0x4, m_nE3Before);
    EXPECT_FALSE(m_sim.Simulating());
    EXPECT_FALSE(m_sim.LinksOff());
}
