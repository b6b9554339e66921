#include "tests/maintenance/wrtn_pty_rig.h"

#include "framework/logfile.h"
#include "link/wrtn_hooks.h"
#include "tests/support/event_loop.h"

#include <gtest/gtest.h>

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

bool CWrtnPtyRig::Answered(int nMaxMs)
{
    const CProt_DP::CLineTicket ticket = m_prot.LastQueued();
    return PumpUntil(
        [&] {
            m_prot.Pump();
            if (ticket.nSlot < 0 || m_prot.GetFate(ticket) != CProt_DP::LINE_PENDING)
                return true;
            // A line written on an earlier tick still waits for its answer: lost on its way, it
            // waits for its deadline on the program's clock, not for the real time here.
            const CProt_DP::CCmdSlot& cur = m_prot.GetCmd(m_prot.GetCmdOut());
            return m_prot.GetMode() == CProt_DP::MODE_WAIT && cur.nSentMs >= 0 && cur.nSentMs < NPlat::TickMs();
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
    m_pClock->Advance(1);
    m_prot.Pump();
    return nState;
}

int CWrtnPtyRig::RunUntil(const std::function<bool()>& cond, int nMaxTicks, bool bUnitSilent)
{
    int n = 0;
    while (!cond() && n++ < nMaxTicks)
        Tick(bUnitSilent);
    return n;
}

} // namespace NTest
