#include "link/modbus_rtu.h"

#include "framework/crc16.h"

#include <algorithm>
#include <cstring>

namespace NModbus
{

namespace
{
WORD Crc(const BYTE* p, int n)
{
    NLib::CCrc16 crc(0xFFFF);
    for (int i = 0; i < n; ++i)
        crc.AddByte(p[i]);
    return crc.Get();
}

// The length of a reply, read from what has arrived by its function code: 0 while it cannot
// be told yet; all bytes for a function this window does not know.
int NeededLength(const BYTE* p, int n)
{
    if (n < 2)
        return 0;
    if (p[1] & 0x80)
        return 5;
    switch (p[1])
    {
    case FN_READ_HOLDING:
    case FN_READ_INPUT:
        return n < 3 ? 0 : 3 + p[2] + 2;
    case FN_WRITE_COIL:
    case FN_WRITE_REGISTER:
        return REQ_LEN;
    default:
        return n < 4 ? 0 : n;
    }
}
} // namespace

void BuildRequest(BYTE (&req)[REQ_LEN], BYTE bySlave, BYTE byFunc, WORD wReg, WORD wValue)
{
    req[0] = bySlave;
    req[1] = byFunc;
    req[2] = static_cast<BYTE>(wReg >> 8);
    req[3] = static_cast<BYTE>(wReg & 0xFF);
    req[4] = static_cast<BYTE>(wValue >> 8);
    req[5] = static_cast<BYTE>(wValue & 0xFF);
    const WORD crc = Crc(req, 6);
    req[6] = static_cast<BYTE>(crc & 0xFF);
    req[7] = static_cast<BYTE>(crc >> 8);
}

bool CoilValue(unsigned nValue, WORD& wCoil)
{
    if (nValue == 0)
        wCoil = 0;
    else if (nValue == 1 || nValue == COIL_ON)
        wCoil = COIL_ON;
    else
        return false;
    return true;
}

CReply CheckReply(const BYTE* pData, int nLen, const BYTE (&req)[REQ_LEN])
{
    CReply r;
    if (!pData || nLen <= 0)
        return r;
    // A two-wire line brings the request back first. A write is answered with the request's
    // own bytes, so 8 such bytes alone are the answer to a write and only the echo of a read.
    const BYTE byFunc = req[1];
    const bool bWrite = byFunc == FN_WRITE_COIL || byFunc == FN_WRITE_REGISTER;
    if (nLen >= REQ_LEN && std::memcmp(pData, req, REQ_LEN) == 0 && (nLen > REQ_LEN || !bWrite))
        r.nEcho = REQ_LEN;
    const BYTE* p = pData + r.nEcho;
    const int n = nLen - r.nEcho;
    r.nLen = n;
    if (n == 0)
        return r;
    r.nSlave = p[0];
    const int nNeed = NeededLength(p, n);
    if (nNeed == 0 || n < nNeed)
    {
        r.result = CReply::Short;
        return r;
    }
    if (Crc(p, nNeed - 2) != static_cast<WORD>(p[nNeed - 2] | (p[nNeed - 1] << 8)))
    {
        r.result = CReply::BadCrc;
        return r;
    }
    r.nFunc = p[1] & 0x7F;
    // An exception answers the request only when it names the function asked.
    if ((p[1] & 0x80) && r.nFunc == byFunc)
    {
        r.nException = p[2];
        r.result = CReply::Exception;
        return r;
    }
    if (n > nNeed)
    {
        r.result = CReply::Long;
        return r;
    }
    if (r.nFunc != byFunc || (p[1] & 0x80))
    {
        r.result = CReply::OtherFunc;
        return r;
    }
    if (byFunc == FN_READ_HOLDING || byFunc == FN_READ_INPUT)
    {
        r.nCount = p[2] / 2;
        // A reply with a sound CRC may still hold fewer (or more) registers than were asked.
        if (p[2] != 2 * ((req[4] << 8) | req[5]))
        {
            r.result = CReply::Count;
            return r;
        }
        for (int i = 0; i + 1 < p[2]; i += 2)
            r.regs.push_back(static_cast<WORD>((p[3 + i] << 8) | p[4 + i]));
    }
    r.result = CReply::Ok;
    return r;
}

int ExpectedLength(const BYTE* pData, int nLen, const BYTE (&req)[REQ_LEN])
{
    if (!pData || nLen <= 0)
        return 0;
    const BYTE byFunc = req[1];
    const bool bWrite = byFunc == FN_WRITE_COIL || byFunc == FN_WRITE_REGISTER;
    // The start of the request coming back on a two-wire line cannot be told from a reply yet.
    const int nSame = std::min(nLen, REQ_LEN);
    if (std::memcmp(pData, req, static_cast<std::size_t>(nSame)) == 0 &&
        (nLen < REQ_LEN || (bWrite && nLen == REQ_LEN)))
        return 0;
    const int nEcho = nLen > REQ_LEN && std::memcmp(pData, req, REQ_LEN) == 0 ? REQ_LEN : 0;
    const BYTE* p = pData + nEcho;
    if (nLen - nEcho < 2)
        return 0;
    if (p[1] & 0x80)
        return nEcho + 5;
    if (p[1] != byFunc)
        return 0;
    if (bWrite)
        return nEcho + REQ_LEN;
    return nEcho + 5 + 2 * ((req[4] << 8) | req[5]);
}

const char* ExceptionText(int nCode)
{
    switch (nCode)
    {
    case 1:
        return "unzulässige Funktion";
    case 2:
        return "unzulässige Datenadresse";
    case 3:
        return "unzulässiger Datenwert";
    case 4:
        return "Fehler im Gerät";
    case 5:
        return "Auftrag angenommen, in Arbeit";
    case 6:
        return "Gerät beschäftigt";
    default:
        return "";
    }
}

} // namespace NModbus
