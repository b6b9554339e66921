// The protocol engine: answer dispatch, protocol switch, orderly end of the connection, the
// receive side of MODBUS-RTU and 3964R with the 3964R line procedure, and two text helpers.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_lines.h"
#include "platform/base/clock.h"
#include "platform/serial/serialport.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr BYTE STX = 0x02;
constexpr BYTE ETX = 0x03;
constexpr BYTE DLE = 0x10;
constexpr BYTE NAK = 0x15;

} // namespace

// A line completes the pending command only when the manager takes it as its answer: an
// unsolicited or damaged line, or the late answer of another request, leaves it pending.
bool CProt_DP::TakesAnswer(const CCmdSlot& cmd, const CString& sLine) const
{
    return !m_pZntr || m_pZntr->TakeAnswer(cmd.nReqCode, cmd.sLine, sLine);
}

bool CProt_DP::OnAnswer()
{
    if (m_nRecvPending == 0)
        return false;
    CCmdSlot& cur = m_cmd[m_nCurSlot];
    // The current slot waits for its answer (else lines come while the ring is idle).
    const bool bPending = m_nMode == MODE_WAIT && cur.bSent && !cur.bDone;
    bool bOkSeen = false;
    bool bComplete = false;
    for (int n = m_nRecvPending; n > 0 && m_nRecvPending > 0; --n)
    {
        const CString sLine = m_recv[m_nRecvOut].sText;
        CString sUp(ToUpperText(sLine.Str()));
        // The answer to the other write of a line written twice comes before any answer to
        // the line written since: it belongs to its own line.
        const bool bLate = m_bLateExpected && m_pZntr && m_pZntr->TakeAnswer(m_nLateCode, m_sLateLine, sLine);
        if (bLate)
        {
            // Taken in place of an answer of the current slot: should that slot be written
            // again, its own answer came here and no other is owed.
            m_bLateExpected = false;
            if (bPending)
                ++m_nAnswers;
            g_logComm.Write(CString("QMT: late answer to ") +
                            m_sLateLine.Left(std::max(m_sLateLine.GetLength() - 2, 0)));
        }
        const bool bTaken = !bLate && TakesAnswer(cur, sLine);
        if (bTaken && bPending)
            ++m_nAnswers;
        // "OK" acknowledges a command; the firmware version is answered only by itself (or
        // refused as a command the unit does not know).
        const bool bOkWord = cur.nReqCode != 1 && NZntrLine::HasOkWord(sUp);
        if (bTaken && (bOkWord || sUp.Find("WRONG COMMAND") >= 0))
            bOkSeen = true;

        const bool bRestart = TakeUnitTexts(sUp);
        if (m_pZntr)
        {
            m_pZntr->OnFoundModule(sUp);
            m_pZntr->OnFoundIOMsg(sUp);
            // A line without a number of its own belongs to the request whose answer it is.
            m_pZntr->OnRequestAnswer(sUp, bLate ? m_sLateLine : (bTaken && cur.bSent ? cur.sLine : CString()));
        }

        m_nRecvOut = (m_nRecvOut + 1) % RECV_LINES;
        --m_nRecvPending;
        // What answers the program's own requests is no message of the unit's: the answer to
        // the line written, a late answer, the report a command asked for. The restart banner
        // ends what was asked, but the unit tells it on its own.
        const bool bAnswer = !bRestart && (bLate || (bPending && bTaken) || IsReportLine(sLine));
        int nWchnFlags =
            bAnswer ? IProtWchn::eLineAnswer : (m_nMode == MODE_WAIT ? IProtWchn::eLineAwaited : IProtWchn::eLineOther);
        if (!bLate)
        {
            // A refusal answers the line as well: the unit will not do it.
            if (bTaken && bPending && NZntrLine::IsRefusal(sUp))
            {
                cur.bRefused = 1;
                bComplete = true;
            }
            if (bOkSeen)
                bComplete = true;
            if (TakeByCode(cur, sUp, bTaken, bOkSeen))
                bComplete = true;
            // The firmware version and the signature keep the kinds monitoring knows them by.
            if (bAnswer && bTaken && (cur.nReqCode == 1 || cur.nReqCode == 2))
                nWchnFlags = cur.nReqCode == 1 ? IProtWchn::eLineVersion : IProtWchn::eLineSignature;
        }
        if (m_pWchn)
            m_pWchn->OnLine(sLine, nWchnFlags);
    }

    if (bComplete)
    {
        ++m_nAnswered;
        m_nTimeouts = 0;
        // Written more often than answered: the answer to another write may still come.
        if (bPending)
        {
            m_bLateExpected = cur.nTries > m_nAnswers && cur.nReqCode != 0;
            m_nLateCode = cur.nReqCode;
            m_sLateLine = cur.sLine;
        }
        if (m_pZntr)
            m_pZntr->OnCmdDone(cur.nReqCode);
        cur.nReqCode = 0;
    }
    return bComplete;
}

