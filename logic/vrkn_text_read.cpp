// Link text read: the lines of a file in its one encoding, and the symbols its lines give.
#include "logic/vrkn_text_read.h"

#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/files.h"
#include "framework/text_encoding.h"
#include "framework/values.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_card.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_text.h"
#include "platform/base/codec.h"
#include "platform/db/dao.h"
#include "project/io_rename.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace NVrknText
{

[[noreturn]] void FailAt(const CString& strText, int nLine)
{
    CString strAt;
    strAt.Format("%s\nZeile %d", strText.GetString(), nLine);
    throw NLib::CExcp(strAt);
}

[[noreturn]] void FailAt(const char* pszFormat, const CString& strArg, int nLine)
{
    CString strText;
    strText.Format(pszFormat, strArg.GetString());
    FailAt(strText, nLine);
}

namespace
{

// The decimal digits at nPos; -1 when there is none there. nPos moves behind them.
int Digits(const std::string& s, std::size_t& nPos)
{
    if (nPos >= s.size() || s[nPos] < '0' || s[nPos] > '9')
        return -1;
    long nValue = 0;
    for (; nPos < s.size() && s[nPos] >= '0' && s[nPos] <= '9'; ++nPos)
        nValue = std::min(nValue * 10 + (s[nPos] - '0'), 0xFFFFFL);
    return static_cast<int>(nValue);
}

// The text without the blanks and line end characters around it, byte for byte.
std::string Trimmed(std::string_view text)
{
    const std::size_t nFirst = text.find_first_not_of(" \t\r\n");
    return nFirst == std::string_view::npos
               ? std::string()
               : std::string(text.substr(nFirst, text.find_last_not_of(" \t\r\n") + 1 - nFirst));
}

// The link block's comment line "# ID: %02ld, %s[     delayed=%d sec]": position and name
// (without the blanks around it; bytes of any encoding).
bool ReadHeader(const std::string& line, int& nPosition, std::string& strName)
{
    const std::string strStart = "# ID:";
    if (line.compare(0, strStart.size(), strStart) != 0)
        return false;
    std::size_t nPos = line.find_first_not_of(' ', strStart.size());
    if (nPos == std::string::npos)
        return false;
    nPosition = Digits(line, nPos);
    if (nPosition < 0 || line.compare(nPos, 2, ", ") != 0)
        return false;
    std::string name = line.substr(nPos + 2);
    const std::size_t nDelayed = name.rfind("     delayed=");
    if (nDelayed != std::string::npos)
    {
        std::size_t nDigits = nDelayed + 13;
        if (Digits(name, nDigits) >= 0 && name.compare(nDigits, std::string::npos, " sec") == 0)
            name.erase(nDelayed);
    }
    strName = Trimmed(name);
    return true;
}

// The symbols of a link text: one per line, as the program's instructions read, each with its
// line number. A block's name and position come from its comment line and go with the
// statement that its CLEAR begins.
class CTextReader
{
  public:
    void Read(const std::vector<std::string>& lines)
    {
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            // A file with CR alone at its line ends reads as one line.
            if (lines[i].find('\r') != std::string::npos)
                FailAt(CString("Die Zeilen der Datei enden nicht mit CR LF."), static_cast<int>(i + 1));
            ReadLine(CString(lines[i]), static_cast<int>(i + 1));
        }
        // A block's head without its statement is where a cut file ends.
        if (m_header)
            FailAt("Die Datei endet nach dem Kopf der Verknüpfung '%s': sie ist unvollständig.", m_header->strName,
                   m_header->nLine);
    }

    TTextSymbols Take()
    {
        return std::move(m_read);
    }

  private:
    void ReadLine(CString strLine, int nLine)
    {
        const CString strComment = Comment(strLine.Str());
        strLine.Trim();
        int nPosition = 0;
        CString strName;
        // A character that code page 1252 lacks (in a UTF-8 file) names no link or operand; a
        // comment may hold any.
        if (strLine.Left(1) != "#" || strLine.Left(5) == "# ID:")
            if (const CString strRefusal = NLib::Cp1252Refusal(strLine); !strRefusal.IsEmpty())
                FailAt(strRefusal, nLine);
        if (strLine == NVrknText::c_pszRestMark)
        {
            m_bRestMark = true;
            return;
        }
        if (std::string name; ReadHeader(strLine.Str(), nPosition, name))
        {
            strName = CString(name);
            CheckName(strName, nLine);
            m_header = {strName, nPosition, nLine, m_bRestMark};
            m_strLink = strName;
            m_nBlockLine = nLine;
            m_bRestMark = false;
            return;
        }
        if (strLine.IsEmpty() || strLine.Left(1) == "#")
            return;
        strLine.MakeUpper();
        const std::string& s = strLine.Str();
        if (s.compare(0, 3, "ID:") == 0)
        {
            strName = strLine.Mid(4);
            strName.Trim();
            CheckName(strName, nLine);
            Add(CSymbol(eSymId, strName, nLine));
            m_strLink = strName;
            m_nBlockLine = nLine;
        }
        else if (s == "CLEAR")
        {
            Add(CSymbol(eSymClear, CString(), nLine));
            if (m_header)
            {
                Add(CSymbol(eSymId, m_header->strName, m_header->nLine));
                m_read.positions[m_header->nLine] = m_header->nPosition;
                if (m_header->bRestMark)
                    m_read.restLines.insert(m_header->nLine);
                m_header.reset();
            }
        }
        else if (s == "OR" || s == "XOR" || s == "AND" || s == "NOT")
            Add(CSymbol(s == "OR" ? eSymOr : s == "XOR" ? eSymXor : s == "AND" ? eSymAnd : eSymNot, CString(), nLine));
        else if (s == "ASSIGN" || s == "=")
            Add(CSymbol(eSymAssign, CString(), nLine));
        else if (s == "END")
            Add(CSymbol(eSymEnd, CString(), nLine));
        else if (s[0] == '=')
        {
            Add(Operand(strLine.Mid(1).Trim(), strComment, nLine));
            Add(CSymbol(eSymAssign, CString(), nLine));
        }
        else if (s.find_first_not_of("0123456789") == std::string::npos)
            Add(CSymbol(eSymValue, strLine, static_cast<BYTE>(Byte(s, 0, strLine, nLine)), nLine));
        else if (s[0] == 'P' && s.find('=') != std::string::npos)
            Add(Delay(strLine, nLine));
        else
            Add(Operand(strLine, strComment, nLine));
    }

    // The comment of an operand's line as the export writes it: the text behind its "#" and
    // the blank there, blanks at its end kept (an identifier of an older file may end with
    // one); empty when there is none.
    static CString Comment(const std::string& line)
    {
        const std::size_t nHash = line.find('#');
        if (nHash == std::string::npos)
            return CString();
        const std::size_t nFrom = nHash + 1 + (line.compare(nHash + 1, 1, " ") == 0 ? 1 : 0);
        return CString(line.substr(nFrom));
    }

    void Add(const CSymbol& sym)
    {
        m_read.symbols.AddTail(sym);
    }

    static void CheckName(const CString& strName, int nLine)
    {
        if (!CVrknCard::IsValidName(strName))
            FailAt(CString("Der Name der Verknüpfung enthält ungültige Zeichen."), nLine);
    }

    // A number of 0 to 255 at nPos, up to the end of the text.
    static int Byte(const std::string& s, std::size_t nPos, const CString& strLine, int nLine)
    {
        const int nValue = Digits(s, nPos);
        if (nValue < 0 || nValue > 255 || nPos != s.size())
            FailAt("Ungültige Zahl : %s.", strLine, nLine);
        return nValue;
    }

    // "P<function>=<seconds>".
    static CSymbol Delay(const CString& strLine, int nLine)
    {
        const std::string& s = strLine.Str();
        std::size_t nPos = 1;
        const int nFunc = Digits(s, nPos);
        const CString strFunc = NVkPrg::GetFunctionName(nFunc);
        if (strFunc.IsEmpty() || nPos >= s.size() || s[nPos] != '=')
            FailAt("Function not found : %s.", strLine, nLine);
        return CSymbol(eSymDelay, strFunc, static_cast<BYTE>(Byte(s, nPos + 1, strLine, nLine)), nLine);
    }

    // The identifier of an operand code: M marker number, E/A bus position "." number,
    // K keyword code; any other text stays as it is. An input, output or marker whose line
    // carries a comment (the export writes the identifier there) is the row the comment names
    // (the rule of every lookup by name): an input or output only where that row is at its
    // address, a marker where it has the number or no marker has it (markers are numbered anew
    // by every compilation); otherwise the line is a mismatch, unless nothing has its address
    // or number and the comment names nothing either (refused as an address not found).
    CSymbol Operand(const CString& strText, const CString& strComment, int nLine)
    {
        const std::string& s = strText.Str();
        CString strName = strText;
        std::size_t nPos = 1;
        const bool bComment = !NMldr::IoName(strComment).IsEmpty();
        switch (s.empty() ? 0 : s[0])
        {
        case 'M': {
            const int nNr = Digits(s, nPos);
            const CVrknIoData::CRow* pAt = m_io.MarkerByNr(nNr);
            const NMldr::CIoRef* pNamed = bComment ? m_io.Rows().Lookup(strComment) : nullptr;
            if (pNamed && pNamed->cTyp != 'M')
                pNamed = nullptr;
            if (pNamed && (!pAt || pAt->nId == pNamed->nId))
                strName = pNamed->strBez;
            else if (!pAt && !pNamed)
                FailAt("Merker not found : %s.", strText, nLine);
            else if (bComment)
                Mismatch(Formatted("M%03d", nNr), pAt, strComment, pNamed, nLine);
            else
                strName = pAt->strBez;
            break;
        }
        case 'E':
        case 'A': {
            const bool bInput = s[0] == 'E';
            if (s.size() > 1 && s[1] == '.')
                FailAt(bInput ? "No input bus number specified." : "No output bus number specified.", nLine);
            const int nBus = Digits(s, nPos);
            int nNr = 0;
            if (nPos < s.size() && s[nPos] == '.')
            {
                ++nPos;
                nNr = Digits(s, nPos);
            }
            const CVrknIoData::CRow* pAt = m_io.IoAtBus(nBus, s[0], nNr);
            const NMldr::CIoRef* pNamed = bComment ? m_io.Rows().Lookup(strComment) : nullptr;
            if (!pAt && !pNamed)
                FailAt(bInput ? "Input not found : %s." : "Output not found : %s.", strText, nLine);
            else if (bComment && !(pAt && pNamed && pNamed->nId == pAt->nId))
            {
                CString strCode;
                strCode.Format("%c%03d.%02d", s[0], nBus, nNr);
                Mismatch(strCode, pAt, strComment, pNamed, nLine);
            }
            else
                strName = pAt->strBez;
            break;
        }
        case 'K': {
            const int nCode = Digits(s, nPos);
            if (!NVkPrg::IsKeywordCode(nCode))
                FailAt("Keyword not found : %s.", strText, nLine);
            strName = NVkPrg::GetKeywordName(nCode);
            break;
        }
        default:
            // Without its code letter the line names nothing the program knows.
            FailAt("Unbekannter Operand : %s.", strText, nLine);
        }
        return CSymbol(eSymOperand, strName, nLine);
    }

    static CString Formatted(const char* pszFormat, int n)
    {
        CString text;
        text.Format(pszFormat, n);
        return text;
    }

    // Notes that the comment of the line does not name the row at the operand's address (null:
    // none there); pNamed: the row the comment names.
    void Mismatch(const CString& strCode, const CVrknIoData::CRow* pAt, const CString& strComment,
                  const NMldr::CIoRef* pNamed, int nLine)
    {
        CString text;
        text.Format("Verknüpfung '%s', Zeile %d: ", m_strLink.GetString(), nLine);
        if (pAt)
            text += strCode + " ist im Projekt \"" + NMldr::IoVisibleText(pAt->strBez) + "\"";
        else
            text += strCode + " hat im Projekt keinen " +
                    (strCode.Left(1) == "M"   ? "Merker"
                     : strCode.Left(1) == "E" ? "Eingang"
                                              : "Ausgang");
        text += ", die Datei nennt \"" + NMldr::IoVisibleText(strComment) + "\"";
        if (pNamed)
        {
            NVkPrg::CIoPos pos;
            if (m_io.GetIoPosition(pNamed->strBez, pos) && (pos.cKind == 'M' ? pos.nNr : pos.nBus) != 0)
                text += pos.cKind == 'M' ? Formatted(" (im Projekt M%03d)", pos.nNr)
                                         : " (im Projekt " + NVrknText::OperandCode(pos) + ")";
        }
        m_read.mismatches.push_back({m_nBlockLine, text});
    }

    struct CHeader
    {
        CString strName;
        int nPosition = 0;
        int nLine = 0;
        bool bRestMark = false;
    };
    CVrknIoData m_io;
    CString m_strLink;    // the link whose lines are read
    int m_nBlockLine = 0; // the line of its name
    TTextSymbols m_read;
    std::optional<CHeader> m_header;
    bool m_bRestMark = false;
};

// The texts of a link text that an encoding may garble, each with its line: a link's name in
// its block's comment line, and of any other line the part before its comment and the comment.
void VisitTexts(std::string_view bytes,
                const std::function<void(const std::string& piece, const NLib::TFilePlace& place)>& visit)
{
    std::size_t nLine = 1;
    for (std::size_t nAt = 0; nAt < bytes.size(); ++nLine)
    {
        const std::size_t nEnd = std::min(bytes.find('\n', nAt), bytes.size());
        const std::string line(bytes.substr(nAt, nEnd - nAt));
        nAt = nEnd + 1;
        const NLib::TFilePlace place{nLine, nLine, 0, false};
        int nPosition = 0;
        std::string name;
        if (ReadHeader(line, nPosition, name))
        {
            visit(name, place);
            continue;
        }
        const std::size_t nComment = std::min(line.find('#'), line.size());
        for (const std::string& part : {Trimmed(std::string_view(line).substr(0, nComment)),
                                        Trimmed(std::string_view(line).substr(std::min(nComment + 1, line.size())))})
            if (!part.empty())
                visit(part, place);
    }
}

// The names of links and identifiers of the project whose bytes in code page 1252 hold a sign
// of UTF-8 (taken from a garbled file once): its own export writes them so.
std::unordered_set<std::string> ProjectTextsLikeUtf8()
{
    std::unordered_set<std::string> texts;
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    for (const char* pszSql : {"SELECT vk_Kn FROM vkF_Vrkn", "SELECT Bez FROM MelderEA"})
        for (rs.Open(dbOpenSnapshot, pszSql); !rs.IsEOF(); rs.MoveNext())
            if (std::string bytes = NPlat::Utf8ToCp1252(rs.GetFieldValue(0).ToText().Str()); NLib::HoldsUtf8Sign(bytes))
                texts.insert(std::move(bytes));
    return texts;
}

} // namespace

