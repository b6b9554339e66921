/*
 * Tests CDC: how logical points map to device points, and the mode rules for extents and origins.
 * Further tests draw into a QImage to check scaled drawing, text sizes, saved and restored states,
 * device caps, shapes, pens, and tab stops measured with CFixedMeasure. Drawing goes into a QImage
 * inside a block, and pixels are read with PixelAt and InkBox after the CDC is gone.
 */
#include "platform/gdi/dc.h"
#include "tests/platform/gdi/fixed_measure.h"
#include "tests/support/ui/image.h"

#include <gtest/gtest.h>

using NTest::CFixedMeasure;
using NTest::InkBox;
using NTest::PixelAt;
using NTest::WhiteImage;

namespace
{
// Only the height and the face name are set.
LOGFONT ArialFont(LONG height)
{
    LOGFONT lf;
    lf.lfHeight = height;
    NPlat::SetFaceName(lf, "Arial");
    return lf;
}
} // namespace

TEST(DcMapping, PointsGoToTheDeviceAndBack)
{
    struct SCase
    {
        const char* name;
        CPoint winOrg, vpOrg;
        CSize winExt, vpExt;
        CPoint logical, device;
    };
    // Worked example "page on a printer": x = (0 + 80) * 4800 / 1200 = 320 and y = 100 * 6788 /
    // 1697 = 400. For "y upwards": y = 100 + 10 * -100 / 100 = 90.
    const SCase cases[] = {
        {"text, window origin", {10, 20}, {0, 0}, {1, 1}, {1, 1}, {10, 20}, {0, 0}},
        {"text, viewport origin", {0, 0}, {5, 7}, {1, 1}, {1, 1}, {1, 1}, {6, 8}},
        {"halved and quartered", {0, 0}, {0, 0}, {1000, 1000}, {500, 250}, {100, 100}, {50, 25}},
        {"page on a printer", {-80, 0}, {0, 0}, {1200, 1697}, {4800, 6788}, {0, 100}, {320, 400}},
        {"y upwards", {0, 0}, {0, 100}, {100, 100}, {100, -100}, {10, 10}, {10, 90}},
    };
    for (const SCase& c : cases)
    {
        CDC dc;
        // MM_TEXT is used for 1:1 extents, since extents only change in MM_ANISOTROPIC.
        dc.SetMapMode(c.winExt == CSize(1, 1) && c.vpExt == CSize(1, 1) ? MM_TEXT : MM_ANISOTROPIC);
        dc.SetWindowExt(c.winExt.cx, c.winExt.cy);
        dc.SetViewportExt(c.vpExt.cx, c.vpExt.cy);
        dc.SetWindowOrg(c.winOrg.x, c.winOrg.y);
        dc.SetViewportOrg(c.vpOrg.x, c.vpOrg.y);
        POINT p = c.logical;
        dc.LPtoDP(&p);
        EXPECT_EQ(CPoint(p), c.device) << c.name;
        dc.DPtoLP(&p);
        EXPECT_EQ(CPoint(p), c.logical) << c.name;
    }
}

TEST(DcMapping, ExtentsChangeOnlyInAnisotropicModeAndTextModeResetsThem)
{
    CDC dc;
    // In MM_TEXT the new extent is ignored and an empty size is returned, leaving the extent at
    // 1,1.
    EXPECT_EQ(dc.SetWindowExt(100, 100), CSize());
    EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));
    EXPECT_EQ(dc.SetMapMode(MM_ANISOTROPIC), MM_TEXT);
    EXPECT_EQ(dc.SetWindowExt(100, 100), CSize(1, 1));
    EXPECT_EQ(dc.SetViewportExt(0, 50), CSize()); // a zero extent is refused
    EXPECT_EQ(dc.SetViewportExt(300, 50), CSize(1, 1));
    dc.SetWindowOrg(4, 4);
    // Back in MM_TEXT, both extents return to 1,1.
    EXPECT_EQ(dc.SetMapMode(MM_TEXT), MM_ANISOTROPIC);
    EXPECT_EQ(dc.GetWindowExt(), CSize(1, 1));
    EXPECT_EQ(dc.GetViewportExt(), CSize(1, 1));
    EXPECT_EQ(dc.GetWindowOrg(), CPoint(4, 4)); // origins stay
}

