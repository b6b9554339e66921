/*
 * Builds symbols and changes their kind, text, value byte and line. It removes a list's tail. It
 * turns an infix or postfix expression into the other form through a fresh
 * CCalculatorSyntaxConverter each time. Split cuts a flat symbol list into statements, choosing
 * one of two cutting rules from the whole list before it cuts.
 */
#include "logic/symbol.h"

#include "logic/calc_converter.h"

CSymbol::CSymbol(int nKind, const CString& strText, int nLine) : m_nKind(nKind), m_nLine(nLine), m_strText(strText)
{
}

CSymbol::CSymbol(int nKind, const CString& strText, BYTE nValue, int nLine)
    : m_nKind(nKind), m_nValue(nValue), m_nLine(nLine), m_strText(strText)
{
}

CSymbol::CSymbol(BYTE nValue) : m_nKind(eSymValue), m_nValue(nValue)
{
}

CSymbol::CSymbol(const CString& strName) : m_nKind(eSymOperand), m_strText(strName)
{
}

void CSymbol::SetKindOnly(int nKind, int nLine)
{
    m_nKind = nKind;
    m_strText.Empty();
    // m_nValue is left as it was, so a setter called on a former constant still carries its byte.
    m_nLine = nLine;
}

void CSymbol::SetOpen(int nLine)
{
    SetKindOnly(eSymOpen, nLine);
}

void CSymbol::SetClose(int nLine)
{
    SetKindOnly(eSymClose, nLine);
}

void CSymbol::SetNot(int nLine)
{
    SetKindOnly(eSymNot, nLine);
}

void CSymbol::SetAnd(int nLine)
{
    SetKindOnly(eSymAnd, nLine);
}

void CSymbol::SetOr(int nLine)
{
    SetKindOnly(eSymOr, nLine);
}

void CSymbol::SetXor(int nLine)
{
    SetKindOnly(eSymXor, nLine);
}

void CSymbol::SetOperand(const CString& strName, int nLine)
{
    m_nKind = eSymOperand;
    m_strText = strName;
    m_nLine = nLine;
}

void CSymbol::SetValue(BYTE nValue, int nLine)
{
    SetKindOnly(eSymValue, nLine);
    m_nValue = nValue;
}

void CSymbol::Set(int nKind, const CString& strText, int nLine)
{
    m_nKind = nKind;
    m_strText = strText;
    m_nLine = nLine;
    // Unlike the kind setters, the value byte is reset here.
    m_nValue = 0;
}

void CSymbol::SetNumber(int nKind, int nNumber, int nLine)
{
    m_nKind = nKind;
    // Only the low byte is kept: 300 gives value 44 while the text stays "300".
    m_nValue = static_cast<BYTE>(nNumber & 0xFF);
    m_strText.Format("%d", nNumber);
    m_nLine = nLine;
}

CString CSymbol::ToString() const
{
    switch (m_nKind)
    {
    case eSymOpen:
        return "(";
    case eSymClose:
        return ")";
    case eSymNot:
        return "NOT";
    case eSymOperand:
        return m_strText;
    case eSymValue: {
        CString s;
        // The byte is promoted to int, so it prints as a number from 0 to 255.
        s.Format("%d", m_nValue);
        return s;
    }
    case eSymAnd:
        return "AND";
    case eSymOr:
        return "OR";
    case eSymXor:
        return "XOR";
    case eSymAssign:
        return "=";
    case eSymEnd:
        return "Ende";
    case eSymRet:
        return "ZUR";
    default:
        return CString();
    }
}

CSymbol CSymbolList::RemoveTail()
{
    // The tail is copied before pop_back destroys it.
    CSymbol tail = m_symbols.back();
    m_symbols.pop_back();
    return tail;
}

CPostfixExpression CInfixExpression::ToPostfix() const
{
    CCalculatorSyntaxConverter converter;
    return converter.ToPostfix(*this);
}

CInfixExpression CPostfixExpression::ToInfix() const
{
    CCalculatorSyntaxConverter converter;
    return converter.ToInfix(*this);
}

void CPostfixExpressionList::Split(const CSymbolList& symbols)
{
    RemoveAll();
    bool bEndMode = false;
    // The mode is fixed by the whole list before any cutting, so one eSymEnd anywhere switches
    // every eSymClear to being dropped.
    for (const CSymbol& s : symbols)
        bEndMode = bEndMode || s.GetKind() == eSymEnd;

    CPostfixExpression current;
    for (const CSymbol& s : symbols)
    {
        if (bEndMode)
        {
            // Clear, A, =, End, Clear, B, End gives the statements "A =" and "B".
            if (s.GetKind() == eSymEnd)
            {
                AddTail(current);
                current.RemoveAll();
            }
            else if (s.GetKind() != eSymClear)
                current.AddTail(s);
            continue;
        }
        // An eSymClear at the start of a statement is kept, and later ones are dropped. Clear, A,
        // Clear, B gives the statements "Clear A" and "B".
        if (s.GetKind() == eSymClear && !current.IsEmpty())
        {
            AddTail(current);
            current.RemoveAll();
            continue;
        }
        current.AddTail(s);
    }
    // Symbols after the last cut form a final statement, in either mode.
    if (!current.IsEmpty())
        AddTail(current);
}
