// The central-unit manager reads the unit's lines: the answer record, the bus texts with the
// module lines, power supplies and the status record, the read-back data, the I/O answers
// and the I/O change lines. A line whose numbers do not fit the tables they index, or whose
// words are not hexadecimal, is logged and changes nothing.
#include "framework/crc16.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "link/prot_dp.h"
#include "link/zntr_lines.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "platform/db/daoexception.h"
#include "project/mldr_mngr.h"

#include <algorithm>
#include <cstring>

using NZntrLine::ParseDecimal;
using NZntrLine::ReadDecimal;

namespace
{
bool StartsNoCase(const CString& s, const char* pszPrefix)
{
    const std::size_t n = std::strlen(pszPrefix);
    return s.Str().size() >= n && CString(s.Str().substr(0, n)).CompareNoCase(pszPrefix) == 0;
}

// The number that the text holds from pos on, blanks in front of it aside.
bool NumberFrom(const CString& s, int pos, int& n)
{
    while (s.GetAt(pos) == ' ')
        ++pos;
    return ReadDecimal(s, pos, 9, n);
}

bool IsDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

// The end of the serial field that stands from pos on: cEnd, the character the line puts behind
// it, a ":" or a blank, or the line's end.
int SerialEnd(const CString& s, int pos, char32_t cEnd)
{
    while (pos < s.GetLength() && s.GetAt(pos) != ' ' && s.GetAt(pos) != ':' && s.GetAt(pos) != cEnd)
        ++pos;
    return pos;
}

DWORD HexOrZero(const CString& s)
{
    DWORD w = 0;
    return NZntrLine::ParseHexWord(s, w) ? w : 0;
}
} // namespace

CProt_DP::CBusState& CZntrMngr::BusState()
{
    // Without an engine the state goes nowhere.
    static CProt_DP::CBusState s_none;
    return g_pProt ? g_pProt->BusState() : (s_none = CProt_DP::CBusState{});
}

void CZntrMngr::Ignored(const char* pszWhat, const CString& sLine) const
{
    g_logComm.Write(CString("QMT: ") + pszWhat + " ignored: " + sLine);
}

// ---------------------------------------------------------------------------------------------
// Answer record

