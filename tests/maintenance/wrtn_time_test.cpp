// The spans and points in time as the run dialog shows and reads them.
#include "maintenance/wrtn_time.h"

#include <gtest/gtest.h>

namespace
{

TEST(WrtnTime, SpansAreMinutesAndSecondsAndComeBackAsTheyWere)
{
    // With two parts, the first counts minutes and may exceed 59: "75:30" is 75 × 60 + 30 = 4530,
    // the same as "1:15:30".
    struct
    {
        const char* pszText;
        long long nSeconds; // -1: refused
    } cases[] = {
        {"01:23", 83}, // a minute and 23 seconds, not an hour and 23 minutes
        {"0:05", 5},   {"75:30", 4530}, {"1:15:30", 4530}, {" 02:00 ", 120}, {"1:60", -1}, {"1:2:60", -1},
        {"", -1},      {"12", -1},      {"a:10", -1},      {"-1:10", -1},    {"1::2", -1}, {"1:2:3:4", -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pszText);
        // -7 is a marker that a successful parse always overwrites, so a refused text must leave
        // it as it was.
        NLib::CDuration d(-7);
        EXPECT_EQ(NWrtnTime::ParseSpan(c.pszText, d), c.nSeconds >= 0);
        EXPECT_EQ(d.GetSeconds(), c.nSeconds >= 0 ? c.nSeconds : -7) << "a refused text changes nothing";
    }
    // Formatting and parsing again must give back the same seconds on both sides of the minute and
    // hour boundaries.
    for (long long n : {0LL, 59LL, 83LL, 3599LL, 3600LL, 4530LL})
    {
        NLib::CDuration back;
        ASSERT_TRUE(NWrtnTime::ParseSpan(NWrtnTime::FormatSpan(NLib::CDuration(n)), back));
        EXPECT_EQ(back.GetSeconds(), n);
    }
    EXPECT_EQ(NWrtnTime::FormatSpan(NLib::CDuration(83)), CString("01:23"));
    // FormatClock always shows hours: 3723 is 1 h 2 min 3 s.
    EXPECT_EQ(NWrtnTime::FormatClock(NLib::CDuration(3723)), CString("01:02:03"));
}

TEST(WrtnTime, PointsInTimeAreReadWholeOrNotAtAll)
{
    const NLib::CDateTime t(2024, 3, 5, 14, 7, 9, -1);
    EXPECT_EQ(NWrtnTime::FormatDateTime(t), CString("05.03.2024 14:07:09"));
    EXPECT_EQ(NWrtnTime::FormatDateTime(NLib::CDateTime()), CString(""));
    NLib::CDateTime back;
    ASSERT_TRUE(NWrtnTime::ParseDateTime("05.03.2024 14:07:09", back));
    EXPECT_EQ(back, t);
    ASSERT_TRUE(NWrtnTime::ParseDateTime("5.3.2024 14:07", back));
    EXPECT_EQ(back, NLib::CDateTime(2024, 3, 5, 14, 7, 0, -1));
    // Refused: no time, a day the month lacks, month 13, hour 24, a word, and trailing text.
    for (const char* pszBad : {"", "05.03.2024", "31.04.2024 10:00:00", "05.13.2024 10:00", "05.03.2024 24:00",
                               "morgen", "05.03.2024 10:00:00 x"})
    {
        // Starts equal to t, so a failed parse must write nothing into it.
        NLib::CDateTime untouched = t;
        EXPECT_FALSE(NWrtnTime::ParseDateTime(pszBad, untouched)) << pszBad;
        EXPECT_EQ(untouched, t) << pszBad;
    }
}

} // namespace
