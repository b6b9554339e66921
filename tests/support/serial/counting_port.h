// The program's serial port on a real device that counts the bytes written to the device and
// read from it, so that a test can tell what is still on its way to or from the far end.
#pragma once

#include "platform/serial/serialport.h"

#include <cstdint>

namespace NTest
{

class CCountingPort : public NPlat::CSerialPort
{
  public:
    bool Write(const void* pData, int nLen, int nTimeoutMs = 1000) override
    {
        const bool bOk = CSerialPort::Write(pData, nLen, nTimeoutMs);
        if (bOk)
            m_nWritten += nLen;
        return bOk;
    }
    int Read(void* pBuf, int nMax) override
    {
        const int n = CSerialPort::Read(pBuf, nMax);
        m_nRead += n;
        return n;
    }
    // Bytes of the writes that went out whole, and bytes read, since the port was made.
    std::int64_t BytesWritten() const
    {
        return m_nWritten;
    }
    std::int64_t BytesRead() const
    {
        return m_nRead;
    }

  private:
    std::int64_t m_nWritten = 0;
    std::int64_t m_nRead = 0;
};

} // namespace NTest