void CZntrMngr::MsgToRec(const CString& sLine, CZntrMsg& rec)
{
    rec = CZntrMsg{};
    // Every field the branches below leave untouched keeps its default, so one record never
    // carries values over from the previous line.
    const int b = sLine.Find('[');
    const int e = sLine.Find(']');
    int n = 0;
    // The request number is read from between the first "[" and the first "]" on any line, not
    // only on request lines; at least one character must stand between them, so "[]" leaves nReqNr
    // at its default.
    if (b >= 0 && e >= b + 2 && ParseDecimal(sLine.Mid(b + 1, e - b - 1), n))
        rec.nReqNr = n;
    if (sLine.IsEmpty())
        return;
    rec.sText = sLine;

    if (sLine.GetAt(0) == '[')
    {
        rec.nKind = CZntrMsg::eRequest;
        // The rest starts two places behind the "]", past "] ". For "[12] io 003", nReqNr is 12,
        // sRest is "io 003", the sub-kind is 1 and the number is 3. Without a "]" the rest is
        // empty and no sub-kind is set.
        const CString sRest = e >= 0 ? sLine.Mid(e + 2) : CString();
        if (StartsNoCase(sRest, "io") && ReadDecimal(sRest, 3, 3, n))
        {
            rec.nSubKind = 1;
            rec.nNumber = n;
        }
        else if (StartsNoCase(sRest, "update") && ReadDecimal(sRest, 7, 3, n))
        {
            rec.nSubKind = 2;
            rec.nNumber = n;
        }
        return;
    }
    // This takes only three digits followed by a ":" on a line longer than 13 characters. For
    // "001: 0000101.    TIRL", SerialEnd stops at the "." at index 12, so the serial is "0000101",
    // and Mid(13, 8) gives "    TIRL", which trims to "TIRL".
    if (sLine.GetLength() > 13 && ReadDecimal(sLine, 0, 3, n) && sLine.GetAt(2) >= '0' && sLine.GetAt(2) <= '9' &&
        sLine.GetAt(1) >= '0' && sLine.GetAt(1) <= '9' && sLine.GetAt(3) == ':')
    {
        // "001: 0000101.    TIRL": the serial is its whole field, so that one of other places
        // than the unit writes is not cut to another module's number (NMldr::SnrFromUnit refuses
        // it); the type, right-aligned in 8 places, stands behind the point.
        rec.nKind = CZntrMsg::eModule;
        rec.nNumber = n;
        const int e = SerialEnd(sLine, 5, '.');
        rec.sSerial = sLine.Mid(5, e - 5);
        rec.sType = sLine.Mid(e + 1, 8);
        rec.sType.TrimLeft(" ");
        return;
    }
    if (StartsNoCase(sLine, "SN "))
    {
        // "SN 0012345: E002.01=1": the serial's whole field up to the ":", then ": ", the letter,
        // the bus position up to the ".", the I/O number up to the "=" and the value.
        rec.nKind = CZntrMsg::eSerial;
        // For "SN 0012345: E002.01=1", the serial runs from index 3 to the ":" at 10, and the
        // letter "E" is at 12. The "." is at 16, so the number is 2; the "=" is at 19, so nIoNr is
        // 1 and nValue is 1. Without a "." behind the letter, all three numbers keep their
        // defaults.
        const int e = SerialEnd(sLine, 3, ':');
        rec.sSerial = sLine.Mid(3, e - 3);
        const int l = e + 2;
        rec.sLetter = sLine.Mid(l, 1);
        const int d = sLine.Find('.', l + 1);
        if (d > l)
        {
            ReadDecimal(sLine, l + 1, 9, rec.nNumber);
            const int q = sLine.Find('=');
            if (q > d)
                ReadDecimal(sLine, d + 1, 9, rec.nIoNr);
            if (q >= 0)
                ReadDecimal(sLine, q + 1, 1, rec.nValue);
        }
        return;
    }
    if (StartsNoCase(sLine, "I:"))
    {
        rec.nKind = CZntrMsg::eIoState;
        // Both words stand at fixed places, the inputs at 2 to 9 and the outputs at 13 to 20. A
        // field that is not hex reads as 0, so it looks the same as a module with no bits set.
        rec.nInputs = HexOrZero(sLine.Mid(2, 8));
        rec.nOutputs = HexOrZero(sLine.Mid(13, 8));
        return;
    }
    // The tests run in this order and the first match wins. "off " and "on " need the blank behind
    // them. PONG and ping must be the whole line, in any case. Any other line becomes plain text.
    if (StartsNoCase(sLine, "OK"))
        rec.nKind = CZntrMsg::eOk;
    else if (StartsNoCase(sLine, "off "))
        rec.nKind = CZntrMsg::eOnOff;
    else if (StartsNoCase(sLine, "on "))
    {
        rec.nKind = CZntrMsg::eOnOff;
        rec.nOnOff = 1;
    }
    else if (StartsNoCase(sLine, "ERROR") || StartsNoCase(sLine, "external access disabled"))
        rec.nKind = CZntrMsg::eError;
    else if (sLine.CompareNoCase("PONG") == 0)
        rec.nKind = CZntrMsg::ePong;
    else if (sLine.CompareNoCase("ping") == 0)
        rec.nKind = CZntrMsg::ePing;
    else if (StartsNoCase(sLine, "MAINTENANCE"))
        rec.nKind = CZntrMsg::eMaint;
    else
        rec.nKind = CZntrMsg::eText;
}

// ---------------------------------------------------------------------------------------------
// Bus texts, module lines, power supplies, status record

