// Closing the program: the maintenance thread is told to stop and waited for, the connection to
// the central unit is ended with "quit", and the window goes in bounded time, also when the
// thread never stops or a box of the link is open. The protocol test windows that take the line
// end the connection as closing does.
#include "app/core/cmdids.h"
#include "app/ui/closesignal.h"
#include "app/ui/mainfrm.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "link/prot_dp.h"
#include "link/ui/sim_dlg.h"
#include "link/ui/test_modbus_dlg.h"
#include "link/ui/test_r3964_dlg.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "tests/app/ui/sim_pump.h"
#include "tests/app/ui/tvxapp_fixture.h"
#include "tests/link/bytes_fixture.h"
#include "tests/support/event_loop.h"
#include "tests/support/msgbox_answerer.h"
#include "tests/support/ui/dialog_driver.h"
#include "tests/support/zntr/sim_zntr.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <vector>

using namespace NTest;

namespace
{
// The maintenance's thread as the frame sees it: it stops some ticks after the stop message
// (never when bStuck).
class CFakeMaint : public NMaint::IMaintServices
{
  public:
    explicit CFakeMaint(bool bStuck = false) : m_bStuck(bStuck)
    {
    }
    BOOL ResetThread() override
    {
        m_log.push_back("reset");
        return TRUE;
    }
    void StartThread() override
    {
        m_log.push_back("start");
        m_bRunning = true;
    }
    void CloseThread() override
    {
        m_log.push_back("close");
        m_bRunning = false;
    }
    bool IsThreadRunning() const override
    {
        if (m_bRunning && m_nStopAsked > 0 && !m_bStuck && ++m_nAskedSinceStop > 3)
            m_bRunning = false;
        return m_bRunning;
    }
    void PutMsg(const NMaint::CMaintMsg& msg) override
    {
        m_log.push_back("msg " + std::to_string(msg.nType));
        if (msg.nType == NMaint::eMaintMsgStop)
            ++m_nStopAsked;
    }
    bool RunDueRun(int, HWND, int&, bool&) override
    {
        return true;
    }
    int LoadAutoStartRuns(LPARAM) override
    {
        return 0;
    }

    std::vector<std::string> m_log;
    int m_nStopAsked = 0;

  private:
    bool m_bStuck;
    mutable bool m_bRunning = false;
    mutable int m_nAskedSinceStop = 0;
};

class TvxAppClose : public CTvxAppTest
{
  protected:
    void SetUp() override
    {
        CTvxAppTest::SetUp();
    }
    CMsgBoxAnswerer m_answers;
};
} // namespace

// Closing tells the thread to stop, waits for it, then the window goes; the application closes
// the thread once more at its end.
TEST_F(TvxAppClose, WaitsForTheMaintenanceThread)
{
    CFakeMaint maint;
    m_pMaint = &maint;
    ASSERT_TRUE(Start());
    EXPECT_EQ(maint.m_log, (std::vector<std::string>{"reset", "start"}));
    const int took = CloseAndExit();
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 5000);
    ASSERT_GE(maint.m_log.size(), 4u);
    EXPECT_EQ(maint.m_log[2], "msg 6");
    EXPECT_EQ(maint.m_log.back(), "close");
    EXPECT_FALSE(maint.IsThreadRunning());
}

// A thread that never stops holds the window for a bounded time only.
TEST_F(TvxAppClose, ThreadThatNeverStopsDoesNotHoldTheWindow)
{
    CFakeMaint maint(true);
    m_pMaint = &maint;
    ASSERT_TRUE(Start());
    const int took = CloseAndExit(15000);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 10000);
}

// With the port open and the central unit answering, closing sends "loglevel 0" and "quit",
// waits for them to go out, and ends in bounded time with the port closed.
TEST_F(TvxAppClose, PortOpenAgainstTheSimulatedUnit)
{
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    CFakeMaint maint;
    m_pMaint = &maint;
    ASSERT_TRUE(Start("ADMIN", INITIAL_PASSWORD, true));
    CTvxDoc* pDoc = View()->GetDocument();
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(PumpUntil([&]() { return pDoc->m_nLinkState == CTvxDoc::eLinkUp; }, 15000))
        << "the simulated unit was not reached";
    ASSERT_TRUE(g_pProt->IsOpen());

    const int took = CloseAndExit(15000);
    EXPECT_GE(took, 0);
    EXPECT_LT(took, 10000);
    bool quit = false;
    for (const CSimZntr::CEntry& e : sim.Transcript())
        quit = quit || (e.dir == '>' && e.text == "quit");
    EXPECT_TRUE(quit);
    EXPECT_EQ(g_pProt, nullptr);
}

