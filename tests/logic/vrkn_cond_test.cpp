// A link condition as token lines: the operator texts, lines to symbols, symbols to lines, and
// the syntax check naming the row.
#include "logic/vrkn_cond.h"
#include "tests/logic/symbol_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace
{

using NTest::Syms;
using NTest::Text;
using NVrknCond::CRow;

// Numbers 1 to 3 map to UND, ODER and X-OD. Any other number, and any text that does not match
// exactly (case included), gives the empty text.
TEST(VrknOpStr, TextsAndTypes)
{
    EXPECT_EQ(CVrknOpStr(1), "UND");
    EXPECT_EQ(CVrknOpStr(2), "ODER");
    EXPECT_EQ(CVrknOpStr(3), "X-OD");
    EXPECT_EQ(CVrknOpStr(0), "");
    EXPECT_EQ(CVrknOpStr(4), "");
    EXPECT_EQ(CVrknOpStr(CString("ODER")), "ODER");
    EXPECT_EQ(CVrknOpStr(CString("oder")), "") << "with case";

    CVrknOpStr op(3);
    // SetType with a number that has no text changes the number only: built with 3 and set to 7,
    // the text stays "X-OD".
    op.SetType(7);
    EXPECT_EQ(op, "X-OD") << "another number leaves the text";
    op.SetType(1);
    EXPECT_EQ(op.TypeFromText(), 1);
    EXPECT_EQ(CVrknOpStr::GetTypeOf("X-OD"), 3);
    // GetTypeOf needs the exact text; a trailing blank already gives 0.
    EXPECT_EQ(CVrknOpStr::GetTypeOf("UND "), 0);
    // GetOptions lists the three texts in the order of their numbers.
    const auto pOptions = CVrknOpStr::GetOptions();
    ASSERT_EQ(pOptions->GetSize(), 3);
    EXPECT_EQ(pOptions->GetAt(0), "UND");
    EXPECT_EQ(pOptions->GetAt(2), "X-OD");
}

// The symbols with their lines: "kind@line".
std::string WithLines(const CSymbolList& list)
{
    // Each symbol is put into a one-element list so that Text prints its kind alone. "@" and its
    // line follow, and symbols are joined by single blanks with none leading.
    std::string out;
    for (const CSymbol& s : list)
    {
        CSymbolList one;
        one.AddTail(s);
        out += (out.empty() ? "" : " ") + Text(one) + "@" + std::to_string(s.GetLine());
    }
    return out;
}

// One parameter: the name used for the test, the rows to convert, and the expected "kind@line"
// text.
struct CToSymbolsCase
{
    const char* pszName;
    std::vector<CRow> rows;
    const char* pszSymbols;
};

// Only the name is printed, so a failing parameter is reported by its case name.
void PrintTo(const CToSymbolsCase& c, std::ostream* os)
{
    *os << c.pszName;
}

class VrknCondToSymbols : public ::testing::TestWithParam<CToSymbolsCase>
{
};

TEST_P(VrknCondToSymbols, EachSymbolCarriesItsRow)
{
    // Lines count rows from 1. A row's operator takes that row's line, not the line of the next
    // operand.
    EXPECT_EQ(WithLines(NVrknCond::ToSymbols(GetParam().rows)), GetParam().pszSymbols);
}

// The cases show how rows are read. "n" reads as NOT like "N", and other letters around the
// brackets are dropped. TRUE and FALSE become 1 and 0, while "true" stays an operand. The last
// row's operator is never read, and a wrongly cased operator gives no symbol.
INSTANTIATE_TEST_SUITE_P(
    Rows, VrknCondToSymbols,
    ::testing::Values(CToSymbolsCase{"Nested",
                                     {{"(", "A", "", "UND"}, {"N", "B", ")", "ODER"}, {"", "C", "", ""}},
                                     "(@1 A@1 AND@1 NOT@2 B@2 )@2 OR@2 C@3"},
                      CToSymbolsCase{"LowerNAndOtherLetters",
                                     {{"nx(N", "A", "))", "X-OD"}, {"", "B", "a)", "UND"}},
                                     "NOT@1 (@1 NOT@1 A@1 )@1 )@1 XOR@1 B@2 )@2"},
                      CToSymbolsCase{"Constants",
                                     {{"", "TRUE", "", "ODER"}, {"", "true", "", "ODER"}, {"", "FALSE", "", ""}},
                                     "1@1 OR@1 true@2 OR@2 0@3"},
                      CToSymbolsCase{"LastOperatorNotRead", {{"", "A", "", "UND"}, {"", "", "", "ODER"}}, "A@1 AND@1"},
                      CToSymbolsCase{
                          "UnknownOperatorGivesNothing", {{"", "A", "", "und"}, {"", "B", "", ""}}, "A@1 B@2"}),
    [](const auto& info) { return std::string(info.param.pszName); });

TEST(VrknCondFromSymbols, NotAndParenthesesGatherBeforeTheirOperand)
{
    // NOT and "(" gather in the left column of their operand's row ("N(" before B). ")" goes to
    // the right column, and each operator goes on the row of its left operand.
    const std::vector<CRow> rows = NVrknCond::FromSymbols(Syms("A AND NOT ( B OR C )"));
    EXPECT_EQ(rows, (std::vector<CRow>{{"", "A", "", "UND"}, {"N(", "B", "", "ODER"}, {"", "C", ")", ""}}));
}

TEST(VrknCondFromSymbols, RowsGiveTheSameSymbolsBack)
{
    // Converting to rows and back must give the same symbols for nesting, constants and a single
    // operand.
    for (const char* psz : {"NOT A", "( A OR NOT ( B XOR 1 ) ) AND 0", "NOT ( NOT A AND B ) OR ( C )", "A"})
    {
        const CSymbolList symbols = Syms(psz);
        EXPECT_EQ(Text(NVrknCond::ToSymbols(NVrknCond::FromSymbols(symbols))), Text(symbols)) << psz;
    }
}

TEST(VrknCondFromSymbols, ASymbolOfAnotherKindShowsInItsRow)
{
    EXPECT_EQ(NVrknCond::FromSymbols(Syms("A = B")), (std::vector<CRow>{{"???", "A", "???", ""}, {"", "B", "", ""}}));
}

// A message is the error text, a carriage return, then "Zeile" and the row counted from 1.
TEST(VrknCondSyntax, ErrorsNameTheirRow)
{
    const struct
    {
        std::vector<CRow> rows;
        bool bOk;
        const char* pszError;
    } cases[] = {
        {{{"(", "A", "", "UND"}, {"N", "B", ")", "ODER"}, {"", "C", "", ""}}, true, ""},
        {{}, true, ""},
        {{{"(", "A", "", "UND"}, {"", "B", "", ""}}, false, "Das Symbol ')' erwartet.\rZeile 2"},
        {{{"", "A", "", "UND"}, {"", "", "", ""}}, false, "Ein UND-Ausdruck erwartet.\rZeile 1"},
        // A forgotten operator: the row whose operand would be lost is named.
        {{{"", "A", "", ""}, {"", "B", "", ""}}, false, "Ein erwartetes Symbol nicht gefunden.\rZeile 2"},
        {{{"(", "A", ")", ""}, {"N", "B", "", ""}}, false, "Ein erwartetes Symbol nicht gefunden.\rZeile 2"},
        {{{"", "A", "", "ODER"}, {"", "TRUE", "", ""}, {"(", "B", ")", ""}},
         false,
         "Ein erwartetes Symbol nicht gefunden.\rZeile 3"},
    };
    // An empty error text goes with success, and that includes no rows at all.
    for (const auto& c : cases)
    {
        CString strError;
        // The expected message is streamed so that a failure shows which case broke.
        EXPECT_EQ(NVrknCond::CheckSyntax(NVrknCond::ToSymbols(c.rows), strError), c.bOk) << c.pszError;
        EXPECT_EQ(strError, c.pszError);
    }
}

} // namespace
