#include "platform/serial/serialport.h"

#include "platform/base/clock.h"
#include "platform/base/msgtarget.h"

#include <QDeadlineTimer>
#include <QLoggingCategory>
#include <QSerialPort>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#if defined(Q_OS_UNIX)
#include <poll.h>
#include <termios.h>
#endif

namespace
{
Q_LOGGING_CATEGORY(lcSerial, "tvx.serial")

QSerialPort::Parity ToQt(NPlat::EParity p)
{
    switch (p)
    {
    case NPlat::EParity::Even:
        return QSerialPort::EvenParity;
    case NPlat::EParity::Odd:
        return QSerialPort::OddParity;
    case NPlat::EParity::None:
        break;
    }
    return QSerialPort::NoParity;
}

NPlat::CSeam<void(const CString&)> g_logSeam;
} // namespace

namespace NPlat
{

void SerialLog(const CString& line)
{
    g_logSeam.Call([](const CString& text) { qCWarning(lcSerial).noquote() << text.GetString(); }, line);
}

SerialLogHandler SetSerialLogHandler(SerialLogHandler handler)
{
    return g_logSeam.Set(std::move(handler));
}

CString SerialDeviceName(int nPort)
{
    const std::string var = "TVX_COM" + std::to_string(nPort);
    if (const char* dev = std::getenv(var.c_str()); dev && *dev)
        return CString(dev);
#if defined(Q_OS_WIN)
    return CString("\\\\.\\COM" + std::to_string(nPort));
#else
    return CString("/dev/ttyS" + std::to_string(nPort - 1));
#endif
}

const char* ParityName(EParity parity)
{
    switch (parity)
    {
    case EParity::Even:
        return "EVEN";
    case EParity::Odd:
        return "ODD";
    case EParity::None:
        break;
    }
    return "NO";
}

struct CSerialPort::Impl
{
    QSerialPort port;
    HWND hTarget = nullptr;
    bool bRecvPosted = false; // one receive event is outstanding until the next Read
    CString sDevice;
    CString sError;
    int nBaud = 9600;
    int nDataBits = 8;
    EParity parity = EParity::None;
    bool bParityRefused = false;
    qint64 nDropped = 0;                      // dropped since the last log line
    std::int64_t tDropLogged = INT64_MIN / 2; // tick of the last log line
    QTimer dropTimer;                         // reports the drops left at the end of a second

    void PostEvent(WORD bits, WORD code)
    {
        if (hTarget)
            ::PostMessage(hTarget, WM_SERIAL_EVENT, MAKEWPARAM(bits, code), 0);
    }

    void PostRecv()
    {
        if (bRecvPosted || !hTarget)
            return;
        bRecvPosted = true;
        PostEvent(SERIAL_EV_RECV, 0);
    }

    // Keeps at most SERIAL_READ_BUFFER_MAX bytes: a far end that floods the line must not
    // grow the program without bound. The drops are reported at most once a second; what a
    // second gathers is reported when it is over.
    void LimitBuffer()
    {
        const qint64 excess = port.bytesAvailable() - SERIAL_READ_BUFFER_MAX;
        if (excess <= 0)
            return;
        port.skip(excess);
        nDropped += excess;
        const std::int64_t sinceLogged = NPlat::TickMs() - tDropLogged;
        if (sinceLogged >= 1000)
            ReportDrops();
        else if (!dropTimer.isActive())
            dropTimer.start(static_cast<int>(1000 - sinceLogged));
    }

    void ReportDrops()
    {
        dropTimer.stop();
        if (nDropped == 0)
            return;
        CString line;
        line.Format("PC : read buffer full on %s: %lld bytes dropped, the oldest first", sDevice.GetString(),
                    static_cast<long long>(nDropped));
        nDropped = 0;
        tDropLogged = NPlat::TickMs();
        SerialLog(line);
    }

    void NoteError()
    {
        sError = CString(port.errorString().toStdString());
    }

    // Waits until the device takes more bytes; false when the deadline passed first.
    bool WaitWritable(const QDeadlineTimer& deadline)
    {
#if defined(Q_OS_UNIX)
        pollfd pfd{static_cast<int>(port.handle()), POLLOUT, 0};
        const int n = ::poll(&pfd, 1, static_cast<int>(std::max<qint64>(deadline.remainingTime(), 0)));
        return n > 0 && (pfd.revents & POLLOUT) != 0;
#else
        return port.waitForBytesWritten(static_cast<int>(deadline.remainingTime()));
#endif
    }

    // A read that failed because the device has gone (hung up) rather than for a moment.
    bool DeviceHungUp()
    {
#if defined(Q_OS_UNIX)
        pollfd pfd{static_cast<int>(port.handle()), POLLIN, 0};
        return ::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
        return false;
#endif
    }

