/*
 * Unit tests for the NLib file layer: splitting and joining paths, the CWinFile open modes, text
 * encoding, the line reader, whole-file copying and the size-bounded readers. Each test builds its
 * files inside an NTest::CTempDir and checks the results byte for byte with ReadBytes and
 * WriteBytes. Table-driven cases run in a loop with SCOPED_TRACE or a streamed label, so a failure
 * names the row that broke. Calls on FIFOs, devices and other unfit paths each run while an
 * NTest::CHangGuard labelled with the path is alive.
 */
#include "framework/files.h"
#include "tests/framework/fixtures.h"
#include "tests/support/special_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

using NLib::CStr;
using NTest::ReadBytes;
using NTest::WriteBytes;

namespace
{
// One row of the split test: an input path and what each of the four getters is expected to return
// for it.
struct PathCase
{
    const char* path;
    // Everything before the last separator of either kind, or the whole path when there is none,
    // as the "file.txt" and "README" rows show.
    const char* dir;
    const char* name;
    // The name without its last dot and what follows it, so "file.tar.gz" gives "file.tar".
    const char* title;
    // Text after the last dot of the name only: a dot in a directory part, as in "my.dir" or
    // "v1.2", gives an empty extension.
    const char* ext;
};
} // namespace

TEST(Paths, SplitAtEitherSeparatorAndTakeTheExtensionOfTheFileNameOnly)
{
    // The rows cover mixed separators, a bare name, a name without a dot, dots only in the
    // directory, a trailing separator that leaves an empty name, and multi-byte text.
    const PathCase cases[] = {
        {"C:\\Data\\file.txt", "C:\\Data", "file.txt", "file", "txt"},
        {"/home/tvx/file.tar.gz", "/home/tvx", "file.tar.gz", "file.tar", "gz"},
        {"C:\\Data/sub\\f.log", "C:\\Data/sub", "f.log", "f", "log"},
        {"file.txt", "file.txt", "file.txt", "file", "txt"},
        {"README", "README", "README", "README", ""},
        {"C:\\my.dir\\README", "C:\\my.dir", "README", "README", ""},
        {"/srv/v1.2/data", "/srv/v1.2", "data", "data", ""},
        {"C:\\Data\\", "C:\\Data", "", "", ""},
        {"Project/Prüfung.übersicht", "Project", "Prüfung.übersicht", "Prüfung", "übersicht"},
    };
    for (const PathCase& c : cases)
    {
        // All four checks share one iteration, so the trace tags each failure with the input path.
        SCOPED_TRACE(c.path);
        EXPECT_STREQ(NLib::GetFileDir(c.path), c.dir);
        EXPECT_STREQ(NLib::GetFileName(c.path), c.name);
        EXPECT_STREQ(NLib::GetFileTitle(c.path), c.title);
        EXPECT_STREQ(NLib::GetFileExt(c.path), c.ext);
    }
}