void CZntrMngr::OnFoundModule(const CString& sLine)
{
    // Each handler tests the line itself, so one line may be taken by several of them. The module
    // line and the bus texts are always offered the line; the supply and status handlers get it
    // only when they recognise it.
    OnModuleLine(sLine);
    OnBusTexts(sLine);
    if (NZntrLine::IsSupplyLine(sLine))
        OnSupplyLine(sLine);
    if (NZntrLine::IsStatusRecord(sLine))
        OnStatusRecord(sLine);
}

void CZntrMngr::OnModuleLine(const CString& sLine)
{
    NZntrLine::CModuleLine m;
    if (!NZntrLine::IsModuleLine(sLine, m))
        return;
    // GetMldr gives no slot for a position outside the table, and such a line is logged.
    CMldrSlot* pSlot = GetMldr(m.nBus);
    if (!pSlot)
    {
        Ignored("module line", sLine);
        return;
    }
    CProt_DP::CBusState& bus = BusState();
    pSlot->SetSerialNr(m.nSerial);
    pSlot->SetModuleType(m.sType);
    pSlot->m_bPresent = 1;
    if (m_pHost)
        m_pHost->TakeSlotState(m.nBus);

    // A module line counts as proof that the bus is being reported and that the link is up.
    m_nBusBuild = eBusReported;
    m_byPhase |= PHASE_BUS_BUILD;
    m_bConnected = 1;
    if (g_pProt)
        g_pProt->SetLinkUp(1);
    // The module count grows to the highest position seen and never shrinks here.
    bus.m_nModules = std::max(bus.m_nModules, m.nBus);

    const std::int64_t now = NPlat::Now();
    // Two lines less than 15 clock units apart are read as one run. A rising run counts from port
    // A, so segA is the last position. A falling run counts from the far end: with 20 modules and
    // lines for 20, 19 and 18, segB becomes 20 - 18 + 1 = 3. After a build start m_nPrevBus is 0,
    // so a first line for bus 1 counts as port A.
    if (now - m_tPrevBus < 15)
    {
        if (m.nBus == m_nPrevBus + 1)
        {
            bus.m_bPortA = 1;
            bus.m_nSegA = m.nBus;
        }
        else if (m.nBus == m_nPrevBus - 1)
        {
            bus.m_bPortB = 1;
            bus.m_nSegB = bus.m_nModules - m.nBus + 1;
        }
        bus.m_nReached = bus.m_nSegA + bus.m_nSegB;
        // The presence set at the slot above is rebuilt from the segments, so a position outside
        // both segments is cleared again.
        MarkPresent();
    }
    m_nPrevBus = m.nBus;
    if (m_pHost)
        m_pHost->UpdateMldr(m.nBus);
    // The time is taken only after the comparison, so the gap is always measured from the previous
    // line, even one that was not in a run.
    m_tPrevBus = now;
}

