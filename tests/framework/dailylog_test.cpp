/*
 * Checks NLib::CDailyLogFile both as a writer and as a reader. For writing, Open creates
 * <base>/log, or log in the working directory when the base is empty. Each Write then goes to a
 * file named from the prefix and the fake clock's date as YYMMDD, and it switches files when the
 * date changes, even after Close. For reading, Load splits a file into lines, takes the folder
 * from the path and the date from the name. The fixture pins the clock to a fixed local time, so
 * the expected file names are known in advance.
 */
#include "framework/dailylog.h"
#include "platform/base/clock.h"
#include "tests/framework/fixtures.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

using NTest::LocalSeconds;
using NTest::ReadBytes;
using NTest::WriteBytes;

namespace
{
class DailyLogTest : public ::testing::Test
{
  protected:
    DailyLogTest() : m_clock(LocalSeconds(2026, 12, 13, 10, 0, 0))
    {
    }

    std::string Base() const
    {
        return m_dir.Path("Data");
    }

    // Declared before m_clock, so it is constructed before LocalSeconds computes the clock's start
    // time in the constructor's initializer list.
    NTest::CTimeZone m_tz;
    // Each test gets its own temporary folder. Base() is its Data subfolder, which does not exist
    // until Open or the test creates it.
    NTest::CTempDir m_dir;
    NPlat::CFakeClock m_clock;
};
} // namespace

TEST_F(DailyLogTest, WritesTodaysFileBelowTheBaseDirectory)
{
    // With the second argument 0, the name is the prefix followed by the date, here Dp261213.log.
    NLib::CDailyLogFile log(Base().c_str(), 0, 1000, "Dp");
    ASSERT_TRUE(log.Open()); // creates Data and Data/log
    ASSERT_TRUE(log.Write("Modul 3 gestört\r\n"));
    ASSERT_TRUE(log.Write("second\r\n"));
    EXPECT_STREQ(log.GetPath(), (Base() + "/log/Dp261213.log").c_str());
    // The expected bytes carry the umlaut of the written text as one byte, so Write converts the
    // text before storing it.
    EXPECT_EQ(ReadBytes(Base() + "/log/Dp261213.log"), "Modul 3 gest\xF6rt\r\nsecond\r\n");
}

TEST_F(DailyLogTest, OpenAppendsToAnExistingDayFile)
{
    // Creating both folders by hand shows that Open accepts existing folders and appends to the
    // day file instead of truncating it.
    ASSERT_EQ(mkdir(Base().c_str(), 0777), 0);
    ASSERT_EQ(mkdir((Base() + "/log").c_str(), 0777), 0);
    WriteBytes(Base() + "/log/Dp261213.log", "morning\r\n");
    NLib::CDailyLogFile log(Base().c_str(), 0, 1000, "Dp");
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(log.Write("noon\r\n"));
    EXPECT_EQ(ReadBytes(Base() + "/log/Dp261213.log"), "morning\r\nnoon\r\n");
}

TEST_F(DailyLogTest, TheFirstWriteOfANewDayStartsTheNewDaysFile)
{
    // One second before midnight. Advance(2) moves the clock to 00:00:01 of the next day, so the
    // second Write must start Dp261214.log.
    m_clock.Set(LocalSeconds(2026, 12, 13, 23, 59, 59));
    NLib::CDailyLogFile log(Base().c_str(), 0, 1000, "Dp");
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(log.Write("before\r\n"));
    m_clock.Advance(2);
    ASSERT_TRUE(log.Write("after\r\n"));
    EXPECT_EQ(ReadBytes(Base() + "/log/Dp261213.log"), "before\r\n");
    EXPECT_EQ(ReadBytes(Base() + "/log/Dp261214.log"), "after\r\n");
}