TEST(DcMapping, DrawingScalesExceptHairlines)
{
    // Logical 100 maps to 200 pixels, a scale of 2.
    QImage img = WhiteImage(200, 200);
    {
        CDC dc(&img);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(100, 100);
        dc.SetViewportExt(200, 200);
        // The rectangle from 10 to 20 becomes pixels 20 to 39. Pixel 40 stays white because the
        // right and bottom edges are excluded.
        dc.FillSolidRect(CRect(10, 10, 20, 20), RGB(255, 0, 0));

        CPen thick(PS_SOLID, 2, RGB(0, 0, 255));
        dc.SelectObject(&thick);
        dc.SelectStockObject(HOLLOW_BRUSH);
        dc.Rectangle(50, 10, 90, 40);

        CPen hair(PS_SOLID, 0, RGB(0, 128, 0));
        dc.SelectObject(&hair);
        dc.MoveTo(10, 80);
        dc.LineTo(90, 80);
    }
    EXPECT_EQ(PixelAt(img, 20, 20), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(img, 39, 39), RGB(255, 0, 0));
    EXPECT_EQ(PixelAt(img, 40, 40), RGB(255, 255, 255));
    // A frame of 2 logical units is 4 pixels wide.
    EXPECT_EQ(PixelAt(img, 100, 40), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(img, 103, 40), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(img, 104, 40), RGB(255, 255, 255));
    // Width 0 stays one pixel.
    EXPECT_EQ(PixelAt(img, 100, 160), RGB(0, 128, 0));
    EXPECT_EQ(PixelAt(img, 100, 159), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(img, 100, 161), RGB(255, 255, 255));
}

TEST(DcMapping, TextIsDrawnAtDeviceSizeAndMeasuredInLogicalUnits)
{
    const LOGFONT lf = ArialFont(-12);
    CFont font;
    font.CreateFontIndirect(&lf);
    CDC plain;
    plain.SelectObject(&font);
    const CSize plainExtent = plain.GetTextExtent("Rauchabzug");

    QImage img = WhiteImage(600, 200);
    CSize scaledExtent;
    CRect calc(0, 0, 0, 0);
    {
        CDC dc(&img);
        dc.SelectObject(&font);
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(1, 1);
        // A scale of 5 turns the 12-pixel font into 60 pixels.
        dc.SetViewportExt(5, 5);
        scaledExtent = dc.GetTextExtent("Rauchabzug");
        // DT_CALCRECT only measures, and its width equals GetTextExtent.
        dc.DrawText("Rauchabzug", &calc, DT_SINGLELINE | DT_CALCRECT);
        CRect r(2, 2, 110, 30);
        dc.DrawText("Rauchabzug", &r, DT_SINGLELINE | DT_NOCLIP);
    }
    // The 60-pixel font measured back in logical units is about the 12-pixel one.
    EXPECT_NEAR(scaledExtent.cx, plainExtent.cx, plainExtent.cx / 10 + 1);
    EXPECT_NEAR(scaledExtent.cy, plainExtent.cy, 2);
    EXPECT_EQ(calc.Width(), scaledExtent.cx);
    const CRect ink = InkBox(img);
    // The left edge at logical 2 is pixel 10, so no ink may start before it.
    EXPECT_GE(ink.left, 10);
    EXPECT_NEAR(ink.Width(), 5 * plainExtent.cx, plainExtent.cx / 2);
    EXPECT_GT(ink.Height(), 35); // capitals of a 60-pixel font
}

TEST(DcMapping, SaveAndRestoreTakeBackObjectsColoursAndMapping)
{
    CDC dc;
    CFont font;
    const LOGFONT lf = ArialFont(-20);
    font.CreateFontIndirect(&lf);
    // SelectObject returns the previous font, the default. Putting it back leaves the first saved
    // state with the default font.
    CFont* pDefault = dc.SelectObject(&font);
    dc.SelectObject(pDefault);

    // SaveDC returns the new depth, counting from 1.
    EXPECT_EQ(dc.SaveDC(), 1);
    dc.SelectObject(&font);
    dc.SetTextColor(RGB(1, 2, 3));
    dc.SetMapMode(MM_ANISOTROPIC);
    dc.SetWindowExt(10, 10);
    dc.SetWindowOrg(7, 7);
    EXPECT_EQ(dc.SaveDC(), 2);
    dc.SetBkMode(TRANSPARENT);
    EXPECT_EQ(dc.SaveDC(), 3);

    // -1 restores the latest save, which already held TRANSPARENT.
    EXPECT_TRUE(dc.RestoreDC(-1));
    EXPECT_EQ(dc.SetBkMode(OPAQUE), TRANSPARENT);
    // Back to the first state: the states saved after it go too.
    EXPECT_TRUE(dc.RestoreDC(1));
    EXPECT_EQ(dc.GetMapMode(), MM_TEXT);
    EXPECT_EQ(dc.GetWindowOrg(), CPoint(0, 0));
    EXPECT_EQ(dc.SetTextColor(0), RGB(0, 0, 0));
    EXPECT_EQ(dc.SelectObject(pDefault), pDefault);
    // After restoring to depth 1 no saved state remains, so -1, 0 and 3 all fail.
    EXPECT_FALSE(dc.RestoreDC(-1));
    EXPECT_FALSE(dc.RestoreDC(0));
    EXPECT_FALSE(dc.RestoreDC(3));
}

