/*
 * Runs the protocol engine against a fake serial port and recording fakes, with the communication
 * and user logs written to a temporary folder for each test. SetUp opens the port, wires the
 * engine and fakes to each other, and sends port events to the engine's window. TearDown resets
 * the log folders.
 */
#include "tests/link/prot_fixture.h"

#include <QFile>

namespace NTest
{

void CFakeZntr::OnDisconnecting(bool bPutBack)
{
    if (m_pProt && bPutBack)
        m_pProt->SendText(10, "loglevel 0");
}

void PointLogsAt(const QTemporaryDir& dir)
{
    for (CLogFileRow* log : {&g_logComm, &g_logUserInfo})
    {
        log->SetDirectory(dir.path().toStdString().c_str());
        log->m_bEnabled = true;
    }
    g_logComm.SetName("comm");
    g_logUserInfo.SetName("UserInfo");
}

void ResetLogs()
{
    for (CLogFileRow* log : {&g_logComm, &g_logUserInfo})
        log->SetDirectory("");
}

void ProtTest::SetUp()
{
    ASSERT_TRUE(m_logDir.isValid());
    PointLogsAt(m_logDir);
    m_port.Open(1);
    // Set before the engine's wiring so OnDisconnecting can write back through it.
    m_zntr.m_pProt = &m_prot;
    m_prot.SetPort(&m_port);
    m_prot.SetZntr(&m_zntr);
    m_prot.SetWchn(&m_wchn);
    m_prot.SetFrame(&m_frame);
    m_prot.SetApp(&m_app);
    m_port.SetEventTarget(m_prot.GetSafeHwnd());
}

void ProtTest::TearDown()
{
    ResetLogs();
}

void ProtTest::Receive(std::string_view bytes)
{
    m_port.Deliver(bytes);
}

void ProtTest::LinkUp()
{
    ASSERT_TRUE(m_prot.SendCmd(0));
    Receive("PONG\r\n");
    ASSERT_EQ(m_prot.GetLinkUp(), 1);
    // Clearing after the PONG leaves Written() holding only the test's own lines.
    m_port.ClearWrites();
}

void ProtTest::PumpAfter(int nSeconds)
{
    m_clock.Advance(nSeconds);
    m_prot.Pump();
}

std::vector<std::string> ProtTest::Written() const
{
    return m_port.Writes();
}

namespace
{
std::string ReadAll(const CLogFileRow& log)
{
    QFile f(QString::fromStdString(log.GetPath().Str()));
    // A missing log reads as empty, so find() checks return npos.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}
} // namespace

std::string ProtTest::CommLog() const
{
    return ReadAll(g_logComm);
}

std::string ProtTest::UserLog() const
{
    return ReadAll(g_logUserInfo);
}

} // namespace NTest
