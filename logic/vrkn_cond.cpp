/*
 * Converts between the editor's condition rows and the infix symbol list, and checks a condition's
 * syntax with the infix calculator. CVrknOpStr holds a row's operator text. Its position in the
 * three-entry table gives the type 1 to 3, which ToSymbols maps to the AND, OR and XOR symbols and
 * FromSymbols maps back.
 */
#include "logic/vrkn_cond.h"

#include "logic/calculator.h"

namespace
{

constexpr const char* c_opTexts[] = {"UND", "ODER", "X-OD"};

} // namespace

CVrknOpStr::CVrknOpStr(int nType)
{
    SetType(nType);
}

CVrknOpStr::CVrknOpStr(const CString& str)
{
    // Any text other than the three exact strings leaves the string empty.
    if (GetTypeOf(str) != 0)
        CString::operator=(str);
}

void CVrknOpStr::SetType(int nType)
{
    if (nType >= 1 && nType <= 3)
        CString::operator=(c_opTexts[nType - 1]);
}

int CVrknOpStr::TypeFromText() const
{
    return GetTypeOf(*this);
}

int CVrknOpStr::GetTypeOf(const CString& str)
{
    // Exact comparison: "UND" gives 1, while "und" gives 0.
    for (int i = 0; i < 3; ++i)
        if (str == c_opTexts[i])
            return i + 1;
    return 0;
}

std::unique_ptr<CStringArray> CVrknOpStr::GetOptions()
{
    auto pOptions = std::make_unique<CStringArray>();
    for (const char* psz : c_opTexts)
        pOptions->Add(psz);
    return pOptions;
}

namespace NVrknCond
{

CInfixExpression ToSymbols(const std::vector<CRow>& rows)
{
    CInfixExpression symbols;
    const int nRows = static_cast<int>(rows.size());
    for (int i = 0; i < nRows; ++i)
    {
        const CRow& row = rows[static_cast<std::size_t>(i)];
        // Rows count from 1 as symbol lines, so calculator messages can name the row.
        const int nLine = i + 1;
        CString strPrefix = row.strPrefix;
        strPrefix.MakeUpper();
        for (int c = 0; c < strPrefix.GetLength(); ++c)
        {
            if (strPrefix[c] == 'N')
                symbols.AddTail(CSymbol(eSymNot, CString(), nLine));
            else if (strPrefix[c] == '(')
                symbols.AddTail(CSymbol(eSymOpen, CString(), nLine));
        }
        if (!row.strOperand.IsEmpty())
        {
            if (row.strOperand == c_szTrue)
                symbols.AddTail(CSymbol(eSymValue, CString(), 1, nLine));
            else if (row.strOperand == c_szFalse)
                symbols.AddTail(CSymbol(eSymValue, CString(), 0, nLine));
            else
                symbols.AddTail(CSymbol(eSymOperand, row.strOperand, nLine));
        }
        for (int c = 0; c < row.strSuffix.GetLength(); ++c)
            if (row.strSuffix[c] == ')')
                symbols.AddTail(CSymbol(eSymClose, CString(), nLine));
        // The last row's operator is ignored, because nothing follows it.
        if (i == nRows - 1)
            continue;
        // Indexed by type. Index 0 is unused because GetTypeOf returns 0 for no operator, and then
        // no symbol is added.
        static const int c_kinds[] = {0, eSymAnd, eSymOr, eSymXor};
        if (const int nType = CVrknOpStr::GetTypeOf(row.strOp))
            symbols.AddTail(CSymbol(c_kinds[nType], CString(), nLine));
    }
    return symbols;
}

// A row is emitted once it has an operand and has been closed by an operator or by the last
// symbol. A trailing NOT or "(" without an operand is therefore not emitted.
std::vector<CRow> FromSymbols(const CSymbolList& condition)
{
    std::vector<CRow> rows;
    CRow row;
    bool bOperand = false;
    bool bComplete = false;
    const int nCount = condition.GetCount();
    for (int i = 0; i < nCount; ++i)
    {
        const CSymbol& sym = condition.GetAt(i);
        switch (sym.GetKind())
        {
        case eSymOpen:
            row.strPrefix += "(";
            bComplete = false;
            bOperand = false;
            break;
        case eSymNot:
            row.strPrefix += "N";
            bComplete = false;
            bOperand = false;
            break;
        case eSymClose:
            row.strSuffix += ")";
            break;
        case eSymOperand:
            row.strOperand = sym.GetText();
            bOperand = true;
            break;
        case eSymValue:
            row.strOperand = sym.GetValue() != 0 ? c_szTrue : c_szFalse;
            bOperand = true;
            break;
        case eSymAnd:
        case eSymOr:
        case eSymXor:
            // The offset from eSymAnd plus one gives the type, so an AND symbol gives 1, "UND".
            row.strOp = CVrknOpStr(sym.GetKind() - eSymAnd + 1);
            bComplete = true;
            break;
        default:
            row.strPrefix = "???";
            row.strSuffix = "???";
            bComplete = true;
            break;
        }
        // The last symbol completes the row, so the final operand is emitted without an operator.
        if (!bComplete && i == nCount - 1)
            bComplete = true;
        if (bComplete && bOperand)
        {
            rows.push_back(row);
            row = CRow();
            bOperand = false;
            bComplete = false;
        }
    }
    return rows;
}

bool CheckSyntax(const CSymbolList& condition, CString& strError)
{
    try
    {
        // Construction and conversion are enough. The result is discarded, and only a calculator
        // exception counts as an error.
        CInfixCalculator calc(condition);
        calc.Convert();
    }
    catch (const CCalculator::CExcp& e)
    {
        strError = CString(static_cast<const char*>(e.GetText()));
        return false;
    }
    return true;
}

} // namespace NVrknCond
