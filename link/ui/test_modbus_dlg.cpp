/*
 * A MODBUS-RTU test window that runs over the global protocol engine. On init it holds the line
 * for MODBUS and notes the unit's restart count. After STARTUP_TICKS it switches the engine to
 * MODBUS and enables the sending buttons. Send builds each request into m_req. OnTimer collects
 * the reply from the engine's line buffer, judges it complete by length or by silence, and
 * TakeAnswer checks it and shows registers or warns. Polling alternates input and holding reads
 * for one or two slaves on TIMER_POLL. Writing to the switch register, once confirmed or followed
 * by a unit restart, ends the window through BackToPc, and OnDestroy always gives the line back to
 * the PC protocol.
 */
#include "link/ui/test_modbus_dlg.h"

#include "framework/excp.h"
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/ui/test_switch_back.h"
#include "platform/base/msgbox.h"
#include "platform/ui/dlgdata.h"
#include "project/prop_card.h"

#include <algorithm>

namespace
{
const char* const c_szCaption = "Warnung";
const char* const c_szProtocol = "MODBUS-Protokoll";

// These buttons stay disabled until the startup countdown in OnTimer ends.
const int c_sendButtons[] = {
    CTestModbusDlg::IDC_READ_INPUT, CTestModbusDlg::IDC_READ_HOLDING, CTestModbusDlg::IDC_WRITE,
    CTestModbusDlg::IDC_TO_PC,      CTestModbusDlg::IDC_POLL_ONE,     CTestModbusDlg::IDC_POLL_TWO,
};
} // namespace

// These values are static, so the set-output box shows the last values entered each time it opens.
// Kind 1 is the second radio button, the coil.
UINT CModbusSetOutDlg::s_nRegister = 1;
UINT CModbusSetOutDlg::s_nValue = 0;
int CModbusSetOutDlg::s_nKind = 1;

const NDlg::CDlgTemplate& CTestModbusDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "MODBUS-RTU-Protokoll (9600 Baud,N,8,1) ",
        {
            Row({
                Column({
                    Field("Geräte-Addresse (Slave)", Edit(IDC_SLAVE, ES_NUMBER).Chars(6)),
                    Field("Start Register", Edit(IDC_START_REG, ES_NUMBER).Chars(6)),
                    Field("Anzahl zu lesende Register", Edit(IDC_COUNT, ES_NUMBER).Chars(6)),
                    Push(IDC_READ_INPUT, "Lese &Eingangs-Register (Funktion 4)"),
                    Push(IDC_READ_HOLDING, "Lese &Ausgangs-Register (Funktion 3)"),
                    Push(IDC_WRITE, "&Schreibe Ausgangs-Werte"),
                    Push(IDC_TO_PC, "Umschaltung auf PC-Protokoll"),
                    Row({Push(IDC_POLL_ONE, "Eine TVX-Zentrale"), Push(IDC_POLL_TWO, "Zwei TVX-Zentralen")}),
                    Field("Interval", Row({Edit(IDC_INTERVAL, ES_NUMBER).Chars(6), Static("msec"), Stretch()})),
                    Check(IDC_RTS, "RTS Handshake für RS485"),
                    Stretch(),
                }),
                Column({
                    Static("Register der Eingänge"),
                    Edit(IDC_INPUT_REGS, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL).Chars(16).Lines(16),
                }),
                Column({
                    Static("Register der Ausgänge"),
                    Edit(IDC_OUTPUT_REGS, ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL).Chars(16).Lines(16),
                }),
            }),
            Buttons({Push(IDOK, "&Beenden")}),
        }};
    return res;
}

CTestModbusDlg::CTestModbusDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
    MapCommand(IDC_READ_INPUT, &CTestModbusDlg::OnReadInput);
    MapCommand(IDC_READ_HOLDING, &CTestModbusDlg::OnReadHolding);
    MapCommand(IDC_POLL_ONE, &CTestModbusDlg::OnPollOne);
    MapCommand(IDC_POLL_TWO, &CTestModbusDlg::OnPollTwo);
    MapCommand(IDC_WRITE, &CTestModbusDlg::OnWrite);
    MapCommand(IDC_TO_PC, &CTestModbusDlg::OnToPc);
}

