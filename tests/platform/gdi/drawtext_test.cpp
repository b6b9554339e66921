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
struct SCalc
{
    const char* text;
    int width;
    UINT format;
    CSize size; // of the rectangle DT_CALCRECT answers
};

class CDrawTextOnImage : public ::testing::Test
{
  protected:
    // Draws in black Arial on white and answers the box around the ink.
    CRect Ink(const char* text, CRect rect, UINT format, int w = 200, int h = 60)
    {
        QImage img = WhiteImage(w, h);
        {
            CDC dc(&img);
            LOGFONT lf;
            lf.lfHeight = -14;
            NPlat::SetFaceName(lf, "Arial");
            CFont font;
            font.CreateFontIndirect(&lf);
            dc.SelectObject(&font);
            dc.SetBkMode(TRANSPARENT);
            dc.DrawText(text, &rect, format);
        }
        m_image = img;
        return InkBox(img);
    }
    QImage m_image;
};
} // namespace

TEST(DrawText, CalcRectLinesBreaksEllipsisAndPrefix)
{
    const SCalc cases[] = {
        {"abc", 100, DT_SINGLELINE, {30, 16}},
        {"aa bb cc", 55, DT_WORDBREAK, {50, 32}},                         // "aa bb" / "cc"
        {"abcdefghijkl x", 55, DT_WORDBREAK, {120, 32}},                  // a long word stands alone
        {"abcdefghijkl x", 55, DT_WORDBREAK | DT_EDITCONTROL, {50, 48}},  // "abcde" / "fghij" / "kl x"
        {"ab abcdefghijkl", 55, DT_WORDBREAK | DT_EDITCONTROL, {50, 64}}, // "ab" / "abcde" / "fghij" / "kl"
        {"abc", 5, DT_WORDBREAK | DT_EDITCONTROL, {10, 48}},              // one character a line at least
        {"aa bb cc", 55, DT_SINGLELINE, {80, 16}},                        // no breaking on one line
        {"one\r\ntwo\nthree", 100, 0, {50, 48}},                        // line ends always break without DT_SINGLELINE
        {"abcdefghij", 60, DT_SINGLELINE | DT_END_ELLIPSIS, {60, 16}},  // "abc..."
        {"abcdef", 60, DT_SINGLELINE | DT_END_ELLIPSIS, {60, 16}},      // fits: unchanged
        {"abcdefghij", 60, DT_SINGLELINE | DT_PATH_ELLIPSIS, {60, 16}}, // "a...ij"
        {"abcdefghij", 65, DT_SINGLELINE | DT_PATH_ELLIPSIS, {60, 16}}, // no half character
        {"abcdef", 60, DT_SINGLELINE | DT_PATH_ELLIPSIS, {60, 16}},     // fits: unchanged
        {"A&B", 100, DT_SINGLELINE, {20, 16}},                          // "&" marks a mnemonic
        {"A&&B", 100, DT_SINGLELINE, {30, 16}},                         // "&&" shows one "&"
        {"A&B", 100, DT_SINGLELINE | DT_NOPREFIX, {30, 16}},            // shown as it is
        {"", 100, DT_SINGLELINE, {0, 16}},
    };
    const CFixedMeasure measure;
    CDC dc(&measure);
    for (const SCalc& c : cases)
    {
        CRect r(5, 7, 5 + c.width, 100);
        const int h = dc.DrawText(c.text, &r, c.format | DT_CALCRECT);
        EXPECT_EQ(r, CRect(5, 7, 5 + c.size.cx, 7 + c.size.cy)) << c.text;
        EXPECT_EQ(h, c.size.cy) << c.text;
    }
}

TEST_F(CDrawTextOnImage, HorizontalAlignment)
{
    const CRect rect(10, 5, 190, 45);
    const CRect left = Ink("Halle", rect, DT_LEFT | DT_SINGLELINE);
    const CRect right = Ink("Halle", rect, DT_RIGHT | DT_SINGLELINE);
    const CRect center = Ink("Halle", rect, DT_CENTER | DT_SINGLELINE);
    EXPECT_NEAR(left.left, rect.left, 2);
    EXPECT_NEAR(right.right, rect.right, 2);
    EXPECT_NEAR(center.CenterPoint().x, rect.CenterPoint().x, 2);
    EXPECT_EQ(left.Width(), right.Width());
}

