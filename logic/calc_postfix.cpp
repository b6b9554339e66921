/*
 * Runs postfix statements on a stack of symbols. Statement passes each symbol to Step until an
 * eSymEnd. Step pops values for NOT, AND, OR and XOR and pushes the 0 or 1 result. An assignment
 * pops its target operand first and then its value. Operands stay on the stack as symbols, so
 * PopValue reads their variables only when something takes them.
 */
#include "logic/calculator.h"

CPostfixCalculator::CPostfixCalculator(const CSymbolList& symbols) : CCalculator(symbols)
{
    CPostfixCalculator::SetKind();
}

void CPostfixCalculator::SetKind()
{
    m_nKind = NMr::eKindPostfix;
}

int CPostfixCalculator::SetSymbols(const CSymbolList& symbols)
{
    // The stack and the last assigned value belong to one list; kept, a value left by the old list
    // could become the result of a statement of the new one.
    m_stack.RemoveAll();
    m_nLastAssigned = 0;
    return CCalculator::SetSymbols(symbols);
}

int CPostfixCalculator::Statement()
{
    int nValue = 0;
    // Starts at m_cur, which Run has already read; NextSymbol yields eSymEnd once the list is used
    // up, so the loop always ends.
    for (CSymbol sym = m_cur; sym.GetKind() != eSymEnd; sym = NextSymbol())
        if (!Step(sym, nValue))
            return nValue;
    if (TopIsValue())
        return PopValue();
    return m_nLastAssigned;
}

bool CPostfixCalculator::Step(const CSymbol& symbol, int& nValue)
{
    switch (symbol.GetKind())
    {
    case eSymNot:
        PushValue(!PopValue());
        return true;
    case eSymAnd:
    case eSymOr:
    case eSymXor: {
        const bool bRight = PopValue() != 0;
        const bool bLeft = PopValue() != 0;
        const bool bResult = symbol.GetKind() == eSymAnd  ? (bLeft && bRight)
                             : symbol.GetKind() == eSymOr ? (bLeft || bRight)
                                                          : (bLeft != bRight);
        PushValue(bResult ? 1 : 0);
        return true;
    }
    case eSymOperand:
        Push(symbol);
        // Creates the variable with value 0 when missing, so a later PopValue of this operand
        // reads 0 instead of failing with code 6.
        GetVar(symbol.GetText());
        return true;
    case eSymAssign: {
        // The target is the top, so the value comes before it: "1 A =" pushes 1 and A, pops A as
        // target and 1 as value, and sets A and the last assigned value to 1.
        const CSymbol target = PopSymbol(eSymOperand);
        // The value below it: a constant, or an operand read as its variable; code 5 otherwise.
        if (!TopIsValue())
            PopSymbol(eSymValue);
        const int nAssigned = PopValue();
        GetVar(target.GetText()) = nAssigned;
        m_nLastAssigned = nAssigned;
        return true;
    }
    case eSymRet:
    case eSymId:
        nValue = PopValue();
        return false;
    default:
        Push(symbol);
        return true;
    }
}

bool CPostfixCalculator::TopIsValue() const
{
    return !m_stack.IsEmpty() &&
           (m_stack.GetTail().GetKind() == eSymValue || m_stack.GetTail().GetKind() == eSymOperand);
}

void CPostfixCalculator::PushValue(int nValue)
{
    m_stack.AddTail(CSymbol(eSymValue, CString(), static_cast<BYTE>(nValue), 0));
}

int CPostfixCalculator::PopValue()
{
    if (m_stack.IsEmpty())
        Fail(eCalcErrValue, m_cur.GetLine());
    const CSymbol top = m_stack.RemoveTail();
    if (top.GetKind() == eSymValue)
        return top.GetValue();
    if (top.GetKind() == eSymOperand)
        return GetVarValue(top.GetText());
    Fail(eCalcErrValue, top.GetLine());
}

CSymbol CPostfixCalculator::PopSymbol(int nKind)
{
    const int nCode = nKind == eSymOperand ? eCalcErrVariable : eCalcErrSymbol;
    if (m_stack.IsEmpty())
        Fail(nCode, m_cur.GetLine());
    const CSymbol top = m_stack.RemoveTail();
    if (top.GetKind() != nKind)
        Fail(nCode, top.GetLine());
    return top;
}
