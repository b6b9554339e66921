// A read on a posted event, after the event loop has seen the device readable in the same turn
// but before its own read: the port must stay open and read every byte once.
#include "platform/base/msgtarget.h"
#include "platform/serial/serialport.h"
#include "tests/support/event_loop.h"
#include "tests/support/serial/pty.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

namespace
{
constexpr UINT WM_READ_NOW = 0x0400 + 77;

// Reads what the port holds on its own message and on the port's receive events.
class CEager : public CMsgTarget
{
  public:
    explicit CEager(NPlat::ISerialPort& port) : m_port(port)
    {
        RegisterHandle();
    }
    std::string m_data;
    int m_nErrors = 0;

  protected:
    LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM) override
    {
        if (msg == NPlat::WM_SERIAL_EVENT && (LOWORD(w) & NPlat::SERIAL_EV_ERROR))
            ++m_nErrors;
        if (msg == WM_READ_NOW || (msg == NPlat::WM_SERIAL_EVENT && (LOWORD(w) & NPlat::SERIAL_EV_RECV)))
        {
            char buf[255];
            const int n = m_port.Read(buf, sizeof buf);
            if (n > 0)
                m_data.append(buf, static_cast<std::size_t>(n));
        }
        return 0;
    }

  private:
    NPlat::ISerialPort& m_port;
};
} // namespace

TEST(SerialPortStaleProbe, ReadOnAPostedEventInTheTurnThatSawTheDeviceReadable)
{
    NTest::CPty pty;
    ASSERT_TRUE(pty.IsOk());
    pty.BindToPort(8);
    NPlat::CSerialPort port;
    ASSERT_EQ(port.Open(8), NPlat::EOpenResult::Ok);
    ASSERT_TRUE(port.Setup(9600, 8, NPlat::EParity::None, 1));
    CEager eager(port);
    port.SetEventTarget(eager.GetSafeHwnd());
    std::string sent;
    for (int i = 0; i < 50 && port.IsOpen(); ++i)
    {
        const std::string line = "SN 00000" + std::to_string(10 + i) + ": E011.1=1\r\n";
        ASSERT_TRUE(pty.Send(line));
        sent += line;
        ::usleep(5000); // at the device, the event loop not run
        eager.PostMessage(WM_READ_NOW);
        QCoreApplication::processEvents();
        NTest::PumpFor(5);
    }
    NTest::PumpFor(50);
    EXPECT_TRUE(port.IsOpen()) << port.GetLastError().GetString();
    EXPECT_EQ(eager.m_nErrors, 0);
    EXPECT_EQ(eager.m_data, sent);
}
