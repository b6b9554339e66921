/*
 * Tests of CLogFileRow, which writes stamped lines to a log file in a set folder. The fixture pins
 * the time zone and a fake clock to a known Thursday morning, so every expected stamp is exact and
 * whole files are compared byte for byte. Behaviour is set through public fields such as
 * m_bBanner, m_nMaxSize, m_bWeekdayName, m_bDateName, m_bTimeStamp and m_bEnabled before the first
 * Write. The cases cover the banner, line cleaning, folder creation, roll-over, file naming by day
 * or date, midnight switching and error lines.
 */
#include "framework/logfile.h"
#include "platform/base/clock.h"
#include "tests/framework/fixtures.h"

#include <gtest/gtest.h>

#include <string>

using NTest::LocalSeconds;
using NTest::ReadBytes;
using NTest::WriteBytes;

namespace
{
// In the file the banner follows the date and time directly, with no blank between them.
const char* const kBanner = ": ================= start logging ====================\r\n";

class LogFileRowTest : public ::testing::Test
{
  protected:
    // Local 07:08:09 on 5 March 2026. CLogFileRow reads the time from this clock.
    LogFileRowTest() : m_clock(LocalSeconds(2026, 3, 5, 7, 8, 9)) // a Thursday
    {
    }

    std::string Dir() const
    {
        // The trailing slash lets the tests append file names directly.
        return m_dir.Path() + "/";
    }

    // This member must stay declared before m_clock. Members are built in declaration order, and
    // LocalSeconds in m_clock's initializer needs TZ to be set already.
    NTest::CTimeZone m_tz;
    NTest::CTempDir m_dir;
    NPlat::CFakeClock m_clock;
};
} // namespace

TEST_F(LogFileRowTest, WritesTheBannerOnceThenStampedLines)
{
    CLogFileRow log;
    log.SetDirectory(Dir().c_str());
    // 65 seconds later: the lines carry 07:09:14 while the banner keeps 07:08:09.
    m_clock.Advance(65); // the banner carries the time of construction
    ASSERT_TRUE(log.Write("first"));
    ASSERT_TRUE(log.Write("second"));
    EXPECT_EQ(ReadBytes(Dir() + "logfile.log"), std::string("05.03.2026 07:08:09") + kBanner +
                                                    "05.03.2026 07:09:14: first\r\n"
                                                    "05.03.2026 07:09:14: second\r\n");
    // m_nLines counts the two written lines, not the banner.
    EXPECT_EQ(log.m_nLines, 2);
}

