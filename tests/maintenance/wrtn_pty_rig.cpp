#include "tests/maintenance/wrtn_pty_rig.h"

#include "framework/logfile.h"
#include "link/wrtn_hooks.h"
#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace NTest
{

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
    m_pSupervisor.reset();
    m_prot.SetZntr(nullptr);
    g_pZntrMngr = nullptr;
    m_pZntr.reset();
    g_pProt = nullptr;
    m_prot.SetPort(nullptr);
    m_port.Close();
    g_logComm.SetDirectory("");
}

namespace
{
// A queued line without its CR LF.
std::string Text(const CString& sLine)
{
    return sLine.Left(std::max(sLine.GetLength() - 2, 0)).Str();
}
} // namespace

bool CWrtnPtyRig::Answered(int nMaxMs)
{
    const CProt_DP::CLineTicket ticket = m_prot.LastQueued();
    return PumpUntil(
        [&] {
            m_prot.Pump();
            if (ticket.nSlot < 0 || m_prot.GetFate(ticket) != CProt_DP::LINE_PENDING)
                return true;
            // A line written on an earlier tick still waits for its answer: lost on its way, it
            // waits for its deadline on the program's clock, not for the real time here. So does
            // a line a slow unit took: its answer comes when the clock has gone on.
            const CProt_DP::CCmdSlot& cur = m_prot.GetCmd(m_prot.GetCmdOut());
            const bool bWritten = m_prot.GetMode() == CProt_DP::MODE_WAIT && cur.nSentMs >= 0;
            if (bWritten && cur.nSentMs < NPlat::TickMs() &&
                !(m_sim.Slow() && m_sim.Answering() && !m_sim.Delaying() && m_sim.LastTaken() == Text(cur.sLine)))
                return true;
            // A line written on this tick that a slow unit took: its answer comes when the
            // clock has gone on.
            return bWritten && m_sim.Delaying() && m_sim.LastTaken() == Text(cur.sLine);
        },
        nMaxMs);
}

void CWrtnPtyRig::Connect()
{
    ASSERT_TRUE(m_prot.SendCmd(0));
    ASSERT_TRUE(Answered()) << m_sim.TranscriptText();
    m_pZntr->ReadZntrInfo();
    ASSERT_TRUE(Answered()) << m_sim.TranscriptText();
    ASSERT_EQ(GetZntrWrtn().ChkConnect(1), 1) << m_sim.TranscriptText();
    ASSERT_TRUE(Answered());
}

int CWrtnPtyRig::Tick(bool bUnitSilent)
{
    const int nState = m_pMngr->Step();
    if (m_pSupervisor)
        m_pSupervisor->SuperviseLink();
    Answered(bUnitSilent ? 5 : 5000);
    ClockOn(1000);
    return nState;
}

void CWrtnPtyRig::ClockOn(int nMs)
{
    // A slow unit's answers and its reports come while the second passes, each in its time.
    const int nStepMs = m_sim.Slow() ? 250 : nMs;
    for (int nDone = 0; nDone < nMs; nDone += nStepMs)
    {
        m_pClock->AdvanceMs(std::min(nStepMs, nMs - nDone));
        m_sim.ClockMoved();
        if (m_sim.Slow())
            Answered(m_sim.Answering() ? 5000 : 5);
        m_prot.Pump();
    }
}

void CWrtnPtyRig::SuperviseOnTheSecond()
{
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
    Answered(m_sim.Answering() ? 5000 : 5);
    ClockOn(nMs);
    return nState;
}

void CWrtnPtyRig::Program(int nSeconds)
{
    for (int i = 0; i < nSeconds * 5; ++i)
    {
        m_prot.Pump();
        m_pZntr->OnTimer();
        SuperviseOnTheSecond();
        Answered(m_sim.Answering() ? 5000 : 5);
        ClockOn(200);
    }
    m_prot.Pump();
}

int CWrtnPtyRig::RunUntil(const std::function<bool()>& cond, int nMaxTicks, bool bUnitSilent)
{
    int n = 0;
    while (!cond() && n++ < nMaxTicks)
        Tick(bUnitSilent);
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

} // namespace NTest
