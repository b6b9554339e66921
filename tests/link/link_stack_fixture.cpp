/*
 * Wire connects the engine, manager and supervision to one another and to the globals, writing
 * logs into a temporary directory; TearDown clears those globals and logs so the next test starts
 * unwired.
 */
#include "tests/link/link_stack_fixture.h"

namespace NTest
{

void LinkStackTest::Wire(NPlat::ISerialPort& port)
{
    ASSERT_TRUE(m_logDir.isValid());
    PointLogsAt(m_logDir);
    SetLivePropCard(&m_prop);
    g_pProt = &m_prot;
    m_prot.SetPort(&port);
    m_prot.SetApp(&m_app);
    m_prot.SetZntr(&m_zntr);
    m_zntr.SetHost(&m_host);
    m_zntr.SetView(&m_view);
    m_zntr.SetMldrData(&m_data);
    g_pZntrMngr = &m_zntr;
    m_sup.SetLinkHost(&m_doc);
}

void LinkStackTest::TearDown()
{
    m_prot.SetZntr(nullptr);
    g_pZntrMngr = nullptr;
    g_pProt = nullptr;
    SetLivePropCard(nullptr);
    ResetLogs();
}

} // namespace NTest
