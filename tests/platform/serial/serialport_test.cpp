#include "platform/base/msgtarget.h"
#include "platform/serial/serialport.h"
#include "tests/support/event_loop.h"
#include "tests/support/serial/pty.h"

#include <QString>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
using NPlat::CSerialPort;
using NPlat::EOpenResult;
using NPlat::EParity;

// Real-time limit of a wait on the device: only ends a failing test on a slow machine.
constexpr int WAIT_MS = 30000;

// Receives the port's events and reads like the protocol engine: up to 255 bytes per event.
class CReader : public CMsgTarget
{
  public:
    explicit CReader(NPlat::ISerialPort& port) : m_port(port)
    {
        RegisterHandle();
    }
    std::string m_data;
    std::vector<int> m_reads;
    int m_nErrors = 0;

  protected:
    LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM) override
    {
        if (msg != NPlat::WM_SERIAL_EVENT)
            return 0;
        if (LOWORD(w) & NPlat::SERIAL_EV_ERROR)
            ++m_nErrors;
        if (LOWORD(w) & NPlat::SERIAL_EV_RECV)
        {
            char buf[255];
            const int n = m_port.Read(buf, sizeof buf);
            m_reads.push_back(n);
            m_data.append(buf, static_cast<std::size_t>(n));
        }
        return 0;
    }

  private:
    NPlat::ISerialPort& m_port;
};

class SerialPortPty : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_pty.IsOk());
        m_pty.BindToPort(7);
    }

    // Writes numbers ("0,1,2,...") of at least nBytes to the far end while nobody reads; the text.
    std::string Flood(std::size_t nBytes)
    {
        std::string flood;
        for (int i = 0; flood.size() < nBytes; ++i)
            flood += std::to_string(i) + ",";
        std::size_t sent = 0;
        EXPECT_TRUE(NTest::PumpUntil(
            [&] {
                const ssize_t n =
                    ::write(m_pty.MasterFd(), flood.data() + sent, std::min<std::size_t>(4096, flood.size() - sent));
                if (n > 0)
                    sent += static_cast<std::size_t>(n);
                return sent == flood.size();
            },
            WAIT_MS));
        return flood;
    }

    NTest::CPty m_pty;
};
} // namespace

TEST(SerialDeviceName, EnvironmentFirstElseTtyS)
{
    ::unsetenv("TVX_COM3");
    EXPECT_EQ(NPlat::SerialDeviceName(3), "/dev/ttyS2");
    EXPECT_EQ(NPlat::SerialDeviceName(1), "/dev/ttyS0");
    ::setenv("TVX_COM3", "/tmp/unit", 1);
    EXPECT_EQ(NPlat::SerialDeviceName(3), "/tmp/unit");
    ::setenv("TVX_COM3", "", 1);
    EXPECT_EQ(NPlat::SerialDeviceName(3), "/dev/ttyS2");
    ::unsetenv("TVX_COM3");
}

TEST(SerialPort, MissingDeviceFailsWithoutInUse)
{
    ::setenv("TVX_COM9", "/nonexistent/tty-tvx", 1);
    CSerialPort port;
    EXPECT_EQ(port.Open(9), EOpenResult::Failed);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.GetLastError().IsEmpty());
    EXPECT_FALSE(port.Write("x", 1));
    char buf[4];
    EXPECT_EQ(port.Read(buf, sizeof buf), 0);
    ::unsetenv("TVX_COM9");
}

TEST_F(SerialPortPty, SecondOpenOfTheSameDeviceIsInUse)
{
    CSerialPort first;
    CSerialPort second;
    ASSERT_EQ(first.Open(7), EOpenResult::Ok);
    EXPECT_EQ(first.GetDevice(), m_pty.SlavePath().c_str());
    EXPECT_EQ(second.Open(7), EOpenResult::InUse);
    first.Close();
    EXPECT_EQ(second.Open(7), EOpenResult::Ok);
}

TEST_F(SerialPortPty, WritesReachTheDeviceAndArrivalsAreDelivered)
{
    CSerialPort port;
    ASSERT_EQ(port.Open(7), EOpenResult::Ok);
    ASSERT_TRUE(port.Setup(9600, 8, EParity::None, 1));
    EXPECT_FALSE(port.ParityRefused());
    CReader reader(port);
    port.SetEventTarget(reader.GetSafeHwnd());

    ASSERT_TRUE(port.Write("ping\r\n", 6));
    std::string sent;
    ASSERT_TRUE(NTest::PumpUntil(
        [&] {
            sent += m_pty.ReadAvailable();
            return sent.size() >= 6;
        },
        WAIT_MS));
    EXPECT_EQ(sent, "ping\r\n");

    ASSERT_TRUE(m_pty.Send("PONG\r\n"));
    ASSERT_TRUE(NTest::PumpUntil([&] { return reader.m_data.size() >= 6; }, WAIT_MS));
    EXPECT_EQ(reader.m_data, "PONG\r\n");
}

