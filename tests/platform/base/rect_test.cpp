/*
 * Checks the Win32-style types: a CRect holds its left and top edges but not its right and bottom,
 * so CRect(10, 20, 30, 40) is 20 wide, and the colour and word macros pack values into bytes and
 * 16-bit halves.
 */
#include "platform/base/wintypes.h"

#include <gtest/gtest.h>

TEST(Win32Types, RectRightAndBottomAreOutside)
{
    const CRect r(10, 20, 30, 40);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_TRUE(r.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(30, 20)));
    EXPECT_FALSE(r.PtInRect(CPoint(10, 40)));
    CRect i;
    EXPECT_FALSE(i.IntersectRect(r, CRect(30, 20, 50, 40))); // touching edges do not overlap
    EXPECT_EQ(i, CRect());
    EXPECT_TRUE(i.IntersectRect(r, CRect(25, 35, 50, 50)));
    EXPECT_EQ(i, CRect(25, 35, 30, 40));
}

TEST(Win32Types, ColoursAndWords)
{
    const COLORREF c = RGB(0x12, 0x34, 0x56);
    // RGB puts red in the lowest byte, so 0x12, 0x34, 0x56 reads back as 0x00563412.
    EXPECT_EQ(c, 0x00563412u);
    EXPECT_EQ(GetRValue(c), 0x12);
    EXPECT_EQ(GetGValue(c), 0x34);
    EXPECT_EQ(GetBValue(c), 0x56);
    EXPECT_EQ(LOWORD(MAKELONG(0x1234, 0xABCD)), 0x1234);
    EXPECT_EQ(HIWORD(MAKEWPARAM(1, 0x0C00)), 0x0C00);
}
