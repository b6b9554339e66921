/*
 * Makes file-system entries that are not regular files (FIFOs, devices, sockets, folders and links
 * to them) and adds two guards: one ends the process when a step hangs, the other lowers the file
 * size limit. Each builder gathers the paths it made, keeps its socket (and in CUnfitPaths a FIFO)
 * open until destroyed, and names the first step that failed in an error text.
 */
#include "tests/support/special_files.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace NTest
{

CHangGuard::CHangGuard(std::string what, int nSeconds) : m_what(std::move(what))
{
    m_thread = std::thread([this, nSeconds] {
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wakeups and a notify that came before the wait.
        if (m_done.wait_for(lock, std::chrono::seconds(nSeconds), [this] { return m_bDone; }))
            return;
        std::fprintf(stderr, "BLOCKED: %s did not come back within %d s\n", m_what.c_str(), nSeconds);
        std::fflush(stderr);
        // _Exit ends the process at once with code 3, without destructors or exit handlers, so a
        // blocked call cannot hold up the run.
        std::_Exit(3);
    });
}

CHangGuard::~CHangGuard()
{
    {
        // The flag is set under the mutex so the watchdog cannot miss it between its check and its
        // wait; join then waits for the thread to return.
        std::lock_guard lock(m_mutex);
        m_bDone = true;
    }
    m_done.notify_all();
    m_thread.join();
}

CSpecialFiles::CSpecialFiles(const std::string& folder, const std::string& fifo)
{
    // Paths are copied into m_paths only after every step succeeded.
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
    // If mknod fails, a non-root run names /dev/ptmx itself instead.
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(5, 2)) == 0)
        made.push_back(deviceTarget = device);
    else if (::geteuid() != 0)
        made.push_back(deviceTarget = "/dev/ptmx");
    const std::string socketPath = folder + "/Sock.mdb";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    m_socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // sun_path must hold the path and its terminating zero, so a path of sizeof(sun_path)
    // characters or more is refused before strcpy.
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
        // Names are numbered by the count made so far. With the FIFO, the device and the socket
        // made, the links are Link3.mdb, Link4.mdb and Link5.mdb.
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

CUnfitPaths::CUnfitPaths(const std::string& folder, const std::string& stem, const std::string& ext)
{
    // On a failure the partial list is dropped, so m_paths is either complete or empty, while the
    // entries already made stay on disk.
    m_error = Make(folder, stem, ext);
    if (!m_error.empty())
        m_paths.clear();
}

std::string CUnfitPaths::Make(const std::string& folder, const std::string& stem, const std::string& ext)
{
    using NPlat::EFileFault;
    // For folder "/t", stem "a", ext ".x" and kind "fifo", this gives "/t/a-fifo.x".
    const auto name = [&](const char* kind) { return folder + "/" + stem + "-" + kind + ext; };
    std::vector<SUnfitPath>& made = m_paths;
    const auto fail = [](const std::string& what) { return "no " + what; };
    const std::string held = name("fifo-offen");
    if (::mkfifo(held.c_str(), 0600) != 0)
        return fail(held);
    // Both ends open here: a writer meets a reader, a reader meets a writer that writes nothing.
    m_heldFifo = ::open(held.c_str(), O_RDWR | O_CLOEXEC);
    if (m_heldFifo < 0)
        return fail("open end of " + held);
    made.push_back({"a FIFO held open", held, EFileFault::eFifo});
    const std::string fifo = name("fifo");
    if (::mkfifo(fifo.c_str(), 0600) != 0)
        return fail(fifo);
    made.push_back({"a FIFO nobody reads", fifo, EFileFault::eFifo});
    const std::string device = name("geraet");
    // When mknod fails, a symbolic link to /dev/ptmx stands in as the device.
    if (::mknod(device.c_str(), S_IFCHR | 0600, makedev(5, 2)) != 0 && ::symlink("/dev/ptmx", device.c_str()) != 0)
        return fail(device);
    made.push_back({"a device", device, EFileFault::eDevice});
    for (const char* target : {"/dev/zero", "/dev/full"})
    {
        // target + 5 skips "/dev/", so the links end in -zero and -full.
        const std::string link = name(target + 5);
        if (::symlink(target, link.c_str()) != 0)
            return fail(link);
        made.push_back({std::string("a link to ") + target, link, EFileFault::eDevice});
    }
    const std::string fifoLink = name("link");
    if (::symlink(fifo.c_str(), fifoLink.c_str()) != 0)
        return fail(fifoLink);
    made.push_back({"a link to the FIFO nobody reads", fifoLink, EFileFault::eFifo});
    const std::string socketPath = name("socket");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    m_socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0 || socketPath.size() >= sizeof(addr.sun_path))
        return fail(socketPath);
    std::strcpy(addr.sun_path, socketPath.c_str());
    if (::bind(m_socket, reinterpret_cast<const sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_socket, 1) != 0)
        return fail(socketPath);
    made.push_back({"a socket", socketPath, EFileFault::eSocket});
    const std::string dir = name("ordner");
    if (::mkdir(dir.c_str(), 0700) != 0)
        return fail(dir);
    made.push_back({"a folder", dir, EFileFault::eFolder});
    return std::string();
}

CUnfitPaths::~CUnfitPaths()
{
    if (m_heldFifo >= 0)
        ::close(m_heldFifo);
    if (m_socket >= 0)
        ::close(m_socket);
}

CFileSizeLimit::CFileSizeLimit(rlim_t nBytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_before);
    // With SIGXFSZ ignored, a write past the limit fails with an error instead of ending the
    // process; the old handler is kept for the destructor.
    m_pBefore = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_before;
    // Only the soft limit changes; the hard limit stays as it was.
    limit.rlim_cur = nBytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

CFileSizeLimit::~CFileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_before);
    std::signal(SIGXFSZ, m_pBefore);
}

} // namespace NTest