BOOL CTestModbusDlg::OnInitDialog()
{
    // Fields start from the live property card's slave address, start register 1 and 20 registers.
    m_nSlave = GetLivePropCard().m_prot.m_nModbusSA;
    m_nStartReg = 1;
    m_nCount = 20;
    m_nStartup = STARTUP_TICKS;
    EnableSending(false);
    SetTimer(TIMER_TICK, TICK_MS);
    // The poll timer runs from the start, but PollStep sends nothing until a poll button is on.
    SetTimer(TIMER_POLL, static_cast<UINT>(m_nInterval));
    m_nAnswers = 0;
    // From the "quit" that ended the PC session on, the unit hears MODBUS only.
    if (g_pProt)
    {
        g_pProt->HoldLineFor(CProt_DP::PROT_MODBUS);
        // Baseline for OnTimer: any change in the restart count means the unit started again.
        m_nRestarts = g_pProt->GetRestarts();
    }
    return CDialog::OnInitDialog();
}

void CTestModbusDlg::OnOK()
{
    RunClose([this] {
        // An invalid field keeps the window open before any question is asked.
        if (UpdateData(TRUE) && MayClose())
            EndDialog(IDOK);
    });
}

void CTestModbusDlg::OnCancel()
{
    RunClose([this] {
        if (MayClose())
            EndDialog(IDCANCEL);
    });
}

bool CTestModbusDlg::MayClose()
{
    // If the unit is not known to speak MODBUS, the window closes, unless BackToPc is already
    // ending it.
    if (!m_bUnitModbus || m_bClosing)
        return !m_bClosing;
    StopPolling();
    // While the question is open, timers keep running and may confirm a switch or see a restart.
    const int nAnswer = NTestWnd::AskSwitchBack(this, c_szProtocol);
    // Meanwhile the unit may have confirmed a switch, or started again.
    if (m_bClosing)
        return false;
    // The unit is no longer in MODBUS, or the user declined to switch back: the window closes as
    // it is.
    if (!m_bUnitModbus || nAnswer == IDNO)
        return true;
    // Only a yes starts the switch, without asking again. Any other answer keeps the window open.
    if (nAnswer == IDYES)
        StartSwitch(false); // the window ends once the unit confirms it
    return false;
}

void CTestModbusDlg::OnDestroy()
{
    // The timers stop first, so no tick touches the engine after it goes back to the PC protocol.
    KillTimer(TIMER_TICK);
    KillTimer(TIMER_POLL);
    // However the window ends, the line goes back to the PC protocol.
    if (g_pProt)
    {
        g_pProt->SetProtocol(CProt_DP::PROT_PC);
        g_pProt->Reset();
        g_pProt->HoldLineFor(CProt_DP::PROT_PC);
    }
    CDialog::OnDestroy();
}

void CTestModbusDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_SLAVE, m_nSlave);
    DDV_MinMaxInt(pDX, m_nSlave, NModbus::SLAVE_MIN, NModbus::SLAVE_MAX);
    DDX_Text(pDX, IDC_START_REG, m_nStartReg);
    // Start register from 0 to 0xFFFF, count from 1 to READ_MAX, interval from 100 to 10000 ms.
    DDV_MinMaxInt(pDX, m_nStartReg, 0, 0xFFFF);
    DDX_Text(pDX, IDC_COUNT, m_nCount);
    DDV_MinMaxInt(pDX, m_nCount, 1, NModbus::READ_MAX);
    DDX_Text(pDX, IDC_INPUT_REGS, m_strInputRegs);
    DDX_Text(pDX, IDC_OUTPUT_REGS, m_strOutputRegs);
    DDX_Text(pDX, IDC_INTERVAL, m_nInterval);
    DDV_MinMaxInt(pDX, m_nInterval, 100, 10000);
}

