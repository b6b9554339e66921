// MODBUS-RTU telegrams of the MODBUS test window: the 8-byte requests of functions 3 to 6 with
// their CRC-16, and the check of a reply as it arrived on the line (with or without the echo of
// the request that a two-wire RS485 line brings back).
#pragma once

#include "platform/base/wintypes.h"

#include <vector>

namespace NModbus
{

inline constexpr int REQ_LEN = 8;
inline constexpr int SLAVE_MIN = 1;   // 0 is the broadcast address: no unit answers it
inline constexpr int SLAVE_MAX = 247; // 248 to 255 are reserved
inline constexpr int READ_MAX = 125;  // registers one read may ask for
inline constexpr WORD COIL_ON = 0xFF00;

enum EFunc
{
    FN_READ_HOLDING = 3,
    FN_READ_INPUT = 4,
    FN_WRITE_COIL = 5,
    FN_WRITE_REGISTER = 6,
};

// Slave address, function, register and count (3, 4) or value (5, 6), then the CRC-16 (start
// value 0xFFFF) low byte first.
void BuildRequest(BYTE (&req)[REQ_LEN], BYTE bySlave, BYTE byFunc, WORD wReg, WORD wValue);

// The value a coil is forced with: 0 off, 1 or 0xFF00 on; false for any other value.
bool CoilValue(unsigned nValue, WORD& wCoil);

struct CReply
{
    enum EResult
    {
        Ok,
        Empty,     // nothing but the echo of the request (or nothing at all)
        Short,     // fewer bytes than the reply needs
        Long,      // more bytes than the reply needs
        BadCrc,    // the CRC does not match
        Exception, // the unit refused the request: function | 0x80 and an exception code
        OtherFunc, // a function other than the one asked (also an exception of another function)
        Count,     // a read answered with another number of registers than asked
    };
    EResult result = Empty;
    int nEcho = 0;   // bytes of the echoed request in front of the reply
    int nLen = 0;    // bytes of the reply, without the echo
    int nSlave = -1; // the reply's slave address
    int nFunc = -1;  // its function code (without the exception bit)
    int nException = 0;
    int nCount = 0;         // registers in a reply to function 3 or 4
    std::vector<WORD> regs; // the registers of a reply to function 3 or 4
};

// Checks the bytes received after the request req.
CReply CheckReply(const BYTE* pData, int nLen, const BYTE (&req)[REQ_LEN]);

// The bytes (the echo of the request included) that complete the reply to req, as far as the
// bytes received tell it: a read needs 5 bytes and 2 a register asked, a write 8, an exception
// 5. 0 while it cannot be told yet (too few bytes, 8 bytes that are either the echo of a write
// or its whole answer, another function).
int ExpectedLength(const BYTE* pData, int nLen, const BYTE (&req)[REQ_LEN]);

// The German name of an exception code (empty for an unknown one).
const char* ExceptionText(int nCode);

} // namespace NModbus