TEST(DcMapping, DeviceCapsOfAnImageAndOfNoDevice)
{
    QImage img = WhiteImage(300, 200);
    img.setDotsPerMeterX(23622); // 600 per inch
    img.setDotsPerMeterY(11811); // 300 per inch
    CDC dc(&img);
    EXPECT_EQ(dc.GetDeviceCaps(HORZRES), 300);
    EXPECT_EQ(dc.GetDeviceCaps(VERTRES), 200);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 600);
    EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 300);
    // For an image, the physical width is its pixel width and the offset is 0.
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALWIDTH), 300);
    EXPECT_EQ(dc.GetDeviceCaps(PHYSICALOFFSETX), 0);
    EXPECT_FALSE(dc.IsPrinting());

    CDC none;
    // Without a device, the caps report 96 dots per inch and a resolution of 0.
    EXPECT_EQ(none.GetDeviceCaps(LOGPIXELSY), 96);
    EXPECT_EQ(none.GetDeviceCaps(HORZRES), 0);
}

TEST(DcShapes, PolygonFillsAndOutlinesPolylineLeavesOutTheLastPixel)
{
    QImage img = WhiteImage(60, 60);
    {
        CDC dc(&img);
        dc.SelectStockObject(GRAY_BRUSH);
        dc.SelectStockObject(BLACK_PEN);
        const POINT square[4] = {{5, 5}, {25, 5}, {25, 25}, {5, 25}};
        // The polygon is filled gray and outlined in black, corners included.
        dc.Polygon(square, 4);
        const POINT line[3] = {{30, 40}, {50, 40}, {50, 55}};
        // Polyline paints up to 50,54 but leaves its last point, 50,55, white.
        dc.Polyline(line, 3);
    }
    EXPECT_EQ(PixelAt(img, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img, 25, 25), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img, 15, 15), RGB(128, 128, 128));
    EXPECT_EQ(PixelAt(img, 30, 40), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img, 50, 54), RGB(0, 0, 0));
    EXPECT_EQ(PixelAt(img, 50, 55), RGB(255, 255, 255));
}

TEST(DcShapes, StockGraysAndDashedPens)
{
    const struct
    {
        int brush;
        COLORREF color;
    } grays[] = {{LTGRAY_BRUSH, RGB(192, 192, 192)}, {GRAY_BRUSH, RGB(128, 128, 128)}, {DKGRAY_BRUSH, RGB(64, 64, 64)}};
    for (const auto& g : grays)
        EXPECT_EQ(static_cast<CBrush*>(StockObject(g.brush))->Color(), g.color) << g.brush;

    for (int style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT})
    {
        QImage img = WhiteImage(200, 5);
        {
            CDC dc(&img);
            CPen pen(style, 1, RGB(0, 0, 0));
            dc.SelectObject(&pen);
            dc.MoveTo(0, 2);
            dc.LineTo(200, 2);
        }
        int ink = 0;
        // Counts the non-white pixels along the line. A dashed line must land strictly between 30
        // and 180 of the 200.
        for (int x = 0; x < 200; ++x)
            ink += PixelAt(img, x, 2) != RGB(255, 255, 255);
        EXPECT_GT(ink, 30) << style;
        EXPECT_LT(ink, 180) << style; // gaps between the dashes
    }
}

TEST(DcText, TabsExpandToStopsOfEightAverageCharacters)
{
    const CFixedMeasure measure;
    CDC dc(&measure);
    CRect r(0, 0, 500, 100);
    dc.DrawText("ab\tc", &r, DT_SINGLELINE | DT_EXPANDTABS | DT_CALCRECT);
    // Eight average characters make a stop at 80, so "ab" sits before it and "c" after.
    EXPECT_EQ(r.Width(), 90); // "ab", a stop at 80, "c"
    r = CRect(0, 0, 500, 100);
    // Without DT_EXPANDTABS the four characters, tab included, measure 40.
    dc.DrawText("ab\tc", &r, DT_SINGLELINE | DT_CALCRECT);
    EXPECT_EQ(r.Width(), 40);
}
