// The protocol engine: command queue, send pump, receive side of the PC protocol, ring of
// received lines and time-outs.
#include "link/prot_dp.h"

#include "framework/logfile.h"
#include "platform/base/clock.h"
#include "platform/base/codec.h"
#include "platform/serial/serialport.h"

#include <algorithm>
#include <cstring>

CProt_DP* g_pProt = nullptr;

const char* const g_szCmdWords[50] = {
    "ping",   "version", "signature", "whoami",     "modbus", "login",  "logout",    "external",    "loglevel", "quit",
    "clock",  "bacnet",  "protocol",  "clear",      "build",  "scan",   "upload",    "download",    "ipconfig", "input",
    "update", "output",  "loglevel",  "simulation", "flag",   "manual", "parameter", "maintenance", nullptr,
};

namespace
{
// Communication-log text of a refused line: control characters shown as <hh>.
CString Visible(const char* psz)
{
    CString s;
    for (const char* p = psz; *p; ++p)
    {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b == 0x7F)
            s.AppendFormat("<%02X>", b);
        else
            s += *p;
    }
    return s;
}

bool HasControlChar(const char* psz)
{
    for (const char* p = psz; *p; ++p)
    {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x20 || b == 0x7F)
            return true;
    }
    return false;
}
} // namespace

CProt_DP::CProt_DP() : m_sendBuf(BLOCK_MAX)
{
    for (CCmdSlot& s : m_cmd)
    {
        s.bDone = 0;
        s.bSent = 0;
    }
    while (m_nWords < 50 && g_szCmdWords[m_nWords] && *g_szCmdWords[m_nWords])
        ++m_nWords;
    ResetIdleTime();
    RegisterHandle();
}

CProt_DP::~CProt_DP()
{
    if (g_pProt == this)
        g_pProt = nullptr;
}

void CProt_DP::SetZntr(IProtZntr* pZntr)
{
    if (pZntr != m_pZntr)
        for (CCmdSlot& s : m_cmd)
            s.pResult = nullptr; // they point into the manager that goes
    m_pZntr = pZntr;
}

LRESULT CProt_DP::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == NPlat::WM_SERIAL_EVENT)
    {
        OnReceive(wParam, lParam);
        return 0;
    }
    return CMsgTarget::WindowProc(msg, wParam, lParam);
}

void CProt_DP::StepSeq()
{
    m_nSeq = (m_nSeq + 1) % SEQ_MODULO;
}

// ---------------------------------------------------------------------------------------------
// Queueing

bool CProt_DP::SendCmd(int nIndex, int nArg1, int nArg2, int* pResult)
{
    if (m_pZntr && m_pZntr->IsTransfer())
        return false;
    // The session ends only through EndSession, after the unit's state was seen to; what changes
    // the unit's state goes through the owner of that state.
    if (nIndex < 0 || nIndex >= m_nWords || !IsQueryWord(nIndex))
        return false;
    CString sLine(g_szCmdWords[nIndex]);
    if (nIndex == 4)
    {
        if (nArg1 != 0)
            sLine.AppendFormat(" %X", static_cast<unsigned>(nArg1));
        if (nArg2 != 0)
            sLine.AppendFormat(" %X", static_cast<unsigned>(nArg2));
    }
    sLine += "\r\n";
    return Queue(sLine, nIndex, pResult, nArg1, nArg2);
}

bool CProt_DP::IsQueryWord(int nIndex)
{
    switch (nIndex)
    {
    case 0: // ping
    case 1: // version
    case 2: // signature
    case 3: // whoami
    case 4: // modbus
    case 7: // external
        return true;
    default:
        return false;
    }
}

bool CProt_DP::SendText(int nReqCode, const char* pszText)
{
    if (!m_bLinkUp || !pszText)
        return false;
    // A CR or LF inside would put a second command on the line.
    if (HasControlChar(pszText))
    {
        g_logComm.Write(CString("PC : line refused, control character in: ") + Visible(pszText));
        return false;
    }
    CString sLine;
    sLine.Format("%s\r\n", pszText);
    return Queue(sLine, nReqCode, nullptr, 0, 0);
}

