// The CRC-16 of MODBUS (reflected polynomial 0xA001), table-driven, with a start value chosen
// by the caller: 0xFFFF for MODBUS frames, 0 for uploads and the tagged-field code.
#pragma once

#include "platform/base/wintypes.h"

namespace NLib
{

class CCrc16
{
  public:
    explicit CCrc16(WORD wStart) : m_wReg(wStart)
    {
    }

    void AddByte(BYTE b);
    // Feeds a zero byte and then the word's low byte; the high byte does not enter.
    void AddWord(WORD w);

    WORD Get() const
    {
        return m_wReg;
    }
    BYTE GetLow() const
    {
        return static_cast<BYTE>(m_wReg & 0xFF);
    }
    BYTE GetHigh() const
    {
        return static_cast<BYTE>(m_wReg >> 8);
    }

  private:
    WORD m_wReg;
};

} // namespace NLib