namespace
{

// The program closed while the simulation window holds an input and an output of the unit
// simulated, simulation on, external access given and the unit's links off.
class TvxAppCloseSim : public TvxAppClose, public ::testing::WithParamInterface<bool>
{
  protected:
    // The program started against the simulated unit, the link up.
    bool StartLinked(CFakeMaint& maint)
    {
        m_pMaint = &maint;
        if (!Start("ADMIN", INITIAL_PASSWORD, true))
            return false;
        CTvxDoc* pDoc = View()->GetDocument();
        return PumpUntil([&]() { return pDoc->m_nLinkState == CTvxDoc::eLinkUp; }, 15000);
    }
    static int RowOf(CSimDlg& dlg, const char* pszBez)
    {
        return NTest::SimRowOf(dlg, pszBez);
    }
    bool PumpWithClock(const std::function<bool()>& done, int nSeconds)
    {
        return NTest::PumpWithClock(m_clock, done, nSeconds);
    }
    static std::size_t IndexOf(const std::vector<std::string>& lines, const std::string& tail)
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
            if (lines[i].size() >= tail.size() &&
                lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) == 0)
                return i;
        return lines.size();
    }

    NPlat::CFakeClock m_clock{NPlat::Now()};
};

INSTANTIATE_TEST_SUITE_P(Link, TvxAppCloseSim, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Down" : "Up"; });

// With the link up the unit gets every point back, "simulation 0", "external clear" and
// "manual 0" before "loglevel 0" and "quit"; with the link down a box names what the unit may
// still simulate, and the log keeps it.
TEST_P(TvxAppCloseSim, WhatTheSimulationSetGoesBackBeforeTheLinkIsClosed)
{
    const bool bLinkDown = GetParam();
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    CFakeMaint maint;
    ASSERT_TRUE(StartLinked(maint));
    MakeModule(1);
    MakeModule(2);
    sim.SetModule(1, 1, "TIRL", 0x1, 0);
    sim.SetModule(2, 2, "TIRL", 0, 0x2);
    g_pZntrMngr->ReadMldrIo(1, false);
    g_pZntrMngr->ReadMldrIo(2, false);
    ASSERT_TRUE(
        PumpUntil([] { return g_pZntrMngr->GetMldr(1)->m_bAnswered && g_pZntrMngr->GetMldr(2)->m_bAnswered; }, 10000));
    m_answers.AnswerAlways(IDOK);
    Choose(ID_SIMULATION);
    CSimDlg* pSim = CSimDlg::GetOpen();
    ASSERT_NE(pSim, nullptr);
    QWidget* w = pSim->GetWidget();
    ClickButton(w, CSimDlg::IDC_SIM_INPUTS);
    ClickButton(w, CSimDlg::IDC_SET_OUTPUTS);
    ClickButton(w, CSimDlg::IDC_LINKS_OFF);
    pSim->ToggleRow(RowOf(*pSim, "K1.E1"));
    pSim->ToggleRow(RowOf(*pSim, "K2.A2"));
    ASSERT_TRUE(PumpUntil(
        [&] { return sim.Inputs(1) == 0x0 && sim.Outputs(2) == 0x0 && sim.Simulating() && sim.LinksOff(); }, 10000))
        << sim.TranscriptText();
    if (bLinkDown)
    {
        sim.SetPulled(true);
        ASSERT_TRUE(PumpWithClock([&] { return g_pProt->GetLinkUp() == 0; }, 120));
    }
    // Monitoring runs: "trotzdem beenden" is answered "Ja".
    m_answers.AnswerAlways(IDYES);
    sim.ClearTranscript();
    const int took = CloseAndExit(15000);
    EXPECT_GE(took, 0);
    if (bLinkDown)
    {
        const auto box = std::find_if(m_answers.Boxes().begin(), m_answers.Boxes().end(), [](const auto& b) {
            return b.text.Find("Ein- und Ausgänge, die noch simuliert sein können:") >= 0;
        });
        ASSERT_NE(box, m_answers.Boxes().end()) << "the user told";
        for (const char* pszPart : {"K1.E1 (Bus-Nr. 001, Eingang 1 soll an sein)",
                                    "K2.A2 (Bus-Nr. 002, Ausgang 2 soll an sein)", "Simulationsbetrieb"})
            EXPECT_GE(box->text.Find(pszPart), 0) << box->text.Str();
        EXPECT_EQ(sim.Inputs(1) | sim.Outputs(2), 0x0u) << "the unit heard nothing";
        return;
    }
    const std::vector<std::string> lines = sim.Received();
    const std::size_t nQuit = IndexOf(lines, "quit");
    ASSERT_LT(nQuit, lines.size()) << sim.TranscriptText();
    for (const char* pszLine : {" input 1 1 1", " output 2 2 1", "simulation 0", "external clear", "manual 0"})
        EXPECT_LT(IndexOf(lines, pszLine), IndexOf(lines, "loglevel 0")) << pszLine << "\n" << sim.TranscriptText();
    EXPECT_EQ(sim.Inputs(1), 0x1u);
    EXPECT_EQ(sim.Outputs(2), 0x2u);
    EXPECT_FALSE(sim.Simulating());
    EXPECT_FALSE(sim.LinksOff());
}

} // namespace