bool CProt_DP::Queue(const CString& sLine, int nReqCode, int* pResult, int nArg1, int nArg2)
{
    if (LineIsHeld(sLine.GetString()))
        return false;
    const int nNext = (m_nCmdIn + 1) % CMD_SLOTS;
    if (nNext == m_nCmdOut)
    {
        g_logComm.Write(CString("PC : command queue full, line refused: ") + sLine);
        return false;
    }
    CCmdSlot& s = m_cmd[m_nCmdIn];
    s.sLine = sLine;
    s.nReqCode = nReqCode;
    s.pResult = pResult;
    s.nArg1 = nArg1;
    s.nArg2 = nArg2;
    s.nTries = 0;
    s.nTryLimit = 2;
    s.bDone = 0;
    s.bSent = 0;
    s.bRefused = 0;
    s.bDropped = 0;
    s.nSentMs = -1;
    s.nFaultsAtWrite = 0;
    s.nEpoch = m_nEpoch;
    s.nSeq = m_nSeq;
    m_nLastQueued = m_nSeq;
    m_nLastSlot = m_nCmdIn;
    StepSeq();
    m_nCmdIn = nNext;
    Pump();
    return true;
}

bool CProt_DP::SendBlock(const BYTE* pData, int nLen)
{
    if (m_nProtocol == PROT_PC)
    {
        g_logComm.Write("PC : raw block refused under the PC protocol");
        return false;
    }
    return StartBlock(pData, nLen);
}

bool CProt_DP::SendUploadBlock(const BYTE* pData, int nLen)
{
    return m_nProtocol == PROT_PC && !LineIsHeld("upload block") && StartBlock(pData, nLen);
}

void CProt_DP::HoldLineFor(int nProtocol)
{
    if (nProtocol < PROT_PC || nProtocol > PROT_3964R || nProtocol == m_nHeldFor)
        return;
    m_nHeldFor = nProtocol;
    g_logComm.Write(nProtocol == PROT_PC ? CString("PC : the test window gives the line back")
                                         : CString("PC : the line is the test window's: no PC-protocol line goes"));
}

// The unit is spoken to in a test window's protocol (or the line runs another protocol): a line
// of the PC protocol written now could take it out of the window's protocol, or reach a unit
// that takes it for a telegram.
bool CProt_DP::LineIsHeld(const char* pszWhat) const
{
    const int nProtocol = m_nHeldFor != PROT_PC ? m_nHeldFor : m_nProtocol;
    if (nProtocol == PROT_PC)
        return false;
    CString s;
    s.Format("PC : line refused, the line runs %s for the test window: %s",
             nProtocol == PROT_MODBUS ? "MODBUS" : "3964R", pszWhat);
    g_logComm.Write(s);
    return true;
}

bool CProt_DP::StartBlock(const BYTE* pData, int nLen)
{
    if (!pData || nLen <= 0 || nLen > BLOCK_MAX)
        return false;
    if (m_nProtocol == PROT_PC && m_pFrame)
        m_pFrame->SetStatusText("upload : write LOG file...");
    LogBlock(pData, nLen);
    std::memcpy(m_sendBuf.data(), pData, static_cast<std::size_t>(nLen));
    m_bBlockPending = 1;
    m_nBlockLeft = m_nBlockTotal = nLen;
    m_nBlockSent = 0;
    m_nBlockEndIn = -1;
    m_nUploadPercent = 0;
    m_nMode = MODE_BLOCK;
    m_bAdvance = 0;
    Pump();
    return true;
}

