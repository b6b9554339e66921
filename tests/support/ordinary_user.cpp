#include "tests/support/ordinary_user.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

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
} // namespace

void RunAsOrdinaryUser(const std::function<void()>& check)
{
    if (::geteuid() != 0)
    {
        check();
        return;
    }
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
