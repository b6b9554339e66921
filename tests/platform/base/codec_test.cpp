#include "platform/base/codec.h"

#include <gtest/gtest.h>

TEST(Codec, AllDefinedBytesRoundTrip)
{
    const int undefined[] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
    std::string all;
    for (int b = 0; b < 256; ++b)
        if (std::find(std::begin(undefined), std::end(undefined), b) == std::end(undefined))
            all += static_cast<char>(b);
    ASSERT_EQ(all.size(), 251u);
    const std::string utf8 = NPlat::Cp1252ToUtf8(all);
    EXPECT_EQ(NPlat::Utf8ToCp1252(utf8), all);
    EXPECT_EQ(NPlat::Utf8Length(utf8), 251u);
}

TEST(Codec, KnownCharacters)
{
    struct Case
    {
        std::string cp;
        std::string utf8;
    };
    const Case cases[] = {
        {"\x80", "€"},           {"\xE4\xF6\xFC\xDF", "äöüß"},
        {"\xC4\xD6\xDC", "ÄÖÜ"}, {"\x84\x93", "„“"},
        {"\x96\x97", "–—"},      {"\xB0", "°"},
        {"abc\r\n", "abc\r\n"},  {"", ""},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(NPlat::Cp1252ToUtf8(c.cp), c.utf8);
        EXPECT_EQ(NPlat::Utf8ToCp1252(c.utf8), c.cp);
    }
}

TEST(Codec, UndefinedAndUnmappable)
{
    EXPECT_EQ(NPlat::Cp1252ToUtf8("\x81\x8D\x8F\x90\x9D"), "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD");
    // Characters without a cp1252 byte become "?" and are not dropped.
    EXPECT_EQ(NPlat::Utf8ToCp1252("a\u4E2Db\u0394c"), "a?b?c");
    EXPECT_EQ(NPlat::Utf8ToCp1252("\U0001F600"), "?");
    // Malformed UTF-8: each bad byte is one "?".
    EXPECT_EQ(NPlat::Utf8ToCp1252("x\xC3"), "x?");
    EXPECT_EQ(NPlat::Utf8ToCp1252("\xFF\xFE"), "??");
    EXPECT_EQ(NPlat::Utf8ToCp1252("\xE2\x82"), "??");
}

// The check of texts bound for cp1252: the first character it cannot hold, by byte offset.
TEST(Codec, FirstCharacterOutsideCp1252)
{
    const struct
    {
        const char* pszText;
        std::size_t nPos;
    } cases[] = {
        {"", std::string_view::npos},
        {"Klappe Süd € ‰ ÿ", std::string_view::npos},
        {"Klappe \u03A9", 7},  // Greek capital omega
        {"Süd-\u03A9", 5},     // behind a two-byte character
        {"a\U0001F600", 1},    // four bytes
        {"\uFFFD", 0},         // what an undefined cp1252 byte reads as
        {"ok\xC3", 2},         // a cut sequence
        {"ok\xC3\xA4\xA4", 4}, // a stray continuation byte
        {"\xE0\x80\x80", 0},   // an overlong form
    };
    for (const auto& c : cases)
        EXPECT_EQ(NPlat::FindNonCp1252(c.pszText), c.nPos) << c.pszText;
}

TEST(Codec, WellFormedUtf8)
{
    EXPECT_TRUE(NPlat::IsUtf8(""));
    EXPECT_TRUE(NPlat::IsUtf8("plain ASCII;1;2"));
    EXPECT_TRUE(NPlat::IsUtf8("S\xC3\xBC"
                              "d-\xCE\xA9"));
    EXPECT_FALSE(NPlat::IsUtf8("S\xFC"
                               "d"))
        << "code page 1252";
    EXPECT_FALSE(NPlat::IsUtf8("ok\xC3")) << "cut at the end";
    EXPECT_FALSE(NPlat::IsUtf8("\xED\xA0\x80")) << "a surrogate";
    // Where the first stray byte stands, after well-formed sequences.
    EXPECT_EQ(NPlat::FindNonUtf8("S\xC3\xBC"
                                 "d;Gr\xFC"
                                 "n"),
              7u);
    EXPECT_EQ(NPlat::FindNonUtf8("ok\xC3"), 2u);
    EXPECT_EQ(NPlat::FindNonUtf8("\xE2\x82\xAC 5"), std::string_view::npos);
}