void CProt_DP::LogBlock(const BYTE* pData, int nLen)
{
    if (!g_logComm.Open())
        return;
    CString s;
    s.Format("PC :data block %u bytes", static_cast<unsigned>(nLen));
    g_logComm.WriteLine(s);
    CString sRow = "PC :";
    if (m_nProtocol == PROT_MODBUS)
        sRow += " MODBUS ";
    else if (m_nProtocol == PROT_3964R)
        sRow += " 3964R ";
    for (int i = 0; i < nLen; ++i)
    {
        sRow.AppendFormat(" %02X", pData[i]);
        if (i % 16 == 15)
        {
            g_logComm.WriteLine(sRow);
            sRow = "PC :";
        }
    }
    if (nLen % 16 != 0)
        g_logComm.WriteLine(sRow);
    g_logComm.Close();
}

// ---------------------------------------------------------------------------------------------
// Send pump

bool CProt_DP::Pump()
{
    if (m_bInPump)
        return true;
    m_bInPump = true;
    // What the engine queues while it pumps (its own status poll, the lines of the answers'
    // listeners) is not the line its caller just queued: the caller's ticket stays the last one.
    // (A reset meanwhile ended the caller's queue and its ticket with it.)
    const CLineTicket last = LastQueued();
    const bool bResult = PumpRun();
    if (last.nEpoch == m_nEpoch)
    {
        m_nLastSlot = last.nSlot;
        m_nLastQueued = last.nSeq;
    }
    m_bInPump = false;
    return bResult;
}

bool CProt_DP::PumpRun()
{
    const std::int64_t now = NPlat::Now();
    StoreStaleLine(now);

    if (m_nDiscCount != 0)
    {
        ++m_nDiscCount;
        if (now - m_tDiscStart > 2 || !m_bQueueBusy)
        {
            m_bLinkUp = 0;
            m_n3964State = -1;
            m_bOpen = 0;
            m_nDiscCount = 0;
            return true;
        }
    }

    for (int nPass = 0; nPass < 5; ++nPass)
    {
        if (m_bAdvance)
        {
            m_bAdvance = 0;
            if (m_nCmdOut != m_nCmdIn)
                m_nCmdOut = (m_nCmdOut + 1) % CMD_SLOTS;
            m_nMode = MODE_LINE;
        }
        if (m_bResend)
        {
            m_bResend = 0;
            m_nMode = MODE_LINE;
        }
        switch (m_nMode)
        {
        case MODE_LINE:
            if (!PumpLine(now))
                return false;
            break;
        case MODE_WAIT:
            PumpWait(now);
            break;
        case MODE_BLOCK:
            PumpBlock();
            break;
        default:
            m_nMode = MODE_LINE;
            break;
        }
        m_bQueueBusy = m_nCmdIn != m_nCmdOut ? 1 : 0;
        if (!m_bAdvance)
            break;
    }
    return false;
}

bool CProt_DP::PumpLine(std::int64_t now)
{
    // Lines that arrived before the next line is written cannot be its answer: they are
    // handled first, against the command that was pending when they came.
    if (m_nCmdIn != m_nCmdOut)
        TakeArrived(now);
    if (m_nRecvPending != 0)
    {
        m_tHandled = now;
        m_bHandled = true;
        OnAnswer();
    }

    // A slot that has used up its tries is given up; what comes after it (if anything) is
    // written and counted, never an older slot beyond the end of the queue.
    while (m_nCmdIn != m_nCmdOut)
    {
        CCmdSlot& s = m_cmd[m_nCmdOut];
        if (s.bDropped || ++s.nTries > s.nTryLimit)
        {
            m_nCmdOut = (m_nCmdOut + 1) % CMD_SLOTS;
            continue;
        }
        if (m_nCurSlot != m_nCmdOut || s.nTries == 1)
            m_nAnswers = 0;
        m_nCurSlot = m_nCmdOut;
        m_bNewLine = 0;
        const std::string bytes = NPlat::Utf8ToCp1252(s.sLine.Str());
        if (!WritePort(bytes.data(), static_cast<int>(bytes.size())))
            return false;
        g_logComm.Write(CString("PC : ") + s.sLine);
        NoteReportCmd(s.sLine, now);
        const int nLen = s.sLine.GetLength();
        if (m_pWchn && nLen > 2)
            m_pWchn->OnLine(s.sLine.Left(nLen - 2), IProtWchn::eLineSent);
        s.bSent = 1;
        if (s.nSentMs < 0)
        {
            s.nSentMs = NPlat::TickMs();
            s.nFaultsAtWrite = m_nFaults;
        }
        m_tSent = now;
        m_tDeadline = now + ANSWER_SECONDS;
        m_nMode = MODE_WAIT;
        if (m_bLinkUp)
            SetStatus(s.sLine.Left(std::max(nLen - 2, 0)), 203);
        break;
    }

    // The idle time counts from the last handling, or from when it was last forgotten.
    if (!m_bHandled)
    {
        m_tHandled = now;
        m_bHandled = true;
    }
    m_nIdleSec = static_cast<int>(now - m_tHandled);
    IdlePoll();
    return true;
}

