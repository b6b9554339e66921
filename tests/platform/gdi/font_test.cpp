/*
 * Checks how a LOGFONT becomes a QFont, how text is measured, and how system colours are read.
 * Face names resolve to families regardless of case. A negative height sets the character size in
 * pixels and a positive height the cell height. FW_SEMIBOLD and heavier weights come out bold.
 * Face names are cut only between whole UTF-8 characters. The last test sets the application
 * palette and expects GetSysColor to follow it.
 */
#include "platform/gdi/dc.h"
#include "tests/support/ui/image.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QPalette>

#include <gtest/gtest.h>

namespace
{
// Sets only height, weight and face name; the test helpers leave every other field as the
// declaration gives it.
LOGFONT Font(const char* face, LONG height, LONG weight = FW_NORMAL)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    NPlat::SetFaceName(lf, face);
    return lf;
}
} // namespace

TEST(LogFont, FacesResolveToTheMetricCompatibleFonts)
{
    const struct
    {
        const char* face;
        const char* family;
    } cases[] = {
        {"Courier New", "Liberation Mono"},
        {"Arial", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"},
        {"arial", "Liberation Sans"},
    };
    // Each face is checked twice: once for the family Qt actually matches, and once for
    // ResolveFaceName's answer. The lower-case "arial" shows that the lookup ignores case.
    for (const auto& c : cases)
    {
        EXPECT_EQ(QFontInfo(NPlat::ToQFont(Font(c.face, -12))).family(), QString::fromUtf8(c.family)) << c.face;
        EXPECT_EQ(NPlat::ResolveFaceName(c.face), c.family);
    }
}

TEST(LogFont, HeightAndWeight)
{
    // A negative height is the character size in pixels.
    EXPECT_EQ(QFontInfo(NPlat::ToQFont(Font("Arial", -20))).pixelSize(), 20);
    // A positive height is the cell height: ascent + descent.
    TEXTMETRIC tm;
    // A positive height of 30 must give a tmHeight within one pixel of 30.
    CTextMeasure::FontMetrics().GetTextMetrics(Font("Arial", 30), &tm);
    EXPECT_NEAR(tm.tmHeight, 30, 1);

    EXPECT_FALSE(QFontInfo(NPlat::ToQFont(Font("Arial", -12, FW_NORMAL))).bold());
    // Semibold (600) already counts as bold, and FW_NORMAL does not.
    EXPECT_TRUE(QFontInfo(NPlat::ToQFont(Font("Arial", -12, FW_SEMIBOLD))).bold());
    EXPECT_TRUE(QFontInfo(NPlat::ToQFont(Font("Arial", -12, FW_BOLD))).bold());
}

TEST(LogFont, FaceNameIsCutAtACharacterBoundary)
{
    LOGFONT lf;
    // The 30 'x' bytes plus two two-byte umlauts do not fit into lfFaceName. A cut inside an
    // umlaut would leave half a character, so the expected result drops both umlauts whole.
    const std::string longName = std::string(30, 'x') + "\xC3\xA4\xC3\xA4"; // 30 + two umlauts
    NPlat::SetFaceName(lf, longName.c_str());
    EXPECT_EQ(std::string(lf.lfFaceName), std::string(30, 'x'));
}

TEST(TextMeasure, ExtentAndMetrics)
{
    const LOGFONT mono = Font("Courier New", -13);
    const CTextMeasure& m = CTextMeasure::FontMetrics();
    const CSize one = m.GetTextExtent(mono, "a");
    EXPECT_GT(one.cx, 0);
    // The font is monospaced, so four characters measure exactly four times one character, and the
    // empty string measures 0.
    EXPECT_EQ(m.GetTextExtent(mono, "abcd").cx, 4 * one.cx);
    EXPECT_EQ(m.GetTextExtent(mono, "").cx, 0);

    TEXTMETRIC tm;
    m.GetTextMetrics(mono, &tm);
    // The cell height is ascent plus descent, so external leading is not part of it.
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(one.cy, tm.tmHeight);
    EXPECT_EQ(tm.tmAveCharWidth, one.cx);
    EXPECT_GE(tm.tmExternalLeading, 0);

    // The DC measures in the font selected into it.
    CDC dc;
    CFont font;
    font.CreateFontIndirect(&mono);
    dc.SelectObject(&font);
    // A CDC with no device still measures in its selected font. A count of 2 measures only "ab".
    EXPECT_EQ(dc.GetTextExtent("abcd"), m.GetTextExtent(mono, "abcd"));
    EXPECT_EQ(dc.GetTextExtent("abcdef", 2), m.GetTextExtent(mono, "ab"));
}

TEST(SysColor, FollowsTheApplicationPalette)
{
    // setPalette is application-wide, so the old palette is saved and put back at the end. The
    // EXPECTs do not return early, so the restore still runs when a check fails.
    const QPalette saved = QGuiApplication::palette();
    QPalette pal = saved;
    pal.setColor(QPalette::Base, QColor(1, 2, 3));
    pal.setColor(QPalette::Button, QColor(4, 5, 6));
    pal.setColor(QPalette::Highlight, QColor(7, 8, 9));
    QGuiApplication::setPalette(pal);
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(1, 2, 3));
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(4, 5, 6));
    EXPECT_EQ(GetSysColor(COLOR_HIGHLIGHT), RGB(7, 8, 9));
    QGuiApplication::setPalette(saved);
}
