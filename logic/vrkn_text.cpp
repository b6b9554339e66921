/*
 * Writes the link text. AppendBlock turns one link's postfix statement into a comment block and
 * then one instruction line per symbol, using IIoPositions to resolve each input, output or marker
 * to its address. PlacedStatement drops what lies off the bus, OperandCode formats an address,
 * NamesText shortens name lists for a message box, and WriteLines puts the finished lines into a
 * file. Position is the one place that refuses an operand that io does not know, so the statement
 * filter and the line writer fail with the same message.
 */
#include "logic/vrkn_text.h"

#include "framework/excp.h"
#include "framework/files.h"
#include "logic/vrkn_card.h"
#include "project/io_rename.h"

#include <iterator>

namespace NVrknText
{
namespace
{

const char c_szSeparator[] = "##################################";
// Between an operand code and its comment.
const CString c_strGap(' ', 25);

[[noreturn]] void FailUnknown(const CString& strIo, const CString& strLink)
{
    CString strText;
    strText.Format("Ein unbekantes Symbol '%s' in der Verknüpfung '%s'. Berechnung nicht möglich !", strIo.GetString(),
                   strLink.GetString());
    throw NLib::CExcp(strText);
}

// The position of an input, output or marker; NLib::CExcp for an operand io does not know.
NVkPrg::CIoPos Position(const CSymbol& sym, const CString& strLink, NVkPrg::IIoPositions& io)
{
    NVkPrg::CIoPos pos;
    // Refused when io does not know the name or reports a kind other than input, output or marker.
    if (!io.GetIoPosition(sym.GetText(), pos) || (pos.cKind != 'E' && pos.cKind != 'A' && pos.cKind != 'M'))
        FailUnknown(sym.GetText(), strLink);
    return pos;
}

} // namespace

CString OperandCode(const NVkPrg::CIoPos& pos)
{
    CString strCode;
    // Marker 7 gives "M007   ", seven characters like input bus 12 number 3 as "E012.03", so the
    // comments line up.
    if (pos.cKind == 'M')
        strCode.Format("M%03d   ", pos.nNr);
    else
        strCode.Format("%c%03d.%02d", pos.cKind, pos.nBus, pos.nNr);
    return strCode;
}

CPostfixExpression PlacedStatement(const CPostfixExpression& postfix, const CString& strName, NVkPrg::IIoPositions& io)
{
    return NVkPrg::DropUnplaced(postfix, [&io, &strName](const CSymbol& sym) {
        const NVkPrg::CIoPos pos = Position(sym, strName, io);
        // Kept when its bus position, or for a marker its number, is non-zero; "A000.05" is
        // dropped.
        return (pos.cKind == 'M' ? pos.nNr : pos.nBus) != 0;
    });
}

CString NamesText(const std::vector<CString>& names)
{
    constexpr std::size_t c_nShown = 8;
    CString strText;
    for (std::size_t i = 0; i < names.size() && i < c_nShown; ++i)
        strText += "\n" + names[i];
    // Example: 10 names give 8 lines and "... und 2 weitere".
    if (names.size() > c_nShown)
        strText.AppendFormat("\n... und %zu weitere", names.size() - c_nShown);
    return strText;
}

bool AppendBlock(CStringArray& lines, int nPosition, const CString& strName, int nDelay,
                 const CPostfixExpression& postfix, NVkPrg::IIoPositions& io)
{
    // The name is read back from its line without blanks at its ends, in code page 1252.
    if (!CVrknCard::IsValidName(strName) || CString(strName).Trim() != strName)
    {
        CString strText;
        strText.Format("Der Name der Verknüpfung '%s' kann nicht in die Datei geschrieben werden: er enthält "
                       "ungültige Zeichen oder beginnt oder endet mit einem Leerzeichen.",
                       strName.GetString());
        throw NLib::CExcp(strText);
    }
    CString strHead;
    strHead.Format("# ID: %02d, %s", nPosition, strName.GetString());
    if (nDelay != 0)
        strHead.AppendFormat("     delayed=%d sec", nDelay);
    lines.Add(c_szSeparator);
    lines.Add(strHead);
    lines.Add(c_szSeparator);

    auto position = [&io, &strName](const CSymbol& sym) { return Position(sym, strName, io); };
    const CPostfixExpression stmt = PlacedStatement(postfix, strName, io);
    // The comment block is already in lines when this returns false; the caller decides what to do
    // with it.
    if (stmt.IsEmpty())
        return false;
    lines.Add("CLEAR");
    // Set by a plain assign, so the next operand gets its "=" prefix; every operand clears it.
    bool bAssigned = false;
    for (auto it = stmt.begin(); it != stmt.end(); ++it)
    {
        const CSymbol& sym = *it;
        CString strLine;
        switch (sym.GetKind())
        {
        case eSymNot:
            strLine = "NOT";
            break;
        case eSymAnd:
            strLine = "AND";
            break;
        case eSymOr:
            strLine = "OR";
            break;
        case eSymXor:
            strLine = "XOR";
            break;
        case eSymValue:
            strLine.Format("%u", static_cast<unsigned>(sym.GetValue()));
            break;
        case eSymAssign:
            // A negated output has its "=" on a line of its own, in the program's order
            // (assign, NOT, output): "NOT" in front of "=output" negates the condition.
            if (std::next(it) != stmt.end() && std::next(it)->GetKind() == eSymNot)
                strLine = "=";
            else
            {
                bAssigned = true;
                continue;
            }
            break;
        case eSymOperand:
            if (NVkPrg::IsKeyword(sym.GetText()))
                strLine.Format("%sK%d", bAssigned ? "=" : "", NVkPrg::GetKeywordCode(sym.GetText()));
            else
            {
                const NVkPrg::CIoPos pos = position(sym);
                // A control character (an older import stored "Klappe 2\r") would break the line.
                if (NMldr::FindControlChar(sym.GetText().Str()) != std::string::npos)
                {
                    CString strText;
                    strText.Format("Die Kennung \"%s\" (%s %s) in der Verknüpfung '%s' enthält ein Steuerzeichen "
                                   "und kann nicht in die Datei geschrieben werden: die Datei ließe sich nicht wieder "
                                   "einlesen. Bitte benennen Sie den %s um; die Verknüpfung folgt der neuen Kennung.",
                                   NMldr::IoVisibleText(sym.GetText()).GetString(),
                                   pos.cKind == 'M'   ? "Merker"
                                   : pos.cKind == 'E' ? "Eingang"
                                                      : "Ausgang",
                                   CString(OperandCode(pos)).Trim().GetString(), strName.GetString(),
                                   pos.cKind == 'M' ? "Merker im Merker-Editor" : "Ein-/Ausgang im Melder-Editor");
                    throw NLib::CExcp(strText);
                }
                // An unassigned operand gets a trailing blank, so "=E012.03" and "E012.03 " are
                // equally wide before the gap and "# identifier".
                strLine =
                    (bAssigned ? "=" + OperandCode(pos) : OperandCode(pos) + " ") + c_strGap + "# " + sym.GetText();
            }
            bAssigned = false;
            break;
        case eSymDelay:
            // Function code 2 with 30 seconds gives "P2=30".
            strLine.Format("P%d=%d", NVkPrg::GetFunctionCode(sym.GetText()), sym.GetValue());
            break;
        case eSymEnd:
        case eSymRet:
            // End and return symbols produce no line.
            continue;
        default:
            throw NLib::CExcp("");
        }
        lines.Add(strLine);
    }
    return true;
}

void WriteLines(const CString& strFile, const CStringArray& lines)
{
    NLib::CWinFile file;
    bool bWritten = file.Create(strFile);
    // Writing stops at the first failed line; bWritten then carries the failure to the message
    // below.
    for (int i = 0; bWritten && i < lines.GetSize(); ++i)
        bWritten = file.WriteLine(lines[i]);
    if (bWritten)
        return;
    CString strText;
    strText.Format("Die Datei '%s' konnte nicht geschrieben werden", strFile.GetString());
    // The reason is added only for a specific fault, not for none or a generic failure.
    if (file.GetFault() != NPlat::EFileFault::eNone && file.GetFault() != NPlat::EFileFault::eFailed)
        strText += ": " + NPlat::FileFaultReason(file.GetFault());
    throw NLib::CExcp(NLib::CStr(strText + "."));
}

} // namespace NVrknText
