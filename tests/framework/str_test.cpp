/*
 * Tests the CStr text class, whose lengths and positions count UTF-8 characters rather than bytes,
 * and its behaviour at range edges. Also covers Format, conversion to numbers, comparison and
 * wildcard matching, the CStrVect and CStrSet containers, and the CExcp exception. Most tests are
 * tables of cases, each checked with its label so a failure names its case.
 */
#include "framework/excp.h"
#include "framework/str.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>

using NLib::CStr;

TEST(Str, ConstructionGivesTheExpectedText)
{
    EXPECT_STREQ(CStr(), "");
    // A null pointer gives an empty text.
    EXPECT_STREQ(CStr(static_cast<const char*>(nullptr)), "");
    // The character form repeats one character n times, so 'ä' twice gives "ää" and a count of 0
    // gives "".
    EXPECT_STREQ(CStr(U'-', 3), "---");
    EXPECT_STREQ(CStr(U'ä', 2), "ää");
    EXPECT_STREQ(CStr(U'x', 0), "");
    // The number form prints the value through the given format.
    EXPECT_STREQ(CStr(7, "%03d"), "007");
    EXPECT_STREQ(CStr(45, ".%03d"), ".045");
    EXPECT_STREQ(CStr(CString("Tür")), "Tür");
    EXPECT_EQ(CStr("Tür").ToCString(), CString("Tür"));
}

TEST(Str, PositionsCountCharactersNotBytes)
{
    const CStr s("Tür 12");
    EXPECT_EQ(s.GetLength(), 6);
    // "Tür 12" is 6 characters but 7 bytes, because 'ü' takes two bytes in UTF-8.
    EXPECT_EQ(s.GetByteLength(), 7);
    EXPECT_EQ(s.GetAt(1), U'ü');
    EXPECT_EQ(s.Find(U'1'), 4);
    EXPECT_STREQ(s.Left(2), "Tü");
    EXPECT_STREQ(s.Mid(1, 2), "ür");
    EXPECT_STREQ(s.Right(4), "r 12");
    // LengthFromLast counts from the last 'ü' to the end, that character included: "ür 12" is 5.
    EXPECT_EQ(s.LengthFromLast(U'ü'), 5);
}

TEST(Str, SubstringsAtTheEdges)
{
    struct Case
    {
        const char* what;
        CStr result;
        const char* expected;
    };
    const CStr abc("abc");
    // Counts past the end are clipped, a negative count gives "", and Mid starting at or beyond
    // the length gives "".
    const Case cases[] = {
        {"Left beyond length", abc.Left(5), "abc"},
        {"Left 0", abc.Left(0), ""},
        {"Left negative", abc.Left(-1), ""},
        {"Right beyond length", abc.Right(5), "abc"},
        {"Right 1", abc.Right(1), "c"},
        {"Right 0", abc.Right(0), ""},
        {"Mid cut at end", abc.Mid(1, 10), "bc"},
        {"Mid beyond end", abc.Mid(4, 1), ""},
        {"Mid at end", abc.Mid(3, 1), ""},
        {"Mid count 0", abc.Mid(0, 0), ""},
        {"Mid to end", abc.Mid(1), "bc"},
        {"Mid from beyond", abc.Mid(9), ""},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.result, c.expected) << c.what;
    // GetAt outside the text returns 0 instead of throwing.
    EXPECT_EQ(abc.GetAt(3), 0u);
    EXPECT_EQ(abc.GetAt(-1), 0u);
    EXPECT_STREQ(abc, "abc");
}

