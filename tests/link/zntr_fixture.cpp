/*
 * Wires the manager under test to the real engine on a fake serial port: SetUp registers the
 * global engine, live settings, host and listener, and TearDown unregisters them. The helpers feed
 * the unit's replies into the port, and Exchange keeps answering OK until a command stops writing
 * lines.
 */
#include "tests/link/zntr_fixture.h"

#include "tests/link/prot_fixture.h"

namespace NTest
{

BOOL CRecListener::OnNotify(const NMr::CNotifyRec* pRec)
{
    // Kind stays -1 unless the record carries a CZntrMsg (value 10); code 2 records carry a
    // CString instead.
    CSeenNotify s{pRec->nCode, pRec->nValue, -1, {}};
    if (pRec->nValue == 10 && pRec->pData)
    {
        const auto* pMsg = static_cast<const CZntrMsg*>(pRec->pData);
        s.nMsgKind = pMsg->nKind;
        s.text = pMsg->sText.Str();
    }
    else if (pRec->nCode == 2 && pRec->pData)
        s.text = static_cast<const CString*>(pRec->pData)->Str();
    m_seen.push_back(s);
    return TRUE;
}

void ZntrTest::SetUp()
{
    ASSERT_TRUE(m_logDir.isValid());
    PointLogsAt(m_logDir);
    m_port.Open(1);
    m_prot.SetPort(&m_port);
    m_port.SetEventTarget(m_prot.GetSafeHwnd());
    g_pProt = &m_prot;
    SetLivePropCard(&m_prop);
    m_prot.SetZntr(&m_zntr);
    m_zntr.SetHost(&m_host);
    m_zntr.AddListener(&m_listener);
}

void ZntrTest::TearDown()
{
    m_zntr.RemoveListener(&m_listener);
    m_prot.SetZntr(nullptr);
    g_pProt = nullptr;
    SetLivePropCard(nullptr);
    ResetLogs();
}

void ZntrTest::Answer(const std::string& line)
{
    m_port.Deliver(line + "\r\n");
}

void ZntrTest::Receive(std::string_view bytes)
{
    m_port.Deliver(bytes);
}

void ZntrTest::LinkUp()
{
    ASSERT_TRUE(m_prot.SendCmd(0));
    Answer("PONG");
    ASSERT_EQ(m_prot.GetLinkUp(), 1);
    m_port.ClearWrites();
}

std::vector<std::string> ZntrTest::Exchange(const std::function<void()>& command)
{
    m_port.ClearWrites();
    command();
    // The last filled engine slot is the one before GetCmdIn, wrapping: with GetCmdIn 0 it is
    // CMD_SLOTS - 1.
    m_nLastCode = m_prot.GetCmd((m_prot.GetCmdIn() + CProt_DP::CMD_SLOTS - 1) % CProt_DP::CMD_SLOTS).nReqCode;
    // Stops once an OK answer brings no new line.
    for (std::size_t nSeen = 0; m_port.Writes().size() > nSeen;)
    {
        nSeen = m_port.Writes().size();
        Answer("OK");
    }
    return m_port.Writes();
}

} // namespace NTest