// The most bytes of a link text file that are read.
constexpr std::size_t c_nTextMax = 64 << 20;

bool ReadLinkText(const CString& strFile, std::vector<std::string>& lines)
{
    std::string bytes;
    NPlat::EFileFault fault = NPlat::EFileFault::eNone;
    if (!NLib::ReadWholeFile(strFile.GetString(), c_nTextMax, bytes, fault))
        throw NLib::CExcp(fault == NPlat::EFileFault::eTooLarge
                              ? "Die Datei " + NLib::CStr(strFile) + " ist größer als 64 MB und wird nicht eingelesen."
                              : NLib::CStr(NPlat::FileFaultText(strFile, fault, false)));
    NLib::TFileReading reading;
    reading.pieces = VisitTexts;
    reading.name = [](const NLib::TFilePlace& place) {
        CString strPlace;
        strPlace.Format("Zeile %zu", place.nLine);
        return strPlace;
    };
    reading.ownTexts = ProjectTextsLikeUtf8;
    NLib::EFileEncoding encoding = NLib::EFileEncoding::eCp1252;
    std::string text;
    CString strWhy;
    if (!NLib::DecodeWholeFile(std::move(bytes), reading, encoding, text, strWhy))
        throw NLib::CExcp("Die Datei " + NLib::GetFileName(strFile.GetString()) + " " + strWhy +
                          "\n\nEs wurde nichts eingelesen.");
    lines.clear();
    for (std::size_t nAt = 0; nAt < text.size();)
    {
        const std::size_t nEnd = std::min(text.find('\n', nAt), text.size());
        std::string& line = lines.emplace_back(text, nAt, nEnd - nAt);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        nAt = nEnd + 1;
    }
    return true;
}

TTextSymbols ReadSymbols(const std::vector<std::string>& lines)
{
    CTextReader reader;
    reader.Read(lines);
    return reader.Take();
}

} // namespace NVrknText