namespace
{

// A protocol test window that takes the line from the PC protocol, and whether the unit is sent
// "quit" first (the 3964R window's command ends the connection on the program's side only).
struct SOtherProtocol
{
    const char* name;
    UINT nCmd;
    int nProtocol;
    bool bQuit;
};

class TvxAppTestWindowSim : public TvxAppCloseSim
{
  protected:
    SOtherProtocol Window() const
    {
        return GetParam() ? SOtherProtocol{"3964R", ID_TEST_3964, CProt_DP::PROT_3964R, false}
                          : SOtherProtocol{"MODBUS", ID_TEST_MODBUS, CProt_DP::PROT_MODBUS, true};
    }
};

INSTANTIATE_TEST_SUITE_P(Window, TvxAppTestWindowSim, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "R3964" : "Modbus"; });

} // namespace

// Commissioning holds the unit's links off when a test window takes the line: the PC session ends
// ("quit" alone for the MODBUS window), the user log names what stays set, and the
// unit, started again during the test, has its links switched off again once the PC protocol is
// back.
TEST_P(TvxAppTestWindowSim, LinksHeldOffStayOffAcrossTheTest)
{
    const SOtherProtocol window = Window();
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    CFakeMaint maint;
    ASSERT_TRUE(StartLinked(maint));
    IZntrOwed& owed = g_pZntrMngr->Owed();
    owed.Hold(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderInbt, 1));
    ASSERT_TRUE(PumpUntil([&] { return sim.LinksOff(); }, 5000)) << sim.TranscriptText();
    sim.ClearTranscript();
    bool bShown = false;
    std::size_t nAtRestart = 0;
    DriveNextModal([&](QWidget* w) {
        bShown = true;
        // The unit restarts while the line speaks the other protocol: its links run.
        EXPECT_TRUE(PumpUntil([&] { return g_pProt->GetProtocol() == window.nProtocol; }, 5000)) << window.name;
        sim.SendRestart();
        EXPECT_FALSE(sim.LinksOff()) << "the unit started again";
        nAtRestart = sim.Received().size();
        ClickButton(w, IDOK);
    });
    Choose(window.nCmd);
    ASSERT_TRUE(bShown);
    const std::vector<std::string> lines = sim.Received();
    const std::size_t nQuit = IndexOf(lines, "quit");
    if (window.bQuit)
    {
        ASSERT_LT(nQuit, lines.size()) << sim.TranscriptText();
    }
    else
        EXPECT_EQ(nQuit, lines.size()) << sim.TranscriptText();
    EXPECT_TRUE(UserInfoLog().contains("Die PC-Verbindung zur Zentrale endet; in der Zentrale bleibt gesetzt"));
    EXPECT_TRUE(UserInfoLog().contains("abgeschaltet sein"));
    ASSERT_TRUE(PumpWithClock([&] { return g_pProt->GetLinkUp() != 0 && sim.LinksOff(); }, 60)) << sim.TranscriptText();
    // Off again because the program said so after the restart (it may do so before the window's
    // command has returned).
    const std::vector<std::string> all = sim.Received();
    const std::vector<std::string> after(all.begin() + static_cast<std::ptrdiff_t>(std::min(nAtRestart, all.size())),
                                         all.end());
    EXPECT_LT(IndexOf(after, "manual 1"), after.size()) << sim.TranscriptText();
    EXPECT_EQ(sim.LogLevel(), 0);
    owed.PutBack(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderInbt));
    m_answers.AnswerAlways(IDYES);
    EXPECT_GE(CloseAndExit(15000), 0);
}

