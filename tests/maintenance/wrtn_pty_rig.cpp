/*
 * Drives the program's protocol engine and central-unit manager against a simulated unit over a
 * counting port, moving a fake clock only once nothing is in flight. OpenRig hooks the port,
 * engine and manager into the program's globals, and CloseRig unhooks them in the reverse order,
 * so the two come in pairs. Tick, TickMs, Program and Together each end in ClockOn. ClockOn first
 * waits on Answered and then moves the clock, so late answers and reports arrive in their time.
 * The test fixtures build on it: they add notifications, the two-damper setup and transcript
 * checks.
 */
#include "tests/maintenance/wrtn_pty_rig.h"

#include "framework/logfile.h"
#include "link/wrtn_hooks.h"
#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace NTest
{

// The manager and clock are kept as raw pointers, so they must outlive the rig until CloseRig. A
// failed ASSERT leaves only this function, and the wiring after it stays undone.
void CWrtnPtyRig::OpenRig(CWrtnMngr& mngr, NPlat::CFakeClock& clock, const std::string& logDir)
{
    m_pMngr = &mngr;
    m_pClock = &clock;
    ASSERT_TRUE(m_sim.IsOk());
    g_logComm.SetDirectory(logDir.c_str());
    SetZntrWrtn(nullptr); // the program's central-unit manager
    ASSERT_EQ(m_port.Open(1), NPlat::EOpenResult::Ok);
    m_port.SetEventTarget(m_prot.GetSafeHwnd());
    m_prot.SetPort(&m_port);
    m_prot.SetProtocol(CProt_DP::PROT_PC);
    g_pProt = &m_prot;
    m_pZntr = std::make_unique<CZntrMngr>();
    g_pZntrMngr = m_pZntr.get();
    m_prot.SetZntr(m_pZntr.get());
}

void CWrtnPtyRig::SuperviseLink()
{
    m_pSupervisor = std::make_unique<CLinkSupervisor>();
    m_pSupervisor->m_nComPort = 1;
    m_pSupervisor->m_bPortOpen = 1;
    m_pSupervisor->m_nLinkState = CLinkSupervisor::eLinkUp;
}

void CWrtnPtyRig::CloseRig()
{
    // The engine's link and the global go before the manager is destroyed, so no pointer is left
    // to a freed manager.
    m_pSupervisor.reset();
    m_prot.SetZntr(nullptr);
    g_pZntrMngr = nullptr;
    m_pZntr.reset();
    g_pProt = nullptr;
    m_prot.SetPort(nullptr);
    m_port.Close();
    g_logComm.SetDirectory("");
}

bool CWrtnPtyRig::NothingOnItsWay() const
{
    // A simulator that failed to open counts as quiet, so waits on it do not hang.
    if (!m_sim.IsOk())
        return true;
    return m_sim.BytesFromProgram() >= m_port.BytesWritten() &&
           (!m_port.IsOpen() || m_port.BytesRead() >= m_sim.BytesToProgram());
}

bool CWrtnPtyRig::Answered(int nMaxMs)
{
    return PumpUntil(
        [&] {
            m_prot.Pump();
            if (!NothingOnItsWay())
                return false;
            // What the program waits for now comes only when the clock has gone on, or never.
            const CProt_DP::CLineTicket last = m_prot.LastQueued();
            // Done when nothing is queued (slot below 0), when the last queued line is no longer
            // pending, or when the engine is in wait mode.
            return last.nSlot < 0 || m_prot.GetFate(last) != CProt_DP::LINE_PENDING ||
                   m_prot.GetMode() == CProt_DP::MODE_WAIT;
        },
        nMaxMs);
}

void CWrtnPtyRig::Connect()
{
    ASSERT_TRUE(m_prot.SendCmd(0));
    ASSERT_TRUE(Answered()) << m_sim.TranscriptText();
    m_pZntr->ReadZntrInfo();
    ASSERT_TRUE(Answered()) << m_sim.TranscriptText();
    ASSERT_EQ(GetZntrWrtn().ChkConnect(), 1) << m_sim.TranscriptText();
    ASSERT_TRUE(Answered());
}

int CWrtnPtyRig::Tick()
{
    const int nState = m_pMngr->Step();
    if (m_pSupervisor)
        m_pSupervisor->SuperviseLink();
    ClockOn(1000);
    return nState;
}

void CWrtnPtyRig::ClockOn(int nMs)
{
    // A slow unit's answers and its reports come while the second passes, each in its time.
    const int nStepMs = m_sim.Slow() ? 250 : nMs;
    // What is on its way arrives before the clock goes on, or the engine would take a line begun
    // as one left without its end, an answer as missed.
    EXPECT_TRUE(Answered()) << "still on its way after 5 s:\n" << m_sim.TranscriptText();
    // With a slow unit and nMs 1000 there are four advances of 250 ms; with nMs 100 there is one
    // advance of min(250, 100) = 100. With other units there is a single advance of nMs, and with
    // nMs 0 the loop does not run.
    for (int nDone = 0; nDone < nMs; nDone += nStepMs)
    {
        // A line of the unit begun in the engine has its rest on the way: it arrives before the
        // clock goes on, or the engine would take it as a line left without its end.
        PumpUntil([&] { return m_prot.GetLineLen() == 0; }, 2000);
        // min keeps the last step from passing nMs.
        m_pClock->AdvanceMs(std::min(nStepMs, nMs - nDone));
        m_sim.ClockMoved();
        if (m_sim.Slow())
        {
            EXPECT_TRUE(Answered()) << "still on its way after 5 s:\n" << m_sim.TranscriptText();
        }
        m_prot.Pump();
    }
}

void CWrtnPtyRig::SuperviseOnTheSecond()
{
    // m_nSupervisedMs starts at 0, so the first supervision comes once the tick reads at least
    // 1000.
    if (m_pSupervisor && NPlat::TickMs() - m_nSupervisedMs >= 1000)
    {
        m_nSupervisedMs = NPlat::TickMs();
        m_pSupervisor->SuperviseLink();
    }
}

int CWrtnPtyRig::TickMs(int nMs)
{
    const int nState = m_pMngr->Step();
    SuperviseOnTheSecond();
    ClockOn(nMs);
    return nState;
}

void CWrtnPtyRig::Program(int nSeconds)
{
    // Five passes of 200 ms make a second, so Program(60) makes 300 passes. The pump after the
    // loop takes what the last advance brought.
    for (int i = 0; i < nSeconds * 5; ++i)
    {
        m_prot.Pump();
        m_pZntr->OnTimer();
        SuperviseOnTheSecond();
        ClockOn(200);
    }
    m_prot.Pump();
}

int CWrtnPtyRig::Together(const std::function<bool()>& cond, int nMaxSeconds)
{
    int nSeconds = 0;
    // cond is checked before each second. The result equals nMaxSeconds when cond never held.
    for (; nSeconds < nMaxSeconds && !cond(); ++nSeconds)
        for (int i = 0; i < 5; ++i)
        {
            m_prot.Pump();
            m_pZntr->OnTimer();
            // The run steps only on the first of the five passes, so once a second.
            if (i == 0)
                m_pMngr->Step();
            SuperviseOnTheSecond();
            ClockOn(200);
        }
    return nSeconds;
}

int CWrtnPtyRig::RunUntil(const std::function<bool()>& cond, int nMaxTicks)
{
    int n = 0;
    // The post-increment makes the result nMaxTicks + 1 when cond never held: with a limit of 200,
    // that is 201 after 200 ticks. That is why callers test for a result below the limit.
    while (!cond() && n++ < nMaxTicks)
        Tick();
    return n;
}

void CWrtnPtyTest::SetUp()
{
    CWrtnRunDb::SetUp();
    OpenRig(m_mngr, m_clock, m_logDir.path().toStdString());
    m_mngr.AddListener(&m_log);
}

void CWrtnPtyTest::TearDown()
{
    // Reverse of SetUp: the listener goes before the rig is closed.
    m_mngr.RemoveListener(&m_log);
    CloseRig();
    CWrtnRunDb::TearDown();
}

std::vector<std::string> CWrtnPtyTest::Messages() const
{
    std::vector<std::string> texts;
    for (const CNtfLog::CNtf& n : m_log.m_ntfs)
        if (n.nValue == eWrtnNtfText)
            texts.push_back(n.text);
    return texts;
}

// '<' entries come from the unit and '>' entries from the program. A banner line from the unit
// clears the confirmation. Otherwise the unit's first line after a maintenance login sets
// confirmed only if it starts with "OK". For example, ">login maintenance dp", "<OK", ">[1] output
// 2" passes, but the same switch after a banner is reported.
std::vector<std::string> SwitchedWithoutLogin(const std::vector<CSimZntr::CEntry>& transcript)
{
    std::vector<std::string> bad;
    bool bAsked = false;
    bool bConfirmed = false;
    for (const CSimZntr::CEntry& e : transcript)
    {
        const std::vector<std::string> w = CSimZntr::Words(e.text);
        if (w.empty())
            continue;
        if (e.dir == '<')
        {
            if (e.text.rfind("QMT/S ZENTRALE VERSION", 0) == 0)
                bConfirmed = false;
            else if (bAsked)
                bConfirmed = w[0] == "OK";
            bAsked = false;
            continue;
        }
        if (e.dir != '>')
            continue;
        if (w[0] == "login" || w[0] == "logout")
        {
            // A logout, or a login for another role, leaves the sequence unconfirmed until a
            // maintenance login is answered.
            bAsked = w.size() >= 2 && w[1] == "maintenance";
            bConfirmed = false;
        }
        else if (w.size() >= 2 && w[0].front() == '[' && (w[1] == "output" || w[1] == "maintenance") && !bConfirmed)
            bad.push_back(e.text);
    }
    return bad;
}

void CWrtnOwedPtyTest::SetUp()
{
    CWrtnPtyTest::SetUp();
    std::vector<LONG> dampers;
    // Bus n gets a module at address n and a damper on output 2, so there are two dampers for the
    // group.
    for (int nBus : {1, 2})
    {
        DamperModule(nBus, "Tirl");
        m_sim.SetModule(nBus, nBus, "TIRL");
        dampers.push_back(Damper(nBus == 1 ? "K01" : "K02", nBus, 2));
    }
    m_nGroup = Group("Keller", dampers);
    m_sim.SetVersion("5.0.40"); // marks the modules under test
}

void CWrtnOwedPtyTest::Begin(const CSimDamper::CConfig& move)
{
    for (int nBus : {1, 2})
        m_sim.SetDamper(nBus, move);
    Connect();
    SuperviseLink();
    ASSERT_TRUE(GetZntrWrtn().HasMaintMarking());
    m_run = Run({m_nGroup}, 2, 40, 20);
}

int CWrtnOwedPtyTest::PosState(int i) const
{
    // at() throws for an index outside the run card's positions.
    return m_mngr.GetRunCard().m_arrPos.at(static_cast<std::size_t>(i)).m_nState;
}

int CWrtnOwedPtyTest::Count(const std::string& line) const
{
    const std::vector<std::string> r = m_sim.Received();
    return static_cast<int>(std::count(r.begin(), r.end(), line));
}

bool CWrtnOwedPtyTest::Told(const std::string& part) const
{
    const std::vector<std::string> told = Messages();
    return std::any_of(told.begin(), told.end(),
                       [&](const std::string& m) { return m.find(part) != std::string::npos; });
}

} // namespace NTest