TEST(Paths, JoinInsertsOneSeparatorOnlyWhereNeeded)
{
    // An empty dir gives the name alone, and a dir that already ends in either separator gets none
    // added. Otherwise a forward slash goes in, even after a backslash-style dir such as
    // "C:\Data".
    const struct
    {
        const char* dir;
        const char* name;
        const char* joined;
    } cases[] = {
        {"", "a.txt", "a.txt"},
        {"logs", "a.txt", "logs/a.txt"},
        {"logs/", "a.txt", "logs/a.txt"},
        {"C:\\Data\\", "a.txt", "C:\\Data\\a.txt"},
        {"C:\\Data", "a.txt", "C:\\Data/a.txt"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(NLib::JoinPath(c.dir, c.name), c.joined) << c.dir << " + " << c.name;

    // StripDrive drops the drive and the separator after it, so "C:\Data\TVX.MDB" becomes
    // "Data\TVX.MDB".
    EXPECT_STREQ(NLib::StripDrive("C:\\Data\\TVX.MDB"), "Data\\TVX.MDB");
    EXPECT_STREQ(NLib::GetDirNoDrive("C:\\Data\\TVX.MDB"), "Data");
    // Without a drive, GetDirNoDrive gives only the directory part.
    EXPECT_STREQ(NLib::GetDirNoDrive("Data\\Sub\\TVX.MDB"), "Data\\Sub");
}

TEST(WinFile, OpenModesCreateKeepOrEmptyTheFile)
{
    NTest::CTempDir dir;
    const std::string path = dir.Path("a.bin");
    NLib::CWinFile file;

    // OpenRead on a missing file fails and, unlike Open, leaves no file behind.
    EXPECT_FALSE(file.OpenRead(path.c_str()));
    EXPECT_FALSE(NLib::FileExists(path.c_str()));

    // Open creates the missing file, empty and writable.
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.GetSize(), 0u);
    EXPECT_EQ(file.IsReadOnly(), 0);
    ASSERT_TRUE(file.Write("abc", 3));
    file.Close();
    // Once the file is closed, GetSize gives the all-ones 32-bit value rather than the last size,
    // but GetPath still holds the path.
    EXPECT_EQ(file.GetSize(), 0xFFFFFFFFu);
    EXPECT_STREQ(file.GetPath(), path.c_str());

    // Reopening with Open keeps the three bytes, and seeking to offset 3 lands exactly at the end.
    ASSERT_TRUE(file.Open(path.c_str()));
    EXPECT_EQ(file.GetSize(), 3u);
    EXPECT_TRUE(file.Seek(3));
    EXPECT_TRUE(file.IsAtEnd());
    file.Close();

    ASSERT_TRUE(file.OpenRead(path.c_str()));
    EXPECT_EQ(file.IsReadOnly(), 1);
    // The handle from OpenRead is read-only, so Write fails.
    EXPECT_FALSE(file.Write("x", 1));
    char buf[8];
    DWORD n = 0;
    // The first Read returns the 3 bytes into the 8-byte buffer. The next Read succeeds with n =
    // 0, which is how the end of the file shows.
    ASSERT_TRUE(file.Read(buf, sizeof buf, n));
    EXPECT_EQ(std::string(buf, n), "abc");
    ASSERT_TRUE(file.Read(buf, sizeof buf, n));
    EXPECT_EQ(n, 0u);
    file.Close();

    // Create empties a file that already exists.
    ASSERT_TRUE(file.Create(path.c_str()));
    EXPECT_EQ(file.GetSize(), 0u);
    file.Close();

    EXPECT_TRUE(NLib::FileExists(path.c_str()));
    // FileExists is true only for a regular file, so the temp folder itself answers false.
    EXPECT_FALSE(NLib::FileExists(dir.Path().c_str())) << "a directory is no file";
    std::int64_t atime = 0;
    EXPECT_TRUE(NLib::GetAccessTime(path.c_str(), atime));
    EXPECT_GT(atime, 0);
    // GetAccessTime fails on a missing path, so atime is only looked at after a success.
    EXPECT_FALSE(NLib::GetAccessTime(dir.Path("missing").c_str(), atime));
}

// A FIFO, a device, a socket and a link to each are no files to read: FileExists answers false
// without waiting for a writer, and IsSpecialFile names them; a file, a folder and nothing at all
// are not special.
TEST(WinFile, FilesThatAreNoRegularFilesAreTold)
{
    NTest::CTempDir dir;
    // An empty set of paths means CSpecialFiles could not make them, and Error says why.
    NTest::CSpecialFiles special(dir.Path(), dir.Path("fifo"));
    ASSERT_FALSE(special.Paths().empty()) << special.Error();
    for (const std::string& path : special.Paths())
    {
        NTest::CHangGuard guard("FileExists of " + path);
        EXPECT_FALSE(NLib::FileExists(path.c_str())) << path;
        EXPECT_TRUE(NLib::IsSpecialFile(path.c_str())) << path;
        // PathExists still sees these paths, so the false from FileExists is no missing-path
        // answer.
        EXPECT_TRUE(NLib::PathExists(path.c_str())) << path;
    }
    NLib::CWinFile file;
    ASSERT_TRUE(file.Create(dir.Path("x.txt").c_str()));
    file.Close();
    // A regular file, a folder, a missing path and the empty string are the counter-cases, and
    // none of them counts as special.
    for (const std::string& path : {dir.Path("x.txt"), dir.Path(), dir.Path("missing"), std::string()})
        EXPECT_FALSE(NLib::IsSpecialFile(path.c_str())) << path;
}

TEST(WinFile, BackslashesInAPathActAsSeparators)
{
    NTest::CTempDir dir;
    // The root uses forward slashes and the added part a backslash, so CreateDir must treat both
    // as separators.
    ASSERT_TRUE(NLib::CreateDir((dir.Path() + "\\sub").c_str()));
    NLib::CWinFile file;
    ASSERT_TRUE(file.Create((dir.Path() + "\\sub\\x.txt").c_str()));
    file.Close();
    // The file was created with backslashes and is found again with forward slashes.
    EXPECT_TRUE(NLib::FileExists((dir.Path() + "/sub/x.txt").c_str()));
    EXPECT_FALSE(NLib::CreateDir((dir.Path() + "/sub").c_str())) << "exists already";
    // CreateDir makes one level only, so a missing parent "no" makes it fail.
    EXPECT_FALSE(NLib::CreateDir((dir.Path() + "/no/two").c_str())) << "one level only";
}

TEST(WinFile, TextGoesOutInCodePage1252WithCrLf)
{
    NTest::CTempDir dir;
    const std::string path = dir.Path("t.txt");
    NLib::CWinFile file;
    ASSERT_TRUE(file.Create(path.c_str()));
    // WriteLine appends CR LF and Write does not. Each character is expected as one byte of code
    // page 1252.
    EXPECT_TRUE(file.WriteLine("Grüße"));
    EXPECT_TRUE(file.Write("€"));
    file.Close();
    // The literal is split because a hex escape takes every hex digit that follows, and "e" would
    // be read as part of it.
    EXPECT_EQ(ReadBytes(path), "Gr\xFC\xDF"
                               "e\r\n\x80");
}

TEST(LineReader, SplitsAtCrLfLfAndCrAndLeavesAnUnendedLastLine)
{
    const struct
    {
        std::string bytes;
        std::vector<std::string> lines; // lines read with true
        std::string rest;               // left in the output with false
    } cases[] = {
        {"a\r\nb\rc", {"a", "b"}, "c"},
        {"a\nb\n", {"a", "b"}, ""},
        {"a\r\n\r\nb", {"a", ""}, "b"},
        {"M\xFCller\r\n", {"Müller"}, ""},
        // A CR LF split by the 1,024-byte buffer makes one line end, not an empty line.
        {std::string(1023, 'x') + "\r\ny\r\n", {std::string(1023, 'x'), "y"}, ""},
        // A line longer than the buffer stays one line.
        {std::string(3000, 'z') + "\n", {std::string(3000, 'z')}, ""},
        // A line that ends exactly at the buffer end with LF, followed by an empty line.
        {std::string(1023, 'x') + "\n\ny", {std::string(1023, 'x'), ""}, "y"},
    };
    // One path serves all rows, and WriteBytes truncates it for each one.
    NTest::CTempDir dir;
    const std::string path = dir.Path("lines.txt");
    for (const auto& c : cases)
    {
        // Only the first 20 bytes go into the trace, because some rows are thousands of bytes
        // long.
        SCOPED_TRACE(c.bytes.substr(0, 20));
        WriteBytes(path, c.bytes);
        // A fresh reader for each row, so no buffered bytes carry over from the previous case.
        NLib::CLineReader reader;
        ASSERT_TRUE(reader.File().OpenRead(path.c_str()));
        CStr line;
        for (const std::string& expected : c.lines)
        {
            ASSERT_TRUE(reader.ReadLine(line));
            EXPECT_EQ(std::string(line), expected);
        }
        // After the last ended line ReadLine returns false, yet it still hands back the bytes
        // after the final line end, for example "c" in the first row.
        EXPECT_FALSE(reader.ReadLine(line));
        EXPECT_EQ(std::string(line), c.rest);
    }
}

TEST(CopyFileData, CopiesWholeFilesAndReportsEachFailure)
{
    NTest::CTempDir dir;
    // 250,000 bytes span more than one copy buffer. Adding i / 1000 shifts the pattern each 1,000
    // bytes, so the bytes of i * 7 do not simply repeat every 256 bytes.
    std::string big(250000, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + i / 1000);
    WriteBytes(dir.Path("src.bin"), big);
    // target.bin holds "old" so the test can show that a failed copy leaves it untouched.
    WriteBytes(dir.Path("target.bin"), "old");

    // Bigger than one copy buffer: every byte arrives.
    EXPECT_EQ(NLib::CopyFileData(dir.Path("src.bin").c_str(), dir.Path("copy.bin").c_str()).Get(), 1);
    EXPECT_EQ(ReadBytes(dir.Path("copy.bin")), big);

    // A target naming a folder takes the source's file name.
    ASSERT_TRUE(NLib::CreateDir(dir.Path("into").c_str()));
    // A trailing backslash makes the target a folder, and the copy lands at into/src.bin.
    EXPECT_EQ(NLib::CopyFileData(dir.Path("src.bin").c_str(), (dir.Path("into") + "\\").c_str()).Get(), 1);
    EXPECT_EQ(ReadBytes(dir.Path("into/src.bin")), big);

    // The expected codes are -100 when the source cannot be opened, -101 when the target cannot,
    // and -102 when the writing stops part way.
    EXPECT_EQ(NLib::CopyFileData(dir.Path("missing").c_str(), dir.Path("target.bin").c_str()).Get(), -100);
    EXPECT_EQ(ReadBytes(dir.Path("target.bin")), "old") << "the target is untouched";

    EXPECT_EQ(NLib::CopyFileData(dir.Path("src.bin").c_str(), dir.Path("no/such/dir.bin").c_str()).Get(), -101);

    // A device is no target; a disk that takes only the first bytes fails the write, which is no
    // success.
    EXPECT_EQ(NLib::CopyFileData(dir.Path("src.bin").c_str(), "/dev/full").Get(), -101);
    // While full is alive, the 250,000-byte copy is expected to stop short, and CopyFileData must
    // report that as -102, not as success.
    NTest::CFileSizeLimit full(150000);
    EXPECT_EQ(NLib::CopyFileData(dir.Path("src.bin").c_str(), dir.Path("full.bin").c_str()).Get(), -102);
    NLib::CWinFile file;
    ASSERT_TRUE(file.Create(dir.Path("voll.bin").c_str()));
    // A plain Write under the same limit fails too, and GetFault reports eFull.
    EXPECT_FALSE(file.Write(big.data(), static_cast<DWORD>(big.size())));
    EXPECT_EQ(file.GetFault(), NPlat::EFileFault::eFull);
}

// Every open of the file layer goes by the one rule: what is no regular file is refused in every
// mode, with its reason, and the FIFO nobody reads is neither waited on nor filled.
TEST(WinFile, EveryOpenRefusesWhatIsNoRegularFile)
{
    NTest::CTempDir dir;
    // Each unfit path comes with a label, what, and the fault that every open and read is expected
    // to report for it.
    NTest::CUnfitPaths unfit(dir.Path());
    ASSERT_FALSE(unfit.Paths().empty()) << unfit.Error();
    using TOpen = bool (NLib::CWinFile::*)(const char*);
    // A table of member pointers lets one loop try all four open modes on each path.
    const std::pair<const char*, TOpen> opens[] = {{"Open", &NLib::CWinFile::Open},
                                                   {"OpenRead", &NLib::CWinFile::OpenRead},
                                                   {"Create", &NLib::CWinFile::Create},
                                                   {"CreatePrivate", &NLib::CWinFile::CreatePrivate}};
    for (const NTest::SUnfitPath& p : unfit.Paths())
    {
        NTest::CHangGuard guard("the file layer on " + p.what);
        for (const auto& [pszOpen, open] : opens)
        {
            NLib::CWinFile file;
            // Each mode must fail, record the path's fault and leave the object closed.
            EXPECT_FALSE((file.*open)(p.path.c_str())) << p.what << ", " << pszOpen;
            EXPECT_EQ(file.GetFault(), p.fault) << p.what << ", " << pszOpen;
            EXPECT_FALSE(file.IsOpen());
        }
        EXPECT_FALSE(NLib::FileExists(p.path.c_str())) << p.what;
        std::string bytes;
        NPlat::EFileFault fault = NPlat::EFileFault::eNone;
        EXPECT_FALSE(NLib::ReadWholeFile(p.path.c_str(), 1000, bytes, fault)) << p.what;
        EXPECT_EQ(fault, p.fault) << p.what;
        std::vector<std::string> lines;
        // The fault is reset before ReadTextFile so that a value left by ReadWholeFile cannot pass
        // the check.
        fault = NPlat::EFileFault::eNone;
        EXPECT_FALSE(NLib::ReadTextFile(p.path.c_str(), 1000, lines, &fault)) << p.what;
        EXPECT_EQ(fault, p.fault) << p.what;
        EXPECT_EQ(NLib::CopyFileData(p.path.c_str(), dir.Path("kopie.txt").c_str()).Get(), -100) << p.what;
        WriteBytes(dir.Path("quelle.txt"), "abc");
        // The source is a real file here, so the -101 comes from the unfit target alone.
        EXPECT_EQ(NLib::CopyFileData(dir.Path("quelle.txt").c_str(), p.path.c_str()).Get(), -101) << p.what;
    }
}

// A reader takes what it can use: a file larger than its limit is refused before a line is
// handed on, whole-file reading stops at the limit.
TEST(WinFile, ReadsAreBoundedByTheirLimit)
{
    NTest::CTempDir dir;
    const std::string path = dir.Path("gross.log");
    WriteBytes(path, "eins\r\nzwei\r\ndrei\r\n");
    // Both limits are below the 18-byte file, which is three lines of 6 bytes each.
    for (const std::size_t nMax : {std::size_t{0}, std::size_t{10}})
    {
        int nLines = 0;
        NPlat::EFileFault fault = NPlat::EFileFault::eNone;
        EXPECT_FALSE(NLib::ReadTextLines(
            path.c_str(), nMax, [&nLines](std::string&&, bool) { ++nLines; }, &fault));
        EXPECT_EQ(fault, NPlat::EFileFault::eTooLarge);
        EXPECT_EQ(nLines, 0);
        // bytes starts out non-empty to show that a refused read clears it.
        std::string bytes = "vorher";
        EXPECT_FALSE(NLib::ReadWholeFile(path.c_str(), nMax, bytes, fault));
        EXPECT_EQ(fault, NPlat::EFileFault::eTooLarge);
        EXPECT_EQ(bytes, "");
    }
    std::vector<std::string> lines;
    // fault starts as eFailed to show that a successful read sets it back to eNone.
    NPlat::EFileFault fault = NPlat::EFileFault::eFailed;
    // A limit equal to the size, 18, is accepted, so the bound is inclusive.
    ASSERT_TRUE(NLib::ReadTextFile(path.c_str(), 18, lines, &fault));
    EXPECT_EQ(fault, NPlat::EFileFault::eNone);
    EXPECT_EQ(lines, (std::vector<std::string>{"eins", "zwei", "drei"}));
    std::string bytes;
    ASSERT_TRUE(NLib::ReadWholeFile(path.c_str(), 18, bytes, fault));
    // The whole-file read keeps the CR LF pairs: all 18 bytes.
    EXPECT_EQ(bytes.size(), 18u);
}
