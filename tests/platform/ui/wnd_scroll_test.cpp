/*
 * Checks CWnd's scroll bars and owner and font. The first test sets a vertical range and page,
 * sees the bar take width from the client area, sees the position clamp and the range read back,
 * then empties the range to hide the bar again. The second test checks that a child's owner
 * defaults to its parent until SetOwner, and that a font reads back only after SetFont.
 */
#include "platform/gdi/font.h"
#include "platform/ui/wnd.h"

#include <QWidget>

#include <gtest/gtest.h>

TEST(WndScroll, RangePageAndPositionFollowWin32)
{
    CWnd w;
    ASSERT_TRUE(w.Create(nullptr, "x", 0, CRect(0, 0, 200, 100), nullptr, 0));
    CRect full;
    w.GetClientRect(&full);
    EXPECT_EQ(full, CRect(0, 0, 200, 100));

    SCROLLINFO si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMax = 499;
    si.nPage = 100;
    w.SetScrollInfo(SB_VERT, &si);
    // The bar takes its room from the client area.
    CRect client;
    w.GetClientRect(&client);
    EXPECT_LT(client.Width(), 200);
    EXPECT_EQ(client.Height(), 100);
    // The position stops at max - page + 1.
    w.SetScrollPos(SB_VERT, 1000);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 400);
    int lo = -1, hi = -1;
    w.GetScrollRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 499);

    // An empty range hides the bar again.
    w.SetScrollRange(SB_VERT, 0, 0);
    w.GetClientRect(&client);
    EXPECT_EQ(client, full);
    EXPECT_EQ(w.GetScrollPos(SB_VERT), 0);
}

TEST(WndScroll, OwnerAndFont)
{
    CWnd parent, owner, child;
    ASSERT_TRUE(parent.Create(nullptr, "p", 0, CRect(0, 0, 100, 100), nullptr, 0));
    ASSERT_TRUE(child.Create(nullptr, "c", 0, CRect(0, 0, 10, 10), &parent, 3));
    // The owner defaults to the parent until SetOwner replaces it.
    EXPECT_EQ(child.GetOwner(), &parent);
    child.SetOwner(&owner);
    EXPECT_EQ(child.GetOwner(), &owner);

    EXPECT_EQ(parent.GetFont(), nullptr);
    CFont font;
    LOGFONT lf;
    lf.lfHeight = -11;
    font.CreateFontIndirect(&lf);
    parent.SetFont(&font, FALSE);
    EXPECT_EQ(parent.GetFont(), &font);
}