// A write takes nothing of what arrives meanwhile: the arrival comes as its event, read once.
// (A write that read on its way left the event loop a wake-up for bytes already taken; its read
// then found nothing, and the port was taken as lost.)
TEST_F(SerialPortPty, WriteLeavesArrivalsToTheirEvent)
{
    CSerialPort port;
    ASSERT_EQ(port.Open(7), EOpenResult::Ok);
    ASSERT_TRUE(port.Setup(9600, 8, EParity::None, 1));
    CReader reader(port);
    port.SetEventTarget(reader.GetSafeHwnd());
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(m_pty.Send("OK\r\n"));
        ::usleep(10000); // the answer has arrived at the device
        ASSERT_TRUE(port.Write("update 1\r\n", 10));
        ASSERT_TRUE(NTest::PumpUntil([&] { return reader.m_data.size() >= 4u * (i + 1); }, WAIT_MS));
    }
    NTest::PumpFor(20);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(reader.m_nErrors, 0);
    std::string sent;
    NTest::PumpUntil([&] { return (sent += m_pty.ReadAvailable()).size() >= 200; }, WAIT_MS);
    EXPECT_EQ(sent.size(), 200u);
}

// A read takes what the device holds before the event loop has fetched it (the engine reads
// before it writes, so that a report already sent is handled first); the event that follows
// finds nothing, which is no fault of the line.
TEST_F(SerialPortPty, ReadTakesWhatArrivedBeforeTheEventLoopRan)
{
    CSerialPort port;
    ASSERT_EQ(port.Open(7), EOpenResult::Ok);
    ASSERT_TRUE(port.Setup(9600, 8, EParity::None, 1));
    CReader reader(port);
    port.SetEventTarget(reader.GetSafeHwnd());
    for (int i = 0; i < 20; ++i)
    {
        ASSERT_TRUE(m_pty.Send("QMT/S\r\n"));
        ::usleep(10000); // at the device, the event loop not run
        char buf[32];
        std::string got;
        for (int n = 0; got.size() < 7 && n < 100; ++n)
        {
            const int nRead = port.Read(buf, sizeof buf);
            got.append(buf, static_cast<std::size_t>(std::max(nRead, 0)));
            if (nRead <= 0)
                ::usleep(1000);
        }
        EXPECT_EQ(got, "QMT/S\r\n");
        NTest::PumpFor(5);
    }
    NTest::PumpFor(20);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(reader.m_nErrors, 0);
    EXPECT_EQ(reader.m_data, "") << "taken twice";
    char buf[8];
    EXPECT_EQ(port.Read(buf, sizeof buf), 0);
    EXPECT_TRUE(port.IsOpen());
}

TEST_F(SerialPortPty, MoreThanOneReadWorthKeepsEventsComing)
{
    CSerialPort port;
    ASSERT_EQ(port.Open(7), EOpenResult::Ok);
    port.Setup(9600, 8, EParity::None, 1);
    CReader reader(port);
    port.SetEventTarget(reader.GetSafeHwnd());

    std::string block;
    for (int i = 0; i < 700; ++i)
        block += static_cast<char>('A' + i % 26);
    ASSERT_TRUE(m_pty.Send(block));
    ASSERT_TRUE(NTest::PumpUntil([&] { return reader.m_data.size() >= block.size(); }, WAIT_MS));
    EXPECT_EQ(reader.m_data, block);
    for (int n : reader.m_reads)
        EXPECT_LE(n, 255);
}

namespace
{
std::vector<std::string> g_warnings;

void NoteWarning(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type == QtWarningMsg)
        g_warnings.push_back(text.toStdString());
}
} // namespace

