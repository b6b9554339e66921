// The protocol engine: answer dispatch, protocol switch, orderly end of the connection, the
// receive side of MODBUS-RTU and 3964R with the 3964R line procedure, and two text helpers.
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "platform/base/clock.h"
#include "platform/serial/serialport.h"

#include <cstring>

namespace
{
constexpr BYTE STX = 0x02;
constexpr BYTE ETX = 0x03;
constexpr BYTE DLE = 0x10;

bool IsAlnum(char32_t c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80;
}

// "OK" as a word of its own: not inside another word ("BROKEN", "TOKEN").
bool HasOkWord(const CString& sUpper)
{
    for (int pos = sUpper.Find("OK"); pos >= 0; pos = sUpper.Find("OK", pos + 1))
    {
        const bool bStart = pos == 0 || !IsAlnum(sUpper.GetAt(pos - 1));
        const bool bEnd = pos + 2 >= sUpper.GetLength() || !IsAlnum(sUpper.GetAt(pos + 2));
        if (bStart && bEnd)
            return true;
    }
    return false;
}

// Decimal digits from pos up to the first non-digit (kept below 10^9).
int ReadDecimal(const CString& s, int pos)
{
    int n = 0;
    for (int i = pos; i < s.GetLength() && n < 100000000; ++i)
    {
        const char32_t c = s.GetAt(i);
        if (c < '0' || c > '9')
            break;
        n = n * 10 + static_cast<int>(c - '0');
    }
    return n;
}

// The firmware number a * 10000 + b * 100 + c of a line "a.b.c..."; false without that pattern.
bool ReadVersion(const CString& s, int& nVersion)
{
    const int p1 = s.Find('.');
    if (p1 != 1 && p1 != 2)
        return false;
    const int p2 = s.Find('.', p1 + 1);
    if (p2 < 0 || p2 >= 6)
        return false;
    const long long v =
        static_cast<long long>(ReadDecimal(s, 0)) * 10000 + ReadDecimal(s, p1 + 1) * 100LL + ReadDecimal(s, p2 + 1);
    nVersion = v > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(v);
    return true;
}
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
    bool bOkSeen = false;
    bool bComplete = false;
    int nKind = 0;
    for (int n = m_nRecvPending; n > 0 && m_nRecvPending > 0; --n)
    {
        const CString sLine = m_recv[m_nRecvOut].sText;
        CString sUp(ToUpperText(sLine.Str()));
        nKind = 0;
        if ((HasOkWord(sUp) || sUp.Find("WRONG COMMAND") >= 0) && TakesAnswer(cur, sLine))
            bOkSeen = true;

        int pos = sUp.Find(" CONTROLLER VERSION");
        if (pos < 0)
            pos = sUp.Find(" ZENTRALE VERSION ");
        if (pos >= 0 && pos < 8)
        {
            m_bLinkUp = 1;
            m_busState.m_bPortA = 0;
            m_busState.m_bPortB = 0;
            if (m_pApp)
                m_pApp->ShowStatusReport("Neustart der Zentraleneinheit !");
            g_logUserInfo.Write("Neustart der Zentraleneinheit !!!");
            if (m_pZntr)
            {
                m_pZntr->OnZntrRestart();
                m_pZntr->SetUnitProject(CString());
            }
        }

        pos = sUp.Find("PROJECT : ");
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

        if (m_pZntr)
        {
            m_pZntr->OnFoundModule(sUp);
            m_pZntr->OnFoundIOMsg(sUp);
            m_pZntr->OnRequestAnswer(sUp, cur.bSent ? cur.sLine : CString());
        }

        m_nRecvOut = (m_nRecvOut + 1) % RECV_LINES;
        --m_nRecvPending;
        if (bOkSeen)
            bComplete = true;

        switch (cur.nReqCode)
        {
        case 0:
            if (sUp.Find("PONG") >= 0)
                m_bLinkUp = 1;
            bComplete = true;
            break;
        case 1:
            if (cur.pResult)
            {
                *cur.pResult = 0;
                if (ReadVersion(sUp, *cur.pResult))
                {
                    bComplete = true;
                    if (m_pZntr)
                        m_pZntr->SetPollCountdown(20);
                }
            }
            nKind = 8;
            break;
        case 2:
            if (TakesAnswer(cur, sLine))
                bComplete = true;
            nKind = 4;
            break;
        case 3:
        case 7:
        case 8:
        case 10:
        case 32:
        case 34:
            if (TakesAnswer(cur, sLine))
                bComplete = true;
            break;
        case 9:
            bComplete = true;
            m_bOpen = 0;
            break;
        case 30:
            if (TakesAnswer(cur, sLine))
            {
                if (m_pZntr)
                {
                    m_pZntr->SetUnitProject(sUp);
                    m_pZntr->SetProjectName(m_pApp ? m_pApp->GetProjectName() : CString(), false);
                }
                bComplete = true;
            }
            break;
        case 36:
            if (TakesAnswer(cur, sLine))
            {
                if (m_pZntr)
                    m_pZntr->SetUnitSerial(sUp);
                bComplete = true;
            }
            break;
        default:
            break;
        }
    }

    if (m_pWchn)
        m_pWchn->OnLine(m_sLastLine, nKind != 0 ? nKind : (m_nMode == MODE_WAIT ? 1 : 2));

    if (bComplete)
    {
        m_nTimeouts = 0;
        if (m_pZntr)
            m_pZntr->OnCmdDone(cur.nReqCode);
        cur.nReqCode = 0;
    }
    return bComplete;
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
        {
            if (m_pZntr)
                m_pZntr->SendLoglevel(0, false);
            SendText(10, "quit");
        }
        else
            m_nDiscCount = 10;
        break;
    }
    return m_bLinkUp;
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

void CProt_DP::Receive3964R(const BYTE* pBuf, int nLen)
{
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