TEST_F(CDrawTextOnImage, VerticalCentringOnlyOnASingleLine)
{
    const CRect rect(10, 0, 190, 60);
    const CRect centred = Ink("Halle", rect, DT_VCENTER | DT_SINGLELINE);
    EXPECT_NEAR(centred.CenterPoint().y, rect.CenterPoint().y, 3);
    const CRect top = Ink("Halle", rect, DT_VCENTER);
    EXPECT_LT(top.top, 6);
    const CRect bottom = Ink("Halle", rect, DT_BOTTOM | DT_SINGLELINE);
    EXPECT_GT(bottom.bottom, 52);
}

TEST_F(CDrawTextOnImage, ClipsToTheRectangleUnlessNoClip)
{
    const CRect rect(10, 5, 40, 30);
    const CRect clipped = Ink("Rauchabzug Kellergeschoss", rect, DT_SINGLELINE);
    EXPECT_LE(clipped.right, rect.right);
    const CRect free = Ink("Rauchabzug Kellergeschoss", rect, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(free.right, rect.right + 50);
}

TEST_F(CDrawTextOnImage, EllipsisKeepsTheTextInsideAndAmpersandIsDrawn)
{
    const CRect rect(10, 5, 70, 30);
    const CRect elided = Ink("Rauchabzug Kellergeschoss", rect, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(elided.right, rect.right);
    EXPECT_GT(elided.right, rect.right - 15);
    // With DT_NOPREFIX the "&" is drawn: the ink is wider than without it.
    const CRect with = Ink("A&B", CRect(10, 5, 190, 30), DT_SINGLELINE | DT_NOPREFIX);
    const CRect without = Ink("A&B", CRect(10, 5, 190, 30), DT_SINGLELINE);
    EXPECT_GT(with.Width(), without.Width() + 4);
}

TEST_F(CDrawTextOnImage, MiddleEllipsisKeepsTheEndsThatTellTextsApart)
{
    // Two texts that differ only at their end, too wide for the rectangle: elided at the end
    // they read alike, elided in the middle they read apart, inside the rectangle.
    const CRect rect(10, 5, 110, 30);
    const auto drawn = [&](const char* text, UINT format) {
        const CRect ink = Ink(text, rect, DT_SINGLELINE | DT_NOCLIP | format);
        EXPECT_LE(ink.right, rect.right) << text;
        EXPECT_GT(ink.right, rect.right - 15) << text;
        return m_image;
    };
    EXPECT_EQ(drawn("Anzeigetableau Feuerwehr.A1", DT_END_ELLIPSIS),
              drawn("Anzeigetableau Feuerwehr.A2", DT_END_ELLIPSIS));
    EXPECT_NE(drawn("Anzeigetableau Feuerwehr.A1", DT_PATH_ELLIPSIS),
              drawn("Anzeigetableau Feuerwehr.A2", DT_PATH_ELLIPSIS));
    // The start shows too: texts that differ only at their start also read apart.
    EXPECT_NE(drawn("Anzeigetableau Feuerwehr.A1", DT_PATH_ELLIPSIS),
              drawn("Bnzeigetableau Feuerwehr.A1", DT_PATH_ELLIPSIS));
}

TEST(DrawText, TextColourAndOpaqueBackground)
{
    QImage img = WhiteImage(120, 30);
    {
        CDC dc(&img);
        LOGFONT lf;
        lf.lfHeight = -16;
        lf.lfWeight = FW_BOLD;
        NPlat::SetFaceName(lf, "Arial");
        CFont font;
        font.CreateFontIndirect(&lf);
        dc.SelectObject(&font);
        dc.SetTextColor(RGB(200, 0, 0));
        dc.SetBkColor(RGB(0, 0, 220));
        dc.SetBkMode(OPAQUE);
        CRect r(0, 0, 120, 30);
        dc.DrawText("HIH", &r, DT_SINGLELINE);
    }
    int red = 0, blue = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
        {
            red += PixelAt(img, x, y) == RGB(200, 0, 0);
            blue += PixelAt(img, x, y) == RGB(0, 0, 220);
        }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
    EXPECT_EQ(PixelAt(img, 110, 25), RGB(255, 255, 255));
}
