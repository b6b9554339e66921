// The links as readable German lines for the printed link list.
#include "editors/mrkr_mngr.h"
#include "framework/excp.h"
#include "logic/vrkn_mngr.h"

#include <vector>

namespace
{

// The lines of one infix statement: an operator or "=" ends a line; a NOT indents the lines
// after it by five blanks; a parenthesis indents them to where it opened.
void AppendStatement(CStringArray& lines, const CInfixExpression& infix)
{
    CString strLine;
    CString strIndent;
    // endLine closes the current line with the operator word; the next symbol starts a fresh line
    // with the current indent.
    auto endLine = [&lines, &strLine](const char* pszEnd) {
        lines.Add(strLine + pszEnd);
        strLine.Empty();
    };
    for (const CSymbol& sym : infix)
    {
        if (strLine.IsEmpty())
            strLine = strIndent;
        switch (sym.GetKind())
        {
        case eSymOpen:
            strLine += "(";
            // The indent becomes the width of the line up to and including the '(', so the
            // following lines start under the first operand inside it.
            strIndent = CString(' ', strLine.GetLength());
            break;
        case eSymClose:
            strLine += " )";
            // A closing parenthesis drops the whole indent, so nesting deeper than one level is
            // not kept.
            strIndent.Empty();
            break;
        case eSymNot:
            // The first NOT sets a five-blank indent; a NOT on an already indented line cuts five
            // characters off its end so 'NICHT' takes their place.
            if (strIndent.IsEmpty())
                strIndent = CString(' ', 5);
            else
                strLine = strLine.Left(strLine.GetLength() - 5);
            strLine += "NICHT";
            break;
        case eSymOperand:
            strLine = strLine.IsEmpty() ? sym.GetText() : strLine + " " + sym.GetText();
            break;
        case eSymValue:
            if (!strLine.IsEmpty())
                strLine += " ";
            strLine += sym.GetValue() ? "AN" : "AUS";
            break;
        case eSymAnd:
            endLine(" UND");
            break;
        case eSymOr:
            endLine(" ODER");
            break;
        case eSymXor:
            endLine(" EXODER");
            break;
        case eSymAssign:
            endLine(" =");
            break;
        case eSymEnd:
            break;
        case eSymDelay: {
            CString strDelay;
            strDelay.Format("%s = %d", sym.GetText().GetString(), sym.GetValue());
            lines.Add(strDelay);
            strLine.Empty();
            break;
        }
        default:
            // Any other symbol kind aborts printing with an exception whose text is empty.
            throw NLib::CExcp("");
        }
    }
    if (!strLine.IsEmpty())
        lines.Add(strLine);
}

} // namespace

BOOL CVrknMngr::GetPrintText(CStringArray& lines)
{
    CMrkrMngr::RenumberMarkers();
    std::vector<CVrknCard> cards;
    ReadAllCards(cards);
    for (const CVrknCard& card : cards)
    {
        lines.Add("");
        lines.Add("Verknüpfung:  " + card.m_strName);
        lines.Add("");
        AppendStatement(lines, card.GetInfix());
    }
    // FALSE means there were no cards, and then nothing was added to lines.
    return cards.empty() ? FALSE : TRUE;
}
