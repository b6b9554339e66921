/*
 * Holds a copied symbol list with a cursor, a run state and a hashed table of named variables. Run
 * reads the first symbol of each statement and calls the subclass's Statement until the list or an
 * eSymEnd ends it. The infix calculator descends recursively from OR to XOR to AND to primaries.
 * It computes values in both states, and it notifies operators, constants and delays in both
 * states. It notifies operands and NOT only while converting, always after their operands, which
 * gives postfix order. Errors leave through Fail as CExcp with a text built from code and line.
 */
#include "logic/calculator.h"

#include <cstdint>
#include <cstdlib>

namespace
{

const char* ErrorText(int nCode)
{
    switch (nCode)
    {
    case eCalcErrClose:
        return "Das Symbol ')' erwartet.";
    case eCalcErrPrimary:
        return "Ein UND-Ausdruck erwartet.";
    case eCalcErrValue:
        return "Ein Wert erwartet.";
    case eCalcErrVariable:
        return "Variablenname erwartet.";
    case eCalcErrSymbol:
        return "Ein erwartetes Symbol nicht gefunden.";
    case eCalcErrUnknownVar:
        return "Unbekannte Variable : '%s'.";
    case eCalcErrState:
        return "State error";
    default:
        return "";
    }
}

NLib::CStr ErrorMessage(int nCode, int nLine, const CString& strName)
{
    CString text;
    // Only code 6 has a "%s" to fill with the name; a code not listed gives empty text.
    if (nCode == eCalcErrUnknownVar)
        text.Format(ErrorText(nCode), strName.GetString());
    else
        text = ErrorText(nCode);
    if (nLine != 0)
        text.AppendFormat("\rZeile %d", nLine);
    return NLib::CStr(text);
}

} // namespace

CCalculator::CExcp::CExcp(int nCode, int nLine, const CString& strName)
    : NLib::CExcp(ErrorMessage(nCode, nLine, strName), nCode), m_nLine(nLine)
{
}

CCalculator::CCalculator(const CSymbolList& symbols) : NMr::CMngr(nullptr)
{
    CCalculator::SetSymbols(symbols);
}

CCalculator::~CCalculator() = default;

int CCalculator::SetSymbols(const CSymbolList& symbols)
{
    m_eState = eCalcIdle;
    m_symbols = symbols;
    m_cursor = m_symbols.begin();
    ClearVars();
    return 1;
}

int CCalculator::Evaluate()
{
    return Run(eCalcEvaluate);
}

BOOL CCalculator::Convert()
{
    // The value of a convert run is of no use; every error arrives as an exception.
    Run(eCalcConvert);
    return TRUE;
}

int CCalculator::Run(ECalcState eState)
{
    // Fail throws before the state is set back to idle, so after a failed run only SetSymbols
    // makes the calculator usable again.
    if (m_eState != eCalcIdle)
        Fail(eCalcErrState, m_cur.GetLine());
    m_eState = eState;
    int nValue = 0;
    while (m_cursor != m_symbols.end())
    {
        // The symbol that ended the previous statement is passed over here.
        if (NextSymbol().GetKind() == eSymEnd)
            break;
        // Only the last statement's value survives to be returned.
        nValue = Statement();
    }
    m_eState = eCalcIdle;
    return nValue;
}

CSymbol CCalculator::NextSymbol()
{
    if (m_cursor == m_symbols.end())
    {
        // Text, value and line of the last real symbol stay, so an error raised at the end still
        // reports that symbol's line.
        m_cur = CSymbol(eSymEnd, m_cur.GetText(), m_cur.GetValue(), m_cur.GetLine());
        return CSymbol(eSymEnd, CString(), 0);
    }
    m_cur = *m_cursor++;
    // Counts only real symbols, which lets CInfixCalculator::Statement tell whether a statement
    // read anything.
    ++m_nRead;
    return m_cur;
}

CSymbol CCalculator::PeekSymbol() const
{
    if (m_cursor == m_symbols.end())
        return CSymbol(eSymEnd, CString(), 0);
    return *m_cursor;
}

int* CCalculator::FindVar(const CString& strName, bool bCreate)
{
    std::int32_t h = 0;
    // Each character shifts the sum left by one and is XORed in as a signed char. For "AB", 65
    // shifted gives 130, and 130 XOR 66 is 192.
    for (char c : strName.Str())
        h = static_cast<std::int32_t>(static_cast<std::uint32_t>(h) << 1) ^ static_cast<signed char>(c);
    // The absolute value modulo 10 picks the chain, so "AB" lands in chain 2 and "A" (65) in chain
    // 5.
    auto& chain = m_vars[static_cast<std::size_t>(std::llabs(static_cast<long long>(h)) % c_nBuckets)];
    for (CVar& var : chain)
        if (var.strName == strName)
            return &var.nValue;
    if (!bCreate)
        return nullptr;
    // forward_list nodes do not move on insertion, so returned pointers stay valid until
    // ClearVars.
    chain.push_front(CVar{strName, 0});
    return &chain.front().nValue;
}

int& CCalculator::GetVar(const CString& strName)
{
    return *FindVar(strName, true);
}

int CCalculator::GetVarValue(const CString& strName)
{
    const int* pValue = FindVar(strName, false);
    if (!pValue)
        Fail(eCalcErrUnknownVar, m_cur.GetLine(), strName);
    return *pValue;
}

void CCalculator::ClearVars()
{
    for (auto& chain : m_vars)
        chain.clear();
}

