// The one rule of opening a file by its name: a FIFO (held open or read by nobody), a device,
// links to /dev/zero and /dev/full, a socket and a folder are refused in every mode before
// anything waits on them, each with its German reason; a regular file opens, also behind a link,
// and blocks as usual; a file without rights, a missing file and a missing folder are told apart.
#include "platform/base/fileopen.h"
#include "tests/support/ordinary_user.h"
#include "tests/support/special_files.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

using NPlat::EFileFault;

namespace
{
// One way of opening: a label for traces, and its open flags.
struct SMode
{
    const char* what;
    int flags;
};
// The modes cover reading, creating, truncating and appending, so each refusal is checked both
// with and without O_CREAT and O_TRUNC.
const SMode kModes[] = {
    {"read", O_RDONLY},
    {"read and write", O_RDWR | O_CREAT},
    {"create", O_WRONLY | O_CREAT | O_TRUNC},
    {"append", O_WRONLY | O_CREAT | O_APPEND},
};

// Reads at most the first 64 bytes; a missing file gives an empty text.
std::string Bytes(const std::string& path)
{
    std::string bytes(64, '\0');
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t n = fd < 0 ? 0 : ::read(fd, bytes.data(), bytes.size());
    if (fd >= 0)
        ::close(fd);
    // A failed read gives -1, so only a positive count sets the size.
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

void Put(const std::string& path, const std::string& bytes)
{
    // A failed ASSERT here leaves only Put, not the test that called it.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// Each test gets a fresh temporary folder, removed when the test ends.
class FileOpen : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
    }
    std::string Path(const char* name) const
    {
        return m_dir.filePath(name).toStdString();
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(FileOpen, WhatIsNoRegularFileIsRefusedInEveryModeWithoutWaiting)
{
    NTest::CUnfitPaths unfit(m_dir.path().toStdString());
    // An empty list means the special files could not be made; Error says why.
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    for (const NTest::SUnfitPath& p : unfit.Paths())
    {
        // The check without opening must name the same fault as the open itself.
        EXPECT_EQ(NPlat::CheckRegularFile(p.path.c_str()), p.fault) << p.what;
        for (const SMode& mode : kModes)
        {
            SCOPED_TRACE(p.what + ", " + mode.what);
            NTest::CHangGuard guard("the open of " + p.what + " to " + mode.what);
            // The fault starts as eNone, so an open that does not set it fails the check.
            EFileFault fault = EFileFault::eNone;
            const int fd = NPlat::OpenRegularFile(p.path.c_str(), mode.flags, 0666, fault);
            EXPECT_LT(fd, 0);
            // A descriptor opened against expectation is closed so it does not stay open for the
            // rest of the run.
            if (fd >= 0)
                ::close(fd);
            EXPECT_EQ(fault, p.fault);
        }
    }
    struct stat st
    {
    };
    // This counts on the second path being the FIFO; lstat looks at the path itself and does not
    // follow a link.
    ASSERT_EQ(::lstat(unfit.Paths()[1].path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO stays what it was";
}

TEST_F(FileOpen, EachRefusalGivesItsReasonInGerman)
{
    // The flag true gives the wording for writing, false the one for reading.
    EXPECT_EQ(std::string(NPlat::FileFaultText("/tmp/liste.csv", EFileFault::eFifo, true).GetString()),
              "Die Datei /tmp/liste.csv kann nicht geschrieben werden: sie ist eine Pipe (FIFO), keine gewöhnliche "
              "Datei.");
    EXPECT_EQ(std::string(NPlat::FileFaultText("dp260305.log", EFileFault::eDevice, false).GetString()),
              "Die Datei dp260305.log kann nicht gelesen werden: sie ist ein Gerät, keine gewöhnliche Datei.");
    const EFileFault faults[] = {EFileFault::eMissing,  EFileFault::eNoFolder, EFileFault::eFolder,
                                 EFileFault::eFifo,     EFileFault::eDevice,   EFileFault::eSocket,
                                 EFileFault::eNoRights, EFileFault::eReadOnly, EFileFault::eFull,
                                 EFileFault::eTooLarge, EFileFault::eNotWhole, EFileFault::eFailed};
    // Every reason must be non-empty and differ from all the others, so a message names exactly
    // one fault.
    for (const EFileFault fault : faults)
    {
        const std::string reason = NPlat::FileFaultReason(fault).GetString();
        EXPECT_FALSE(reason.empty()) << static_cast<int>(fault);
        for (const EFileFault other : faults)
            if (other != fault)
            {
                EXPECT_NE(reason, NPlat::FileFaultReason(other).GetString()) << static_cast<int>(fault);
            }
    }
    EXPECT_EQ(NPlat::FaultOfErrno(ENOSPC), EFileFault::eFull);
    // A file grown too large also counts as a full disk, not as eTooLarge.
    EXPECT_EQ(NPlat::FaultOfErrno(EFBIG), EFileFault::eFull);
    // The flag says whether ENOENT is put down to a missing folder rather than a missing file.
    EXPECT_EQ(NPlat::FaultOfErrno(ENOENT, true), EFileFault::eNoFolder);
    EXPECT_EQ(NPlat::FaultOfErrno(ENOENT, false), EFileFault::eMissing);
}

// A regular file opens in every mode, also behind a link, and its descriptor waits as usual;
// O_TRUNC empties it, a missing one is made where the mode makes files.
TEST_F(FileOpen, ARegularFileOpensAndBlocksAsUsual)
{
    const std::string file = Path("liste.txt");
    const std::string link = Path("verweis.txt");
    ASSERT_EQ(::symlink(file.c_str(), link.c_str()), 0);
    for (const SMode& mode : kModes)
    {
        SCOPED_TRACE(mode.what);
        // The file is written anew in each mode because the truncating modes empty it.
        Put(file, "alt");
        for (const std::string& path : {file, link})
        {
            // It starts as a fault, so a successful open must set eNone.
            EFileFault fault = EFileFault::eFailed;
            const int fd = NPlat::OpenRegularFile(path.c_str(), mode.flags, 0666, fault);
            ASSERT_GE(fd, 0) << path;
            EXPECT_EQ(fault, EFileFault::eNone);
            // The descriptor blocks as usual and closes on exec.
            EXPECT_EQ(::fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
            EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
            ::close(fd);
        }
        // Both opens are over, so only a truncating mode leaves the file empty.
        EXPECT_EQ(Bytes(file), (mode.flags & O_TRUNC) ? "" : "alt");
    }
    ASSERT_EQ(::unlink(file.c_str()), 0);
    EFileFault fault = EFileFault::eNone;
    EXPECT_LT(NPlat::OpenRegularFile(file.c_str(), O_RDONLY, 0, fault), 0);
    EXPECT_EQ(fault, EFileFault::eMissing);
    EXPECT_EQ(NPlat::CheckRegularFile(file.c_str()), EFileFault::eMissing);
    // Through the link that leads nowhere now: made where it leads.
    const int fd = NPlat::OpenRegularFile(link.c_str(), O_WRONLY | O_CREAT, 0666, fault);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(NPlat::CheckRegularFile(file.c_str()), EFileFault::eNone);
    // Even O_CREAT cannot make a file in the folder "fehlt", which does not exist.
    EXPECT_LT(NPlat::OpenRegularFile(Path("fehlt/neu.txt").c_str(), O_WRONLY | O_CREAT, 0666, fault), 0);
    EXPECT_EQ(fault, EFileFault::eNoFolder);
    EXPECT_LT(NPlat::OpenRegularFile(link.c_str(), O_RDONLY | O_NOFOLLOW, 0, fault), 0) << "no link with O_NOFOLLOW";
    // An empty path counts as a missing file.
    EXPECT_LT(NPlat::OpenRegularFile("", O_RDONLY, 0, fault), 0);
    EXPECT_EQ(fault, EFileFault::eMissing);
}

TEST_F(FileOpen, AFileWithoutRightsIsToldSoAndKeepsItsBytes)
{
    const std::string file = Path("geschuetzt.txt");
    Put(file, "alt");
    // Without any rights the file can be opened only by a privileged user, so the opens are tried
    // as an ordinary one.
    ASSERT_EQ(::chmod(file.c_str(), 0), 0);
    NTest::RunAsOrdinaryUser([&file] {
        for (const SMode& mode : kModes)
        {
            EFileFault fault = EFileFault::eNone;
            EXPECT_LT(NPlat::OpenRegularFile(file.c_str(), mode.flags, 0666, fault), 0) << mode.what;
            EXPECT_EQ(fault, EFileFault::eNoRights) << mode.what;
        }
    });
    // The rights come back so the bytes can be read; "alt" shows that no mode, truncate included,
    // touched the file.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    EXPECT_EQ(Bytes(file), "alt");
}
