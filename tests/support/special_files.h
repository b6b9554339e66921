// Files that are no regular files, for the tests of what opens files by name: a FIFO, a
// character device that blocks its reader, a socket a program listens on, and a symbolic link to
// each; and the guard that ends the test program when a step blocks on one of them for good.
#pragma once

#include "platform/base/fileopen.h"

#include <sys/resource.h>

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

// What a place of the program that opens a file by its name is tried against: things in the place
// of a file that no open may wait on, no read may take without end and no write may fill. The
// file without rights is not among them: root opens it (see RunAsOrdinaryUser).
struct SUnfitPath
{
    std::string what;
    std::string path;
    NPlat::EFileFault fault; // the rule's answer
};

class CUnfitPaths
{
  public:
    // Made in the folder (which exists), each named stem + "-" + its kind + ext: a FIFO this
    // object holds open at both ends, a FIFO nobody reads, a device node (a link to /dev/ptmx
    // where the user may make none), links to /dev/zero, /dev/full and to the FIFO nobody reads,
    // a listening socket and a folder.
    explicit CUnfitPaths(const std::string& folder, const std::string& stem = "Datei", const std::string& ext = ".txt");
    ~CUnfitPaths();
    CUnfitPaths(const CUnfitPaths&) = delete;
    CUnfitPaths& operator=(const CUnfitPaths&) = delete;

    // Empty when one could not be made (the reason in Error).
    const std::vector<SUnfitPath>& Paths() const
    {
        return m_paths;
    }
    const std::string& Error() const
    {
        return m_error;
    }

  private:
    std::string Make(const std::string& folder, const std::string& stem, const std::string& ext);

    int m_heldFifo = -1;
    int m_socket = -1;
    std::vector<SUnfitPath> m_paths;
    std::string m_error;
};

// While it lives, a file written past nBytes fails as on a full disk (EFBIG; the signal the
// system sends for it is ignored meanwhile).
class CFileSizeLimit
{
  public:
    explicit CFileSizeLimit(rlim_t nBytes);
    ~CFileSizeLimit();
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

  private:
    rlimit m_before{};
    void (*m_pBefore)(int) = nullptr;
};

} // namespace NTest
