#include "tests/link/pty_fixture.h"

#include "framework/logfile.h"
#include "tests/support/event_loop.h"

namespace NTest
{

void PtyLinkTest::SetUp()
{
    ASSERT_TRUE(m_sim.IsOk());
    ASSERT_TRUE(m_logDir.isValid());
    g_logComm.SetDirectory(m_logDir.path().toStdString().c_str());
    g_logComm.SetName("comm");
    ASSERT_EQ(m_port.Open(1), NPlat::EOpenResult::Ok);
    m_port.SetEventTarget(m_prot.GetSafeHwnd());
    m_prot.SetPort(&m_port);
    m_prot.SetProtocol(CProt_DP::PROT_PC);
}

void PtyLinkTest::TearDown()
{
    g_logComm.SetDirectory("");
}

bool PtyLinkTest::Run(const std::function<bool()>& cond)
{
    return PumpUntil(
        [&] {
            m_prot.Pump();
            return cond();
        },
        30000);
}

bool PtyLinkTest::Idle() const
{
    return m_prot.GetMode() == CProt_DP::MODE_LINE && m_prot.GetCmdIn() == m_prot.GetCmdOut();
}

void PtyLinkTest::LinkUp()
{
    m_prot.Reset();
    ASSERT_TRUE(m_prot.SendCmd(0));
    ASSERT_TRUE(Run([&] { return m_prot.GetLinkUp() == 1 && Idle(); })) << m_sim.TranscriptText();
}

} // namespace NTest