void CProt_DP::IdlePoll()
{
    if (!m_pZntr || !m_pZntr->HasFwStatusReg() || m_nTicks <= 10)
        return;
    int nCount = m_pZntr->GetPollCountdown();
    if (nCount != 0)
    {
        m_pZntr->SetPollCountdown(--nCount);
        if (nCount == 0 && !m_pZntr->IsTablePending() && !m_pZntr->IsTransfer())
            SendText(10, "status reg1");
    }
    else if (m_nIdleSec > 10)
        m_pZntr->SetPollCountdown(100);
}

void CProt_DP::PumpWait(std::int64_t now)
{
    m_tChecked = now;
    CCmdSlot& s = m_cmd[m_nCurSlot];
    if (m_bNewLine && s.bSent && !s.bDone && OnAnswer())
    {
        s.bDone = 1;
        m_bAdvance = 1;
    }
    // A late answer that has just come counts as an answer, not as a missed deadline.
    if (!s.bDone && m_tChecked > m_tDeadline)
        OnTimeout();
}

void CProt_DP::PumpBlock()
{
    int nChunk = m_pZntr && m_pZntr->HasFwFastBlock() ? 200 : 50;
    if (m_nBlockLeft > nChunk)
        m_nBlockLeft -= nChunk;
    else
    {
        nChunk = m_nBlockLeft;
        m_nBlockLeft = 0;
        m_nMode = MODE_LINE;
        m_bBlockPending = 0;
        if (m_nProtocol == PROT_PC)
        {
            CString s;
            s.Format("%d bytes sended...", m_nBlockTotal);
            g_logComm.Write(s);
        }
    }
    m_nQuietTicks = 0;

    CString sStatus;
    if (m_nProtocol == PROT_MODBUS)
        sStatus.Format("MODBUS: %ld bytes sended...", static_cast<long>(m_nBlockTotal));
    else if (m_nProtocol == PROT_3964R)
        sStatus.Format("3964R: %ld bytes sended...", static_cast<long>(m_nBlockTotal));
    else
    {
        m_nUploadPercent = static_cast<int>((static_cast<long long>(m_nBlockSent) + nChunk) * 100 / m_nBlockTotal);
        if (m_nBlockTotal == 514 && m_nMultiTotal > 0)
        {
            long nPercent = static_cast<long>(static_cast<long long>(m_nMultiDone) * 100 / m_nMultiTotal);
            nPercent = nPercent < 1 ? 1 : (nPercent >= 99 ? 100 : nPercent);
            sStatus.Format("upload : %ld %% of %ld bytes sended...", nPercent, static_cast<long>(m_nMultiTotal));
        }
        else
            sStatus.Format("upload : %ld %% of %ld bytes sended...", static_cast<long>(m_nUploadPercent),
                           static_cast<long>(m_nBlockTotal));
    }
    SetStatus(sStatus, m_nProtocol == PROT_PC ? 203 : 195);

    if (nChunk > 0 && !WritePort(m_sendBuf.data() + m_nBlockSent, nChunk))
    {
        CString s;
        s.Format("PC : block write failed at byte %d", m_nBlockSent);
        g_logComm.Write(s);
    }
    m_nBlockSent += nChunk;
    if (!m_bBlockPending)
        m_nBlockEndIn = m_nRecvIn;
}

