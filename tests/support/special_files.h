// Files that are no regular files, for the tests of what opens files by name: a FIFO, a
// character device that blocks its reader, a socket a program listens on, and a symbolic link to
// each; and the guard that ends the test program when a step blocks on one of them for good.
#pragma once

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace NTest
{

// Ends the test program (with a line naming the step) when the step it guards has not come back
// within the limit: a program blocked in the open or the read of a file would hang the suite.
class CHangGuard
{
  public:
    // Generous: only a step that blocks for good reaches it, however busy the machine.
    static constexpr int LIMIT_SECONDS = 120;

    explicit CHangGuard(std::string what, int nSeconds = LIMIT_SECONDS);
    ~CHangGuard();
    CHangGuard(const CHangGuard&) = delete;
    CHangGuard& operator=(const CHangGuard&) = delete;

  private:
    std::string m_what;
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
    std::thread m_thread;
};

class CSpecialFiles
{
  public:
    // Made in the folder (which exists): the FIFO under the name given, "Geraet.mdb" a
    // pseudo-terminal master device node (where the user may make one; else, for a user who
    // cannot harm it, the system's /dev/ptmx; else none), "Sock.mdb" a listening socket, and
    // "Link<n>.mdb" a link to each of them (to /dev/ptmx when no node was made).
    CSpecialFiles(const std::string& folder, const std::string& fifo);
    ~CSpecialFiles();
    CSpecialFiles(const CSpecialFiles&) = delete;
    CSpecialFiles& operator=(const CSpecialFiles&) = delete;

    // Every path made, the links last; empty when one could not be made (the reason in Error).
    const std::vector<std::string>& Paths() const
    {
        return m_paths;
    }
    const std::string& Error() const
    {
        return m_error;
    }

  private:
    int m_socket = -1;
    std::vector<std::string> m_paths;
    std::string m_error;
};

} // namespace NTest
