#include "tests/support/serial/pty.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace NTest
{

CPty::CPty()
{
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 || !::ptsname(m_master))
    {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_slavePath = ::ptsname(m_master);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slaveKeep = ::open(m_slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (m_slaveKeep >= 0)
    {
        termios tio{};
        if (::tcgetattr(m_slaveKeep, &tio) == 0)
        {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_slaveKeep, TCSANOW, &tio);
        }
    }
}

CPty::~CPty()
{
    if (!m_envName.empty())
    {
        if (m_bHadEnv)
            ::setenv(m_envName.c_str(), m_envOld.c_str(), 1);
        else
            ::unsetenv(m_envName.c_str());
    }
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    if (m_master >= 0)
        ::close(m_master);
}

void CPty::BindToPort(int nPort)
{
    m_envName = "TVX_COM" + std::to_string(nPort);
    if (const char* old = std::getenv(m_envName.c_str()))
    {
        m_bHadEnv = true;
        m_envOld = old;
    }
    ::setenv(m_envName.c_str(), m_slavePath.c_str(), 1);
}

bool CPty::Send(std::string_view bytes)
{
    while (!bytes.empty())
    {
        const ssize_t n = ::write(m_master, bytes.data(), bytes.size());
        if (n < 0)
        {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

std::string CPty::ReadAvailable()
{
    std::string out;
    char buf[512];
    for (;;)
    {
        const ssize_t n = ::read(m_master, buf, sizeof buf);
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

void CPty::Hangup()
{
    // Closing the master hangs up every open slave. The kept slave stays open until this object
    // ends: the device number is not given to another pseudo-terminal while the program still
    // holds the device, and its lock file, which it removes only after it closed the device.
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

} // namespace NTest
