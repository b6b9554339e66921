/*
 * Checks the drawing layer on a white QImage: COLORREF conversion, solid fills, lines, framed
 * rectangles, raised edges and clip boxes. Each test draws through a CDC inside an inner scope, so
 * the CDC is gone before the image is read. Pixels are then read with PixelAt and the inked bounds
 * with InkBox. The expected boxes hold the rule that a rectangle's right and bottom edges and a
 * line's end point are not drawn.
 */
#include "platform/gdi/dc.h"
#include "tests/support/ui/image.h"

#include <QPainter>

#include <gtest/gtest.h>

using NTest::InkBox;
using NTest::PixelAt;
using NTest::WhiteImage;

TEST(Colorref, ByteOrderIsBlueGreenRed)
{
    const COLORREF c = 0x00336699; // blue 0x33, green 0x66, red 0x99
    // ToQColor takes red from the lowest byte, so 0x99 becomes the red channel, and FromQColor
    // packs the same three bytes back with the top byte zero.
    EXPECT_EQ(NPlat::ToQColor(c), QColor(0x99, 0x66, 0x33));
    EXPECT_EQ(NPlat::FromQColor(QColor(0x99, 0x66, 0x33)), c);
    // Only the colour bytes count once a caller has decided to convert.
    EXPECT_EQ(NPlat::ToQColor(0xFF000000), QColor(0, 0, 0));
}

TEST(Dc, FillLeavesOutRightAndBottom)
{
    QImage img = WhiteImage(20, 20);
    {
        CDC dc(&img);
        // The fill covers x 2 to 6 and y 3 to 8, so (6, 8) is its last painted corner and (7, 9)
        // stays white.
        dc.FillSolidRect(CRect(2, 3, 7, 9), RGB(200, 10, 20));
    }
    EXPECT_EQ(InkBox(img), CRect(2, 3, 7, 9));
    EXPECT_EQ(PixelAt(img, 6, 8), RGB(200, 10, 20));
}

TEST(Dc, LineToLeavesOutTheEndPixel)
{
    struct SCase
    {
        CPoint from, to;
        CRect ink;
    };
    // Going left from 10 to 2 inks x 3 to 10: the start pixel 10 is drawn and the end pixel 2 is
    // not. The diagonal from (1,1) to (6,6) likewise stops at (5,5).
    const SCase cases[] = {
        {{2, 5}, {10, 5}, CRect(2, 5, 10, 6)}, // right
        {{10, 5}, {2, 5}, CRect(3, 5, 11, 6)}, // left
        {{4, 1}, {4, 9}, CRect(4, 1, 5, 9)},   // down
        {{1, 1}, {6, 6}, CRect(1, 1, 6, 6)},   // diagonal
    };
    for (const SCase& c : cases)
    {
        QImage img = WhiteImage(16, 16);
        {
            CDC dc(&img);
            CPen pen(PS_SOLID, 0, RGB(0, 0, 255));
            dc.SelectObject(&pen);
            dc.MoveTo(c.from.x, c.from.y);
            dc.LineTo(c.to.x, c.to.y);
            // The current position lands on the end point even though that pixel is left
            // unpainted.
            EXPECT_EQ(dc.GetCurrentPosition(), c.to);
        }
        EXPECT_EQ(InkBox(img), c.ink) << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y;
        EXPECT_EQ(PixelAt(img, c.from.x, c.from.y), RGB(0, 0, 255));
    }
}

TEST(Dc, RectangleFramesInsideAndHollowBrushKeepsTheInside)
{
    QImage img = WhiteImage(20, 20);
    {
        CDC dc(&img);
        dc.FillSolidRect(CRect(0, 0, 20, 20), RGB(0, 200, 0));
        dc.SelectStockObject(BLACK_PEN);
        dc.SelectStockObject(HOLLOW_BRUSH);
        // The black pen draws its frame inside the rectangle, at x 2 and 11 and y 2 and 9, so
        // column 12 and row 10 keep the green fill. The hollow brush leaves (5,5) green.
        dc.Rectangle(CRect(2, 2, 12, 10));
    }
    EXPECT_EQ(PixelAt(img, 2, 2), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img, 11, 9), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img, 12, 9), RGB(0, 200, 0));
    EXPECT_EQ(PixelAt(img, 11, 10), RGB(0, 200, 0));
    EXPECT_EQ(PixelAt(img, 5, 5), RGB(0, 200, 0));

    QImage filled = WhiteImage(20, 20);
    {
        CDC dc(&filled);
        CBrush brush(RGB(255, 0, 0));
        dc.SelectObject(&brush);
        // No pen is selected here, yet the expectations need a black frame at (2,5) around the red
        // inside.
        dc.Rectangle(2, 2, 12, 10);
    }
    EXPECT_EQ(PixelAt(filled, 5, 5), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(filled, 2, 5), RGB(0, 0, 0));
}

TEST(Dc, RaisedEdgeUsesTheThreeDColours)
{
    QImage img = WhiteImage(20, 20);
    CRect r(2, 2, 12, 10);
    {
        CDC dc(&img);
        // EDGE_RAISED draws two rings of one pixel. The outer ring is light at top and left and
        // dark shadow at right and bottom; the inner ring is highlight and shadow. BF_ADJUST then
        // shrinks r by 2 on each side, so (2,2,12,10) becomes (4,4,10,8).
        dc.DrawEdge(&r, EDGE_RAISED, BF_RECT | BF_ADJUST);
    }
    EXPECT_EQ(PixelAt(img, 2, 5), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(PixelAt(img, 5, 2), GetSysColor(COLOR_3DLIGHT));
    EXPECT_EQ(PixelAt(img, 11, 5), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(PixelAt(img, 5, 9), GetSysColor(COLOR_3DDKSHADOW));
    EXPECT_EQ(PixelAt(img, 3, 5), GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(PixelAt(img, 10, 5), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(PixelAt(img, 12, 5), RGB(255, 255, 255));
    EXPECT_EQ(r, CRect(4, 4, 10, 8));
}

TEST(Dc, ClipBoxIsTheDeviceOrItsClip)
{
    QImage img = WhiteImage(30, 20);
    // A CDC built on an existing QPainter follows that painter's clip. setClipRect takes x, y,
    // width and height, so (5,6,10,4) gives the box (5,6,15,10).
    QPainter painter(&img);
    CDC dc(&painter);
    CRect box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, CRect(0, 0, 30, 20));
    painter.setClipRect(5, 6, 10, 4);
    dc.GetClipBox(&box);
    EXPECT_EQ(box, CRect(5, 6, 15, 10));

    // A default-constructed CDC has no device, and its clip box answers NULLREGION.
    CDC none;
    EXPECT_EQ(none.GetClipBox(&box), NULLREGION);
}
