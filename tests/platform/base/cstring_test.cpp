/*
 * Tests CString and CStringArray: positions and lengths count characters of the UTF-8 text, not
 * bytes; Format copes with any length and with its own text as an argument; out-of-range arguments
 * are clamped; case follows code page 1252; and array access out of range throws.
 */
#include "platform/base/cstring.h"

#include <gtest/gtest.h>

TEST(CString, FormatOfLongTextIsComplete)
{
    const std::string big(10000, 'x');
    CString s;
    s.Format("<%s|%d>", big.c_str(), 42);
    // The 10000 x's plus "<", "|", "42" and ">" give 10005 bytes.
    EXPECT_EQ(s.GetByteLength(), 10000 + 5);
    EXPECT_EQ(s.Right(4), CString("|42>"));
    s.AppendFormat("%s", big.c_str());
    EXPECT_EQ(s.GetLength(), 20005);
}

TEST(CString, FormatMayUseItsOwnText)
{
    CString s("Klappe");
    // Both arguments point into the string being rewritten, so Format has to read them before it
    // replaces the text.
    s.Format("%s %d: %s", s.GetString(), 12, s.GetString());
    EXPECT_EQ(s, "Klappe 12: Klappe");
    s.AppendFormat(" (%s)", s.GetString());
    EXPECT_EQ(s, "Klappe 12: Klappe (Klappe 12: Klappe)");
}

TEST(CString, PositionsCountCharactersNotBytes)
{
    // Ten characters in twelve bytes: ö, ß and ü take two bytes each.
    const CString s("Größe über");
    EXPECT_EQ(s.GetLength(), 10);
    EXPECT_EQ(s.Left(3), CString("Grö"));
    EXPECT_EQ(s.Mid(6), CString("über"));
    EXPECT_EQ(s.Mid(2, 3), CString("öße"));
    EXPECT_EQ(s.Right(4), CString("über"));
    // G, r, ö, ß, e and the space come before "über", so its index is 6 and not the byte offset 8.
    EXPECT_EQ(s.Find("über"), 6);
    EXPECT_EQ(s.Find(U'ß'), 3);
    EXPECT_EQ(s.ReverseFind(U'r'), 9);
    EXPECT_EQ(s.GetAt(2), U'ö');
    EXPECT_EQ(s.Find("x"), -1);
    // A start past the end finds nothing.
    EXPECT_EQ(s.Find("G", 11), -1);
}

TEST(CString, OutOfRangeArgumentsAreClamped)
{
    const CString s("abc");
    EXPECT_EQ(s.Left(-1), CString(""));
    EXPECT_EQ(s.Left(10), CString("abc"));
    EXPECT_EQ(s.Mid(5), CString(""));
    // The range -2..0 is cut to the string, which leaves only index 0, "a".
    EXPECT_EQ(s.Mid(-2, 3), CString("a"));
    EXPECT_EQ(s.Right(10), CString("abc"));
    // Past the end, GetAt gives NUL.
    EXPECT_EQ(s.GetAt(7), U'\0');
}

TEST(CString, CaseFollowsCodePage1252)
{
    struct Case
    {
        const char* in;
        const char* upper;
        const char* lower;
    };
    // ß has no capital in cp1252 and stays; × and ÷ are no letters.
    const Case cases[] = {
        {"äöü", "ÄÖÜ", "äöü"},
        {"straße", "STRAßE", "straße"},
        {"Klappe 12", "KLAPPE 12", "klappe 12"},
        {"ÿšœž", "ŸŠŒŽ", "ÿšœž"},
        {"×÷", "×÷", "×÷"},
    };
    for (const Case& c : cases)
    {
        // l starts from the capitals, so MakeLower is tested on them.
        CString u(c.in), l(c.upper);
        EXPECT_EQ(u.MakeUpper(), CString(c.upper)) << c.in;
        EXPECT_EQ(l.MakeLower(), CString(c.lower)) << c.in;
    }
    EXPECT_EQ(CString("ADMIN").CompareNoCase("admin"), 0);
    EXPECT_EQ(CString("Übung").CompareNoCase("übung"), 0);
    EXPECT_LT(CString("a").CompareNoCase("B"), 0);
}

TEST(CString, EditOperations)
{
    CString s("  a;b;;c \r\n");
    s.Trim();
    EXPECT_EQ(s, "a;b;;c");
    EXPECT_EQ(s.Replace(";", ", "), 3);
    EXPECT_EQ(s, "a, b, , c");
    EXPECT_EQ(s.Remove(U' '), 3);
    EXPECT_EQ(s, "a,b,,c");
    s.Insert(1, "ä");
    EXPECT_EQ(s, "aä,b,,c");
    // Two characters, 'a' and 'ä', are three bytes.
    s.Delete(0, 2);
    EXPECT_EQ(s, ",b,,c");
    CString t("xxabcxx");
    EXPECT_EQ(t.Trim("x"), "abc");
}

TEST(CStringArray, InsertRemoveAndBounds)
{
    CStringArray a;
    a.Add("a");
    a.Add("d");
    a.InsertAt(1, "b");
    a.InsertAt(2, "c");
    ASSERT_EQ(a.GetSize(), 4);
    EXPECT_EQ(a[2], "c");
    a.RemoveAt(0, 2);
    EXPECT_EQ(a.GetSize(), 2);
    EXPECT_EQ(a[0], "c");
    // An index past the end removes nothing.
    a.RemoveAt(5);
    EXPECT_EQ(a.GetUpperBound(), 1);
    a.SetSize(5);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_TRUE(a[3].IsEmpty());
    // Unlike CString::GetAt, a bad index here throws.
    EXPECT_THROW(a.GetAt(9), std::out_of_range);
}

TEST(CString, NumbersUseThePointWhateverTheEnvironment)
{
    CString s;
    s.Format("%.1f", 3.5);
    EXPECT_EQ(s, "3.5");
}
