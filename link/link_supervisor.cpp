/*
 * Supervises the serial link to the central unit. SuperviseLink runs Step once per call unless a
 * step is already running. Step opens the host's COM port, notices a port that vanished, and moves
 * m_nStep through watch, restart, ping and wait. OpenComPort and PortLost share m_nOpenFailures,
 * m_bLost and m_tOpenTried, so a failed or lost port is retried only every REOPEN_SECONDS and
 * reported once. The verdict lands in m_nLinkState and reaches the central-unit manager through
 * SetConnected, and MayAnswer and CanCloseWhileWatching read the same state.
 */
#include "link/link_supervisor.h"

#include "framework/logfile.h"
#include "link/busy_guard.h"
#include "link/prot_dp.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "platform/base/msgbox.h"
#include "platform/serial/serialport.h"

namespace
{
// Only these six rates pass; OpenComPort replaces any other rate with 9600.
bool IsBaudRate(int n)
{
    for (int b : {1200, 2400, 4800, 9600, 19200, 38400})
        if (n == b)
            return true;
    return false;
}
} // namespace

NPlat::ISerialPort* CLinkSupervisor::Port() const
{
    return g_pProt ? g_pProt->GetPort() : nullptr;
}

void CLinkSupervisor::StatusText(const CString& sText) const
{
    if (m_pLinkHost)
        m_pLinkHost->SetStatusText(sText);
}

void CLinkSupervisor::SetConnected(bool bConnected) const
{
    if (g_pZntrMngr)
        g_pZntrMngr->SetConnected(bConnected ? 1 : 0);
}

BYTE CLinkSupervisor::OpenComPort(int nPort, int nBaud)
{
    CString sName;
    sName.Format("COM%d", nPort);
    // Cleared first so that every early return leaves the port counted as closed.
    m_bPortOpen = 0;
    if (!IsBaudRate(nBaud))
        nBaud = 9600;
    NPlat::ISerialPort* pPort = Port();
    if (!pPort)
        return 0;
    const std::int64_t now = NPlat::Now();
    // After a failure the port is tried again now and then, without a further report.
    if (m_nOpenFailures != 0 && now - m_tOpenTried < REOPEN_SECONDS)
        return 0;
    // Stamped before the attempt, so a failure at second 100 blocks further tries until second
    // 105, when 105 - 100 is no longer below 5.
    m_tOpenTried = now;
    if (pPort->IsOpen())
        pPort->Close();
    m_nComPort = nPort;
    const NPlat::EOpenResult result = pPort->Open(nPort);
    if (result != NPlat::EOpenResult::Ok)
    {
        // The post-increment lets only the first failure of a port be reported. Later failures,
        // and any failed reopen of a lost port, return quietly.
        if (m_nOpenFailures++ != 0 || m_bLost)
            return 0;
        StatusText(sName + " kann nicht geöffnet werden !");
        g_logComm.Write(CString("PC : ") + sName + " (" + pPort->GetDevice() +
                        ") cannot be opened: " + pPort->GetLastError());
        // Keeps a second box from opening while the modal box of an earlier failure is still
        // shown.
        if (!m_bBoxShown)
        {
            m_bBoxShown = true;
            CString s;
            if (result == NPlat::EOpenResult::InUse)
                s.Format("Die serielle Schnittstelle %s wird durch eine\r\n    andere Anwendung bereits verwendet !",
                         sName.GetString());
            else
                s.Format("Die serielle Schnittstelle %s lässt sich nicht öffnen !", sName.GetString());
            NPlat::MessageBox(nullptr, s, "Warnung", MB_OK | MB_ICONWARNING);
            m_bBoxShown = false;
        }
        return 0;
    }
    // 8 data bits, no parity, one stop bit, at the rate checked above.
    pPort->Setup(nBaud, 8, NPlat::EParity::None, 1);
    // Events of the opened port are delivered to the protocol engine's window.
    pPort->SetEventTarget(g_pProt->GetSafeHwnd());
    if (m_nOpenFailures != 0 || m_bLost)
        g_logComm.Write(CString("PC : ") + sName + " open again");
    m_bPortOpen = 1;
    m_nOpenFailures = 0;
    m_bLost = false;
    m_sPortText.Format("COM%d, %d baud, %d %s", nPort, nBaud, pPort->GetDataBits(),
                       NPlat::ParityName(pPort->GetParity()));
    return m_bPortOpen;
}

void CLinkSupervisor::PortLost()
{
    NPlat::ISerialPort* pPort = Port();
    if (pPort)
        pPort->Close();
    CString sName;
    sName.Format("COM%d", m_nComPort);
    g_logComm.Write(CString("PC : ") + sName + " lost" + (pPort ? " (" + pPort->GetLastError() + ")" : CString()));
    StatusText("Die Verbindung über " + sName + " ist unterbrochen !");
    m_bPortOpen = 0;
    m_bLost = true;
    // A failure count of 1 together with m_tOpenTried = now makes OpenComPort wait REOPEN_SECONDS
    // and skip the report.
    m_nOpenFailures = 1; // reopened quietly when the adapter comes back
    m_tOpenTried = NPlat::Now();
    if (g_pProt)
        g_pProt->SetLinkUp(0);
    SetConnected(false);
    m_nLinkState = eLinkDown;
    m_bFirstResult = 0;
    m_nStep = eStepWatch;
}

