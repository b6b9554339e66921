/*
 * Points the communication log at a temporary folder, opens COM1 with its events sent to the
 * engine's window, and puts the engine in the PC protocol; teardown closes the port and clears the
 * log folder. The link fixture checks the simulated unit before that setup, then steps the event
 * loop and the engine's pump together until a condition holds.
 */
#include "tests/link/pty_fixture.h"

#include "framework/logfile.h"
#include "tests/support/event_loop.h"

#include <QDir>
#include <QFile>

namespace NTest
{

void PtyEngineTest::SetUp()
{
    ASSERT_TRUE(m_logDir.isValid());
    g_logComm.SetDirectory(m_logDir.path().toStdString().c_str());
    g_logComm.SetName("comm");
    ASSERT_EQ(m_port.Open(1), NPlat::EOpenResult::Ok);
    m_port.SetEventTarget(m_prot.GetSafeHwnd());
    m_prot.SetPort(&m_port);
    m_prot.SetProtocol(CProt_DP::PROT_PC);
}

void PtyEngineTest::TearDown()
{
    m_port.Close();
    g_logComm.SetDirectory("");
}

bool PtyEngineTest::Idle() const
{
    // Idle means line mode with the command in and out positions equal.
    return m_prot.GetMode() == CProt_DP::MODE_LINE && m_prot.GetCmdIn() == m_prot.GetCmdOut();
}

std::string PtyEngineTest::CommLog() const
{
    std::string all;
    for (const QString& name : QDir(m_logDir.path()).entryList(QDir::Files))
    {
        QFile f(QDir(m_logDir.path()).filePath(name));
        if (f.open(QIODevice::ReadOnly))
            all += f.readAll().toStdString();
    }
    return all;
}

void PtyLinkTest::SetUp()
{
    ASSERT_TRUE(m_sim.IsOk());
    // A failed check returns before the base SetUp, so COM1 is not opened without the unit.
    PtyEngineTest::SetUp();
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

void PtyLinkTest::LinkUp()
{
    // Reset first, so the ping sent as command 0 starts from a fresh link state; the simulator's
    // transcript is printed if the link does not come up.
    m_prot.Reset();
    ASSERT_TRUE(m_prot.SendCmd(0));
    ASSERT_TRUE(Run([&] { return m_prot.GetLinkUp() == 1 && Idle(); })) << m_sim.TranscriptText();
}

} // namespace NTest