bool CProt_DP::TakeUnitTexts(const CString& sUp)
{
    const bool bRestart = NZntrLine::IsRestartBanner(sUp);
    if (bRestart)
    {
        m_bLinkUp = 1;
        OnUnitRestart();
    }

    const int pos = sUp.Find("PROJECT : ");
    if (pos >= 0 && pos < 3)
    {
        m_bLinkUp = 1;
        if (m_pZntr)
        {
            m_pZntr->SetUnitProject(sUp.Mid(sUp.Find(": ") + 2, 80));
            m_pZntr->SetProjectName(m_pApp ? m_pApp->GetProjectName() : CString(), false);
        }
    }

    if (m_pApp && m_pApp->IsOptSynch() && m_pZntr && m_pZntr->IsSyncRequested())
    {
        m_pApp->ShowStatusReport("Datenabgleich gestartet...");
        g_logUserInfo.Write("Datenabgleich gestartet...");
    }
    return bRestart;
}

void CProt_DP::OnUnitRestart()
{
    ++m_nRestarts;
    m_busState.m_bPortA = 0;
    m_busState.m_bPortB = 0;
    if (m_pApp)
        m_pApp->ShowStatusReport("Neustart der Zentraleneinheit !");
    g_logUserInfo.Write("Neustart der Zentraleneinheit !!!");
    // What the unit's words showed before it is not what they show after: a look across
    // the restart measures nothing.
    ++m_nFaults;
    if (m_pZntr)
    {
        m_pZntr->OnZntrRestart();
        m_pZntr->SetUnitProject(CString());
    }
}

bool CProt_DP::TakeByCode(CCmdSlot& cur, const CString& sUp, bool bTaken, bool bOkSeen)
{
    switch (cur.nReqCode)
    {
    case 0:
        if (sUp.Find("PONG") >= 0)
            m_bLinkUp = 1;
        return true;
    case 1:
        // Only the version itself (or the unit's refusal of the command) answers it.
        if (!cur.pResult)
            return false;
        if (int nVersion = 0; bTaken && NZntrLine::ReadVersion(sUp, nVersion))
        {
            *cur.pResult = nVersion;
            if (m_pZntr)
                m_pZntr->SetPollCountdown(20);
            return true;
        }
        if (bOkSeen)
            *cur.pResult = 0; // refused: the unit has no version to tell
        return false;
    case 2:
    case 3:
    case 7:
    case 8:
    case 10:
    case 32:
    case 34:
    case REQ_TERMINAL:
        return bTaken;
    case 9:
        m_bOpen = 0;
        return true;
    case 30:
        if (bTaken && m_pZntr)
        {
            m_pZntr->SetUnitProject(sUp);
            m_pZntr->SetProjectName(m_pApp ? m_pApp->GetProjectName() : CString(), false);
        }
        return bTaken;
    case 36:
        if (bTaken && m_pZntr)
            m_pZntr->SetUnitSerial(sUp);
        return bTaken;
    default:
        return false;
    }
}

bool CProt_DP::IsReportLine(const CString& sLine)
{
    if (m_sReportCmd.IsEmpty() || !m_pZntr)
        return false;
    const std::int64_t now = NPlat::Now();
    if (now - m_tReport > REPORT_SECONDS || !m_pZntr->IsReportOf(m_sReportCmd, sLine))
        return false;
    m_tReport = now;
    return true;
}

void CProt_DP::NoteReportCmd(const CString& sLine, std::int64_t now)
{
    int nArgs = 0;
    const CString sWord = NZntrLine::CmdWord(sLine, nArgs);
    for (const char* pszWord : {"BUILD", "SCAN", "DOWNLOAD", "UPLOAD", "UPBLOCK"})
        if (sWord == pszWord)
        {
            m_sReportCmd = sLine;
            m_tReport = now;
            return;
        }
}

