/*
 * Checks that CTime reads the program's clock, so a fake clock fixes GetCurrentTime, and that its
 * fields and Format give the local time of the zone set.
 */
#include "platform/base/clock.h"
#include "platform/base/ctime.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
// Sets the Berlin zone for one scope; the destructor restores it even when an assertion ends the
// test early.
struct CBerlin
{
    CBerlin()
    {
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    ~CBerlin()
    {
        unsetenv("TZ");
        tzset();
    }
};
} // namespace

TEST(CTime, LocalFieldsAndFormatFollowTheProgramsClock)
{
    CBerlin tz;
    const CTime t(2026, 3, 5, 7, 8, 9);
    NPlat::CFakeClock clock(t.GetTime());
    const CTime now = CTime::GetCurrentTime();
    EXPECT_EQ(now, t);
    EXPECT_STREQ(now.Format("%d.%m.%Y %H:%M:%S"), "05.03.2026 07:08:09");
    // Sunday counts as 1.
    EXPECT_EQ(now.GetDayOfWeek(), 5); // Thursday
    EXPECT_EQ(now.GetYear(), 2026);
    EXPECT_EQ(now.GetMonth(), 3);
    EXPECT_EQ(now.GetDay(), 5);
    EXPECT_EQ(now.GetHour(), 7);

    const CTime summer(2026, 7, 5, 0, 0, 0);
    EXPECT_STREQ(summer.Format("%H:%M %Z"), "00:00 CEST");
    // Before 1970 Format gives an empty text.
    EXPECT_STREQ(CTime(-5).Format("%Y"), "") << "no local time before 1970";
}