bool CProt_DP::WritePort(const void* pData, int nLen)
{
    return m_pPort && m_pPort->IsOpen() && m_pPort->Write(pData, nLen, 1000);
}

void CProt_DP::SetStatus(const CString& sText, int nIcon)
{
    if (!m_pFrame)
        return;
    m_pFrame->SetStatusText(sText);
    m_pFrame->PushStateIcon(nIcon);
}

void CProt_DP::OnTimeout()
{
    ++m_nFaults;
    if (++m_nTimeouts > 1)
    {
        m_nTimeouts = 0;
        m_bLinkUp = 0;
        m_nTicks = 0;
        m_nCmdOut = m_nCmdIn;
        m_bLateExpected = false;
        ResetIdleTime();
        if (m_pZntr)
            m_pZntr->OnLinkLost();
    }
    m_bResend = 1;
}

// ---------------------------------------------------------------------------------------------
// Receive side

void CProt_DP::OnReceive(WPARAM wEvent, LPARAM)
{
    if (!(LOWORD(wEvent) & NPlat::SERIAL_EV_RECV) || !m_pPort)
        return;
    BYTE buf[READ_MAX + 1];
    const int n = m_pPort->Read(buf, READ_MAX);
    if (n <= 0)
        return;
    if (m_nProtocol == PROT_PC)
        ReceiveLine(buf, n, NPlat::Now());
    else
        ReceiveRaw(buf, n);
}

void CProt_DP::TakeArrived(std::int64_t now)
{
    // Within a read being worked through, later bytes would overtake the rest of it.
    if (m_bInReceive || m_nProtocol != PROT_PC || !m_pPort || !m_pPort->IsOpen())
        return;
    BYTE buf[READ_MAX + 1];
    for (int nReads = 0; nReads < 16; ++nReads)
    {
        const int n = m_pPort->Read(buf, READ_MAX);
        if (n <= 0)
            return;
        ReceiveLine(buf, n, now);
        // Handled read by read, so that the receive ring never overflows here.
        if (m_nRecvPending != 0)
        {
            m_tHandled = now;
            m_bHandled = true;
            OnAnswer();
        }
    }
}

void CProt_DP::ReceiveLine(const BYTE* pBuf, int nLen, std::int64_t now)
{
    // A read taken while another is worked through (an event loop run by what a line set off)
    // follows it, so that the lines stay whole and in the unit's order.
    if (m_bInReceive)
    {
        m_deferred.append(reinterpret_cast<const char*>(pBuf), static_cast<std::size_t>(nLen));
        return;
    }
    m_bInReceive = true;
    try
    {
        ReceiveBytes(pBuf, nLen, now);
        while (!m_deferred.empty())
        {
            std::string more;
            more.swap(m_deferred);
            ReceiveBytes(reinterpret_cast<const BYTE*>(more.data()), static_cast<int>(more.size()), now);
        }
    }
    catch (...)
    {
        m_bInReceive = false;
        throw;
    }
    m_bInReceive = false;
}