void CZntrMngr::OnBusTexts(const CString& sLine)
{
    CProt_DP::CBusState& bus = BusState();
    // A build start clears presence, ports and counters and restarts the run timing. This lets the
    // first module line that follows start a port A run.
    if (NZntrLine::IsBuildStart(sLine))
    {
        m_nBusBuild = eBusStarted;
        if (g_pProt)
        {
            g_pProt->SetIdleSec(0);
            g_pProt->SetTicks(1);
        }
        m_byPhase |= PHASE_BUS_BUILD;
        for (CMldrSlot& s : m_mldr)
            s.m_bPresent = 0;
        bus.m_bPortA = bus.m_bPortB = 0;
        m_nPrevBus = 0;
        bus.m_nModules = bus.m_nSegA = bus.m_nSegB = bus.m_nReached = 0;
        StatusReport("Busaufbau gestartet...");
        m_tPrevBus = NPlat::Now();
    }
    if (sLine.Find("BUS PORT A ACTIVATED") >= 0)
        bus.m_bPortA = 1;
    else if (sLine.Find("BUS PORT B ACTIVATED") >= 0)
        bus.m_bPortB = 1;
    if (NZntrLine::IsBuildEnd(sLine))
    {
        m_nBusBuild = eBusEnded;
        StatusReport("Busaufbau beendet");
        // The flag is set when the bus was reached from both ends, or when fewer or more positions
        // were reached than modules were counted. With 20 modules, 12 on A and 8 on B, both
        // segments are non-zero, so the flag is 1. With 20 on A and 0 on B, the flag is 0.
        m_bBuildFlag = (bus.m_nSegA != 0 && bus.m_nSegB != 0) || bus.m_nModules != bus.m_nReached ? 1 : 0;
        ResetMldrStates();
    }
    if (m_nBusBuild == eBusEnded)
    {
        // Segment counts are taken only after the build has ended.
        for (const char* pszSeg : {"SEGMENT A:", "SEGMENT B:"})
        {
            const int p = sLine.Find(pszSeg);
            if (p < 0)
                continue;
            // The count stands in front of the word MODULE.
            const int w = sLine.Find("MODULE", p);
            // The code walks back from "MODULE" over blanks, then over digits. In "SEGMENT A: 12
            // MODULE", k goes from 13 to 12 and then to 11, and ReadDecimal reads 12. pszSeg[8] is
            // the segment letter.
            int k = w - 1;
            while (k > p && sLine.GetAt(k) == ' ')
                --k;
            while (k > p && sLine.GetAt(k - 1) >= '0' && sLine.GetAt(k - 1) <= '9')
                --k;
            int n = 0;
            if (w < 0 || !ReadDecimal(sLine, k, 9, n) || n > MLDR_SLOTS)
            {
                Ignored("segment line", sLine);
                continue;
            }
            (pszSeg[8] == 'A' ? bus.m_nSegA : bus.m_nSegB) = n;
        }
    }
    if (sLine.Find("QUIT KEY PRESSED") >= 0)
        m_bBuildFlag = 0;
}

void CZntrMngr::OnSupplyLine(const CString& sLine)
{
    // The bus position stands in front of " SN ".
    const int s = sLine.Find(" SN ");
    int nBus = 0;
    if (s < 0)
        return;
    // The number begins 3 characters before " SN ", or earlier when it has more digits.
    int p = s - 3;
    while (p > 0 && IsDigit(sLine.GetAt(p)) && IsDigit(sLine.GetAt(p - 1)))
        --p;
    if (s < 3 || !NumberFrom(sLine, p, nBus) || nBus < 1 || nBus > m_nMldrCount)
    {
        Ignored("power supply line", sLine);
        return;
    }
    CMldrSlot& slot = m_mldr[static_cast<std::size_t>(nBus - 1)];
    if (sLine.Find("WIEDERHERGESTELLT") >= 0 || sLine.Find("REPAIRED") >= 0)
        slot.m_bSupplyFail = 0;
    // When a line holds both words, the failure wins because it is tested second.
    if (sLine.Find("AUSGEFALLEN") >= 0 || sLine.Find("BROKEN") >= 0)
        slot.m_bSupplyFail = 1;
    if (m_pHost)
    {
        m_pHost->TakeSlotState(nBus);
        m_pHost->UpdateMldr(nBus);
    }
}