TEST_F(LogFileRowTest, EveryTextBecomesOneLineInCodePage1252)
{
    const struct
    {
        const char* text;
        std::string line;
    } cases[] = {
        {"a\r\nb", "a  b"},
        {"x\ny\rz", "x y z"},
        {"Tür geöffnet", "T\xFCr ge\xF6"
                         "ffnet"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        NTest::CTempDir dir;
        CLogFileRow log;
        // With the banner off, each file holds only the one line.
        log.m_bBanner = false;
        log.SetDirectory(dir.Path().c_str());
        ASSERT_TRUE(log.Write(c.text));
        // CR LF becomes two blanks and a lone LF or CR becomes one, so each line-break byte turns
        // into a blank.
        EXPECT_EQ(ReadBytes(dir.Path("logfile.log")), "05.03.2026 07:08:09: " + c.line + "\r\n") << c.text;
    }
}

TEST_F(LogFileRowTest, CreatesAMissingDirectoryOneLevelDeep)
{
    CLogFileRow log;
    // The folder LOG_Files, given with a trailing backslash, is made on the first Write.
    log.SetDirectory((Dir() + "LOG_Files\\").c_str());
    ASSERT_TRUE(log.Write("line"));
    EXPECT_EQ(ReadBytes(Dir() + "LOG_Files/logfile.log"),
              std::string("05.03.2026 07:08:09") + kBanner + "05.03.2026 07:08:09: line\r\n");

    CLogFileRow deep;
    deep.SetDirectory((Dir() + "a/b/").c_str());
    // Two levels are missing, so nothing is created and the line is lost.
    EXPECT_FALSE(deep.Write("lost"));
    EXPECT_FALSE(NLib::FileExists((Dir() + "a").c_str()));
}

TEST_F(LogFileRowTest, RollsOverOnlyAboveTheLimit)
{
    const struct
    {
        std::size_t size;
        bool rolled;
    } cases[] = {{100, false}, {101, true}};
    for (const auto& c : cases)
    {
        NTest::CTempDir dir;
        const std::string old(c.size, 'o');
        WriteBytes(dir.Path("UserInfo.log"), old);
        WriteBytes(dir.Path("UserInfo_Old.log"), "older copy");
        CLogFileRow log;
        log.m_bBanner = false;
        log.m_nMaxSize = 100;
        log.SetDirectory(dir.Path().c_str());
        log.SetName("UserInfo");
        ASSERT_TRUE(log.Write("new"));
        const std::string line = "05.03.2026 07:08:09: new\r\n";
        if (c.rolled)
        {
            // When it rolls, the old file replaces UserInfo_Old.log and the log starts again with
            // only the new line.
            EXPECT_EQ(ReadBytes(dir.Path("UserInfo.log")), line);
            EXPECT_EQ(ReadBytes(dir.Path("UserInfo_Old.log")), old);
        }
        else
        {
            EXPECT_EQ(ReadBytes(dir.Path("UserInfo.log")), old + line);
            EXPECT_EQ(ReadBytes(dir.Path("UserInfo_Old.log")), "older copy");
        }
    }
}

TEST_F(LogFileRowTest, ARollOverLaterInTheRunWritesNoBanner)
{
    CLogFileRow log;
    log.m_nMaxSize = 200;
    log.SetDirectory(Dir().c_str());
    ASSERT_TRUE(log.Write("first"));
    // 200 dots are added after the first contents, which takes the file past m_nMaxSize = 200.
    const std::string before = ReadBytes(Dir() + "logfile.log") + std::string(200, '.');
    WriteBytes(Dir() + "logfile.log", before);
    ASSERT_TRUE(log.Write("second"));
    // The banner was already written by this object, so the fresh file gets only the new line.
    EXPECT_EQ(ReadBytes(Dir() + "logfile.log"), "05.03.2026 07:08:09: second\r\n");
    EXPECT_EQ(ReadBytes(Dir() + "logfile_Old.log"), before);
}

TEST_F(LogFileRowTest, AFailedRollOverKeepsTheLog)
{
    // A folder where the "_Old" copy should go: the copy cannot be made.
    ASSERT_TRUE(NLib::CreateDir((Dir() + "ErrorAct_Old.log").c_str()));
    const std::string old(150, 'o');
    WriteBytes(Dir() + "ErrorAct.log", old);
    CLogFileRow log;
    log.m_bBanner = false;
    log.m_nMaxSize = 100;
    log.SetDirectory(Dir().c_str());
    log.SetName("ErrorAct");
    ASSERT_TRUE(log.Write("kept"));
    // The copy could not be made, so the log is kept and appended to although it is over the
    // limit.
    EXPECT_EQ(ReadBytes(Dir() + "ErrorAct.log"), old + "05.03.2026 07:08:09: kept\r\n");
}

TEST_F(LogFileRowTest, WeekdayAndDateNamesFollowTheClock)
{
    const char* const days[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
    for (int i = 0; i < 7; ++i)
    {
        // 2 March 2026 is a Monday, so day 2 + i gives the names in the order of days.
        m_clock.Set(LocalSeconds(2026, 3, 2 + i, 12));
        CLogFileRow log;
        log.m_bWeekdayName = true;
        log.SetDirectory(Dir().c_str());
        ASSERT_TRUE(log.Write("x"));
        EXPECT_STREQ(log.GetName(), (std::string(days[i]) + ".log").c_str());
        EXPECT_TRUE(NLib::FileExists((Dir() + days[i] + ".log").c_str()));
    }

    CLogFileRow dated;
    dated.m_bWeekdayName = true;
    dated.m_bDateName = true; // wins over the weekday
    dated.SetDirectory(Dir().c_str());
    ASSERT_TRUE(dated.Write("x"));
    // The clock still stands at the last date of the loop, 8 March.
    EXPECT_STREQ(dated.GetName(), "2026_03_08.log");

    CLogFileRow fixed;
    fixed.m_bWeekdayName = true;
    fixed.SetDirectory(Dir().c_str());
    // An explicit SetName wins over the weekday name.
    fixed.SetName("Fixed");
    ASSERT_TRUE(fixed.Write("x"));
    EXPECT_STREQ(fixed.GetName(), "Fixed.log");
}

TEST_F(LogFileRowTest, TheFirstLineAfterMidnightGoesToTheNewDaysFile)
{
    m_clock.Set(LocalSeconds(2026, 3, 5, 23, 59, 59));
    CLogFileRow log;
    log.m_bBanner = false;
    log.m_bWeekdayName = true;
    log.SetDirectory(Dir().c_str());
    ASSERT_TRUE(log.Write("late"));
    // Two seconds later it is Friday 00:00:01, and the same object moves on to Friday.log.
    m_clock.Advance(2);
    ASSERT_TRUE(log.Write("early"));
    EXPECT_EQ(ReadBytes(Dir() + "Thursday.log"), "05.03.2026 23:59:59: late\r\n");
    EXPECT_EQ(ReadBytes(Dir() + "Friday.log"), "06.03.2026 00:00:01: early\r\n");
}

TEST_F(LogFileRowTest, WithoutTimeStampsOnlyTheBannerCarriesTheTime)
{
    CLogFileRow log;
    log.m_bTimeStamp = false;
    log.SetDirectory(Dir().c_str());
    ASSERT_TRUE(log.Open());
    EXPECT_TRUE(log.WriteLine("row 1"));
    EXPECT_TRUE(log.WriteLine("row 2"));
    EXPECT_TRUE(log.Close());
    EXPECT_EQ(ReadBytes(Dir() + "logfile.log"), std::string("05.03.2026 07:08:09") + kBanner + "row 1\r\nrow 2\r\n");
}

TEST_F(LogFileRowTest, ADisabledWriterTouchesNothing)
{
    CLogFileRow log;
    log.m_bEnabled = false;
    log.SetDirectory(Dir().c_str());
    // A disabled writer refuses every call and counts no lines.
    EXPECT_FALSE(log.Open());
    EXPECT_FALSE(log.Write("x"));
    EXPECT_FALSE(log.WriteLine("x"));
    EXPECT_FALSE(NLib::FileExists((Dir() + "logfile.log").c_str()));
    EXPECT_EQ(log.m_nLines, 0);
}

TEST_F(LogFileRowTest, WriteErrorQuotesTheLastQuestionAndAnswer)
{
    CLogFileRow log;
    log.m_bBanner = false;
    log.SetDirectory(Dir().c_str());
    log.m_strQuestion = "ver";
    log.m_strAnswer = "BROKEN";
    // WriteError returns false, yet it writes the three lines expected below.
    EXPECT_FALSE(log.WriteError("no answer"));
    // m_bTimeStamp is still true after WriteError, although its second and third lines carry no
    // stamp.
    EXPECT_TRUE(log.m_bTimeStamp);
    EXPECT_EQ(ReadBytes(Dir() + "logfile.log"), "05.03.2026 07:08:09: Error: no answer\r\n"
                                                "      last question: ver last answer: BROKEN\r\n"
                                                " " +
                                                    std::string(69, '-') + "\r\n");
}

TEST_F(LogFileRowTest, ClearLeavesAnEmptyFile)
{
    CLogFileRow listing;
    listing.m_strExt = ".txt";
    // The folder lists/ does not exist yet. Clear creates it and an empty table.txt with the
    // extension from m_strExt.
    listing.SetDirectory((Dir() + "lists/").c_str());
    listing.SetName("table");
    listing.Clear();
    EXPECT_EQ(ReadBytes(Dir() + "lists/table.txt"), "");

    WriteBytes(Dir() + "lists/table.txt", "old rows");
    // On an existing file Clear truncates it.
    listing.Clear();
    EXPECT_EQ(ReadBytes(Dir() + "lists/table.txt"), "");
}
