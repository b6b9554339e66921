// A link condition as the editors show it: one token line per row (a prefix of "N" for NOT and
// "(" in any order, one operand, a suffix of ")", and the operator that joins the row to the
// next), converted to and from the infix symbol list. The link editor and the group-link editor
// of the maintenance groups use it alike.
#pragma once

#include "logic/symbol.h"
#include "platform/base/cstring.h"

#include <memory>
#include <vector>

// The operator text of a condition row: 1 "UND" (AND), 2 "ODER" (OR), 3 "X-OD" (XOR).
class CVrknOpStr : public CString
{
  public:
    CVrknOpStr() = default;
    // The text of type 1, 2 or 3; empty for any other number.
    explicit CVrknOpStr(int nType);
    // The text when it is one of the three, otherwise empty.
    explicit CVrknOpStr(const CString& str);
    // The text of type 1, 2 or 3; any other number leaves the text as it is.
    void SetType(int nType);
    // 1, 2 or 3 for exactly "UND", "ODER", "X-OD" (with case), else 0.
    int TypeFromText() const;
    static int GetTypeOf(const CString& str);
    // "UND", "ODER", "X-OD" in this order.
    static std::unique_ptr<CStringArray> GetOptions();
};

namespace NVrknCond
{

// The constants as the operand column shows them.
inline constexpr const char* c_szTrue = "TRUE";
inline constexpr const char* c_szFalse = "FALSE";

// One token line.
struct CRow
{
    CString strPrefix;  // "N" and "(" as typed
    CString strOperand; // identifier, keyword operand, "TRUE" or "FALSE"
    CString strSuffix;  // ")"
    CString strOp;      // "UND", "ODER", "X-OD" or empty

    friend bool operator==(const CRow& a, const CRow& b)
    {
        return a.strPrefix == b.strPrefix && a.strOperand == b.strOperand && a.strSuffix == b.strSuffix &&
               a.strOp == b.strOp;
    }
};

// The symbols of the rows, each with its row number (from 1) as its line. Per row: the prefix
// upper-cased, "N" NOT and "(" open (other characters ignored); the operand, exactly "TRUE" and
// "FALSE" the constants 1 and 0; every ")" of the suffix; the operator, except in the last row.
// Nothing is checked here: the syntax check finds a missing operand or operator.
CInfixExpression ToSymbols(const std::vector<CRow>& rows);

// The rows of a condition: NOT and "(" gather in the prefix of the row whose operand follows,
// ")" in its suffix; an operator closes a row. A symbol of another kind shows as "???" in the
// prefix and the suffix.
std::vector<CRow> FromSymbols(const CSymbolList& condition);

// Runs an infix calculator over the condition in convert state. FALSE with the calculator's
// message (which names the row) on an error, also for two operands without an operator between
// them; an empty condition passes.
bool CheckSyntax(const CSymbolList& condition, CString& strError);

} // namespace NVrknCond
