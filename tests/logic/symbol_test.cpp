/*
 * Tests symbols and statement lists: the display text each kind of symbol gives, how setting a
 * number keeps its text and low byte, and how a postfix list splits into statements and keeps each
 * symbol's line. Lists are written in the notation of Syms and read back with Text and Lines.
 */
#include "logic/symbol.h"
#include "tests/logic/symbol_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using NTest::Syms;
using NTest::Text;

TEST(Symbol, DisplayTextByKind)
{
    // Delay, link name and CLEAR have no display text; a constant shows its value, an operand its
    // text.
    const struct
    {
        CSymbol sym;
        const char* pszText;
    } cases[] = {
        {CSymbol(BYTE{1}), "1"},
        {CSymbol(eSymOperand, "Tür 1", 3), "Tür 1"},
        {CSymbol(eSymNot, "", 0), "NOT"},
        {CSymbol(eSymAssign, "", 0), "="},
        {CSymbol(eSymEnd, "", 0), "Ende"},
        {CSymbol(eSymRet, "", 0), "ZUR"},
        {CSymbol(eSymDelay, "DELAY", 5, 0), ""},
        {CSymbol(eSymId, "Alarm", 0), ""},
        {CSymbol(eSymClear, "", 0), ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.sym.ToString(), c.pszText) << c.sym.GetKind();
}

TEST(Symbol, NumberKeepsItsTextAndLowByte)
{
    CSymbol s;
    s.SetNumber(eSymValue, 1, 4);
    EXPECT_EQ(s, CSymbol(eSymValue, "1", 1, 4));
    s.SetNumber(eSymDelay, 300, 0);
    // 300 does not fit the value byte: 300 - 256 = 44 is kept, while the text still reads "300".
    EXPECT_EQ(s.GetValue(), 44);
    EXPECT_EQ(s.GetText(), "300");
    // The kind setters keep the value byte and empty the text.
    s.SetOperand("Q", 7);
    // The 44 left by the delay survives the change of kind; only the line becomes 7.
    EXPECT_EQ(s, CSymbol(eSymOperand, "Q", 44, 7));
    s.SetAnd(8);
    EXPECT_EQ(s, CSymbol(eSymAnd, "", 44, 8));
}

TEST(PostfixExpressionList, SplitsIntoStatements)
{
    // The expectations show END and an inner CLEAR acting as separators that are not kept, two
    // ENDs in a row leaving an empty statement, and an empty text giving no statement.
    const struct
    {
        const char* pszInput;
        std::vector<std::string> statements;
    } cases[] = {
        {"CLEAR a b CLEAR c", {"CLEAR a b", "c"}},
        {"a END END b", {"a", "", "b"}},
        {"CLEAR a END CLEAR b", {"a", "b"}},
        {"a b END", {"a b"}},
        {"CLEAR CLEAR a", {"CLEAR", "a"}},
        {"a b", {"a b"}},
        {"", {}},
    };
    for (const auto& c : cases)
    {
        CPostfixExpressionList list;
        // The list starts with "old", which never shows up in the results, so Split replaces what
        // the list held.
        list.AddTail(CPostfixExpression(Syms("old")));
        list.Split(Syms(c.pszInput));
        std::vector<std::string> got;
        for (int pos = list.GetHeadPosition(); pos != -1;)
            got.push_back(Text(list.GetNextCopy(pos)));
        EXPECT_EQ(got, c.statements) << c.pszInput;
    }
}

TEST(PostfixExpressionList, CopiesKeepTheLines)
{
    CPostfixExpressionList list;
    list.Split(Syms("CLEAR a b CLEAR c"));
    CPostfixExpressionList copy = list;
    int pos = copy.GetHeadPosition();
    EXPECT_EQ(NTest::Lines(copy.GetNextCopy(pos)), "1 2 3");
    EXPECT_EQ(NTest::Lines(copy.GetNextCopy(pos)), "5");
    EXPECT_EQ(pos, -1);
}

} // namespace
