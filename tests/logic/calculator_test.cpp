/*
 * Checks the infix calculator, the postfix calculator and the syntax converter: conversion of
 * conditions to postfix, syntax messages with their row, and evaluation with operand values set
 * through GetVar. It also checks how a failed run leaves a calculator or converter blocked until
 * new symbols or a Reset. The converter additionally collects symbols as a listener of an infix
 * calculator.
 */
#include "logic/calc_converter.h"
#include "logic/calculator.h"
#include "tests/logic/symbol_text.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace
{

using NTest::Syms;
using NTest::Text;

// The postfix form of an infix text, or the calculator's message when the syntax check fails.
std::string Converted(const std::string& infix)
{
    // Uses a fresh converter each time, so no earlier result accumulates into this one.
    return NTest::TextOrError([&] { return CCalculatorSyntaxConverter().ToPostfix(Syms(infix)); });
}

// The converter appends this note to every syntax message.
const char c_szPostfixNote[] = "\nFehler beim Konvertieren in die Postfix-Notation.";

TEST(InfixCalculator, ConvertsConditionsToPostfix)
{
    // The cases fix the precedence NOT, then AND, then XOR, then OR, and left association for
    // equal operators. An assignment comes out as value, '=', target, so "Q = 1" becomes "1 = Q"
    // and "NOT X" stays together as a target. END and RET leave nothing in the output.
    const struct
    {
        const char* pszInfix;
        const char* pszPostfix;
    } cases[] = {
        {"A AND ( B OR NOT C )", "A B C NOT OR AND"},
        {"A OR B AND C", "A B C AND OR"},
        {"A AND B OR C", "A B AND C OR"},
        {"A XOR B AND C", "A B C AND XOR"},
        {"A OR B XOR C", "A B C XOR OR"},
        {"A OR B OR C", "A B OR C OR"},
        {"A OR ( B OR C )", "A B C OR OR"},
        {"NOT NOT A", "A NOT NOT"},
        {"NOT ( A AND B )", "A B AND NOT"},
        {"( ( A ) )", "A"},
        {"Q = 1", "1 = Q"},
        {"A AND 0", "A 0 AND"},
        {"NOT X = A XOR B", "A B XOR = NOT X"},
        {"O1 = O2 = C", "C = O2 = O1"},
        {"DELAY:5 A = NOT B = X", "DELAY:5 X = NOT B = A"},
        {"EXTERNAL = START AND NOT MANUAL", "START MANUAL NOT AND = EXTERNAL"},
        {"A END B", "A B"},
        {"RET", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Converted(c.pszInfix), c.pszPostfix) << c.pszInfix;
}

TEST(InfixCalculator, SyntaxCheckNamesTheFaultAndTheRow)
{
    // The row matches the position of the symbol where the check stopped. In "A OR ( )" it is the
    // fourth symbol, ')', standing where an UND-expression is needed; in "( A" it is the last
    // symbol, after which ')' is missing.
    const struct
    {
        const char* pszInfix;
        const char* pszMessage;
    } cases[] = {
        {"( A", "error 1: Das Symbol ')' erwartet.\rZeile 2"},
        {"A AND ( B OR C", "error 1: Das Symbol ')' erwartet.\rZeile 6"},
        {"AND A", "error 2: Ein UND-Ausdruck erwartet.\rZeile 1"},
        {"A AND", "error 2: Ein UND-Ausdruck erwartet.\rZeile 2"},
        {"A OR ( )", "error 2: Ein UND-Ausdruck erwartet.\rZeile 4"},
        {"Q =", "error 2: Ein UND-Ausdruck erwartet.\rZeile 2"},
        {"= A", "error 2: Ein UND-Ausdruck erwartet.\rZeile 1"},
        {"ID:x", "error 2: Ein UND-Ausdruck erwartet.\rZeile 1"},
        // Nothing between two operands, or a stray closing parenthesis, is a fault of its own
        // instead of a symbol silently passed over.
        {"A B", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 2"},
        {"A AND B C OR D", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 4"},
        {"A )", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 2"},
        {"( A ) NOT B", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 4"},
        {"Q = A DELAY:3", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Converted(c.pszInfix), c.pszMessage + std::string(c_szPostfixNote)) << c.pszInfix;
}

TEST(InfixCalculator, ErrorWithoutLineHasNoRowNote)
{
    CSymbolList list;
    list.AddTail(CSymbol(eSymAnd, "", 0));
    CInfixCalculator calc(list);
    try
    {
        calc.Convert();
        FAIL() << "no error";
    }
    catch (const CCalculator::CExcp& e)
    {
        EXPECT_STREQ(e.GetText(), "Ein UND-Ausdruck erwartet.");
        EXPECT_EQ(e.GetLine(), 0);
    }
}

TEST(InfixCalculator, EvaluatesWithGivenOperandValues)
{
    // In "NOT X = A" with A = 1, the whole assignment is worth A's 1 while X gets NOT A, which is
    // why adding "END X" reads it back as 0.
    const struct
    {
        const char* pszInfix;
        std::map<std::string, int> vars;
        int nValue;
    } cases[] = {
        {"A AND ( B OR NOT C )", {{"A", 1}, {"B", 0}, {"C", 0}}, 1},
        {"A AND ( B OR NOT C )", {{"A", 1}, {"B", 0}, {"C", 1}}, 0},
        {"A OR B AND C", {{"A", 1}, {"B", 0}, {"C", 0}}, 1},
        {"A AND B OR C", {{"A", 0}, {"B", 1}, {"C", 1}}, 1},
        {"A XOR B AND C", {{"A", 1}, {"B", 1}, {"C", 0}}, 1},
        {"A OR B XOR C", {{"A", 1}, {"B", 1}, {"C", 1}}, 1},
        {"NOT ( A AND B )", {{"A", 1}, {"B", 1}}, 0},
        {"1 XOR 1", {}, 0},
        {"NOT 0", {}, 1},
        {"X = 1 END X", {}, 1},
        {"X = X", {}, 0},
        {"NOT X = A END X", {{"A", 1}}, 0},
        {"NOT X = A", {{"A", 1}}, 1},
        {"DELAY:9", {}, 1},
    };
    for (const auto& c : cases)
    {
        CInfixCalculator calc(Syms(c.pszInfix));
        for (const auto& [name, value] : c.vars)
            calc.GetVar(name) = value;
        EXPECT_EQ(calc.Evaluate(), c.nValue) << c.pszInfix;
    }
}

TEST(InfixCalculator, UnknownVariableIsNamed)
{
    // X is assigned before Y is read at the fifth symbol, so X keeps its 1 after the error.
    CInfixCalculator calc(Syms("X = 1 END Y"));
    try
    {
        calc.Evaluate();
        FAIL() << "no error";
    }
    catch (const CCalculator::CExcp& e)
    {
        EXPECT_EQ(e.GetCode(), eCalcErrUnknownVar);
        EXPECT_STREQ(e.GetText(), "Unbekannte Variable : 'Y'.\rZeile 5");
    }
    EXPECT_EQ(calc.GetVarValue("X"), 1);
    EXPECT_THROW(calc.GetVarValue("x"), CCalculator::CExcp) << "names are case-sensitive";
}

TEST(InfixCalculator, FailedRunBlocksUntilNewSymbols)
{
    // The failed conversion leaves the calculator where Convert throws a state error, still naming
    // the row of the fault, until SetSymbols brings it back to idle.
    CInfixCalculator calc(Syms("A AND"));
    EXPECT_THROW(calc.Convert(), CCalculator::CExcp);
    try
    {
        calc.Convert();
        FAIL() << "no error";
    }
    catch (const CCalculator::CExcp& e)
    {
        EXPECT_EQ(e.GetCode(), eCalcErrState);
        EXPECT_STREQ(e.GetText(), "State error\rZeile 2");
    }
    calc.SetSymbols(Syms("A"));
    EXPECT_TRUE(calc.Convert());
    EXPECT_EQ(calc.GetState(), eCalcIdle);
}

// A second Convert after success passes nothing new to the listener, so the converter holds the
// postfix symbols only once.
TEST(InfixCalculator, SecondRunAfterSuccessFindsNothingLeft)
{
    CCalculatorSyntaxConverter converter;
    CInfixCalculator calc(Syms("A OR B"));
    calc.AddListener(&converter);
    EXPECT_TRUE(calc.Convert());
    EXPECT_TRUE(calc.Convert());
    // An empty list adds nothing and returns only what the converter has collected.
    EXPECT_EQ(Text(converter.ToPostfix(CSymbolList())), "A B OR") << "collected once";
}

TEST(PostfixCalculator, EvaluatesOnItsValueStack)
{
    // Each result is either the value as text or "error code: text" taken from the exception, so
    // one table holds both.
    const struct
    {
        const char* pszPostfix;
        std::map<std::string, int> vars;
        const char* pszResult; // the value, or the error
    } cases[] = {
        {"A B AND", {{"A", 1}, {"B", 1}}, "1"},
        {"A B C OR AND", {{"A", 1}, {"B", 0}, {"C", 0}}, "0"},
        {"A NOT B XOR", {{"A", 1}, {"B", 1}}, "1"},
        {"1 X = END X", {}, "1"},
        {"A X = ", {{"A", 1}}, "1"},
        {"A 0 OR RET", {{"A", 1}}, "1"},
        {"AND", {}, "error 3: Ein Wert erwartet.\rZeile 1"},
        {"1 =", {}, "error 4: Variablenname erwartet.\rZeile 1"},
        {"DELAY:3 X =", {}, "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 1"},
    };
    for (const auto& c : cases)
    {
        CPostfixCalculator calc(Syms(c.pszPostfix));
        for (const auto& [name, value] : c.vars)
            calc.GetVar(name) = value;
        std::string result;
        try
        {
            result = std::to_string(calc.Evaluate());
        }
        catch (const CCalculator::CExcp& e)
        {
            // GetText yields a CString, which is converted explicitly so it can be appended.
            result = "error " + std::to_string(e.GetCode()) + ": " + e.GetText().operator const char*();
        }
        EXPECT_EQ(result, c.pszResult) << c.pszPostfix;
    }
}

TEST(SyntaxConverter, ResultSymbolsCarryNoLines)
{
    const CPostfixExpression post = CInfixExpression(Syms("DELAY:2 NOT Q = A AND 1")).ToPostfix();
    EXPECT_EQ(Text(post), "DELAY:2 A 1 AND = NOT Q");
    EXPECT_EQ(NTest::Lines(post), "0 0 0 0 0 0 0");
}

TEST(SyntaxConverter, FailureKeepsItBusyUntilReset)
{
    CCalculatorSyntaxConverter converter;
    EXPECT_THROW(converter.ToPostfix(Syms("A B")), CCalculator::CExcp);
    // After a failure both the flag and the state are 2; after Reset and a good conversion the
    // flag is 1.
    EXPECT_EQ(converter.GetToPostfixFlag(), 2);
    EXPECT_EQ(converter.GetState(), 2);
    // The calculator's exception is caught first, so reaching the second handler shows the
    // converter threw a different kind.
    try
    {
        converter.ToPostfix(Syms("A"));
        FAIL() << "no error";
    }
    catch (const CCalculator::CExcp&)
    {
        FAIL() << "a state error of the converter is not a calculator error";
    }
    catch (const NLib::CExcp& e)
    {
        EXPECT_STREQ(e.GetText(), "State error");
    }
    converter.Reset();
    EXPECT_EQ(Text(converter.ToPostfix(Syms("A"))), "A");
    EXPECT_EQ(converter.GetToPostfixFlag(), 1);
}

TEST(SyntaxConverter, WithoutResetResultsAccumulate)
{
    // Without Reset, each ToPostfix appends to what earlier calls produced.
    CCalculatorSyntaxConverter converter;
    converter.ToPostfix(Syms("A AND B"));
    EXPECT_EQ(Text(converter.ToPostfix(Syms("C"))), "A B AND C");
    converter.Reset();
    EXPECT_EQ(Text(converter.ToPostfix(Syms("C"))), "C");
}

TEST(SyntaxConverter, CollectsOnlyInfixCalculatorSymbols)
{
    CCalculatorSyntaxConverter converter;
    CSymbol sym(CString("A"));
    // A postfix-kind record is accepted but not collected. An infix record whose value is not
    // CALC_NOTIFY_VALUE is not collected either.
    NMr::CNotifyRec rec{NMr::eKindPostfix, CALC_NOTIFY_SYMBOL, CALC_NOTIFY_VALUE, &sym};
    EXPECT_TRUE(converter.OnNotify(&rec));
    rec.nKind = NMr::eKindInfix;
    rec.nValue = 9;
    EXPECT_TRUE(converter.OnNotify(&rec));
    EXPECT_EQ(Text(converter.ToPostfix(CSymbolList())), "");
}

} // namespace
