// A serial line at a baud rate between the window's port and a MODBUS slave: the requests the
// window writes reach the slave (each whole request may be rewritten on its way, to make the
// slave answer another question), and the slave's reply comes back paced as the line carries it,
// so that it arrives over many reads as on a real line. It runs in a thread of its own.
#pragma once

#include "tests/support/serial/pty.h"

#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace NTest
{

class CPacedLine
{
  public:
    // Applied to every request of 8 bytes before the slave gets it.
    using CRewrite = std::function<std::string(const std::string&)>;

    // nWindowFd: the master side of the pseudo-terminal the window's port is on.
    CPacedLine(int nWindowFd, int nBaud, CRewrite rewrite = {});
    ~CPacedLine();
    CPacedLine(const CPacedLine&) = delete;
    CPacedLine& operator=(const CPacedLine&) = delete;

    // The descriptor the slave works on.
    int SlaveFd() const
    {
        return m_slaveSide.MasterFd();
    }

  private:
    void Loop();

    int m_nWindowFd;
    int m_nBaud;
    CRewrite m_rewrite;
    CPty m_slaveSide;
    int m_nLineFd = -1; // the slave's line, as the window's side of it
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;
};

} // namespace NTest
