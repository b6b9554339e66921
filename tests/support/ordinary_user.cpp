#include "tests/support/ordinary_user.h"

#include <QThreadPool>

#include <gtest/gtest.h>

#include <dirent.h>
#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>

namespace NTest
{
namespace
{
struct SUser
{
    uid_t uid;
    gid_t gid;
};

SUser Nobody()
{
    if (const passwd* pw = ::getpwnam("nobody"))
        return {pw->pw_uid, pw->pw_gid};
    return {65534, 65534};
}

bool DropToNobody()
{
    const SUser user = Nobody();
    return ::setgroups(0, nullptr) == 0 && ::setgid(user.gid) == 0 && ::setuid(user.uid) == 0 && ::geteuid() != 0;
}

// The threads of this process (-1 when they cannot be read).
int Threads()
{
    DIR* pDir = ::opendir("/proc/self/task");
    if (!pDir)
        return -1;
    int n = 0;
    while (const dirent* pEntry = ::readdir(pDir))
        if (pEntry->d_name[0] != '.')
            ++n;
    ::closedir(pDir);
    return n;
}

// A forked child has only the thread that forked: what another thread held (a lock) or was to
// do (a task handed to a waiting worker) stays so there for ever. Qt splits a large fill among
// the workers of its global pool, so the pool's idle workers are ended first (the child starts
// its own); the threads of the process must then have gone, within a bound.
bool OnlyThisThread()
{
    QThreadPool::globalInstance()->waitForDone();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Threads() > 1 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return Threads() <= 1;
}
} // namespace

void RunAsOrdinaryUser(const std::function<void()>& check)
{
    if (::geteuid() != 0)
    {
        check();
        return;
    }
    ASSERT_TRUE(OnlyThisThread()) << Threads()
                                  << " threads: a forked child could wait for ever on what the others hold";
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0) << "fork failed";
    if (pid == 0)
    {
        int code = 3;
        if (!DropToNobody())
            std::fprintf(stderr, "The child could not become the user nobody.\n");
        else
        {
            check();
            code = ::testing::Test::HasFailure() ? 1 : 0;
        }
        std::fflush(nullptr);
        // No exit handlers, destructors or leak checks of the parent's objects in the child.
        ::_exit(code);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the check as the user nobody failed (see above)";
}

bool GiveToOrdinaryUser(const std::string& path)
{
    if (::geteuid() != 0)
        return true;
    const SUser user = Nobody();
    namespace fs = std::filesystem;
    std::error_code ec;
    if (::chown(path.c_str(), user.uid, user.gid) != 0)
        return false;
    if (fs::is_directory(path, ec))
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path, ec))
            if (::lchown(entry.path().c_str(), user.uid, user.gid) != 0)
                return false;
    return !ec;
}

} // namespace NTest
