/*
 * Checks that a fake clock, while it lives, holds both NPlat::Now (seconds) and GetTickCount
 * (milliseconds) still until AdvanceMs or Set moves them, and that a local time read under a fixed
 * zone converts back to the same seconds.
 */
#include "platform/base/clock.h"

#include <gtest/gtest.h>

TEST(Clock, FakeClockMovesOnlyWhenTold)
{
    const std::int64_t realBefore = NPlat::Now();
    {
        NPlat::CFakeClock clock(5000000000LL); // beyond 2038: 64-bit seconds
        EXPECT_EQ(NPlat::Now(), 5000000000LL);
        const DWORD tick = GetTickCount();
        Sleep(20);
        EXPECT_EQ(NPlat::Now(), 5000000000LL);
        EXPECT_EQ(GetTickCount(), tick);
        // 1500 ms moves the tick counter by the full 1500 but Now by whole seconds only:
        // 5000000000 becomes 5000000001.
        clock.AdvanceMs(1500);
        EXPECT_EQ(NPlat::Now(), 5000000001LL);
        EXPECT_EQ(GetTickCount(), tick + 1500);
        // Set changes only the seconds clock.
        clock.Set(100);
        EXPECT_EQ(NPlat::Now(), 100);
        EXPECT_EQ(GetTickCount(), tick + 1500); // the tick counter never runs back
    }
    // Once the fake is gone, Now reads the real clock again.
    EXPECT_GE(NPlat::Now(), realBefore);
}

TEST(Clock, LocalTimeRoundTrip)
{
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
    const std::int64_t summer = 1719835200; // 2024-07-01 12:00 UTC
    const std::tm tm = NPlat::LocalTime(summer);
    // July is summer time in Berlin, so 12:00 UTC plus two hours gives 14.
    EXPECT_EQ(tm.tm_hour, 14);
    EXPECT_EQ(tm.tm_isdst, 1);
    std::tm back = tm;
    // With -1 the summer-time flag is left open, so the round trip must work it out from the date.
    back.tm_isdst = -1;
    EXPECT_EQ(NPlat::MakeLocalTime(back), summer);
    // Restore the default zone so later tests are not run in Berlin time.
    unsetenv("TZ");
    tzset();
}
