// The syntax converter: infix statements to postfix through an infix calculator whose
// notifications it collects, and postfix statements back to infix.
#pragma once

#include "framework/mr.h"
#include "logic/symbol.h"

class CCalculatorSyntaxConverter : public NMr::CMngr
{
  public:
    CCalculatorSyntaxConverter();
    void SetKind() override;
    // Collects the symbol of an infix calculator's notification (kind 8, code 1, value 8).
    // Returns 1.
    BOOL OnNotify(const NMr::CNotifyRec* pRec) override;

    // Idle, both flags 0, the output list emptied. Returns 1.
    int Reset();

    // The postfix form of an infix statement: the output list after the conversion (without a
    // Reset the results of earlier conversions come first). A calculator error is raised again
    // as CCalculator::CExcp with "\nFehler beim Konvertieren in die Postfix-Notation." added,
    // anything else as NLib::CExcp "Syntax conversion failed."; the converter then stays in
    // its conversion state until Reset. A converter that is not idle raises "State error".
    CPostfixExpression ToPostfix(const CSymbolList& infix);
    // The infix form of a postfix statement, as a link's record reads it: [eSymId] [eSymDelay],
    // the outputs ([NOT] operand =) in infix order, then the condition with the parentheses it
    // needs. Outputs are read in both postfix forms: "= [NOT] operand" as the conversion to
    // postfix writes them, and "[NOT] operand =" after the condition as the link text lists
    // them (a NOT right in front of such an output negates it only when an output came
    // before; in front of the first output it belongs to the condition). Errors are raised
    // as NLib::CExcp with "\nFehler beim Konvertieren in die Infix-Notation." added.
    CInfixExpression ToInfix(const CSymbolList& postfix);

    // 0 idle, 1 converting to infix, 2 converting to postfix.
    int GetState() const
    {
        return m_nState;
    }
    // 1 while the conversion runs or after it succeeded, 2 after it failed.
    int GetToInfixFlag() const
    {
        return m_nToInfix;
    }
    int GetToPostfixFlag() const
    {
        return m_nToPostfix;
    }

  private:
    int m_nState = 0;
    int m_nToInfix = 0;
    int m_nToPostfix = 0;
    CSymbolList m_output;
};
