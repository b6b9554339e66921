// A serial port without a device for headless tests: records what is written, reads what the
// test feeds, and can be told to fail opens and writes.
#pragma once

#include "platform/serial/serialport.h"

#include <string>
#include <string_view>
#include <vector>

namespace NTest
{

class CFakeSerialPort : public NPlat::ISerialPort
{
  public:
    NPlat::EOpenResult Open(int nPort) override;
    void Close() override;
    bool IsOpen() const override
    {
        return m_bOpen;
    }
    bool Setup(int nBaud, int nDataBits, NPlat::EParity parity, int nStopBits) override;
    int GetBaud() const override
    {
        return m_nBaud;
    }
    int GetDataBits() const override
    {
        return m_nDataBits;
    }
    NPlat::EParity GetParity() const override
    {
        return m_parity;
    }
    bool ParityRefused() const override
    {
        return m_bParityRefused;
    }
    bool Write(const void* pData, int nLen, int nTimeoutMs = 1000) override;
    int Read(void* pBuf, int nMax) override;
    void SetEventTarget(HWND hWnd) override
    {
        m_hTarget = hWnd;
    }
    CString GetDevice() const override
    {
        return NPlat::SerialDeviceName(m_nPort);
    }
    CString GetLastError() const override
    {
        return {};
    }

    // --- test side ---
    // Result of the next opens.
    void SetOpenResult(NPlat::EOpenResult r)
    {
        m_openResult = r;
    }
    // The next n writes fail.
    void FailWrites(int n)
    {
        m_nFailWrites = n;
    }
    // Setup reports a refused parity (as a pseudo-terminal does).
    void RefuseParity(bool b)
    {
        m_bRefuseParity = b;
    }
    // Bytes the device sends; Deliver also sends the receive events to the target at once
    // (one per read, while the target reads).
    void Feed(std::string_view bytes)
    {
        m_input.append(bytes);
    }
    void Deliver(std::string_view bytes);

    // Every successful write, in order, and all written bytes in one text.
    const std::vector<std::string>& Writes() const
    {
        return m_writes;
    }
    std::string Written() const;
    void ClearWrites()
    {
        m_writes.clear();
    }
    int OpenedPort() const
    {
        return m_nPort;
    }
    int SetupCount() const
    {
        return m_nSetups;
    }

  private:
    bool m_bOpen = false;
    int m_nPort = 0;
    int m_nBaud = 0;
    int m_nDataBits = 0;
    NPlat::EParity m_parity = NPlat::EParity::None;
    bool m_bParityRefused = false;
    bool m_bRefuseParity = false;
    int m_nSetups = 0;
    NPlat::EOpenResult m_openResult = NPlat::EOpenResult::Ok;
    int m_nFailWrites = 0;
    HWND m_hTarget = nullptr;
    std::string m_input;
    std::vector<std::string> m_writes;
};

} // namespace NTest