    // What the device really runs after a parity change (a pseudo-terminal drops parity).
    bool DeviceHasParity(EParity wanted)
    {
#if defined(Q_OS_UNIX)
        termios tio{};
        if (::tcgetattr(static_cast<int>(port.handle()), &tio) != 0)
            return true; // cannot tell: trust the driver's answer
        const bool bOn = (tio.c_cflag & PARENB) != 0;
        const bool bOdd = (tio.c_cflag & PARODD) != 0;
        if (wanted == EParity::None)
            return !bOn;
        return bOn && bOdd == (wanted == EParity::Odd);
#else
        (void)wanted;
        return true;
#endif
    }
};

CSerialPort::CSerialPort() : m_p(std::make_unique<Impl>())
{
    m_p->dropTimer.setSingleShot(true);
    QObject::connect(&m_p->dropTimer, &QTimer::timeout, [this]() { m_p->ReportDrops(); });
    QObject::connect(&m_p->port, &QSerialPort::readyRead, [this]() {
        m_p->LimitBuffer();
        m_p->PostRecv();
    });
    QObject::connect(&m_p->port, &QSerialPort::errorOccurred, [this](QSerialPort::SerialPortError err) {
        // An unplugged device reads as a failed read (end of file) again and again.
        if (err != QSerialPort::ResourceError && !(err == QSerialPort::ReadError && m_p->DeviceHungUp()))
            return;
        // The device went away: close, so that it is not polled any further.
        m_p->NoteError();
        qCWarning(lcSerial) << "device lost:" << m_p->sDevice.GetString() << m_p->port.errorString();
        m_p->port.close();
        m_p->PostEvent(SERIAL_EV_ERROR, static_cast<WORD>(err));
    });
}

CSerialPort::~CSerialPort()
{
    m_p->hTarget = nullptr;
    m_p->port.close();
    m_p->ReportDrops();
}

EOpenResult CSerialPort::Open(int nPort)
{
    Close();
    m_p->sDevice = SerialDeviceName(nPort);
    m_p->sError.Empty();
    m_p->port.setPortName(QString::fromStdString(m_p->sDevice.Str()));
    if (m_p->port.open(QIODevice::ReadWrite))
    {
        m_p->bRecvPosted = false;
        return EOpenResult::Ok;
    }
    m_p->NoteError();
    return m_p->port.error() == QSerialPort::PermissionError ? EOpenResult::InUse : EOpenResult::Failed;
}

void CSerialPort::Close()
{
    if (m_p->port.isOpen())
        m_p->port.close();
    m_p->bRecvPosted = false;
    m_p->ReportDrops();
}

bool CSerialPort::IsOpen() const
{
    return m_p->port.isOpen();
}

bool CSerialPort::Setup(int nBaud, int nDataBits, EParity parity, int nStopBits)
{
    m_p->nBaud = nBaud;
    m_p->nDataBits = nDataBits;
    m_p->parity = parity;
    m_p->bParityRefused = false;
    if (!m_p->port.isOpen())
        return false;
    QSerialPort& p = m_p->port;
    bool bOk = p.setBaudRate(nBaud) && p.setDataBits(static_cast<QSerialPort::DataBits>(nDataBits)) &&
               p.setStopBits(nStopBits == 2 ? QSerialPort::TwoStop : QSerialPort::OneStop) &&
               p.setFlowControl(QSerialPort::NoFlowControl);
    if (!bOk)
    {
        m_p->NoteError();
        return false;
    }
    if (!p.setParity(ToQt(parity)) || !m_p->DeviceHasParity(parity))
    {
        m_p->bParityRefused = true;
        qCWarning(lcSerial) << "device" << m_p->sDevice.GetString() << "refused parity" << ParityName(parity);
    }
    return true;
}

int CSerialPort::GetBaud() const
{
    return m_p->nBaud;
}

int CSerialPort::GetDataBits() const
{
    return m_p->nDataBits;
}

EParity CSerialPort::GetParity() const
{
    return m_p->parity;
}

bool CSerialPort::ParityRefused() const
{
    return m_p->bParityRefused;
}

bool CSerialPort::Write(const void* pData, int nLen, int nTimeoutMs)
{
    QSerialPort& p = m_p->port;
    if (!p.isOpen() || nLen < 0)
        return false;
    if (nLen == 0)
        return true;
    if (p.write(static_cast<const char*>(pData), nLen) != nLen)
    {
        m_p->NoteError();
        return false;
    }
    // The bytes go out without a read on the way: a read here would take what the event loop
    // has just been woken for, and its own read would then find nothing and report the device
    // as gone.
    QDeadlineTimer deadline(nTimeoutMs);
    while (p.isOpen() && p.bytesToWrite() > 0)
    {
        p.flush();
        if (p.bytesToWrite() == 0)
            break;
        if (deadline.hasExpired() || !m_p->WaitWritable(deadline))
        {
            if (p.bytesToWrite() == 0)
                break;
            m_p->NoteError();
            // Drop what could not be written, so that it does not go out late.
            p.clear(QSerialPort::Output);
            return false;
        }
    }
    return p.isOpen();
}

int CSerialPort::Read(void* pBuf, int nMax)
{
    QSerialPort& p = m_p->port;
    m_p->bRecvPosted = false;
    if (!p.isOpen() || nMax <= 0)
        return 0;
    // What the device holds but the event loop has not fetched yet has arrived too.
    if (p.bytesAvailable() == 0 && !p.waitForReadyRead(0))
    {
        p.clearError(); // the wait's time-out is no fault of the line
        return 0;
    }
    if (!p.isOpen())
        return 0;
    const qint64 n = p.read(static_cast<char*>(pBuf), nMax);
    if (p.bytesAvailable() > 0)
        m_p->PostRecv(); // more is waiting: one further event
    return n > 0 ? static_cast<int>(n) : 0;
}

void CSerialPort::SetEventTarget(HWND hWnd)
{
    m_p->hTarget = hWnd;
    m_p->bRecvPosted = false;
    if (hWnd && m_p->port.isOpen() && m_p->port.bytesAvailable() > 0)
        m_p->PostRecv();
}

CString CSerialPort::GetDevice() const
{
    return m_p->sDevice;
}

CString CSerialPort::GetLastError() const
{
    return m_p->sError;
}

} // namespace NPlat
