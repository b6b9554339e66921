/*
 * Converts symbol lists between infix and postfix and appends each result to one output list. To
 * postfix, the converter listens to an infix calculator and collects the symbols it announces. To
 * infix, it uses NCalc::PostfixToInfix. The m_nState guard allows one conversion at a time.
 */
#include "logic/calc_converter.h"

#include "framework/excp.h"
#include "logic/calc_toinfix.h"
#include "logic/calculator.h"

namespace
{
const char c_szStateError[] = "State error";
const char c_szFailed[] = "Syntax conversion failed.";
} // namespace

CCalculatorSyntaxConverter::CCalculatorSyntaxConverter() : NMr::CMngr(nullptr)
{
    CCalculatorSyntaxConverter::SetKind();
    Reset();
}

void CCalculatorSyntaxConverter::SetKind()
{
    m_nKind = NMr::eKindSyntax;
}

BOOL CCalculatorSyntaxConverter::OnNotify(const NMr::CNotifyRec* pRec)
{
    // Only symbol notifications from the infix kind that carry data are taken; pData is read as a
    // CSymbol.
    if (pRec && pRec->nKind == NMr::eKindInfix && pRec->nCode == CALC_NOTIFY_SYMBOL &&
        pRec->nValue == CALC_NOTIFY_VALUE && pRec->pData)
        m_output.AddTail(*static_cast<const CSymbol*>(pRec->pData));
    return 1;
}

int CCalculatorSyntaxConverter::Reset()
{
    m_nState = 0;
    m_nToInfix = 0;
    m_nToPostfix = 0;
    m_output.RemoveAll();
    return 1;
}

CPostfixExpression CCalculatorSyntaxConverter::ToPostfix(const CSymbolList& infix)
{
    // A failed conversion never reaches the reset of m_nState, so every later call throws here
    // until Reset.
    if (m_nState != 0)
        throw NLib::CExcp(c_szStateError);
    m_nState = 2;
    m_nToPostfix = 1;
    try
    {
        CInfixCalculator calc(infix);
        calc.AddListener(this);
        calc.Convert();
    }
    catch (const CCalculator::CExcp& e)
    {
        m_nToPostfix = 2;
        // The copy keeps the calculator's exception type while its text is extended.
        CCalculator::CExcp again = e;
        again.SetText(e.GetText() + "\nFehler beim Konvertieren in die Postfix-Notation.");
        throw again;
    }
    catch (...)
    {
        m_nToPostfix = 2;
        throw NLib::CExcp(c_szFailed);
    }
    m_nState = 0;
    return CPostfixExpression(m_output);
}

CInfixExpression CCalculatorSyntaxConverter::ToInfix(const CSymbolList& postfix)
{
    if (m_nState != 0)
        throw NLib::CExcp(c_szStateError);
    m_nState = 1;
    m_nToInfix = 1;
    try
    {
        // The result is appended after anything earlier conversions left in m_output.
        m_output.AddTail(NCalc::PostfixToInfix(postfix));
    }
    catch (const CCalculator::CExcp& e)
    {
        m_nToInfix = 2;
        // The calculator's error code is carried into the new exception.
        throw NLib::CExcp(e.GetText() + "\nFehler beim Konvertieren in die Infix-Notation.", e.GetCode());
    }
    catch (...)
    {
        m_nToInfix = 2;
        throw NLib::CExcp(c_szFailed);
    }
    m_nState = 0;
    return CInfixExpression(m_output);
}