// The unit answers late (1.5 s, as the window's timers run in real time): "quit" still reaches it
// before the MODBUS test window turns the line to MODBUS, about a second after it opened.
TEST_P(TvxAppTestWindowSim, QuitReachesASlowUnitBeforeTheLineTurnsModbus)
{
    if (GetParam())
        GTEST_SKIP() << "the 3964R window sends no \"quit\"";
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    CFakeMaint maint;
    ASSERT_TRUE(StartLinked(maint));
    PumpFor(500);
    sim.ClearTranscript();
    bool bShown = false;
    bool bQuitBeforeSwitch = false;
    std::string atSwitch;
    DriveNextModal([&](QWidget* w) {
        bShown = true;
        QElapsedTimer t;
        t.start();
        bool bReleased = false;
        while (g_pProt->GetProtocol() != CProt_DP::PROT_MODBUS && t.elapsed() < 5000)
        {
            PumpFor(10);
            if (!bReleased && t.elapsed() >= 1500)
            {
                sim.ReleaseHeld();
                sim.HoldAnswers(false);
                bReleased = true;
            }
            const std::vector<std::string> r = sim.Received();
            bQuitBeforeSwitch = bQuitBeforeSwitch || std::find(r.begin(), r.end(), "quit") != r.end();
        }
        atSwitch = sim.TranscriptText();
        if (!bReleased)
        {
            sim.ReleaseHeld();
            sim.HoldAnswers(false);
        }
        PumpFor(1500);
        ClickButton(w, IDOK);
    });
    sim.HoldAnswers(true);
    Choose(ID_TEST_MODBUS);
    ASSERT_TRUE(bShown);
    EXPECT_TRUE(bQuitBeforeSwitch) << "at the switch to MODBUS the unit had:\n" << atSwitch << "\nin all:\n"
                                   << sim.TranscriptText();
    m_answers.AnswerAlways(IDYES);
    EXPECT_GE(CloseAndExit(15000), 0);
}