int CLinkSupervisor::SuperviseLink()
{
    // The timer keeps firing while a box of a step is open.
    if (m_bInStep)
        return m_nLinkState;
    CBusyGuard busy(m_bInStep);
    Step();
    return m_nLinkState;
}

void CLinkSupervisor::Step()
{
    CProt_DP* p = g_pProt;
    NPlat::ISerialPort* pPort = Port();
    if (!p || !pPort)
        return;
    const int nPort = m_pLinkHost ? m_pLinkHost->GetComPort() : 1;
    const std::int64_t now = NPlat::Now();

    // A changed port in the settings clears the failure state, so the new port is opened at once
    // and a failure of it is reported.
    if (nPort != m_nComPort)
    {
        m_nOpenFailures = 0;
        m_bLost = false;
        m_bPortOpen = 0;
        m_nLinkState = eLinkUndecided;
        m_nStep = eStepWatch;
    }
    else if (m_bPortOpen && !pPort->IsOpen())
        PortLost();

    if (m_nStep == eStepWatch)
    {
        // Step always opens at 9600, whatever rate was used before.
        if (!m_bPortOpen && OpenComPort(nPort, 9600))
            StatusText(m_sPortText);
        if (m_bPortOpen && p->GetLinkUp())
        {
            // Counts steps with a live link. After the restart sets the interval to 10, the
            // eleventh quiet step is the first with a count above 10 and makes a ping due.
            p->SetQuietTicks(p->GetQuietTicks() + 1);
            // A unit that answers again after its link was counted down (its answer to the
            // ping came late) is asked at once: a busy line would never be quiet enough.
            if (p->GetQuietTicks() > p->GetPingInterval() || m_nLinkState == eLinkDown)
            {
                p->SetQuietTicks(0);
                // The tick count is reset even when the open test window suppresses the ping.
                if (!m_pLinkHost || !m_pLinkHost->IsTerminalOpen())
                    m_nStep = eStepPing;
            }
        }
        // An open port running the PC protocol whose link is down leads to a restart of the
        // protocol and a ping.
        if (m_bPortOpen && !p->GetLinkUp() && p->GetProtocol() == CProt_DP::PROT_PC)
            m_nStep = eStepRestart;
    }
    if (m_nStep == eStepRestart)
    {
        m_tPing = now;
        m_nLinkState = eLinkUndecided;
        p->SetProtocol(CProt_DP::PROT_PC);
        p->Reset();
        p->SendCmd(0); // queued although the link is down
        m_nStep = eStepWait;
        p->SetQuietTicks(0);
        p->SetPingInterval(10);
    }
    if (m_nStep == eStepPing)
    {
        m_tPing = now;
        p->SendCmd(0);
        m_nStep = eStepWait;
    }
    if (m_nStep == eStepWait)
    {
        if (p->GetLinkUp())
        {
            m_nLinkState = eLinkUp;
            m_bFirstResult = 0;
            SetConnected(true);
            // The unit information is read only while the manager's info step is 0.
            if (g_pZntrMngr && g_pZntrMngr->GetInfoStep() == 0)
                g_pZntrMngr->ReadZntrInfo();
            m_nStep = eStepWatch;
        }
        else if (now - m_tPing > PING_WAIT_SECONDS)
        {
            // With a ping at second 100, the link is first counted down at a step at second 105,
            // since 5 > PING_WAIT_SECONDS.
            m_nLinkState = eLinkDown;
            m_bFirstResult = 0;
            SetConnected(false);
            m_nStep = eStepWatch;
        }
    }
    else if (m_nStep != eStepWatch)
        m_nStep = eStepWatch;
}

bool CLinkSupervisor::MayAnswer() const
{
    const CProt_DP* p = g_pProt;
    if (!p)
        return false;
    // A link that is not yet up still counts as able to answer until a ping has timed out and set
    // eLinkDown.
    return p->GetLinkUp() || (m_bPortOpen && p->GetProtocol() == CProt_DP::PROT_PC && m_nLinkState != eLinkDown);
}

BOOL CLinkSupervisor::CanCloseWhileWatching()
{
    // Closing is allowed without a question when there is no host, monitoring is off, there is no
    // engine, or the link is down.
    if (!m_pLinkHost || !m_pLinkHost->IsWchnOn() || !g_pProt || !g_pProt->GetLinkUp())
        return TRUE;
    // m_bCloseFree stays 0 only while the modal question is open.
    m_bCloseFree = 0;
    const int nAnswer = NPlat::MessageBox(
        nullptr, "Die Überwachung ist noch eingeschaltet.\n\nMöchten Sie trotzdem beenden ?", "Meldung", MB_YESNO);
    m_bCloseFree = 1;
    return nAnswer == IDYES;
}
