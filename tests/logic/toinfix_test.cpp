/*
 * Tests the conversion of postfix statements back into the infix link form: which parentheses it
 * writes, where outputs and their NOT go, that infix to postfix and back returns the same text,
 * that symbol lines survive, and which error code and line it raises for input that is no
 * statement. Infix runs the conversion so that a refusal compares as text.
 */
#include "logic/calc_converter.h"
#include "logic/calculator.h"
#include "tests/logic/symbol_text.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using NTest::Syms;
using NTest::Text;

std::string Infix(const std::string& postfix)
{
    // TextOrError turns a framework exception into "error <code>: <text>", so refusals compare as
    // strings.
    return NTest::TextOrError([&] { return CPostfixExpression(Syms(postfix)).ToInfix(); });
}

TEST(SyntaxConverterToInfix, BuildsTheLinkFormWithTheParenthesesNeeded)
{
    // AND binds tighter than OR and XOR: "A B C AND OR" needs no parentheses, "A B OR C AND" does.
    // A left-nested operand of the same level stays bare, "A B OR C OR" gives "A OR B OR C", while
    // a right-nested one keeps its parentheses.
    const struct
    {
        const char* pszPostfix;
        const char* pszInfix;
    } cases[] = {
        // Outputs as the conversion to postfix writes them ...
        {"X = NOT B = A", "A = NOT B = X"},
        {"A = Q", "Q = A"},
        {"DELAY:5 X = NOT B = A", "DELAY:5 A = NOT B = X"},
        // ... and as the link text lists them: a NOT in front of the first output belongs to
        // the condition, one in front of a later output negates it.
        {"In1 Mk1 NOT AND Horn =", "Horn = In1 AND NOT Mk1"},
        {"X NOT B = A =", "A = B = NOT X"},
        {"X B = NOT A =", "NOT A = B = X"},
        {"X NOT = NOT B A =", "A = NOT B = NOT X"},
        {"CLEAR ID:Alarm DELAY:10 In1 Q =", "ID:Alarm DELAY:10 Q = In1"},
        {"1 Q =", "Q = 1"},
        {"A B C NOT OR AND", "A AND ( B OR NOT C )"},
        {"A B OR C OR", "A OR B OR C"},
        {"A B C OR OR", "A OR ( B OR C )"},
        {"A B C AND OR", "A OR B AND C"},
        {"A B OR C AND", "( A OR B ) AND C"},
        {"A B XOR C OR", "A XOR B OR C"},
        {"A B C XOR AND", "A AND ( B XOR C )"},
        {"A B AND NOT", "NOT ( A AND B )"},
        {"A NOT NOT", "NOT NOT A"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Infix(c.pszPostfix), c.pszInfix) << c.pszPostfix;
}

TEST(SyntaxConverterToInfix, IsTheInverseOfTheConversionToPostfix)
{
    const char* const infixes[] = {
        "Q = A AND ( B OR NOT C )",
        "NOT X = A XOR B",
        "O1 = NOT O2 = O3 = C",
        "DELAY:7 Q = NOT ( A OR B ) AND 1",
        "Q = ( A OR B ) XOR ( C OR D )",
        "Q = A OR ( B OR C )",
        "EXTERNAL = START",
    };
    for (const char* infix : infixes)
    {
        // Each text is already written the way ToInfix writes it, so postfix and back must return
        // it unchanged.
        const CPostfixExpression post = CInfixExpression(Syms(infix)).ToPostfix();
        EXPECT_EQ(Text(post.ToInfix()), infix) << Text(post);
    }
}

TEST(SyntaxConverterToInfix, KeepsTheLinesOfTheText)
{
    const CInfixExpression infix = CPostfixExpression(Syms("In1 In2 OR NOT X AND Q =")).ToInfix();
    EXPECT_EQ(Text(infix), "Q = NOT ( In1 OR In2 ) AND X");
    EXPECT_EQ(NTest::Lines(infix), "7 8 4 0 1 3 2 0 6 5");
}

TEST(SyntaxConverterToInfix, RefusesWhatIsNoStatement)
{
    // The note follows every message; the "Zeile" part names a symbol's line, e.g. 4 for the B
    // left over after the assignment in "A Q = B".
    const char* const c_szNote = "\nFehler beim Konvertieren in die Infix-Notation.";
    const struct
    {
        const char* pszPostfix;
        const char* pszMessage;
    } cases[] = {
        {"A B", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 2"},
        {"A B Q =", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 3"},
        {"A Q = B", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 4"},
        {"A ( B OR", "error 5: Ein erwartetes Symbol nicht gefunden.\rZeile 2"},
        {"A AND", "error 3: Ein Wert erwartet.\rZeile 2"},
        {"NOT", "error 3: Ein Wert erwartet.\rZeile 1"},
        {"= Q", "error 3: Ein Wert erwartet.\rZeile 1"},
        {"Q =", "error 4: Variablenname erwartet.\rZeile 2"},
        {"1 = 2", "error 4: Variablenname erwartet.\rZeile 2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Infix(c.pszPostfix), c.pszMessage + std::string(c_szNote)) << c.pszPostfix;
}

} // namespace