void CProt_DP::ReceiveBytes(const BYTE* pBuf, int nLen, std::int64_t now)
{
    StoreStaleLine(now);
    for (int i = 0; i < nLen; ++i)
    {
        const BYTE b = pBuf[i];
        if (b == 13 || b == 10)
        {
            ++m_nLineEnds;
            continue;
        }
        if (m_nLineEnds != 0)
        {
            if (m_nLineLen != 0)
                StoreCollected();
            m_nLineLen = 0;
            m_nLineEnds = 0;
        }
        if (m_nLineLen == 0)
        {
            m_tLineStart = now;
            m_nLineCut = 0;
        }
        if (m_nLineLen < static_cast<DWORD>(LINE_CHARS))
            m_szLine[m_nLineLen++] = b;
        else
            ++m_nLineCut;
        m_szLine[m_nLineLen] = 0;
    }
    if (m_nLineEnds != 0 && m_nLineLen != 0)
    {
        StoreCollected();
        m_nLineLen = 0;
    }
}

// Turns the collected bytes into a line: code page 1252 outside ASCII, control characters
// (a damaged line) as the replacement character U+FFFD, the excess of an overlong line cut
// off; both are noted in the log.
void CProt_DP::StoreCollected()
{
    std::string raw(reinterpret_cast<const char*>(m_szLine), m_nLineLen);
    int nOdd = 0;
    for (char& ch : raw)
    {
        const auto b = static_cast<unsigned char>(ch);
        if ((b < 0x20 && b != '\t') || b == 0x7F)
        {
            ch = '\x81'; // undefined in code page 1252: becomes the replacement character
            ++nOdd;
        }
        else if (b >= 0x7F)
            ++nOdd;
    }
    if (m_nLineCut != 0)
    {
        CString s;
        s.Format("QMT: line longer than %d characters, %d bytes cut off", LINE_CHARS, m_nLineCut);
        g_logComm.Write(s);
        m_nLineCut = 0;
    }
    if (nOdd != 0)
    {
        CString s;
        s.Format("QMT: line with %d bytes outside ASCII", nOdd);
        g_logComm.Write(s);
    }
    m_nLineLen = 0;
    StoreLine(CString(NPlat::Cp1252ToUtf8(raw)));
}

// A line that has had no line end for longer than the answer deadline is taken as it is,
// so that it neither waits forever nor sticks to the front of the next line.
void CProt_DP::StoreStaleLine(std::int64_t now)
{
    if (m_nProtocol != PROT_PC || m_nLineLen == 0 || m_nLineEnds != 0 || now - m_tLineStart <= ANSWER_SECONDS)
        return;
    g_logComm.Write("QMT: line without line end taken after the deadline");
    StoreCollected();
}

void CProt_DP::StoreLine(const CString& sText)
{
    m_sLastLine = sText;
    if (m_nRecvPending >= RECV_LINES)
    {
        // The ring holds no more: the oldest unhandled line gives way.
        m_nRecvOut = (m_nRecvOut + 1) % RECV_LINES;
        g_logComm.Write("QMT: receive ring full, oldest unhandled line dropped");
    }
    else
        ++m_nRecvPending;
    m_nQuietTicks = 0;
    CRecvLine& r = m_recv[m_nRecvIn];
    r.sText = sText;
    r.tTime = NPlat::Now();
    r.nSeq = m_nSeq;
    StepSeq();
    m_bNewLine = 1;
    m_nRecvIn = (m_nRecvIn + 1) % RECV_LINES;
    g_logComm.Write(CString("QMT: ") + sText);
    SetStatus(sText, 202);
    if (m_pTerminal)
        m_pTerminal->AddLine(sText);
    Pump();
}

CProt_DP::ELineFate CProt_DP::GetFate(const CLineTicket& ticket) const
{
    if (ticket.nSlot < 0 || ticket.nSlot >= CMD_SLOTS)
        return LINE_DROPPED;
    const CCmdSlot& s = m_cmd[ticket.nSlot];
    if (s.nSeq != ticket.nSeq || s.nEpoch != ticket.nEpoch || s.bDropped)
        return LINE_DROPPED; // the slot has been taken by a later line, or the line taken out
    if (s.bDone)
        return LINE_ANSWERED;
    const int nAhead = (ticket.nSlot - m_nCmdOut + CMD_SLOTS) % CMD_SLOTS;
    const int nQueued = (m_nCmdIn - m_nCmdOut + CMD_SLOTS) % CMD_SLOTS;
    return nAhead < nQueued ? LINE_PENDING : LINE_DROPPED;
}