TEST_F(DailyLogTest, AWriteAfterCloseGoesToTheFileOfTheCurrentDay)
{
    NLib::CDailyLogFile log(Base().c_str(), 0, 1000, "Dp");
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(log.Write("day 1\r\n"));
    log.Close();
    // A day later the closed log reopens on Write and picks the new day's file, not the one it had
    // open before.
    m_clock.Advance(86400);
    ASSERT_TRUE(log.Write("day 2\r\n"));
    EXPECT_EQ(ReadBytes(Base() + "/log/Dp261213.log"), "day 1\r\n");
    EXPECT_EQ(ReadBytes(Base() + "/log/Dp261214.log"), "day 2\r\n");
}

TEST_F(DailyLogTest, WithoutBaseDirectoryTheFolderLogOfTheWorkingDirectoryIsUsed)
{
    // The results are kept in locals and the old directory is restored before any expectation, so
    // a failure cannot leave later tests in the temporary folder.
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(m_dir.Path().c_str()), 0);
    NLib::CDailyLogFile log("", 0, 1000, "Dp");
    const bool bOpen = log.Open();
    const bool bWritten = log.Write("x\r\n");
    log.Close();
    ASSERT_EQ(chdir(old), 0);
    EXPECT_TRUE(bOpen);
    EXPECT_TRUE(bWritten);
    EXPECT_STREQ(log.GetLogDir(), "log");
    EXPECT_EQ(ReadBytes(m_dir.Path("log/Dp261213.log")), "x\r\n");
}

TEST_F(DailyLogTest, AFixedNameIsOneFileForEveryDay)
{
    // Second argument 1 gives the fixed name prefix plus .log, so a write a day later appends to
    // the same file; Write adds no line ends.
    NLib::CDailyLogFile log(Base().c_str(), 1, 0, "Trace");
    ASSERT_TRUE(log.Open());
    ASSERT_TRUE(log.Write("a"));
    m_clock.Advance(86400);
    ASSERT_TRUE(log.Write("b"));
    EXPECT_EQ(ReadBytes(Base() + "/log/Trace.log"), "ab");
}

TEST_F(DailyLogTest, OpenFailsWhenTheLogFolderIsAFile)
{
    // A plain file where the base folder should be makes Open fail, and the following Write
    // reports failure too.
    WriteBytes(Base(), "in the way");
    NLib::CDailyLogFile log(Base().c_str(), 0, 1000, "Dp");
    EXPECT_FALSE(log.Open());
    EXPECT_FALSE(log.Write("lost\r\n"));
}

// Load splits at LF with an optional CR before it. It keeps empty lines and takes a last line that
// has no end. GetMaxLineLength is the longest line's length.
TEST(DailyLogLoad, ReadsLinesWithCrLfOrLf)
{
    const struct
    {
        std::string bytes;
        std::vector<std::string> lines;
        // Three umlaut bytes give a length of 3, so each file byte is one character; an empty file
        // yields no lines and a maximum of 0.
        int maxLength;
    } cases[] = {
        {"a\r\nbb\r\n", {"a", "bb"}, 2},
        {"a\nbb", {"a", "bb"}, 2},
        {"a\r\n\r\nlast without end", {"a", "", "last without end"}, 16},
        {"\xE4\xF6\xFC\r\n", {"äöü"}, 3},
        {"", {}, 0},
    };
    NTest::CTempDir dir;
    const std::string path = dir.Path("Dp261213.log");
    for (const auto& c : cases)
    {
        WriteBytes(path, c.bytes);
        NLib::CDailyLogFile log("", 0, 0, "Dp");
        ASSERT_TRUE(log.Load(path.c_str()));
        ASSERT_EQ(log.GetLineCount(), static_cast<int>(c.lines.size())) << c.bytes;
        for (int i = 0; i < log.GetLineCount(); ++i)
            EXPECT_STREQ(log.GetLine(i), c.lines[i].c_str());
        EXPECT_EQ(log.GetMaxLineLength(), c.maxLength);
        // After Load, GetLogDir is the loaded file's folder, not the empty base given to the
        // constructor.
        EXPECT_STREQ(log.GetLogDir(), dir.Path().c_str());
    }
}