// Everything that talks to the unit beside the window wants to talk while the window takes the
// line: the supervision (the line quiet for long), the idle poll, the owner with a mode to send,
// the manager's timer, the main view's own timers. None of their lines reaches the unit after
// "quit" (MODBUS) or the login before it (3964R) while the window holds the line; once it is
// given back the owner's line goes.
TEST_P(TvxAppTestWindowSim, NoPcLineReachesTheUnitWhileTheWindowHoldsTheLine)
{
    const SOtherProtocol window = Window();
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    CFakeMaint maint;
    ASSERT_TRUE(StartLinked(maint));
    PumpFor(500);
    sim.ClearTranscript();
    IZntrOwed& owed = g_pZntrMngr->Owed();
    bool bShown = false;
    std::vector<std::string> whileHeld;
    DriveNextModal([&](QWidget* w) {
        bShown = true;
        EXPECT_EQ(g_pProt->GetLineHeldFor(), window.nProtocol);
        g_pProt->SetQuietTicks(1000);
        g_pProt->SetTicks(100);
        g_pZntrMngr->SetPollCountdown(1);
        owed.Hold(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderInbt, 1));
        for (int i = 0; i < 3; ++i)
        {
            View()->GetDocument()->SuperviseLink();
            g_pZntrMngr->OnTimer();
            g_pProt->Pump();
            PumpFor(50);
        }
        EXPECT_TRUE(PumpUntil([&] { return g_pProt->GetProtocol() == window.nProtocol; }, 5000)) << window.name;
        PumpFor(1500);
        whileHeld = sim.Received();
        ClickButton(w, IDOK);
    });
    Choose(window.nCmd);
    ASSERT_TRUE(bShown);
    const std::size_t nLast = IndexOf(whileHeld, window.bQuit ? "quit" : "login supervisor dp");
    ASSERT_LT(nLast, whileHeld.size()) << sim.TranscriptText();
    EXPECT_EQ(whileHeld.size(), nLast + 1) << "after it the unit heard:\n" << sim.TranscriptText();
    EXPECT_EQ(g_pProt->GetLineHeldFor(), CProt_DP::PROT_PC);
    ASSERT_TRUE(PumpWithClock([&] { return g_pProt->GetLinkUp() != 0 && sim.LinksOff(); }, 60)) << sim.TranscriptText();
    owed.PutBack(CWrtnOwed::Mode(CWrtnOwed::eManual, eWrtnHolderInbt));
    m_answers.AnswerAlways(IDYES);
    EXPECT_GE(CloseAndExit(15000), 0);
}

// SIGTERM over a test window whose unit has answered in the window's protocol: the program ends
// without asking whether to switch the unit back, and the user log says where the unit stays.
TEST_P(TvxAppTestWindowSim, SigtermAsksNothingAndLogsWhereTheUnitStays)
{
    const SOtherProtocol window = Window();
    CSimZntr sim(1);
    ASSERT_TRUE(sim.IsOk());
    CFakeMaint maint;
    ASSERT_TRUE(StartLinked(maint));
    NApp::CloseOnSignal();
    m_answers.AnswerAlways(IDYES);
    bool bShown = false;
    DriveNextModal(
        [&](QWidget* w) {
            bShown = true;
            ASSERT_TRUE(PumpUntil([&] { return g_pProt->GetProtocol() == window.nProtocol; }, 5000));
            if (window.nProtocol == CProt_DP::PROT_MODBUS)
            {
                ASSERT_TRUE(PumpUntil([&] { return IsEnabled(w, CTestModbusDlg::IDC_READ_HOLDING); }, 5000));
                TypeInto(w, CTestModbusDlg::IDC_START_REG, "16");
                TypeInto(w, CTestModbusDlg::IDC_COUNT, "1");
                ClickButton(w, CTestModbusDlg::IDC_READ_HOLDING);
                const char nSlave = static_cast<char>(GetLivePropCard().m_prot.m_nModbusSA);
                sim.SendRaw(WithModbusCrc(std::string{nSlave, 3, 2, 0x12, 0x34}));
                ASSERT_TRUE(PumpUntil([&] { return !TextOf(w, CTestModbusDlg::IDC_OUTPUT_REGS).isEmpty(); }, 5000));
            }
            else
            {
                // The unit takes the fetch's STX with DLE: it speaks 3964R.
                ClickButton(w, CTestR3964Dlg::IDC_FETCH);
                PumpFor(100);
                sim.SendRaw("\x10");
                ASSERT_TRUE(PumpUntil([&] { return g_pProt->Get3964State() >= 1; }, 5000));
                PumpFor(200);
            }
            ::raise(SIGTERM);
        },
        30000);
    Choose(window.nCmd);
    ASSERT_TRUE(PumpUntil([&] { return bShown && m_app->m_pMainWnd == nullptr; }, 60000)) << "the program ends";
    for (const auto& box : m_answers.Boxes())
        EXPECT_NE(box.caption, "PC-Protokoll aktivieren") << box.text.Str();
    EXPECT_TRUE(UserInfoLog().contains(QString("die Zentrale bleibt im %1-Protokoll").arg(window.name)))
        << UserInfoLog().toStdString();
    ExitAfterFailedStart(); // the main window has gone: the application ends while maint lives
}