void CTestModbusDlg::EnableSending(bool bEnable)
{
    for (int nId : c_sendButtons)
        if (CWnd* p = GetDlgItem(nId))
            p->EnableWindow(bEnable);
}

bool CTestModbusDlg::ReadControls()
{
    if (!UpdateData(TRUE))
        return false;
    // For example, start 65530 with count 10 reaches 65539; the box says at most 6 (65536 - 65530)
    // can be read.
    if (m_nStartReg + m_nCount - 1 > 0xFFFF)
    {
        CString s;
        s.Format("Ab Register %d können höchstens %d Register gelesen werden.", m_nStartReg, 0x10000 - m_nStartReg);
        MessageBox(s, c_szCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Requests

void CTestModbusDlg::OnReadInput()
{
    if (!ReadControls())
        return;
    Read(m_nSlave, NModbus::FN_READ_INPUT);
}

void CTestModbusDlg::OnReadHolding()
{
    if (!ReadControls())
        return;
    Read(m_nSlave, NModbus::FN_READ_HOLDING);
}

void CTestModbusDlg::Read(int nSlave, BYTE byFunc)
{
    try
    {
        (byFunc == NModbus::FN_READ_INPUT ? m_strInputRegs : m_strOutputRegs).Empty();
        Send(nSlave, byFunc, m_nStartReg, m_nCount);
        UpdateData(FALSE);
        Invalidate();
    }
    catch (const NLib::CExcp& e)
    {
        AfxMessageBox(e.GetText());
    }
}

void CTestModbusDlg::Send(int nSlave, BYTE byFunc, int nReg, int nValue)
{
    // For reads the last word is the register count, for writes the value.
    NModbus::BuildRequest(m_req, static_cast<BYTE>(nSlave), byFunc, static_cast<WORD>(nReg), static_cast<WORD>(nValue));
    // m_bSent makes later bytes be checked as the answer. Clearing m_bSwitching means any new
    // request cancels a pending switch; StartSwitch sets it again after calling Send.
    m_bSent = true;
    m_bSwitching = false;
    // Counted down in OnTimer on either timer while no bytes are pending.
    m_nAnswerWait = ANSWER_TICKS;
    m_nLastLen = 0;
    m_nStillTicks = 0;
    if (g_pProt)
    {
        // Bytes left from an earlier request would be taken for the start of this answer.
        g_pProt->Reset();
        g_pProt->SendBlock(m_req, NModbus::REQ_LEN);
    }
}

void CTestModbusDlg::OnWrite()
{
    if (!ReadControls())
        return;
    CModbusSetOutDlg dlg(this);
    if (dlg.DoModal() != IDOK)
        return;
    // For a coil, CoilValue turns 0 or 1 into the coil word; the set-output box refuses any other
    // value for a coil.
    WORD wValue = static_cast<WORD>(CModbusSetOutDlg::s_nValue);
    BYTE byFunc = NModbus::FN_WRITE_REGISTER;
    if (CModbusSetOutDlg::s_nKind == 1)
    {
        byFunc = NModbus::FN_WRITE_COIL;
        NModbus::CoilValue(CModbusSetOutDlg::s_nValue, wValue);
    }
    Send(m_nSlave, byFunc, static_cast<int>(CModbusSetOutDlg::s_nRegister), wValue);
}

void CTestModbusDlg::OnToPc()
{
    StartSwitch(true);
}

bool CTestModbusDlg::StartSwitch(bool bAsk)
{
    if (!ReadControls())
        return false;
    // The switch register is the configured register offset plus TO_PC_REGISTER, so a large offset
    // can pass 65535.
    const int nReg = GetLivePropCard().m_prot.m_nModbusRO + TO_PC_REGISTER;
    if (nReg > 0xFFFF)
    {
        CString s;
        s.Format("Das Ausgangs-Register %d liegt außerhalb der MODBUS-Register (0 bis 65535) !\n\n"
                 "Bitte prüfen Sie den Register-Offset in den Einstellungen.",
                 nReg);
        MessageBox(s, c_szCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    CString sAsk;
    sAsk.Format("Die Umschaltung auf das PC-Protokoll wird durch den Schreibzugriff auf Ausgangs-Register %d "
                "eingeleitet.\r\rMöchten Sie wirklich das MODBUS-Protokoll auf der TVX-Zentrale beenden ?",
                nReg);
    // MayClose passes false because the user has already agreed there.
    if (bAsk && MessageBox(sAsk, "PC-Protokoll aktivieren", MB_YESNO | MB_ICONWARNING) != IDYES)
        return false;
    // Polling stops before the write so that no poll request replaces it. m_bSwitching is set
    // after Send, which clears it.
    StopPolling();
    Send(m_nSlave, NModbus::FN_WRITE_REGISTER, nReg, 1);
    m_bSwitching = true;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Polling

void CTestModbusDlg::OnPollOne()
{
    if (m_bPollOne)
    {
        // The stop branch only restores the button and re-enables the other poll button;
        // StopPolling relies on this.
        UpdateData(FALSE);
        SetDlgItemText(IDC_POLL_ONE, "Eine Zentrale");
        m_bPollOne = false;
        if (CWnd* p = GetDlgItem(IDC_POLL_TWO))
            p->EnableWindow(TRUE);
        return;
    }
    if (!ReadControls())
        return;
    // The timer restarts with the interval just validated. The other button is disabled so only
    // one poll mode runs.
    SetTimer(TIMER_POLL, static_cast<UINT>(m_nInterval));
    m_nPhase = 0;
    if (CWnd* p = GetDlgItem(IDC_POLL_TWO))
        p->EnableWindow(FALSE);
    SetDlgItemText(IDC_POLL_ONE, "Stop");
    m_bPollOne = true;
}

void CTestModbusDlg::OnPollTwo()
{
    if (m_bPollTwo)
    {
        // Stopping two-unit polling also puts the slave field back to the configured address.
        m_nSlave = GetLivePropCard().m_prot.m_nModbusSA;
        UpdateData(FALSE);
        SetDlgItemText(IDC_POLL_TWO, "Zwei Zentralen");
        m_bPollTwo = false;
        if (CWnd* p = GetDlgItem(IDC_POLL_ONE))
            p->EnableWindow(TRUE);
        return;
    }
    if (!ReadControls())
        return;
    // For example, a slave at SLAVE_MAX would make the second unit SLAVE_MAX + 1, so polling does
    // not start.
    if (m_nSlave + 1 > NModbus::SLAVE_MAX)
    {
        CString s;
        s.Format("Die zweite Zentrale hätte die Slaveadresse %d; erlaubt sind %d bis %d.", m_nSlave + 1,
                 NModbus::SLAVE_MIN, NModbus::SLAVE_MAX);
        MessageBox(s, c_szCaption, MB_OK | MB_ICONWARNING);
        return;
    }
    SetTimer(TIMER_POLL, static_cast<UINT>(m_nInterval));
    m_nPhase = 0;
    if (CWnd* p = GetDlgItem(IDC_POLL_ONE))
        p->EnableWindow(FALSE);
    SetDlgItemText(IDC_POLL_TWO, "Stop");
    m_bPollTwo = true;
}

void CTestModbusDlg::StopPolling()
{
    if (m_bPollOne)
        OnPollOne();
    if (m_bPollTwo)
        OnPollTwo();
}

void CTestModbusDlg::PollStep()
{
    // A request still waiting for its answer is not overtaken.
    if (m_nAnswerWait > 0 || m_nLastLen > 0)
        return;
    if (m_bPollOne)
    {
        if (m_nPhase == 0)
        {
            // One unit: phase 0 reads input registers and notes the answer count. Phase 1 reads
            // holding registers only if an answer came since then; otherwise that round is
            // skipped.
            m_nAnswersAtPhase0 = m_nAnswers;
            Read(m_nSlave, NModbus::FN_READ_INPUT);
            m_nPhase = 1;
        }
        else
        {
            if (m_nAnswers != m_nAnswersAtPhase0)
                Read(m_nSlave, NModbus::FN_READ_HOLDING);
            m_nPhase = 0;
        }
    }
    else if (m_bPollTwo)
    {
        // Two units: phases 0 to 3 read input, holding, input, holding, for slave S, S, S+1, S+1.
        // S is fixed at phase 0, so an edited address takes effect only at the next cycle.
        if (m_nPhase == 0)
            m_nPollSlave = m_nSlave;
        const int nSlave = m_nPhase < 2 ? m_nPollSlave : m_nPollSlave + 1;
        Read(nSlave, m_nPhase % 2 == 0 ? NModbus::FN_READ_INPUT : NModbus::FN_READ_HOLDING);
        m_nPhase = (m_nPhase + 1) % 4;
    }
}

// ---------------------------------------------------------------------------------------------
// Timer and answers

void CTestModbusDlg::OnTimer(UINT_PTR nIDEvent)
{
    // Message boxes shown from this handler let more timer messages arrive; the flag makes those
    // return at once.
    if (m_bInTimer || m_bClosing || !g_pProt)
        return;
    m_bInTimer = true;
    // The startup countdown runs on either timer.
    if (m_nStartup > 0 && --m_nStartup == 0)
    {
        g_pProt->SetProtocol(CProt_DP::PROT_MODBUS);
        g_pProt->Reset();
        EnableSending(true);
    }
    // A restart is checked before any reply, and it discards whatever is in the buffer.
    if (g_pProt->GetRestarts() != m_nRestarts)
    {
        UnitRestarted();
        m_bInTimer = false;
        return;
    }
    const DWORD nLen = std::min<DWORD>(g_pProt->GetLineLen(), CProt_DP::LINE_BYTES);
    // A reply is complete at the length its function gives. Otherwise (one of another function, or
    // cut short) it is taken once no byte came for a whole tick of the 200 ms timer, or for two
    // when it is shorter than its known length: one clock judges, whichever timer fires.
    const int nNeed = m_bSent ? NModbus::ExpectedLength(g_pProt->GetLine(), static_cast<int>(nLen), m_req) : 0;
    if (nLen > 0 && nNeed > 0 && static_cast<int>(nLen) >= nNeed)
        TakeAnswer();
    else if (nLen > 0 && nIDEvent == TIMER_TICK)
    {
        m_nStillTicks = nLen == m_nLastLen ? m_nStillTicks + 1 : 0;
        m_nLastLen = nLen;
        if (m_nStillTicks >= (nNeed > 0 ? 2 : 1))
            TakeAnswer();
    }
    else if (m_nAnswerWait > 0 && --m_nAnswerWait == 0)
    {
        // Timeout: polling stops and a box warns. While switching, the warning tells that the
        // switch is not confirmed.
        StopPolling();
        // A switch confirmed late still ends the window: the request stays the last one.
        if (m_bSwitching)
            Warn(NTestWnd::NotConfirmed(c_szProtocol, "Auf die Anfrage kam keine Antwort.", m_bUnitModbus));
        else
            Warn("Die Zentrale antwortet nicht !\n\nSind die Registeradressen korrekt ?");
    }
    // Polling runs after the reply has been handled, and not once a reply has started the window's
    // closing.
    if (nIDEvent == TIMER_POLL && !m_bClosing)
        PollStep();
    m_bInTimer = false;
}

void CTestModbusDlg::UnitRestarted()
{
    // New baseline, buffer and waits cleared. The unit counts as no longer speaking MODBUS, so
    // MayClose asks nothing.
    m_nRestarts = g_pProt->GetRestarts();
    g_pProt->ClearLine();
    m_nLastLen = 0;
    m_nStillTicks = 0;
    m_nAnswerWait = 0;
    StopPolling();
    const bool bSwitching = m_bSwitching;
    m_bSwitching = false;
    m_bUnitModbus = false;
    Warn(NTestWnd::Restarted(c_szProtocol));
    // The unit is where the switch would have taken it.
    if (bSwitching && !m_bClosing)
        BackToPc(IDOK);
}

void CTestModbusDlg::TakeAnswer()
{
    // The bytes are copied and the engine buffer and waits are cleared before checking, so the
    // next reply starts fresh.
    const int nLen = static_cast<int>(std::min<DWORD>(g_pProt->GetLineLen(), CProt_DP::LINE_BYTES));
    std::vector<BYTE> data(g_pProt->GetLine(), g_pProt->GetLine() + nLen);
    g_pProt->ClearLine();
    m_nLastLen = 0;
    m_nStillTicks = 0;
    m_nAnswerWait = 0;

    CString sDump;
    // Every reply is logged, even one not asked for, with at most its first 150 bytes.
    for (int i = 0; i < nLen && i < 150; ++i)
        sDump.AppendFormat("%02X ", data[static_cast<std::size_t>(i)]);
    g_logComm.Write(CString("QMT: ") + sDump);

    if (!m_bSent)
        return; // nothing was asked: stray bytes are only logged
    const NModbus::CReply reply = NModbus::CheckReply(data.data(), nLen, m_req);
    CString sStatus;
    sStatus.Format("MODBUS: %d bytes received...", reply.nLen);
    if (IProtFrame* pFrame = g_pProt->GetFrame())
    {
        pFrame->SetStatusText(sStatus);
        pFrame->PushStateIcon(202);
    }
    // PollStep compares this count to decide whether phase 1 reads.
    ++m_nAnswers;

    CString s;             // what is wrong with the reply
    // Only a reply of another function warns without stopping polling. Length, CRC and slave
    // faults also mark the reply as not from the unit; exceptions and count faults still count as
    // MODBUS from it.
    bool bFault = true;    // polling stops
    bool bFromUnit = true; // a reply of the unit asked, in MODBUS (its CRC sound)
    switch (reply.result)
    {
    case NModbus::CReply::Empty:
    case NModbus::CReply::Short:
    case NModbus::CReply::Long:
        s.Format("Die Antwort der Zentrale hat nicht die erwartete Länge (%d Bytes) !", reply.nLen);
        bFromUnit = false;
        break;
    case NModbus::CReply::BadCrc:
        s = "Die Antwort der Zentrale hat eine falsche Prüfsumme (CRC) !";
        bFromUnit = false;
        break;
    default:
        if (reply.nSlave != m_req[0])
        {
            s.Format("Es wurde die Slaveadresse %d anstelle von %d empfangen !", reply.nSlave, m_req[0]);
            bFromUnit = false;
        }
        else if (reply.result == NModbus::CReply::Exception)
        {
            s.Format("Die Zentrale hat die MODBUS-Funktion %d mit dem Fehlercode %d abgelehnt", reply.nFunc,
                     reply.nException);
            // The text is appended only when ExceptionText gives a non-empty one.
            if (*NModbus::ExceptionText(reply.nException))
                s.AppendFormat(" (%s)", NModbus::ExceptionText(reply.nException));
            s += " !";
        }
        else if (reply.result == NModbus::CReply::Count)
            s.Format("Die Zentrale hat %d statt %d Register gesendet !", reply.nCount, (m_req[4] << 8) | m_req[5]);
        else if (reply.result == NModbus::CReply::OtherFunc)
        {
            s.Format("Die empfangene MODBUS-Funktion %d wird nicht ausgewertet !", reply.nFunc);
            bFault = false;
        }
        break;
    }
    if (bFromUnit)
        m_bUnitModbus = true;
    if (m_bSwitching)
    {
        m_bSwitching = false;
        // Only the unit's own answer to the write confirms the switch.
        if (s.IsEmpty())
        {
            // After the switch the unit speaks the PC protocol, so it no longer counts as MODBUS.
            m_bUnitModbus = false;
            BackToPc(IDOK);
            return;
        }
        StopPolling();
        Warn(NTestWnd::NotConfirmed(c_szProtocol, s, m_bUnitModbus));
        return;
    }
    if (!s.IsEmpty())
        bFault ? Fault(s) : Warn(s);
    else if (reply.nFunc == NModbus::FN_READ_HOLDING || reply.nFunc == NModbus::FN_READ_INPUT)
        ShowRegisters(reply);
}

void CTestModbusDlg::ShowRegisters(const NModbus::CReply& reply)
{
    CString& sText = reply.nFunc == NModbus::FN_READ_INPUT ? m_strInputRegs : m_strOutputRegs;
    sText.Empty();
    // The start register is bytes 2 and 3 of the request. Register 1 holding 255 shows as "001:
    // 00FFh".
    const int nStart = (m_req[2] << 8) | m_req[3];
    for (std::size_t i = 0; i < reply.regs.size(); ++i)
        sText.AppendFormat("%03d: %04Xh\r\n", nStart + static_cast<int>(i), reply.regs[i]);
    UpdateData(FALSE);
    Invalidate();
}

void CTestModbusDlg::Fault(const CString& sText)
{
    StopPolling();
    Warn(sText);
}

void CTestModbusDlg::Warn(const CString& sText)
{
    MessageBox(sText, c_szCaption, MB_OK | MB_ICONWARNING);
}

// The unit has switched (confirmed it, or started again): the line goes back to the PC protocol
// and the window ends.
void CTestModbusDlg::BackToPc(int nResult)
{
    m_bSwitching = false;
    // m_bClosing is set before EndDialog so that OnTimer and MayClose stop acting. OnDestroy then
    // resets the engine again and holds the line for the PC protocol.
    m_bClosing = true;
    g_pProt->SetProtocol(CProt_DP::PROT_PC);
    g_pProt->Reset();
    EndDialog(nResult);
}

// ---------------------------------------------------------------------------------------------

const NDlg::CDlgTemplate& CModbusSetOutDlg::Template()
{
    using namespace NDlg;
    static const CDlgTemplate res{
        IDD,
        "MODBUS: Ausgänge setzen",
        {
            Field("Registeradresse", Edit(IDC_REGISTER, ES_NUMBER).Chars(8)),
            Field("Wert", Edit(IDC_VALUE, ES_NUMBER).Chars(8)),
            Radio(IDC_REGISTER16, "16 Bit Register setzen  (Funktion 6, \"Preset single register\")"),
            Radio(IDC_COIL, "Einzel-Bit setzen  (Funktion 5, \"Force single coil\")"),
            Buttons({Push(IDOK, "OK", BS_DEFPUSHBUTTON), Push(IDCANCEL, "Abbrechen")}),
        }};
    return res;
}

CModbusSetOutDlg::CModbusSetOutDlg(CWnd* pParent) : CDialog(Template(), pParent)
{
}

void CModbusSetOutDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Text(pDX, IDC_REGISTER, s_nRegister);
    DDV_MinMaxUInt(pDX, s_nRegister, 0, 0xFFFF);
    DDX_Text(pDX, IDC_VALUE, s_nValue);
    DDV_MinMaxUInt(pDX, s_nValue, 0, 0xFFFF);
    DDX_Radio(pDX, IDC_REGISTER16, s_nKind);
    WORD wCoil = 0;
    // Checked only when saving, after the radio choice has been read. A coil takes only 0 or 1,
    // whichever register is named.
    if (pDX->m_bSaveAndValidate && s_nKind == 1 && !NModbus::CoilValue(s_nValue, wCoil))
        pDX->Refuse("Ein Einzel-Bit wird mit dem Wert 0 (aus) oder 1 (ein) gesetzt.");
}