void CCalculator::NotifySymbol(const CSymbol& symbol)
{
    CSymbol copy = symbol;
    // The listener gets the address of a local copy, valid only for the duration of the call.
    Notify(CALC_NOTIFY_SYMBOL, CALC_NOTIFY_VALUE, &copy);
}

void CCalculator::Fail(int nCode, int nLine, const CString& strName) const
{
    throw CExcp(nCode, nLine, strName);
}

// ---- infix ----

CInfixCalculator::CInfixCalculator(const CSymbolList& symbols) : CCalculator(symbols)
{
    CInfixCalculator::SetKind();
}

void CInfixCalculator::SetKind()
{
    m_nKind = NMr::eKindInfix;
}

int CInfixCalculator::Statement()
{
    // A statement that begins with eSymRet or eSymDelay reads nothing, because those primaries do
    // not advance, so the end check below is skipped for it.
    const int nReadBefore = m_nRead;
    const int nValue = ParseOr();
    // A statement that read past its first symbol must end at an end symbol or the end of the
    // list; anything else there (two operands without an operator, a stray parenthesis) would
    // be passed over unseen by the next statement.
    if (m_nRead != nReadBefore && m_cur.GetKind() != eSymEnd)
        Fail(eCalcErrSymbol, m_cur.GetLine());
    return nValue;
}

int CInfixCalculator::ParseOr()
{
    int nValue = ParseXor();
    // Each operator is notified after both of its operands. "A AND B OR C" notifies A, B, AND, C,
    // OR.
    while (m_cur.GetKind() == eSymOr)
    {
        NextSymbol();
        const int nRight = ParseXor();
        nValue = (nValue || nRight) ? 1 : 0;
        NotifySymbol(CSymbol(eSymOr, CString(), 0));
    }
    return nValue;
}

int CInfixCalculator::ParseXor()
{
    int nValue = ParseAnd();
    while (m_cur.GetKind() == eSymXor)
    {
        NextSymbol();
        const int nRight = ParseAnd();
        nValue = nValue ^ nRight;
        NotifySymbol(CSymbol(eSymXor, CString(), 0));
    }
    return nValue;
}

int CInfixCalculator::ParseAnd()
{
    int nValue = ParsePrimary();
    while (m_cur.GetKind() == eSymAnd)
    {
        NextSymbol();
        const int nRight = ParsePrimary();
        nValue = (nValue && nRight) ? 1 : 0;
        NotifySymbol(CSymbol(eSymAnd, CString(), 0));
    }
    return nValue;
}

int CInfixCalculator::ParseAssign(const CString& strName, bool bNot)
{
    const bool bEvaluate = m_eState == eCalcEvaluate;
    // The variable is created before the right side is parsed, so the right side may read it (as 0
    // the first time).
    int* pVar = bEvaluate ? &GetVar(strName) : nullptr;
    const int nValue = ParseOr();
    if (bEvaluate)
    {
        *pVar = bNot ? !nValue : nValue;
        // The variable gets the negation, but the statement's value is the right side as 0 or 1:
        // "NOT Q = 1" stores 0 in Q and returns 1.
        return bNot ? (nValue != 0) : nValue;
    }
    // While converting, the right side's symbols come first, so "Q = A" is notified as A, =, Q.
    NotifySymbol(CSymbol(eSymAssign, CString(), 0));
    if (bNot)
        NotifySymbol(CSymbol(eSymNot, CString(), 0));
    NotifySymbol(CSymbol(eSymOperand, strName, 0));
    return 0;
}

int CInfixCalculator::ParsePrimary()
{
    const CSymbol sym = m_cur;
    switch (sym.GetKind())
    {
    case eSymOperand:
        if (NextSymbol().GetKind() == eSymAssign)
        {
            NextSymbol();
            return ParseAssign(sym.GetText(), false);
        }
        if (m_eState == eCalcEvaluate)
            return GetVarValue(sym.GetText());
        NotifySymbol(CSymbol(eSymOperand, sym.GetText(), 0));
        return 0;
    case eSymNot: {
        NextSymbol();
        // PeekSymbol keeps an ordinary "NOT A" from consuming the symbol after A.
        if (m_cur.GetKind() == eSymOperand && PeekSymbol().GetKind() == eSymAssign)
        {
            const CString strName = m_cur.GetText();
            NextSymbol();
            NextSymbol();
            return ParseAssign(strName, true);
        }
        // NOT takes a single primary, so "NOT A AND B" reads as (NOT A) AND B.
        const int nValue = ParsePrimary();
        if (m_eState == eCalcConvert)
            NotifySymbol(CSymbol(eSymNot, CString(), 0));
        return !nValue;
    }
    case eSymOpen: {
        NextSymbol();
        const int nValue = ParseOr();
        if (m_cur.GetKind() != eSymClose)
            Fail(eCalcErrClose, m_cur.GetLine());
        NextSymbol();
        return nValue;
    }
    case eSymValue:
        NextSymbol();
        NotifySymbol(CSymbol(eSymValue, CString(), sym.GetValue(), 0));
        return sym.GetValue();
    // Neither case advances, so m_cur stays on the eSymRet or eSymDelay.
    case eSymRet:
        return 1;
    case eSymDelay:
        NotifySymbol(CSymbol(eSymDelay, sym.GetText(), sym.GetValue(), 0));
        return 1;
    default:
        Fail(eCalcErrPrimary, m_cur.GetLine());
    }
}
