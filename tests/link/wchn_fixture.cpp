/*
 * Builds the monitoring manager's test world: the module database from the base fixture, a fake
 * serial port feeding the protocol engine, the central-unit manager and recording hosts, all
 * reachable through globals. SetUp sets globals and links before any test line is taken; TearDown
 * unlinks them before the base fixture tears down. Helpers store modules, pick rows, deliver lines
 * and find the daily log under the work folder.
 */
#include "tests/link/wchn_fixture.h"

#include "framework/logfile.h"
#include "platform/base/ctime.h"
#include "tests/link/prot_fixture.h"

namespace NTest
{

// A fixed local time keeps row times and the log file name constant.
WchnTest::WchnTest() : m_clock(LocalSeconds(2026, 12, 13, 10, 0, 0))
{
}

void WchnTest::SetUp()
{
    CMldrFixture::SetUp();
    ASSERT_TRUE(m_work.isValid());
    PointLogsAt(m_work);
    g_pMldrMngr = m_pMngr.get();
    m_port.Open(1);
    m_prot.SetPort(&m_port);
    m_port.SetEventTarget(m_prot.GetSafeHwnd());
    g_pProt = &m_prot;
    g_pZntrMngr = &m_zntr;
    g_pWchnMngr = &m_wchn;
    m_prot.SetZntr(&m_zntr);
    m_prot.SetWchn(&m_wchn);
    m_zntr.SetHost(&m_zntrHost);
    m_host.m_sWorkDir = m_work.path().toStdString();
    m_wchn.SetHost(&m_host);
}

void WchnTest::TearDown()
{
    // The engine's links and the globals are cleared before the base fixture tears down.
    m_prot.SetWchn(nullptr);
    m_prot.SetZntr(nullptr);
    g_pWchnMngr = nullptr;
    g_pZntrMngr = nullptr;
    g_pProt = nullptr;
    g_pMldrMngr = nullptr;
    ResetLogs();
    CMldrFixture::TearDown();
}

void WchnTest::AddModule(const char* pszTyp, const char* pszSnr, int nBus,
                         const std::function<void(NMldr::CCard&)>& edit)
{
    NMldr::CCard card = TypedCard(pszTyp, pszSnr, static_cast<WORD>(nBus));
    card.m_strOrt.Format("Raum %d", nBus);
    // An odd bus gets group "EG", an even one "OG".
    card.m_strGruppe = nBus % 2 ? "EG" : "OG";
    for (NMldr::CCard::CIo& io : card.m_arrIo)
        io.m_strBez.Format("%s.%c%d", pszSnr, io.m_cTyp, io.m_nNr);
    if (edit)
        edit(card);
    Make(card);
}

NMldr::CCard::CIo& WchnTest::Row(NMldr::CCard& card, char cTyp, int nNr)
{
    for (NMldr::CCard::CIo& io : card.m_arrIo)
        if (io.m_cTyp == cTyp && io.m_nNr == nNr)
            return io;
    // Throws when the card has no row of that kind and number.
    throw std::runtime_error("no such row");
}

void WchnTest::Receive(const std::string& sLine)
{
    m_port.Deliver(sLine + "\r\n");
}

std::string WchnTest::LogPath() const
{
    // The file name takes the clock's date as "%y%m%d".
    return m_work
        .filePath("TESTPROJ/log/Dp" + QString::fromUtf8(CTime(m_clock.Now()).Format("%y%m%d").GetString()) + ".log")
        .toStdString();
}

std::string WchnTest::LogText() const
{
    return ReadBytes(LogPath());
}

} // namespace NTest