int CProt_DP::SetProtocol(int nProtocol)
{
    if (nProtocol < PROT_PC || nProtocol > PROT_3964R)
        return m_nProtocol;
    if (nProtocol != m_nProtocol)
    {
        m_bLinkUp = 0;
        m_n3964State = -1;
        // Bytes collected under the other protocol are not the start of a line or a reply.
        m_rawText.clear();
        m_nLineLen = 0;
        m_nLineEnds = 0;
        m_nLineCut = 0;
    }
    m_nProtocol = nProtocol;
    if (m_pPort && m_pPort->IsOpen())
    {
        const NPlat::EParity parity = nProtocol == PROT_3964R ? NPlat::EParity::Even : NPlat::EParity::None;
        m_pPort->Setup(9600, 8, parity, 1);
        if (m_pPort->ParityRefused())
            g_logComm.Write(CString("PC : the port refused parity ") + NPlat::ParityName(parity));
    }
    m_nPingInterval = nProtocol == PROT_PC ? 10 : 1200;
    m_bOpen = 1;
    m_nDiscCount = 0;
    return nProtocol;
}

BYTE CProt_DP::Disconnect(bool bWait)
{
    if (bWait)
    {
        ++m_nDiscCount;
        m_tDiscStart = NPlat::Now();
        m_bQueueBusy = 1;
    }
    else
        m_nDiscCount = 0;
    ResetIdleTime();
    m_nTicks = 0;
    switch (m_nProtocol)
    {
    case PROT_3964R:
        m_n3964Waiting = 0;
        [[fallthrough]];
    case PROT_MODBUS:
        m_bLinkUp = 0;
        m_n3964State = -1;
        m_bOpen = 0;
        break;
    default:
        if (m_bLinkUp)
            EndSession();
        else
            m_nDiscCount = 10;
        break;
    }
    return m_bLinkUp;
}

bool CProt_DP::EndSession(bool bPutBack)
{
    if (m_nProtocol != PROT_PC || !m_bLinkUp)
        return false;
    if (m_pZntr)
        m_pZntr->OnDisconnecting(bPutBack);
    return SendText(10, "quit");
}

// ---------------------------------------------------------------------------------------------
// MODBUS-RTU and 3964R

void CProt_DP::ReceiveRaw(const BYTE* pBuf, int nLen)
{
    CString sLog = m_nProtocol == PROT_MODBUS ? "QMT: MODBUS " : "QMT: 3964R ";
    int nDropped = 0;
    for (int i = 0; i < nLen; ++i)
    {
        const BYTE b = pBuf[i];
        if (m_nLineLen < sizeof m_szLine)
            m_szLine[m_nLineLen++] = b;
        else
            ++nDropped;
        sLog.AppendFormat(" %02X", b);
        TakeRawText(b);
        if (m_nProtocol != PROT_3964R)
            continue;
        if (m_n3964State == 5)
            m_n3964State = b == m_byBcc ? 6 : 8;
        else if (m_n3964State == 4)
        {
            m_byBcc ^= b;
            if (m_bDle && b == ETX)
                m_n3964State = 5;
            // DLE DLE is one data byte 0x10: the second DLE starts no control pair.
            m_bDle = (b == DLE && !m_bDle) ? 1 : 0;
        }
    }
    if (nDropped != 0)
    {
        CString s;
        s.Format("QMT: receive buffer full, %d bytes dropped", nDropped);
        g_logComm.Write(s);
    }
    if (m_nProtocol == PROT_3964R)
    {
        g_logComm.Write(sLog);
        Receive3964R(pBuf, nLen);
    }
}

void CProt_DP::TakeRawText(BYTE b)
{
    if (b == 13 || b == 10)
    {
        if (!m_rawText.empty() && NZntrLine::IsRestartBanner(CString(ToUpperText(m_rawText.c_str()))))
        {
            g_logComm.Write(CString("QMT: restart banner in ") + (m_nProtocol == PROT_MODBUS ? "MODBUS" : "3964R") +
                            ": " + CString(m_rawText.c_str()));
            OnUnitRestart();
        }
        m_rawText.clear();
    }
    else if (b < 0x20 || b >= 0x7F)
        m_rawText.clear(); // a telegram's bytes: no text of the unit's
    else if (m_rawText.size() < static_cast<std::size_t>(LINE_CHARS))
        m_rawText += static_cast<char>(b);
}

