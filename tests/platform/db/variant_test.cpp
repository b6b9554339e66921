/*
 * Tests COleDateTime day numbers in both directions, including times before the base date and
 * values outside the date range. Also tests COleVariant conversions to long integers and text,
 * covering hexadecimal and leading-zero texts and the 32-bit pattern of large values.
 */
#include "platform/db/variant.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Day 0 is 1899-12-30. Before that date the whole part counts days back while the fraction still
// moves forward in the day: -1.25 is 1899-12-29 06:00, not 18:00.
TEST(OleDateTime, DayNumbersOfKnownDates)
{
    const struct
    {
        int y, mo, d, h, mi, s;
        double days;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0.0},      {1900, 1, 1, 0, 0, 0, 2.0},     {2000, 1, 1, 0, 0, 0, 36526.0},
        {2024, 2, 29, 18, 0, 0, 45351.75}, {1899, 12, 29, 6, 0, 0, -1.25}, {1899, 12, 30, 0, 0, 3, 3.0 / 86400},
    };
    for (const auto& c : cases)
    {
        const COleDateTime t(c.y, c.mo, c.d, c.h, c.mi, c.s);
        EXPECT_DOUBLE_EQ(t.m_dt, c.days) << c.y << "-" << c.mo << "-" << c.d;
        const COleDateTime back(c.days);
        EXPECT_EQ(back.GetYear(), c.y);
        EXPECT_EQ(back.GetMonth(), c.mo);
        EXPECT_EQ(back.GetDay(), c.d);
        EXPECT_EQ(back.GetHour(), c.h);
        EXPECT_EQ(back.GetSecond(), c.s);
    }
    // Spans and differences run straight across the base date.
    EXPECT_EQ((COleDateTime(1899, 12, 30, 3, 0, 0) - COleDateTime(1899, 12, 29, 21, 0, 0)).GetTotalSeconds(), 6 * 3600);
    // Eighteen hours before the base date lands at 06:00 the day before, which is -1.25.
    EXPECT_EQ((COleDateTime(1899, 12, 30, 0, 0, 0) - COleDateTimeSpan(0, 18, 0, 0)).m_dt, -1.25);
    // 2023 is no leap year, so February 29 is refused.
    EXPECT_FALSE(COleDateTime().SetDateTime(2023, 2, 29, 0, 0, 0));
}

TEST(OleDateTime, AValueOutsideTheDateRangeIsNoDate)
{
    // As a damaged Date/Time field may hold it.
    for (const double dt : {1e300, -1e300, 2958466.0, -657435.0, std::nan("")})
    {
        // A value outside the range, or NaN, gives -1 for each part and an empty text.
        const COleDateTime t(dt);
        EXPECT_EQ(t.GetYear(), -1) << dt;
        EXPECT_EQ(t.GetSecond(), -1) << dt;
        EXPECT_EQ(t.Format(), "") << dt;
    }
    // The last values still in range: 2958465.5 falls in year 9999 and -657434.0 in year 100. The
    // loop above tries the day past each end.
    EXPECT_EQ(COleDateTime(2958465.5).GetYear(), 9999);
    EXPECT_EQ(COleDateTime(-657434.0).GetYear(), 100);
}

TEST(OleVariant, ConversionsKeepThe32BitPattern)
{
    // The hex text and the double both exceed LONG's maximum and give the same 32-bit pattern.
    EXPECT_EQ(COleVariant("0xC0A8001E").ToLong(), static_cast<LONG>(0xC0A8001Eu));
    EXPECT_EQ(COleVariant(3232235550.0).ToLong(), static_cast<LONG>(0xC0A8001Eu));
    EXPECT_EQ(COleVariant(short{5}, VT_BOOL).boolVal, VARIANT_TRUE);
    // A text that is no number converts to 0.
    EXPECT_EQ(COleVariant("x").ToLong(), 0);
    EXPECT_EQ(COleVariant::Null().ToText(), "");
    COleVariant v(LONG{42});
    v.ChangeType(VT_BSTR);
    EXPECT_EQ(v.bstrVal, "42");
    // A date converts to text as day.month.year.
    EXPECT_EQ(COleVariant(COleDateTime(2024, 3, 31, 0, 0, 0)).ToText(), "31.03.2024");
}

// Leading zeros never make a number octal, so "010" is 10. Only 0x or 0X marks hexadecimal, and a
// leading space is skipped.
TEST(OleVariant, NumberTextsAreDecimalUnlessMarkedHexadecimal)
{
    const struct
    {
        const char* text;
        LONG value;
    } cases[] = {
        {"0012345", 12345}, // a module serial number with its leading zeros
        {"010", 10},        {"-007", -7}, {"0x1F", 31}, {"0XFFFFFFFF", -1}, {" 42", 42},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COleVariant(c.text).ToLong(), c.value) << c.text;
}
} // namespace