TEST(Str, SearchResults)
{
    struct Case
    {
        const char* what;
        int result;
        int expected;
    };
    const CStr abc("abcabc");
    const CStr empty;
    // Find gives a 0-based index or -1, while Pos and ReversePos give 1-based places or 0; for
    // example, the 'c' at index 2 is Pos 3. An empty substring is found at the start position as
    // long as that is not past the end.
    const Case cases[] = {
        {"char", abc.Find(U'b'), 1},
        {"char from start", abc.Find(U'b', 2), 4},
        {"char from length", abc.Find(U'a', 6), -1},
        {"char from beyond", CStr("abc").Find(U'a', 4), -1},
        {"char missing", abc.Find(U'x'), -1},
        {"substring", abc.Find("ca", 0), 2},
        {"substring from start", abc.Find("bc", 2), 4},
        {"substring missing", abc.Find("cb", 0), -1},
        {"empty substring at start", abc.Find("", 3), 3},
        {"empty substring in empty text", empty.Find("", 0), 0},
        {"empty substring beyond end", empty.Find("", 1), -1},
        {"Pos", abc.Pos(U'c'), 3},
        {"Pos missing", abc.Pos(U'x'), 0},
        {"ReverseFind", abc.ReverseFind(U'a'), 3},
        {"ReverseFind missing", abc.ReverseFind(U'x'), -1},
        {"ReversePos", abc.ReversePos(U'a'), 4},
        {"LengthFromLast", CStr("name.ext").LengthFromLast(U'.'), 4},
        {"LengthFromLast missing", CStr("name").LengthFromLast(U'.'), 0},
        {"StartsWith", abc.StartsWith(U'a'), TRUE},
        {"StartsWith other", abc.StartsWith(U'b'), FALSE},
        {"StartsWith on empty", empty.StartsWith(0), FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.what;
}

TEST(Str, InPlaceEdits)
{
    struct Case
    {
        const char* what;
        void (*edit)(CStr&);
        const char* expected;
    };
    // Each edit runs on a fresh "abcdef"; counts past the end are clipped, and a Delete starting
    // beyond the end changes nothing.
    const Case cases[] = {
        {"CutLeft", [](CStr& s) { s.CutLeft(2); }, "cdef"},
        {"CutLeft all", [](CStr& s) { s.CutLeft(9); }, ""},
        {"Delete", [](CStr& s) { s.Delete(1, 2); }, "adef"},
        {"Delete to end", [](CStr& s) { s.Delete(4, 9); }, "abcd"},
        {"Delete beyond end", [](CStr& s) { s.Delete(6, 1); }, "abcdef"},
        {"Delete nothing", [](CStr& s) { s.Delete(1, 0); }, "abcdef"},
        {"Truncate", [](CStr& s) { s.Truncate(3); }, "abc"},
        {"Truncate beyond", [](CStr& s) { s.Truncate(10); }, "abcdef"},
        {"CutRight", [](CStr& s) { s.CutRight(2); }, "abcd"},
        {"CutRight all", [](CStr& s) { s.CutRight(7); }, ""},
        {"Empty", [](CStr& s) { s.Empty(); }, ""},
    };
    for (const Case& c : cases)
    {
        CStr s("abcdef");
        c.edit(s);
        EXPECT_STREQ(s, c.expected) << c.what;
    }
}

TEST(Str, ReplaceCharAndMakeLowerHandleUmlauts)
{
    CStr s("a.b.c");
    // ReplaceChar returns how many characters it replaced; swapping the one-byte '.' for the
    // two-byte 'ß' and back changes the byte length each time.
    EXPECT_EQ(s.ReplaceChar(U'.', U'ß'), 2);
    EXPECT_STREQ(s, "aßbßc");
    EXPECT_EQ(s.ReplaceChar(U'ß', U'-'), 2);
    EXPECT_STREQ(s, "a-b-c");
    EXPECT_EQ(s.ReplaceChar(U'x', U'y'), 0);

    CStr t("ÄRGER Über");
    // MakeLower lowers umlauts as well as ASCII letters.
    t.MakeLower();
    EXPECT_STREQ(t, "ärger über");
}

TEST(Str, ConcatenationKeepsBothPartsAndAllowsItself)
{
    const CStr a("Zen"), b("trale");
    EXPECT_STREQ(a + b, "Zentrale");
    EXPECT_STREQ(a + "tr", "Zentr");
    EXPECT_STREQ("Die " + b, "Die trale");
    EXPECT_STREQ(a + U'ü', "Zenü");
    EXPECT_STREQ(CStr() + CStr(), "");
    EXPECT_EQ(CString("Die ") + a, CString("Die Zen"));
    EXPECT_STREQ(a + CString("it"), "Zenit");

    CStr s("ab");
    // Appending the string to itself doubles it to "abab".
    s += s;
    s += "c";
    s += U'd';
    // Appending a null pointer adds nothing.
    s += static_cast<const char*>(nullptr);
    EXPECT_STREQ(s, "ababcd");
}

TEST(Str, BufferKeepsItsRoomAndGetBufferEmptiesTheText)
{
    CStr s("abc");
    // GetBuffer(20) gives room for 20 characters plus the terminator and empties the text;
    // GetLength then counts what was written, up to the terminator.
    char* p = s.GetBuffer(20);
    EXPECT_STREQ(s, "");
    std::memcpy(p, "12345678901234567890", 21); // the whole room, terminator included
    EXPECT_EQ(s.GetLength(), 20);

    // Shorter texts go into the same buffer.
    const char* before = s;
    s = "short";
    s.Format("%d", 42);
    s += "x";
    // The pointer is unchanged, so the assignment, Format and += all reused the buffer from
    // GetBuffer.
    EXPECT_EQ(static_cast<const char*>(s), before);
    EXPECT_STREQ(s, "42x");
}

TEST(Str, MovedFromStringIsEmptyAndUsable)
{
    CStr a("Zentrale");
    CStr b(std::move(a));
    EXPECT_STREQ(b, "Zentrale");
    EXPECT_STREQ(a, ""); // NOLINT(bugprone-use-after-move): a moved-from string reads as empty
    EXPECT_EQ(a.GetLength(), 0);
    a += "neu";
    EXPECT_STREQ(a, "neu");
}

TEST(Str, FormatPrintsAnyLengthAndMayUseItsOwnText)
{
    CStr s;
    const char* none = nullptr;
    s.Format("%s", none);
    // A null argument for %s prints "(null)".
    EXPECT_STREQ(s, "(null)");

    const std::string big(5000, 'x');
    s.Format("[%s|%d]", big.c_str(), 12);
    // 5000 characters plus "[", "|", "12" and "]" gives 5005.
    EXPECT_EQ(s.GetLength(), 5000 + 5);
    EXPECT_EQ(std::string(s), "[" + big + "|12]");

    s = "abc";
    // Format may take its own text as an argument and still prints the old text twice.
    s.Format("%s-%s", static_cast<const char*>(s), static_cast<const char*>(s));
    EXPECT_STREQ(s, "abc-abc");

    const std::string long300(300, 'y');
    s = long300.c_str();
    s.Format("<%s>", static_cast<const char*>(s));
    EXPECT_EQ(std::string(s), "<" + long300 + ">");

    s.Format("%.2f %5s|%-3d|", 3.14159, "ab", 7);
    EXPECT_STREQ(s, "3.14    ab|7  |");
}

TEST(Str, NumbersAndComparisons)
{
    // ToInt skips leading spaces, stops at the first non-digit, gives 0 when there is no number,
    // and clips overflow to 2147483647.
    EXPECT_EQ(CStr(" 42abc").ToInt(), 42);
    EXPECT_EQ(CStr("-17").ToInt(), -17);
    EXPECT_EQ(CStr("x").ToInt(), 0);
    EXPECT_EQ(CStr("99999999999").ToInt(), 2147483647);
    EXPECT_DOUBLE_EQ(CStr(" 2.5e1 Grad").ToDouble(), 25.0);
    EXPECT_DOUBLE_EQ(CStr("+0.125").ToDouble(), 0.125);
    EXPECT_DOUBLE_EQ(CStr("-1.5").ToDouble(), -1.5);
    EXPECT_DOUBLE_EQ(CStr("abc").ToDouble(), 0.0);

    EXPECT_LT(CStr("abc").Compare("abd"), 0);
    EXPECT_EQ(CStr("abc").Compare("abc"), 0);
    // Any text compares greater than a null pointer.
    EXPECT_GT(CStr("abc").Compare(nullptr), 0);
    EXPECT_TRUE(CStr("abc") == "abc");
    EXPECT_TRUE(CStr("abc") != CStr("ABC"));
    EXPECT_TRUE(CStr("abc") < CStr("abd"));
    EXPECT_TRUE(CStr("abc") == CString("abc"));
    // Folding case maps 'Ü' to 'ü' but never to the plain 'U'.
    EXPECT_EQ(CStr("Übung").CompareNoCase("üBUNG"), 0);
    EXPECT_NE(CStr("Übung").CompareNoCase("Ubung"), 0);
}

TEST(Str, MatchWildcard)
{
    struct Case
    {
        const char* text;
        const char* pattern;
        bool match;
    };
    // The pattern is matched from the start of the text and may stop before its end, ignoring case
    // and umlauts; '?' takes exactly one character and '*' any run, so "per" fails but "*per"
    // matches.
    const Case cases[] = {
        {"Damper 12", "dam", true},
        {"Damper 12", "*12", true},
        {"Damper 12", "d?mper", true},
        {"Damper 12", "?", true},
        {"Damper 12", "per", false},
        {"Damper 12", "*per", true},
        {"Damper 12", "*12*", true},
        {"Damper 12", "*?12", true},
        {"Damper 12", "**12", true},
        {"Damper 12", "*13", false},
        {"Damper 12", "", true},
        {"Damper 12", "*", true},
        {"Damper 12", "DAMPER*1?", true},
        {"Damper 12", "Damper 12?", false},
        {"", "?", false},
        {"", "", true},
        {"", "*", true},
        {"ab", "ab?", false},
        {"abc", "ab?", true},
        {"abc", "a?c", true},
        {"abcd", "a?c", true},
        {"ac", "a?c", false},
        {"abcdef", "abc*", true},
        {"xabc", "abc*", false},
        {"Tür 3", "t?r", true},
        {"TÜR 3", "*ür*", true},
        {"a*b", "a*b", true},
        {"aXbYb", "a*b?", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CStr(c.text).MatchWildcard(c.pattern) != FALSE, c.match)
            << '"' << c.text << "\" with \"" << c.pattern << '"';
}

TEST(StrVect, IndexedEditsAndRangeErrors)
{
    NLib::CStrVect v;
    v.Add("b");
    // InsertAt accepts an index equal to the count and then appends, which builds a, b, c, D.
    v.InsertAt(0, "a");
    v.InsertAt(2, "d");
    v.InsertAt(2, "c");
    v.SetAt(3, "D");
    ASSERT_EQ(v.GetCount(), 4);
    EXPECT_STREQ(v.GetAt(0), "a");
    EXPECT_STREQ(v.GetAt(2), "c");
    EXPECT_STREQ(v.GetAt(3), "D");
    v.RemoveAt(1);
    EXPECT_STREQ(v.GetAt(1), "c");

    // Any index outside the vector throws std::out_of_range and leaves the count at 3; InsertAt
    // allows at most the count, so 4 throws.
    EXPECT_THROW(v.GetAt(3), std::out_of_range);
    EXPECT_THROW(v.GetAt(-1), std::out_of_range);
    EXPECT_THROW(v.SetAt(3, "x"), std::out_of_range);
    EXPECT_THROW(v.InsertAt(4, "x"), std::out_of_range);
    EXPECT_THROW(v.RemoveAt(3), std::out_of_range);
    EXPECT_EQ(v.GetCount(), 3);
    v.RemoveAll();
    EXPECT_EQ(v.GetCount(), 0);
}

TEST(StrSet, OrderedWithoutDuplicatesAndWalkedByCursor)
{
    NLib::CStrSet set;
    // On an empty set, the cursor calls return nullptr.
    EXPECT_EQ(set.First(), nullptr);
    EXPECT_EQ(set.Next(), nullptr);
    // The duplicate "a.log" is kept once, and the order is case-sensitive, so "B.log" comes before
    // "a.log".
    for (const char* s : {"b.log", "a.log", "c.log", "a.log", "B.log"})
        set.Insert(s);

    std::string walked;
    for (const CStr* p = set.First(); p; p = set.Next())
        walked += std::string(*p) + " ";
    EXPECT_EQ(walked, "B.log a.log b.log c.log ");
    // Once past the end, Next stays at nullptr.
    EXPECT_EQ(set.Next(), nullptr);

    set.RemoveAll();
    // RemoveAll also resets the cursor.
    EXPECT_EQ(set.Next(), nullptr);
    EXPECT_EQ(set.First(), nullptr);
}

TEST(Excp, CarriesTextAndCodeAndCanBeExtended)
{
    try
    {
        try
        {
            throw NLib::CExcp("Syntax conversion failed.");
        }
        catch (NLib::CExcp& e)
        {
            EXPECT_EQ(e.GetCode(), 0);
            // The text is extended on the caught reference, and the bare throw carries that same
            // edited object to the outer handler.
            e.SetText(e.GetText() + "\nVerknüpfung : V1");
            throw;
        }
    }
    catch (const NLib::CExcp& e)
    {
        EXPECT_STREQ(e.GetText(), "Syntax conversion failed.\nVerknüpfung : V1");
    }
    const NLib::CExcp coded("x", 4);
    // A copy keeps both the code and the text.
    const NLib::CExcp copy = coded;
    EXPECT_EQ(copy.GetCode(), 4);
    EXPECT_STREQ(copy.GetText(), "x");
}