TEST_F(SerialPortPty, AFloodKeepsTheNewestBytesWithinTheBoundAndLogsTheDrop)
{
    CSerialPort port;
    ASSERT_EQ(port.Open(7), EOpenResult::Ok);
    port.Setup(9600, 8, EParity::None, 1);
    g_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(&NoteWarning);

    // Nobody reads while four times the bound arrives.
    const std::string flood = Flood(4u * NPlat::SERIAL_READ_BUFFER_MAX);
    NTest::PumpFor(300);
    qInstallMessageHandler(previous);

    std::string got;
    char buf[4096];
    for (int n; (n = port.Read(buf, sizeof buf)) > 0;)
        got.append(buf, static_cast<std::size_t>(n));
    EXPECT_LE(got.size(), static_cast<std::size_t>(NPlat::SERIAL_READ_BUFFER_MAX));
    EXPECT_GE(got.size(), static_cast<std::size_t>(NPlat::SERIAL_READ_BUFFER_MAX) / 2);
    EXPECT_EQ(got, flood.substr(flood.size() - got.size())) << "the newest bytes stay, in order";
    ASSERT_FALSE(g_warnings.empty());
    EXPECT_NE(g_warnings.front().find("bytes dropped"), std::string::npos) << g_warnings.front();
}

namespace
{
// The bytes a drop report names ("... 1234 bytes dropped ...").
long long DroppedIn(const std::string& line)
{
    const std::size_t end = line.find(" bytes dropped");
    const std::size_t start = line.rfind(' ', end - 1);
    return end == std::string::npos ? 0 : std::atoll(line.c_str() + start + 1);
}

// Puts the previous serial log handler back at the end of the test.
class CSerialLogGuard
{
  public:
    explicit CSerialLogGuard(std::vector<std::string>& lines)
        : m_previous(NPlat::SetSerialLogHandler([&lines](const CString& line) { lines.push_back(line.Str()); }))
    {
    }
    ~CSerialLogGuard()
    {
        NPlat::SetSerialLogHandler(m_previous);
    }

  private:
    NPlat::SerialLogHandler m_previous;
};
} // namespace

// Every byte of a flood is either read or reported as dropped, also those of its last second.
TEST_F(SerialPortPty, EveryDroppedByteReachesTheLog)
{
    std::vector<std::string> logged;
    CSerialLogGuard guard(logged);
    CSerialPort port;
    ASSERT_EQ(port.Open(7), EOpenResult::Ok);
    port.Setup(9600, 8, EParity::None, 1);

    const std::string flood = Flood(3u * NPlat::SERIAL_READ_BUFFER_MAX);

    std::size_t nRead = 0;
    long long nReported = 0;
    const bool bAccounted = NTest::PumpUntil(
        [&] {
            char buf[4096];
            for (int n; (n = port.Read(buf, sizeof buf)) > 0;)
                nRead += static_cast<std::size_t>(n);
            nReported = 0;
            for (const std::string& line : logged)
                nReported += DroppedIn(line);
            return nRead + static_cast<std::size_t>(nReported) == flood.size();
        },
        WAIT_MS);
    EXPECT_TRUE(bAccounted) << nRead << " bytes read and " << nReported << " reported of " << flood.size();
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find(m_pty.SlavePath()), std::string::npos) << logged.front();
}

TEST_F(SerialPortPty, ParityThePtyCannotCarryIsRecordedNotFatal)
{
    CSerialPort port;
    ASSERT_EQ(port.Open(7), EOpenResult::Ok);
    EXPECT_TRUE(port.Setup(9600, 8, EParity::Even, 1));
    EXPECT_EQ(port.GetParity(), EParity::Even);
    EXPECT_TRUE(port.ParityRefused());
    // Still usable.
    ASSERT_TRUE(port.Write("x", 1));
    std::string got;
    EXPECT_TRUE(NTest::PumpUntil(
        [&] {
            got += m_pty.ReadAvailable();
            return got == "x";
        },
        WAIT_MS));
    EXPECT_TRUE(port.Setup(9600, 8, EParity::None, 1));
    EXPECT_EQ(port.GetParity(), EParity::None);
    EXPECT_FALSE(port.ParityRefused());
}

TEST_F(SerialPortPty, LostDeviceClosesThePortAndIsReported)
{
    CSerialPort port;
    ASSERT_EQ(port.Open(7), EOpenResult::Ok);
    CReader reader(port);
    port.SetEventTarget(reader.GetSafeHwnd());
    m_pty.Hangup(); // nothing is written: the loss must show by itself
    ASSERT_TRUE(NTest::PumpUntil([&] { return reader.m_nErrors > 0; }, WAIT_MS));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.GetLastError().IsEmpty());
    EXPECT_FALSE(port.Write("x", 1));
}