void CProt_DP::Receive3964R(const BYTE* pBuf, int nLen)
{
    // The partner refuses our STX or the telegram: nothing goes, nothing is awaited.
    if ((m_n3964Waiting > 0 || m_n3964State == 1) && pBuf[0] == NAK)
    {
        g_logComm.Write("PC : 3964R  NAK");
        m_n3964Waiting = 0;
        m_n3964State = 9;
        return;
    }
    if (m_n3964Waiting > 0)
    {
        if (pBuf[0] != DLE)
            return;
        m_n3964State = 1;
        m_byBcc = 0;
        CString sLog = "PC : 3964R ";
        for (int i = 0; i < m_n3964Waiting; ++i)
            sLog.AppendFormat(" %02X", m_sendBuf[static_cast<std::size_t>(i)]);
        g_logComm.Write(sLog);
        WritePort(m_sendBuf.data(), m_n3964Waiting);
        m_nLineLen = 0;
        m_n3964Waiting = 0;
        return;
    }
    if (m_n3964State == 1 && pBuf[0] == DLE)
    {
        m_n3964State = 2;
        if (nLen >= 2 && pBuf[1] == STX)
            m_n3964State = 3;
        m_nLineLen = 0;
    }
    if (m_n3964State == 2 && pBuf[0] == STX)
        m_n3964State = 3;
    static const BYTE s_dle = DLE;
    if (m_n3964State == 3)
    {
        g_logComm.Write("PC : 3964R  DLE auf STX");
        WritePort(&s_dle, 1);
        m_nLineLen = 0;
        m_byBcc = 0;
        m_bDle = 0;
        m_n3964State = 4;
    }
    else if (m_n3964State == 6)
    {
        g_logComm.Write("PC : 3964R  DLE ende senden");
        m_n3964State = 7;
        WritePort(&s_dle, 1);
    }
}

bool CProt_DP::Send3964R(const BYTE* pData, int nLen, bool bFlag)
{
    if (m_nProtocol != PROT_3964R || !pData || nLen <= 0 || nLen > BLOCK_MAX)
        return false;
    m_n3964State = 0;
    std::memcpy(m_sendBuf.data(), pData, static_cast<std::size_t>(nLen));
    m_n3964Waiting = nLen;
    const int nWords = bFlag ? 3 : (pData[0] == 0xFF ? nLen - 7 : nLen - 13);
    CString s;
    s.Format("PC : 3964R send data block %u bytes for %d DW\u00B4s", static_cast<unsigned>(nLen), nWords);
    g_logComm.Write(s);
    g_logComm.Write("PC : 3964R  STX");
    static const BYTE s_stx = STX;
    WritePort(&s_stx, 1);
    Pump();
    return true;
}

int CProt_DP::ParseHex(const char* pszText, int* pValues, int nMax)
{
    if (!pszText || !pValues || nMax <= 0)
        return 0;
    int nCount = 0;
    int nValue = 0;
    int nDigits = 0;
    for (const char* p = pszText; *p; ++p)
    {
        const char c = *p;
        int nDigit = -1;
        if (c >= '0' && c <= '9')
            nDigit = c - '0';
        else if (c >= 'A' && c <= 'F')
            nDigit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            nDigit = c - 'a' + 10;
        const bool bEnds = (c == ' ' && nDigits > 0) || (nDigit >= 0 && nDigits == 4);
        if (bEnds)
        {
            pValues[nCount++] = nValue;
            nValue = 0;
            nDigits = 0;
            if (nCount == nMax)
                return nCount;
            continue; // a fifth digit is not taken
        }
        if (nDigit >= 0)
        {
            nValue = nValue * 16 + nDigit;
            ++nDigits;
        }
    }
    if (nDigits > 0)
        pValues[nCount++] = nValue;
    return nCount;
}

int CProt_DP::FindCmdWord(const char* pszText)
{
    if (!pszText)
        return -1;
    const std::string up = ToUpperText(pszText);
    for (int i = 0; i < 50 && g_szCmdWords[i] && *g_szCmdWords[i]; ++i)
        if (up.rfind(ToUpperText(g_szCmdWords[i]), 0) == 0)
            return 1;
    return -1;
}
