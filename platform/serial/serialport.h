// The serial port of the program: an interface (so tests can use a fake) and the port over
// QSerialPort on the user-interface thread. Port number n opens the device named by the
// environment variable TVX_COM<n>, else /dev/ttyS<n-1>.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/seam.h"
#include "platform/base/wintypes.h"

#include <memory>

namespace NPlat
{

enum class EParity
{
    None,
    Even,
    Odd,
};

enum class EOpenResult
{
    Ok,
    InUse,  // the device is held by another program (or another open)
    Failed, // missing device or any other failure
};

// The most received bytes the port keeps for the program to read: four times the longest answer
// of the protocol (a read-back of 33,000 bytes). When more arrive before the program reads, the
// oldest are dropped and every drop is reported through SerialLog: the first at once, further
// ones of the same second together when the second is over (or when the port closes).
inline constexpr int SERIAL_READ_BUFFER_MAX = 131072;

// Posted to the event target per port event: wParam = MAKELONG(event bits, error code).
inline constexpr UINT WM_SERIAL_EVENT = WM_APP + 0x0530;
inline constexpr WORD SERIAL_EV_RECV = 0x0001;  // data arrived
inline constexpr WORD SERIAL_EV_ERROR = 0x0080; // the device reported an error (high word: code)

class ISerialPort
{
  public:
    virtual ~ISerialPort() = default;

    // Opens port n (1..99); an open port is closed first.
    virtual EOpenResult Open(int nPort) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Line settings without handshake. A parity the device cannot carry is recorded as asked
    // and reported by ParityRefused(); that alone does not fail.
    virtual bool Setup(int nBaud, int nDataBits, EParity parity, int nStopBits) = 0;
    virtual int GetBaud() const = 0;
    virtual int GetDataBits() const = 0;
    virtual EParity GetParity() const = 0;
    virtual bool ParityRefused() const = 0;
    // Writes the whole buffer; false when it could not be written within the time-out.
    virtual bool Write(const void* pData, int nLen, int nTimeoutMs = 1000) = 0;
    // Reads up to nMax bytes that have arrived; 0 when none.
    virtual int Read(void* pBuf, int nMax) = 0;
    // Window that receives WM_SERIAL_EVENT (nullptr: none).
    virtual void SetEventTarget(HWND hWnd) = 0;
    // Device path of the last open, and the text of the last failure.
    virtual CString GetDevice() const = 0;
    virtual CString GetLastError() const = 0;
};

// What the port reports for the communication log (the bytes it dropped). The application
// installs a handler that writes the line there; without one it is a warning of the Qt log
// category "tvx.serial".
using SerialLogHandler = CSeam<void(const CString&)>::Handler;
void SerialLog(const CString& line);
SerialLogHandler SetSerialLogHandler(SerialLogHandler handler);

// The device that port n stands for.
CString SerialDeviceName(int nPort);

// "EVEN", "ODD" or "NO".
const char* ParityName(EParity parity);

class CSerialPort : public ISerialPort
{
  public:
    CSerialPort();
    ~CSerialPort() override;
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    EOpenResult Open(int nPort) override;
    void Close() override;
    bool IsOpen() const override;
    bool Setup(int nBaud, int nDataBits, EParity parity, int nStopBits) override;
    int GetBaud() const override;
    int GetDataBits() const override;
    EParity GetParity() const override;
    bool ParityRefused() const override;
    bool Write(const void* pData, int nLen, int nTimeoutMs = 1000) override;
    int Read(void* pBuf, int nMax) override;
    void SetEventTarget(HWND hWnd) override;
    CString GetDevice() const override;
    CString GetLastError() const override;

  private:
    struct Impl;
    std::unique_ptr<Impl> m_p;
};

} // namespace NPlat