TEST(DailyLogLoad, LinesAcrossTheReadBlocksOfLargeFilesStayWhole)
{
    // The file is read in blocks of 64 KB: a CR LF, an umlaut and a line cut at a block's end.
    constexpr std::size_t kBlock = 65536;
    const struct
    {
        const char* pszCase;
        std::size_t nFirst; // length of the first line
        std::string rest;   // what follows the first line
        std::vector<std::string> more; // the lines after the first
    } cases[] = {
        {"CR at the block end, LF after it", kBlock - 1, "\r\nzwei\r\n", {"zwei"}},
        {"LF first in the next block", kBlock - 2, "\r\n\xE4\r\n", {"ä"}},
        {"umlaut across the boundary", kBlock - 3, "\r\nx\xFC\r\n", {"xü"}},
        {"line longer than a block", 3 * kBlock + 17, "\nletzte", {"letzte"}},
    };
    NTest::CTempDir dir;
    const std::string path = dir.Path("Dp261213.log");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszCase);
        // The first line ends near a block boundary. For example, kBlock - 1 puts the CR as the
        // first block's last byte and the LF first in the second block.
        std::string first(c.nFirst, 'a');
        // This byte must come back as the single character Ä at the same position, so no byte is
        // lost or doubled where blocks are joined.
        first[c.nFirst / 2] = '\xC4'; // an umlaut inside the long line
        WriteBytes(path, first + c.rest);
        NLib::CDailyLogFile log("", 0, 0, "Dp");
        ASSERT_TRUE(log.Load(path.c_str()));
        ASSERT_EQ(log.GetLineCount(), static_cast<int>(1 + c.more.size()));
        EXPECT_EQ(log.GetLine(0).GetLength(), static_cast<int>(c.nFirst));
        EXPECT_EQ(log.GetLine(0).Mid(static_cast<int>(c.nFirst / 2), 1), "Ä");
        for (std::size_t i = 0; i < c.more.size(); ++i)
            EXPECT_STREQ(log.GetLine(static_cast<int>(i + 1)), c.more[i].c_str());
        EXPECT_EQ(log.GetMaxLineLength(), static_cast<int>(c.nFirst));
    }
}

TEST(DailyLogLoad, AFileThatCannotBeReadKeepsTheLines)
{
    NTest::CTempDir dir;
    WriteBytes(dir.Path("Dp261213.log"), "one\r\n");
    NLib::CDailyLogFile log("", 0, 0, "Dp");
    ASSERT_TRUE(log.Load(dir.Path("Dp261213.log").c_str()));
    // Neither a missing file nor a folder loads, and both calls leave the lines and the date of
    // the earlier Load in place.
    EXPECT_FALSE(log.Load(dir.Path("missing.log").c_str()));
    EXPECT_FALSE(log.Load(dir.Path().c_str()));
    ASSERT_EQ(log.GetLineCount(), 1);
    EXPECT_STREQ(log.GetFileDate(), "13.12.2026");
}

// The date is read from the six digits after the prefix as day.month.year. The cases put the
// change of century between 50, read as 2050, and 51, read as 1951.
TEST(DailyLogLoad, TheFileDateComesFromTheName)
{
    const struct
    {
        const char* name;
        const char* date;
    } cases[] = {
        {"Dp991231.log", "31.12.1999"},
        {"Dp500101.log", "01.01.2050"},
        {"Dp510101.log", "01.01.1951"},
        {"Dp261213.log", "13.12.2026"},
    };
    NTest::CTempDir dir;
    for (const auto& c : cases)
    {
        WriteBytes(dir.Path(c.name), "x\r\n");
        NLib::CDailyLogFile log("", 0, 0, "Dp");
        ASSERT_TRUE(log.Load(dir.Path(c.name).c_str()));
        EXPECT_STREQ(log.GetFileDate(), c.date) << c.name;
    }
}