CProt_DP::ELineFate CProt_DP::GetAnswer(const CLineTicket& ticket) const
{
    const ELineFate fate = GetFate(ticket);
    return fate == LINE_ANSWERED && m_cmd[ticket.nSlot].bRefused ? LINE_REFUSED : fate;
}

bool CProt_DP::GetWritten(const CLineTicket& ticket, std::int64_t& nSentMs, unsigned& nFaults) const
{
    if (ticket.nSlot < 0 || ticket.nSlot >= CMD_SLOTS)
        return false;
    const CCmdSlot& s = m_cmd[ticket.nSlot];
    if (s.nSeq != ticket.nSeq || s.nEpoch != ticket.nEpoch || s.nSentMs < 0)
        return false;
    nSentMs = s.nSentMs;
    nFaults = s.nFaultsAtWrite;
    return true;
}

std::vector<CString> CProt_DP::DropQueued(const std::function<bool(const CString&)>& bDrop)
{
    std::vector<CString> dropped;
    for (int i = m_nCmdOut; i != m_nCmdIn; i = (i + 1) % CMD_SLOTS)
    {
        CCmdSlot& s = m_cmd[i];
        if (s.bDone || s.bDropped || !bDrop(s.sLine))
            continue;
        if (s.nSentMs >= 0)
            s.nTryLimit = s.nTries; // written: it waits for its answer, it is not written again
        else
            s.bDropped = 1;
        g_logComm.Write(CString("PC : line held back: ") + s.sLine);
        dropped.push_back(s.sLine);
    }
    return dropped;
}

bool CProt_DP::IsAnswerPending() const
{
    return m_bNewLine && (m_nSeq + SEQ_MODULO - m_nLastQueued) % SEQ_MODULO >= 2;
}

void CProt_DP::Reset()
{
    const bool bDropped = m_nCmdIn != m_nCmdOut || (m_nMode == MODE_WAIT && !m_cmd[m_nCurSlot].bDone);
    // The lines queued so far belong to the queue that ends here.
    ++m_nEpoch;
    if (bDropped)
        ++m_nFaults;
    // A block cut off here is not on its way any more: what waits for the ring to be free
    // (the next transfer) must not wait for it.
    m_bBlockPending = 0;
    m_nBlockLeft = 0;
    m_nBlockSent = 0;
    m_bLateExpected = false;
    m_nAnswers = 0;
    m_nMode = MODE_LINE;
    m_bNewLine = 0;
    m_bAdvance = 0;
    m_nLineEnds = 0;
    std::memset(m_szLine, 0, sizeof m_szLine);
    m_nLineLen = 0;
    m_nLineCut = 0;
    m_nSeq = 0;
    m_nLastQueued = 0;
    m_nRecvPending = 0;
    m_sLastLine.Empty();
    for (CRecvLine& r : m_recv)
        r.sText.Empty();
    m_nRecvIn = m_nRecvOut = 0;
    for (CCmdSlot& s : m_cmd)
    {
        s.bSent = 1;
        s.bDone = 0;
    }
    m_nCmdIn = m_nCmdOut = 0;
    m_nCurSlot = 0;
    if (bDropped && m_pZntr)
        m_pZntr->OnLinkLost();
}

void CProt_DP::FlushRecv()
{
    m_nLineEnds = 0;
    m_bNewLine = 0;
    m_nRecvPending = 0;
    m_nRecvIn = m_nRecvOut;
    ResetIdleTime();
}

void CProt_DP::ResetIdleTime()
{
    m_nIdleSec = 0;
    m_bHandled = false;
}