void CZntrMngr::OnStatusRecord(const CString& sLine)
{
    std::vector<BYTE> b;
    // The bytes stand behind the first "]", or make up the whole line when there is none. Exactly
    // 16 data bytes and 2 check bytes are taken.
    if (!NZntrLine::ParseHexBytes(sLine.Mid(sLine.Find(']') + 1), b) || b.size() != 18)
    {
        Ignored("status record", sLine);
        return;
    }
    std::copy(b.begin(), b.end(), g_TransferBuf.begin() + READBACK_OFFSET);
    // The CRC is seeded with 0 and runs over bytes 0 to 15. Its high byte must equal byte 16 and
    // its low byte byte 17.
    NLib::CCrc16 crc(0);
    for (int i = 0; i < 16; ++i)
        crc.AddByte(b[static_cast<std::size_t>(i)]);
    if (crc.GetHigh() != b[16] || crc.GetLow() != b[17])
    {
        Ignored("status record with a wrong check", sLine);
        return;
    }
    // Records other than [STAT1] stop here, after the check.
    if (sLine.Find("[STAT1]") < 0)
        return;
    // The counts are big-endian words: bytes 0 and 20 give 20.
    const int nModules = b[0] * 256 + b[1];
    const int nSegA = b[2] * 256 + b[3];
    const int nSegB = b[4] * 256 + b[5];
    if (nModules > MLDR_SLOTS || nSegA > MLDR_SLOTS || nSegB > MLDR_SLOTS)
    {
        Ignored("status record with counts beyond the bus", sLine);
        return;
    }
    CProt_DP::CBusState& bus = BusState();
    bus.m_nModules = nModules;
    bus.m_nSegA = nSegA;
    bus.m_nSegB = nSegB;
    bus.m_nReached = nSegA + nSegB;
    // The low two bits of byte 6 are the high part of a 10-bit value, and the upper six bits form
    // a separate field. For 0x0D and 0x10 this gives 272 and field 3.
    bus.m_nStat67 = (b[6] & 3) * 256 + b[7];
    bus.m_nStat6Field = b[6] >> 2;
    bus.m_byStat[0] = b[8];
    bus.m_byStat[1] = b[9];
    bus.m_byStat[2] = b[10];
    // In byte 10, bit 0 means links off, bit 4 is port A and bit 5 is port B.
    bus.m_bPortA = (b[10] >> 4) & 1;
    bus.m_bPortB = (b[10] >> 5) & 1;
    bus.m_bStatBit7 = (b[10] >> 7) & 1;
    bus.m_bStatBit6 = (b[10] >> 6) & 1;
    bus.m_bStatBit2 = (b[10] >> 2) & 1;
    bus.m_bLinksOff = b[10] & 1;
    bus.m_bStatBit1 = (b[10] >> 1) & 1;
    bus.m_nStat11Lo = b[11] & 0x0F;
    bus.m_nStat11Hi = b[11] >> 4;
    bus.m_nStat1112 = b[11] * 256 + b[12];
    bus.m_nStat1213 = b[12] * 256 + b[13];
    MarkPresent();
    // Links found on that must be off are switched off again.
    m_wrtn.Owed().UnitReports(CWrtnOwed::eManual, bus.m_bLinksOff);
}

void CZntrMngr::MarkPresent()
{
    const CProt_DP::CBusState& bus = BusState();
    // Presence is rebuilt from the counts alone: positions 1 to segA, and the last segB positions
    // up to the module count. With 20 modules, 12 on A and 5 on B, positions 1 to 12 and 16 to 20
    // are present and 13 to 15 are absent. Clamping keeps every index inside the table.
    for (CMldrSlot& s : m_mldr)
        s.m_bPresent = 0;
    const int nModules = std::clamp(bus.m_nModules, 0, MLDR_SLOTS);
    for (int n = 1; n <= std::min(bus.m_nSegA, MLDR_SLOTS); ++n)
        m_mldr[static_cast<std::size_t>(n - 1)].m_bPresent = 1;
    for (int n = nModules; n > std::max(nModules - bus.m_nSegB, 0); --n)
        m_mldr[static_cast<std::size_t>(n - 1)].m_bPresent = 1;
}

void CZntrMngr::ResetMldrStates()
{
    // Only counted slots are cleared. The bus-build phase ends, and polling starts again from the
    // first slot with no passes made.
    for (int i = 0; i < std::min(m_nMldrCount, MLDR_SLOTS); ++i)
    {
        m_mldr[static_cast<std::size_t>(i)].m_bChanged = 0;
        m_mldr[static_cast<std::size_t>(i)].m_bAnswered = 0;
    }
    m_byPhase &= static_cast<BYTE>(~PHASE_BUS_BUILD);
    m_nPollCursor = 0;
    m_nPollPasses = 0;
}

