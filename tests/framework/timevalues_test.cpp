/*
 * Tests the time value types: CDuration, CDateTime and CDateTimeEx, which hold 64-bit seconds
 * since the epoch, together with CDay, CYearMonth, CDayMinute and CPeriod. In the cases 0 is the
 * empty value and -1 a failed conversion. The TimeValuesTest fixture fixes the local time zone,
 * and NTest::LocalSeconds turns a local date and time into epoch seconds. Expected values
 * therefore follow that zone, including its two daylight-saving change days. Cases cover parsing
 * of several date forms, formatting, day, month and minute steps across the changes, Today under a
 * fake clock, and formatting from two threads at once.
 */
#include "framework/timevalues.h"
#include "platform/base/clock.h"
#include "tests/framework/fixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>

using NLib::CDateTime;
using NLib::CDateTimeEx;
using NLib::CDay;
using NLib::CDayMinute;
using NLib::CDuration;
using NLib::CPeriod;
using NLib::CYearMonth;
using NTest::LocalSeconds;

namespace
{
// Local wall-clock text of a value, for readable failures.
std::string Wall(const CDateTime& t)
{
    // Gives text such as "05.03.2026 07:08:09", to be shown next to a failing value.
    return std::string(t.FormatDate(true)) + " " + std::string(t.FormatTime(true));
}

class TimeValuesTest : public ::testing::Test
{
  protected:
    NTest::CTimeZone m_tz; // Europe/Berlin: summer time from 29.03.2026 and until 25.10.2026
};
} // namespace

TEST(Duration, SplitsIntoWholeUnitsTowardsZero)
{
    // 1 day, 2 h, 3 min and 4 s make 86400 + 7200 + 180 + 4 = 93784 s. That is 26 whole hours and
    // 1563 whole minutes.
    const CDuration d(1, 2, 3, 4);
    EXPECT_EQ(d.GetSeconds(), 93784);
    EXPECT_EQ(d.GetDays(), 1);
    EXPECT_EQ(d.GetHours(), 26);
    EXPECT_EQ(d.GetMinutes(), 1563);
    // -90000 s is -25 h, or -1.04 days, which truncates toward zero to -1 and not to -2.
    const CDuration back(-90000);
    EXPECT_EQ(back.GetDays(), -1);
    EXPECT_EQ(back.GetHours(), -25);
    EXPECT_FALSE(back.IsPositive());
    EXPECT_FALSE(CDuration(0).IsPositive());
    EXPECT_TRUE(back < d);
    EXPECT_TRUE(d >= CDuration(93784));
    // Beyond 2038 the seconds do not wrap.
    EXPECT_EQ((CDateTime(5000000000LL) - CDateTime(0)).GetSeconds(), 5000000000LL);
}

