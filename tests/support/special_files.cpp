#include "tests/support/special_files.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace NTest
{

CHangGuard::CHangGuard(std::string what, int nSeconds) : m_what(std::move(what))
{
    m_thread = std::thread([this, nSeconds] {
        std::unique_lock lock(m_mutex);
        if (m_done.wait_for(lock, std::chrono::seconds(nSeconds), [this] { return m_bDone; }))
            return;
        std::fprintf(stderr, "BLOCKED: %s did not come back within %d s\n", m_what.c_str(), nSeconds);
        std::fflush(stderr);
        std::_Exit(3);
    });
}

CHangGuard::~CHangGuard()
{
    {
        std::lock_guard lock(m_mutex);
        m_bDone = true;
    }
    m_done.notify_all();
    m_thread.join();
}

CSpecialFiles::CSpecialFiles(const std::string& folder, const std::string& fifo)
{
    std::vector<std::string> made;
    if (::mkfifo(fifo.c_str(), 0600) != 0)
    {
        m_error = "no FIFO " + fifo;
        return;
    }
    made.push_back(fifo);
    // Major 5, minor 2: the pseudo-terminal master; every open makes a terminal whose read waits.
    const std::string device = folder + "/Geraet.mdb";
    std::string deviceTarget;
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(5, 2)) == 0)
        made.push_back(deviceTarget = device);
    else if (::geteuid() != 0)
        made.push_back(deviceTarget = "/dev/ptmx");
    const std::string socketPath = folder + "/Sock.mdb";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (m_socket < 0 || socketPath.size() >= sizeof(addr.sun_path))
    {
        m_error = "no socket " + socketPath;
        return;
    }
    std::strcpy(addr.sun_path, socketPath.c_str());
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_socket, 1) != 0)
    {
        m_error = "no socket " + socketPath;
        return;
    }
    made.push_back(socketPath);
    for (const std::string& target : {fifo, deviceTarget.empty() ? std::string("/dev/ptmx") : deviceTarget, socketPath})
    {
        const std::string link = folder + "/Link" + std::to_string(made.size()) + ".mdb";
        if (::symlink(target.c_str(), link.c_str()) != 0)
        {
            m_error = "no link " + link;
            return;
        }
        made.push_back(link);
    }
    m_paths = made;
}

CSpecialFiles::~CSpecialFiles()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

} // namespace NTest