// ---------------------------------------------------------------------------------------------
// Read-back data, I/O answers, I/O change lines

void CZntrMngr::OnFoundIOMsg(const CString& sLine)
{
    if (NZntrLine::IsReadBack(sLine))
        OnReadBack(sLine);
    if (NZntrLine::IsCrcLine(sLine))
    {
        DWORD w = 0;
        // The check value is taken from the last four characters.
        if (NZntrLine::ParseHexWord(sLine.Right(4), w))
            m_nReadBackCrc = static_cast<int>(w);
        else
            Ignored("check line", sLine);
    }
    const int b = sLine.Find('[');
    const int e = b > 0 ? sLine.Find(']', b + 1) : -1;
    const int i = sLine.Find("I:");
    // A line is an I/O answer when "I:" stands before a "[" that is not at the start, a "]"
    // follows that "[", and an "O:" is present.
    if (e > b && i >= 0 && i < b && sLine.Find("O:") > 0)
        OnIoAnswer(sLine);
    if (NZntrLine::IsChangeLine(sLine))
        OnIoChange(sLine);
}

void CZntrMngr::OnReadBack(const CString& sLine)
{
    const int e = sLine.Find(']');
    int n = 0;
    std::vector<BYTE> bytes;
    CString sData = sLine.Mid(e + 1);
    sData.TrimLeft(" ");
    // The block number stands between the first character and the "]". Block n holds 16 bytes at n
    // * 16, and the bytes must end inside the read-back area.
    if (!ParseDecimal(sLine.Mid(1, e - 1), n) || n >= 1000 || !NZntrLine::ParseHexBytes(sData, bytes) ||
        n * 16 + static_cast<int>(bytes.size()) > READBACK_SIZE)
    {
        Ignored("read-back line", sLine);
        return;
    }
    std::copy(bytes.begin(), bytes.end(), g_TransferBuf.begin() + READBACK_OFFSET + n * 16);
    // A data line clears the check value, so only a check line read after it sets the value again.
    m_nReadBackCrc = 0;
    // The length is the furthest end reached, so blocks may come in any order, but a block missing
    // inside that range does not shorten it.
    m_nReadBackLen = std::max(m_nReadBackLen, n * 16 + static_cast<int>(bytes.size()));
}

void CZntrMngr::OnIoAnswer(const CString& sLine)
{
    const int b = sLine.Find('[');
    const int e = sLine.Find(']', b + 1);
    const int i = sLine.Find("I:");
    const int o = sLine.Find("O:");
    int n = 0;
    DWORD nIn = 0;
    DWORD nOut = 0;
    // The request number indexes m_req, so it must be below REQ_SLOTS. Both words must be 8 hex
    // characters; the length test rejects a word cut short by the end of the line.
    if (!ParseDecimal(sLine.Mid(b + 1, e - b - 1), n) || n >= REQ_SLOTS ||
        !NZntrLine::ParseHexWord(sLine.Mid(i + 2, 8), nIn) || !NZntrLine::ParseHexWord(sLine.Mid(o + 2, 8), nOut) ||
        sLine.Mid(i + 2, 8).GetLength() != 8 || sLine.Mid(o + 2, 8).GetLength() != 8)
    {
        Ignored("I/O answer", sLine);
        return;
    }
    CReqSlot& r = m_req[n];
    // Module words answer a request for them only; another request's argument is no bus position.
    if (r.nNumber == n && r.nKind != eReqIo && r.nKind != eReqUpdate && r.nKind != eReqMldrIo)
    {
        Ignored("I/O answer to a request of another kind", sLine);
        return;
    }
    // A slot whose number equals the answer's number still waits for that answer. Setting it to -1
    // closes the slot. An answer that the slot is not waiting for sets -2 instead.
    if (r.nNumber == n)
    {
        r.nNumber = -1;
        r.bValid = 1;
        r.bError = 0;
        r.bLost = 0;
        if (g_pProt)
            g_pProt->SetQuietTicks(0);
        if (CMldrSlot* pSlot = GetMldr(r.nArg1))
        {
            // The unit made the answer after the request reached it: a change it reported
            // since the request was sent is newer than the answer, however late it comes.
            const DWORD nInputs = pSlot->m_nInputs;
            const DWORD nOutputs = pSlot->m_nOutputs;
            pSlot->SetInputsHex(sLine.Mid(i + 2, 8));
            pSlot->SetOutputsHex(sLine.Mid(o + 2, 8));
            // Change lines carry increasing order numbers. With a request of order 40 and a change
            // for input 3 given order 41, entry 2 is newer, so bit 2 keeps the value from before
            // the answer and the answer's bit is dropped.
            for (int nBit = 0; nBit < 32; ++nBit)
            {
                const DWORD nMask = DWORD(1) << nBit;
                if (pSlot->m_nInReported[nBit] > r.nOrder)
                    pSlot->m_nInputs = (pSlot->m_nInputs & ~nMask) | (nInputs & nMask);
                if (pSlot->m_nOutReported[nBit] > r.nOrder)
                    pSlot->m_nOutputs = (pSlot->m_nOutputs & ~nMask) | (nOutputs & nMask);
            }
            WriteProjectStates(r.nArg1);
            pSlot->m_bAnswered = 1;
        }
    }
    else
        r.nNumber = -2;
    // Any well-formed answer shows that the link is up, even one that no request is waiting for.
    m_bConnected = 1;
}