TEST(DateTimeEx, FloatingSecondsRoundToTheNearestAndOutOfRangeIsNoTime)
{
    // Halves round away from zero (1.5 to 2, -2.5 to -3). Values beyond the 64-bit range of about
    // 9.22e18, infinity and NaN all give -1, while 9.2e18 still fits.
    const struct
    {
        double dSeconds;
        std::int64_t nExpected;
    } cases[] = {
        {1.4, 1},
        {1.5, 2},
        {-1.4, -1},
        {-1.7, -2},
        {-2.5, -3},
        {1234567890.6, 1234567891},
        {9.2e18, 9200000000000000000LL},
        {9.3e18, -1},
        {-9.3e18, -1},
        {std::numeric_limits<double>::infinity(), -1},
        {std::numeric_limits<double>::quiet_NaN(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDateTimeEx(c.dSeconds).GetTime(), c.nExpected) << c.dSeconds;
}

TEST_F(TimeValuesTest, OneTextParsesAsTheWallClockShowedIt)
{
    const struct
    {
        const char* text;
        std::int64_t expected;
    } cases[] = {
        {"5.3.26 7:08:09", LocalSeconds(2026, 3, 5, 7, 8, 9)},
        {"05.03.2026", LocalSeconds(2026, 3, 5)},
        {"5.7.26 7:08:09", LocalSeconds(2026, 7, 5, 7, 8, 9)}, // summer time
        {"29.3.2026 03:30:00", LocalSeconds(2026, 3, 29, 3, 30)},
        {"25.10.2026 12:00:00", LocalSeconds(2026, 10, 25, 12)},
        {"07:08:09", -1}, // a time without a date
        {"5.3", 0},
        {"5.3.26 7:08", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDateTime(c.text).GetTime(), c.expected) << c.text << " -> " << Wall(CDateTime(c.text));
}

TEST_F(TimeValuesTest, DateTextAndTimeText)
{
    const struct
    {
        const char* date;
        const char* time;
        std::int64_t expected;
    } cases[] = {
        {"05.03.2026", "07:08:09", LocalSeconds(2026, 3, 5, 7, 8, 9)},
        {"5.3.26", "07:08:09", LocalSeconds(2026, 3, 5, 7, 8, 9)},
        {"2026-03-05", "07:08:09", LocalSeconds(2026, 3, 5, 7, 8, 9)},
        {"2026-07-05", "12:00:00", LocalSeconds(2026, 7, 5, 12)},
        {"5/3/2026", "07:08:09", 0},
        {"05.03.2026", "07:08", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDateTime(c.date, c.time).GetTime(), c.expected) << c.date << " " << c.time;
}

TEST_F(TimeValuesTest, ParseReadsTheCompactFormsAsLocalMidnight)
{
    // Each case is read both through Parse and through the constructor, and both must agree. Six-
    // and eight-digit forms are day-first unless eParseYearFirst is set. The cases expect local
    // midnight with or without eParseDST.
    const std::int64_t day = LocalSeconds(2026, 3, 5);
    const struct
    {
        const char* text;
        int flags;
        std::int64_t expected;
    } cases[] = {
        {"5.3.26", 0, day},
        {"05.03.2026", 0, day},
        {"050326", 0, day},
        {"05032026", 0, day},
        {"260305", CDateTimeEx::eParseYearFirst, day},
        {"20260305", CDateTimeEx::eParseYearFirst, day},
        {"2026-03-05", CDateTimeEx::eParseYearFirst, day},
        {"5.3.49", 0, LocalSeconds(2049, 3, 5)},
        {"05.07.2026", 0, LocalSeconds(2026, 7, 5)}, // summer time
        {"05.07.2026", CDateTimeEx::eParseDST, LocalSeconds(2026, 7, 5)},
        {"05.01.2026", CDateTimeEx::eParseDST, LocalSeconds(2026, 1, 5)},
        {"29.03.2026", 0, LocalSeconds(2026, 3, 29)},
        {"25.10.2026", 0, LocalSeconds(2026, 10, 25)},
        {"5.3.50", 0, -1}, // 1950 lies before 1970
        {"5", 0, -1},
        {"2026030", CDateTimeEx::eParseYearFirst, -1},
    };
    for (const auto& c : cases)
    {
        CDateTimeEx t;
        t.Parse(c.text, c.flags);
        EXPECT_EQ(t.GetTime(), c.expected) << c.text << " -> " << Wall(t);
        EXPECT_EQ(CDateTimeEx(c.text, c.flags).GetTime(), c.expected) << c.text;
    }
    // Two-digit years 0 to 49 become 20xx and 50 to 99 become 19xx, so "5.3.50" means 1950, which
    // lies before 1970 and gives -1.
    EXPECT_EQ(NLib::ExpandYear(49), 2049);
    EXPECT_EQ(NLib::ExpandYear(50), 1950);
    EXPECT_EQ(NLib::ExpandYear(99), 1999);
    EXPECT_EQ(NLib::ExpandYear(2026), 2026);
}

TEST_F(TimeValuesTest, Formatters)
{
    // FormatDateEx takes a four-digit-year flag and a compact flag. Compact dates put the year
    // first, so 5 March 2026 becomes "260305" or "20260305". FormatLong pads the day with a space
    // and ends with a newline.
    const CDateTimeEx t(LocalSeconds(2026, 3, 5, 7, 8, 9));
    EXPECT_STREQ(t.FormatDate(true), "05.03.2026");
    EXPECT_STREQ(t.FormatDate(false), "05.03.26");
    EXPECT_STREQ(t.FormatTime(true), "07:08:09");
    EXPECT_STREQ(t.FormatTime(false), "07:08");
    EXPECT_STREQ(t.FormatTimeCompact(), "0708");
    EXPECT_STREQ(t.FormatDateCompact(false), "260305");
    EXPECT_STREQ(t.FormatDateCompact(true), "20260305");
    EXPECT_STREQ(t.FormatDateEx(true, true), "20260305");
    EXPECT_STREQ(t.FormatDateEx(true, false), "05.03.2026");
    EXPECT_STREQ(t.FormatDateEx(false, true), "260305");
    EXPECT_STREQ(t.FormatDateEx(false, false), "05.03.26");
    EXPECT_STREQ(t.FormatLong(), "Thu Mar  5 07:08:09 2026\n");
    EXPECT_EQ(t.FormatLongW(), L"Thu Mar  5 07:08:09 2026\n");
    EXPECT_EQ(t.GetDayOfWeek(), 4);
    EXPECT_STREQ(CDateTime(LocalSeconds(2026, 3, 5)).FormatDate(false), "05.03.26");
    EXPECT_STREQ(CDateTime(LocalSeconds(2026, 7, 1, 14, 30)).FormatTime(true), "14:30:00");

    // A failed conversion has no local time.
    const CDateTimeEx failed(-1);
    EXPECT_STREQ(failed.FormatDate(true), "");
    EXPECT_STREQ(failed.FormatTime(true), "");
    EXPECT_STREQ(failed.FormatDateEx(true, true), "");
    EXPECT_STREQ(failed.FormatLong(), "");
    // A failed value still reports 1.1.1900 through the getters.
    EXPECT_EQ(failed.GetYear(), 1900);
    EXPECT_EQ(failed.GetMonth(), 1);
    EXPECT_EQ(failed.GetDay(), 1);
    EXPECT_FALSE(CDateTime::SetLocalTime(-1));
}

TEST_F(TimeValuesTest, TodayIsLocalMidnight)
{
    const struct
    {
        std::int64_t now;
        int day;
        int month;
    } cases[] = {
        {LocalSeconds(2026, 7, 5, 0, 30), 5, 7}, // 22:30 UTC of the day before
        {LocalSeconds(2026, 7, 5, 23, 59, 59), 5, 7}, {LocalSeconds(2026, 1, 5, 0, 30), 5, 1},
        {LocalSeconds(2026, 3, 29, 12), 29, 3},       {LocalSeconds(2026, 10, 25, 12), 25, 10},
    };
    for (const auto& c : cases)
    {
        // The fake clock fixes Now at c.now while it exists. Today cuts that to local midnight,
        // and even the last second of a day stays on the same day.
        NPlat::CFakeClock clock(c.now);
        const CDateTimeEx today = CDateTimeEx::Today();
        EXPECT_EQ(today.GetTime(), LocalSeconds(2026, c.month, c.day)) << Wall(today);
        EXPECT_STREQ(today.FormatTime(true), "00:00:00");
        EXPECT_EQ(CDateTime::Now().GetTime(), c.now);
        char text[16];
        std::snprintf(text, sizeof text, "%02d.%02d.2026", c.day, c.month);
        EXPECT_STREQ(CDateTimeEx::TodayText(), text);
    }
}

TEST_F(TimeValuesTest, DayStepsAreCalendarDaysAcrossDaylightSaving)
{
    const struct
    {
        CDay from;
        int n;
        CDay to;
    } cases[] = {
        {CDay(2026, 3, 28), 1, CDay(2026, 3, 29)},    {CDay(2026, 3, 29), 1, CDay(2026, 3, 30)},
        {CDay(2026, 3, 30), -1, CDay(2026, 3, 29)},   {CDay(2026, 3, 29), -1, CDay(2026, 3, 28)},
        {CDay(2026, 10, 24), 1, CDay(2026, 10, 25)},  {CDay(2026, 10, 25), 1, CDay(2026, 10, 26)},
        {CDay(2026, 10, 26), -1, CDay(2026, 10, 25)}, {CDay(2026, 10, 24), 2, CDay(2026, 10, 26)},
        {CDay(2026, 12, 31), 1, CDay(2027, 1, 1)},    {CDay(2028, 3, 1), -1, CDay(2028, 2, 29)},
        {CDay(2026, 1, 1), 365, CDay(2027, 1, 1)},
    };
    for (const auto& c : cases)
    {
        // Each case is checked three ways: PlusDays, the difference of two days, and in-place
        // AddDays or SubDays. Steps count calendar days even across the 23- and 25-hour days. 2028
        // is a leap year, so 1 March minus one day is 29 February. 2026 is not, so 365 days reach
        // 1 January 2027.
        const CDay got = c.from.PlusDays(c.n);
        EXPECT_STREQ(got.Format(), c.to.Format()) << c.from.Format() << " + " << c.n;
        EXPECT_EQ(c.to - c.from, c.n) << c.from.Format();
        CDay stepped = c.from;
        c.n > 0 ? stepped.AddDays(c.n) : stepped.SubDays(-c.n);
        EXPECT_STREQ(stepped.Format(), c.to.Format());
    }
    CDay d(2026, 3, 28);
    d.NextDay();
    d.NextDay();
    EXPECT_STREQ(d.Format(), "30.03.2026");
    d.PrevDay();
    EXPECT_STREQ(d.Format(), "29.03.2026");

    // The change days are 23 and 25 hours long.
    EXPECT_EQ((CDay(2026, 3, 29).GetEnd() - CDay(2026, 3, 29).GetStart()).GetSeconds(), 23 * 3600 - 1);
    EXPECT_EQ((CDay(2026, 10, 25).GetEnd() - CDay(2026, 10, 25).GetStart()).GetSeconds(), 25 * 3600 - 1);
    EXPECT_TRUE(CDay(2026, 3, 29) < CDay(2026, 3, 30));
    EXPECT_TRUE(CDay(2026, 3, 30) >= CDay(2026, 3, 30));
}

TEST_F(TimeValuesTest, DayFromAPointAndItsText)
{
    EXPECT_TRUE(CDay(std::int64_t{0}).IsEmpty());
    EXPECT_STREQ(CDay(std::int64_t{0}).Format(), "");
    // A point at 23:30 on the 25-hour day still falls on that day.
    const CDay day(CDateTime(LocalSeconds(2026, 10, 25, 23, 30)));
    EXPECT_STREQ(day.Format(), "25.10.2026");
    EXPECT_STREQ(CDay(26, 3, 5).Format(), "05.03.26"); // the year as stored
    EXPECT_EQ(CDay(LocalSeconds(2026, 3, 29, 0, 0)).GetStart().GetTime(), LocalSeconds(2026, 3, 29));
}

TEST_F(TimeValuesTest, DateTimeExStepsKeepTheWallClockTime)
{
    const struct
    {
        std::int64_t from;
        int n;
        std::int64_t to;
    } cases[] = {
        {LocalSeconds(2026, 3, 28), 2, LocalSeconds(2026, 3, 30)},
        {LocalSeconds(2026, 3, 30), -2, LocalSeconds(2026, 3, 28)},
        {LocalSeconds(2026, 10, 24, 12), 2, LocalSeconds(2026, 10, 26, 12)},
        {LocalSeconds(2026, 10, 26), -1, LocalSeconds(2026, 10, 25)},
        {LocalSeconds(2026, 2, 28, 8), 1, LocalSeconds(2026, 3, 1, 8)},
    };
    for (const auto& c : cases)
    {
        const CDateTimeEx from(c.from);
        EXPECT_EQ(from.PlusDays(c.n).GetTime(), c.to)
            << Wall(from) << " + " << c.n << " -> " << Wall(from.PlusDays(c.n));
        EXPECT_EQ(CDateTimeEx(c.to).MinusDays(c.n).GetTime(), c.from);
    }
    // This constructor takes day, month and year in that order and gives local midnight.
    CDateTimeEx t(5, 3, 2026);
    EXPECT_EQ(t.GetTime(), LocalSeconds(2026, 3, 5));
    t.NextDay();
    EXPECT_STREQ(t.FormatDate(true), "06.03.2026");
    t.PrevDay();
    t.SubDays(1);
    EXPECT_STREQ(t.FormatDate(true), "04.03.2026");
    EXPECT_EQ(CDateTimeEx(1234.5).GetTime(), 1235);
    EXPECT_EQ(CDateTimeEx(1234.4).GetTime(), 1234);
    EXPECT_FALSE(t.IsEmpty());
    t.Clear();
    EXPECT_TRUE(t.IsEmpty());
}

TEST_F(TimeValuesTest, YearMonth)
{
    // Next after December moves to January of the next year. The difference counts months: (2027 ×
    // 12 + 2) - (2025 × 12 + 11) = 15.
    CYearMonth m(2026, 12);
    m.Next();
    EXPECT_EQ(m, CYearMonth(2027, 1));
    CYearMonth j(2026, 1);
    j.Prev();
    EXPECT_EQ(j, CYearMonth(2025, 12));
    EXPECT_EQ(CYearMonth(2027, 2) - CYearMonth(2025, 11), 15);
    EXPECT_TRUE(CYearMonth(2025, 12) <= CYearMonth(2026, 1));
    EXPECT_FALSE(CYearMonth(2026, 2) <= CYearMonth(2026, 1));

    // Month and year separated by a dot, with a two- or four-digit year. Text that is not a number
    // is not valid.
    EXPECT_EQ(CYearMonth("3.2026"), CYearMonth(2026, 3));
    EXPECT_EQ(CYearMonth("10.26"), CYearMonth(2026, 10));
    EXPECT_FALSE(CYearMonth("März").IsValid());
    EXPECT_EQ(CDateTimeEx(LocalSeconds(2026, 7, 31, 23)).GetYearMonth(), CYearMonth(2026, 7));

    // March 2026 holds the change to summer time.
    const CYearMonth march(2026, 3);
    // GetEnd is the month's last second, 23:59:59 on the 31st.
    EXPECT_EQ(march.GetStart().GetTime(), LocalSeconds(2026, 3, 1));
    EXPECT_EQ(march.GetEnd().GetTime(), LocalSeconds(2026, 3, 31, 23, 59, 59));
}

TEST(Period, IntersectionAndRemainder)
{
    // Intersect keeps the overlap [15, 20]. Outside keeps the part of the period that the other
    // one does not cover: [10, 15], and [30, 40] for the later period. The two comparisons show
    // ordering by start and then by end.
    const CPeriod a(CDateTime(10), CDateTime(20));
    const CPeriod b(CDateTime(15), CDateTime(30));
    const CPeriod cut = a.Intersect(b);
    EXPECT_EQ(cut.m_from.GetTime(), 15);
    EXPECT_EQ(cut.m_to.GetTime(), 20);
    const CPeriod outside = a.Outside(b);
    EXPECT_EQ(outside.m_from.GetTime(), 10);
    EXPECT_EQ(outside.m_to.GetTime(), 15);
    const CPeriod later(CDateTime(20), CDateTime(40));
    EXPECT_EQ(later.Outside(b).m_from.GetTime(), 30);
    EXPECT_EQ(later.Outside(b).m_to.GetTime(), 40);
    EXPECT_TRUE(a.IsValid());
    EXPECT_FALSE(CPeriod(CDateTime(20), CDateTime(10)).IsValid());
    EXPECT_FALSE(NLib::g_periodNull.IsValid());
    EXPECT_EQ(a.GetLength().GetSeconds(), 10);
    EXPECT_TRUE(a < b);
    EXPECT_TRUE(a < CPeriod(CDateTime(10), CDateTime(21)));
    EXPECT_EQ(NLib::g_dateNull.GetTime(), 0);
}

TEST_F(TimeValuesTest, MinutesStepOverTheSkippedHour)
{
    // 02:00 to 02:59 does not exist on 29.3, so the minute after 01:59 is 03:00, only 1 minute
    // later. In the same way, 60 minutes before 03:30 is 01:30.
    CDayMinute m(2026, 3, 29, 1, 59);
    m.Next();
    EXPECT_EQ(m.GetHour(), 3);
    EXPECT_EQ(m.GetMinute(), 0);
    EXPECT_EQ(m - CDayMinute(2026, 3, 29, 1, 59), 1);
    m.Prev();
    EXPECT_EQ(m.GetHour(), 1);
    EXPECT_EQ(m.GetMinute(), 59);
    const CDayMinute back = CDayMinute(2026, 3, 29, 3, 30).MinusMinutes(60);
    EXPECT_EQ(back.GetHour(), 1);
    EXPECT_EQ(back.GetMinute(), 30);
    // GetEnd of a minute is its second 59.
    EXPECT_EQ(CDayMinute(2026, 3, 5, 7, 8).GetEnd().GetTime(), LocalSeconds(2026, 3, 5, 7, 8, 59));
    EXPECT_TRUE(CDayMinute(2026, 3, 5, 7, 8) <= CDayMinute(2026, 3, 5, 7, 9));
    const CDayMinute fromPoint(CDateTime(LocalSeconds(2026, 12, 31, 23, 59, 30)));
    EXPECT_EQ(fromPoint.GetYear(), 2026);
    EXPECT_EQ(fromPoint.GetMinute(), 59);
}

TEST_F(TimeValuesTest, TwoThreadsConvertAtTheSameTime)
{
    const CDateTime winter(LocalSeconds(2026, 1, 5, 7, 8, 9));
    const CDateTime summer(LocalSeconds(2026, 7, 6, 18, 19, 20));
    std::atomic<int> wrong{0};
    // Each thread formats its own value 20000 times. A winter and a summer value with different
    // digits make any text that mixes the two threads' conversions differ from the expected one.
    auto run = [&wrong](const CDateTime& t, const char* expected) {
        for (int i = 0; i < 20000; ++i)
            if (std::string(t.FormatDate(true)) + " " + std::string(t.FormatTime(true)) != expected)
                ++wrong;
    };
    std::thread a(run, winter, "05.01.2026 07:08:09");
    std::thread b(run, summer, "06.07.2026 18:19:20");
    a.join();
    b.join();
    EXPECT_EQ(wrong.load(), 0);
}