void CZntrMngr::OnIoChange(const CString& sLine)
{
    const int c = sLine.Find(':', sLine.Find("SN") + 2);
    const int d = sLine.Find('.', c + 1);
    const int q = sLine.Find('=', d + 1);
    // The letter is "E" for an input when it stands between the ":" and the "."; otherwise it is
    // "A". For "SN 0012345: A002.05=0", output 5 of bus 2 is switched off.
    int l = sLine.Find('E', c + 1);
    if (l < 0 || l > d)
        l = sLine.Find('A', c + 1);
    const bool bInput = sLine.GetAt(l) == 'E';
    int nBus = 0;
    int nIo = 0;
    int nValue = 0;
    // NumberFrom skips blanks behind the "="; any value other than 0 switches the bit on. I/O
    // numbers run from 1 to 32.
    if (l < 0 || l > d || !ParseDecimal(sLine.Mid(l + 1, d - l - 1), nBus) ||
        !ParseDecimal(sLine.Mid(d + 1, q - d - 1), nIo) || !NumberFrom(sLine, q + 1, nValue) || !IsValidBus(nBus) ||
        nIo < 1 || nIo > 32)
    {
        Ignored("I/O change line", sLine);
        return;
    }
    CMldrSlot& slot = m_mldr[static_cast<std::size_t>(nBus - 1)];
    if (bInput)
        slot.SetInputBit(nIo, nValue != 0);
    else
        slot.SetOutputBit(nIo, nValue != 0);
    (bInput ? slot.m_nInReported : slot.m_nOutReported)[nIo - 1] = ++m_nOrder;
    // The slot's state now comes from a change line, not from an answer.
    slot.m_bAnswered = 0;
    WriteProjectStates(nBus);
    if (m_pHost)
        m_pHost->UpdateMldr(nBus);
    m_bConnected = 1;
}

void CZntrMngr::WriteProjectStates(int nBus)
{
    if (!g_pMldrMngr)
        return;
    // A database error loses the stored states of this line, not the line.
    CString sError;
    // Database and framework exceptions are logged with the bus position. Other exceptions pass on
    // to the caller.
    try
    {
        g_pMldrMngr->UpdateIOtable(nBus);
        return;
    }
    catch (const CDaoException& e)
    {
        sError = e.GetDescription();
    }
    catch (const NLib::CExcp& e)
    {
        sError = e.GetText().ToCString();
    }
    CString s;
    s.Format("Zustände von Bus %d nicht gespeichert: %s", nBus, sError.GetString());
    g_logErrorAct.Write(s);
}
