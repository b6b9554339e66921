/*
 * Maps the link language's keyword and function names to their codes, turns identifier positions
 * into operand instructions, prunes statements of operands the program cannot address, encodes
 * postfix statements into an instruction vector and frames that vector as an upload block with a
 * CRC. DropUnplaced is the shared pruning step: LeftOut runs it with a callback that collects
 * refused names, and BuildVrknPrg runs it before encoding. Both decide addressability through
 * IsAddressable, which goes through Operand and MakeOperand. MakeUploadBlock only serializes the
 * vector, so BuildVrknPrg has to fill it first.
 */
#include "logic/vk_prg.h"

#include <algorithm>

#include "framework/crc16.h"
#include "framework/excp.h"
#include "platform/db/sqlite_util.h"

#include <utility>

namespace NVkPrg
{
namespace
{

// One row of a name table: the name, which ByName compares exactly, the code the compiled program
// carries and, for keywords, whether the keyword may be driven as an output.
struct CName
{
    const char* pszName;
    int nCode;
    bool bOutput; // keywords: may be driven as an output
};

// Codes are distinct within each table, so ByCode finds at most one entry, and only EXTERNAL has
// the output flag that IsKeywordOutput reports.
constexpr CName c_keywords[] = {
    {"EXTERNAL", 1, true}, {"SIMULATION", 2, false}, {"MANUAL", 3, false}, {"START", 4, false}};
constexpr CName c_functions[] = {{"DELAY", 1, true}};
// The operators and the constants a condition is written with.
constexpr const char* c_szWords[] = {"NOT", "AND", "OR", "XOR", "TRUE", "FALSE"};

// Linear search by exact comparison: "EXTERNAL" finds code 1, while "external" and any unknown
// name give nullptr.
template <std::size_t N> const CName* ByName(const CName (&table)[N], const CString& strName)
{
    for (const CName& entry : table)
        if (strName == entry.pszName)
            return &entry;
    return nullptr;
}

// Linear search by code; 0, negative numbers and any code not in the table give nullptr.
template <std::size_t N> const CName* ByCode(const CName (&table)[N], int nCode)
{
    for (const CName& entry : table)
        if (entry.nCode == nCode)
            return &entry;
    return nullptr;
}

// Builds a constant symbol. DropUnplaced uses it for the neutral operand of a pruned operator and
// for the fallback condition 1.
CSymbol Constant(int nValue, int nLine)
{
    CSymbol sym;
    sym.SetNumber(eSymValue, nValue, nLine);
    return sym;
}

} // namespace

BOOL IsKeyword(const CString& strName)
{
    return ByName(c_keywords, strName) != nullptr;
}

BOOL IsKeywordCode(int nCode)
{
    return ByCode(c_keywords, nCode) != nullptr;
}

int GetKeywordCode(const CString& strName)
{
    const CName* p = ByName(c_keywords, strName);
    // -1 cannot collide with a real code, because every table code is 1 or more.
    return p ? p->nCode : -1;
}

CString GetKeywordName(int nCode)
{
    const CName* p = ByCode(c_keywords, nCode);
    return p ? CString(p->pszName) : CString();
}

BOOL IsKeywordOutput(const CString& strName)
{
    const CName* p = ByName(c_keywords, strName);
    // An unknown name and a keyword without the output flag both give FALSE.
    return p && p->bOutput;
}

BOOL IsFunction(const CString& strName)
{
    return ByName(c_functions, strName) != nullptr;
}

CString GetFunctionName(int nCode)
{
    const CName* p = ByCode(c_functions, nCode);
    return p ? CString(p->pszName) : CString();
}

int GetFunctionCode(const CString& strName)
{
    const CName* p = ByName(c_functions, strName);
    return p ? p->nCode : -1;
}

CString GetLinkWord(const CString& strText)
{
    // Every word is of ASCII letters, none longer than "SIMULATION": no other text needs the
    // comparisons (no letter beyond ASCII folds to one of them).
    const std::string& text = strText.Str();
    // Rejects empty text, text over 10 characters (the length of SIMULATION, the longest word) and
    // any non-letter before the comparisons. For example, "START1" returns empty at once.
    if (text.empty() || text.size() > 10 || !std::all_of(text.begin(), text.end(), [](char ch) {
            return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        }))
        return CString();
    const auto is = [&strText](const char* pszWord) { return NSqlite::CompareNoCase(strText.Str(), pszWord) == 0; };
    // Keywords are tried before functions and operators. The result is the table's spelling, so
    // "start" yields "START".
    for (const CName& entry : c_keywords)
        if (is(entry.pszName))
            return entry.pszName;
    for (const CName& entry : c_functions)
        if (is(entry.pszName))
            return entry.pszName;
    for (const char* pszWord : c_szWords)
        if (is(pszWord))
            return pszWord;
    return CString();
}

// A marker uses nNr as its number and leaves the point at 0. An input or output uses the bus
// position as the number and nNr as the point.
BOOL MakeOperand(const CString& strName, const CIoPos& pos, CVkInstr& instr)
{
    int nNumber = 0;
    int nPoint = 0;
    BYTE nOpcode = 0;
    switch (pos.cKind)
    {
    case 'M':
        nOpcode = eVkMarker;
        nNumber = pos.nNr;
        break;
    case 'E':
    case 'A':
        nOpcode = pos.cKind == 'E' ? eVkInput : eVkOutput;
        nNumber = pos.nBus;
        nPoint = pos.nNr;
        break;
    default:
        return FALSE;
    }
    // Masking would make the operand address another marker or point.
    if (pos.cKind == 'M' && (nNumber < 0 || nNumber > CVkInstr::c_nMaxNumber))
    {
        CString strText;
        strText.Format("Der Merker '%s' hat die Nummer %d; die Zentrale kennt nur die Merker 1 bis %d. "
                       "Berechnung nicht möglich !",
                       strName.GetString(), nNumber, CVkInstr::c_nMaxNumber);
        throw NLib::CExcp(strText);
    }
    // Checks the widths that SetOperand masks to: number 0 to 0x7FF, point 0 to 0x1F. For example,
    // bus 3 with input 40 throws, because 40 exceeds 31.
    if (nNumber < 0 || nNumber > CVkInstr::c_nMaxNumber || nPoint < 0 || nPoint > 0x1F)
    {
        CString strText;
        strText.Format("Der Ein-/Ausgang '%s' (Busposition %d, Nummer %d) ist im Programm der Zentrale nicht "
                       "darstellbar. Berechnung nicht möglich !",
                       strName.GetString(), nNumber, nPoint);
        throw NLib::CExcp(strText);
    }
    // The point goes into bits 0 to 4 and the number into bits 5 to 15. Bus 2 with point 5 gives
    // 2<<5 | 5 = 69.
    instr.SetOperand(nOpcode, nPoint, nNumber);
    return TRUE;
}

// Simulates evaluation of the condition with a stack holding one part per subexpression value, so
// a refused operand is removed together with whatever only it feeds. The walk stops at the first
// assignment symbol, and the rest of the statement is treated as outputs.
CPostfixExpression DropUnplaced(const CPostfixExpression& stmt, const std::function<bool(const CSymbol&)>& bPlaced)
{
    // A part of the condition: its symbols and whether it leaves a value on the stack.
    struct CPart
    {
        CSymbolList syms;
        bool bValue = true;
    };
    std::vector<CPart> stack;
    // On underflow it returns an empty part that counts as a value, instead of failing.
    auto pop = [&stack]() {
        if (stack.empty())
            return CPart();
        CPart part = std::move(stack.back());
        stack.pop_back();
        return part;
    };
    // Keywords are always kept, so bPlaced is only asked about other operands.
    auto placed = [&bPlaced](const CSymbol& sym) { return IsKeyword(sym.GetText()) || bPlaced(sym); };

    CPostfixExpression out;
    auto it = stmt.begin();
    for (; it != stmt.end() && it->GetKind() != eSymAssign; ++it)
    {
        const CSymbol& sym = *it;
        switch (sym.GetKind())
        {
        case eSymOperand: {
            CPart part;
            // A refused operand pushes an empty part without value, so the operator that consumes
            // it can tell that it is gone.
            part.bValue = placed(sym);
            if (part.bValue)
                part.syms.AddTail(sym);
            stack.push_back(std::move(part));
            break;
        }
        case eSymValue: {
            CPart part;
            part.syms.AddTail(sym);
            stack.push_back(std::move(part));
            break;
        }
        case eSymNot: {
            CPart part = pop();
            // A NOT over a refused part is dropped with that part.
            if (part.bValue)
                part.syms.AddTail(sym);
            stack.push_back(std::move(part));
            break;
        }
        case eSymAnd:
        case eSymOr:
        case eSymXor: {
            CPart right = pop();
            CPart part = pop();
            part.syms.AddTail(right.syms);
            // For A B AND with B refused, A is valued and B is not, so the list becomes A, 1, AND.
            // If both sides are refused, the part stays empty and without value, and the operator
            // goes too.
            if (part.bValue || right.bValue)
            {
                if (!part.bValue || !right.bValue)
                    part.syms.AddTail(Constant(sym.GetKind() == eSymAnd ? 1 : 0, sym.GetLine()));
                part.syms.AddTail(sym);
                part.bValue = true;
            }
            stack.push_back(std::move(part));
            break;
        }
        default:
            // The delay and the like stay where they stand.
            (stack.empty() ? static_cast<CSymbolList&>(out) : stack.back().syms).AddTail(sym);
        }
    }
    // A well-formed condition leaves one part; any further parts are appended in stack order.
    for (const CPart& part : stack)
        out.AddTail(part.syms);
    if (stack.size() == 1 && !stack.front().bValue)
        out.AddTail(Constant(1, it != stmt.end() ? it->GetLine() : 0));

    // The outputs: each with the "=" and NOT in front of it.
    bool bHadOutput = false;
    bool bKeptOutput = false;
    // Collects the "=" and NOT symbols before an output, so a refused output discards them with
    // it.
    CSymbolList pending;
    for (; it != stmt.end(); ++it)
    {
        if (it->GetKind() != eSymOperand)
        {
            pending.AddTail(*it);
            continue;
        }
        bHadOutput = true;
        if (placed(*it))
        {
            out.AddTail(pending);
            out.AddTail(*it);
            bKeptOutput = true;
        }
        pending.RemoveAll();
    }
    // Non-operand symbols after the last output are kept.
    out.AddTail(pending);
    // A statement that had outputs but kept none comes back empty; a statement without outputs
    // keeps its pruned condition.
    return bHadOutput && !bKeptOutput ? CPostfixExpression() : out;
}

namespace
{
// The instruction of an operand that is no keyword; false when it cannot be addressed.
bool Operand(const CSymbol& sym, IIoPositions& io, CVkInstr& instr, bool& bFound)
{
    CIoPos pos;
    bFound = io.GetIoPosition(sym.GetText(), pos);
    // Number 0 (a module off the bus, a marker without number) is not addressable even when io
    // knows the name. MakeOperand may throw for an out-of-range number.
    return bFound && MakeOperand(sym.GetText(), pos, instr) && instr.GetNumber() != 0;
}
} // namespace

bool IsAddressable(const CSymbol& sym, IIoPositions& io, bool& bFound)
{
    // Keywords need no lookup, so bFound is set true up front.
    bFound = true;
    if (IsKeyword(sym.GetText()))
        return true;
    CVkInstr instr;
    return Operand(sym, io, instr, bFound);
}

CLeftOut LeftOut(const CPostfixExpression& stmt, IIoPositions& io)
{
    CLeftOut left;
    // Records each refused identifier in the order DropUnplaced meets it: the condition first,
    // then the outputs.
    const CPostfixExpression kept = DropUnplaced(stmt, [&io, &left](const CSymbol& sym) {
        bool bFound = false;
        const bool bPlaced = IsAddressable(sym, io, bFound);
        if (!bPlaced)
            left.names.push_back(sym.GetText());
        return bPlaced;
    });
    // Whole is set only when pruning emptied a non-empty statement, which happens when every
    // output was refused.
    left.bWhole = kept.IsEmpty() && !stmt.IsEmpty();
    return left;
}

int BuildVrknPrg(CVkPrg& prg, const CPostfixExpressionList& statements, IIoPositions& io)
{
    prg.clear();
    int nResult = 1;
    auto operand = [&io](const CSymbol& sym, CVkInstr& instr, bool& bFound) { return Operand(sym, io, instr, bFound); };
    for (int nPos = statements.GetHeadPosition(); nPos != -1;)
    {
        const CPostfixExpression given = statements.GetNextCopy(nPos);
        // Each lookup overwrites nResult, so the returned value reflects the last operand looked
        // up across all statements.
        const CPostfixExpression stmt = DropUnplaced(given, [&io, &nResult](const CSymbol& sym) {
            bool bFound = false;
            const bool bPlaced = IsAddressable(sym, io, bFound);
            nResult = bFound ? 1 : 0;
            return bPlaced;
        });
        // A statement left without outputs drives nothing.
        if (stmt.IsEmpty() && !given.IsEmpty())
            continue;
        // instr is reused for every symbol; each case sets its opcode and operand before it is
        // pushed.
        CVkInstr instr;
        instr.Set(eVkStmt);
        prg.push_back(instr);
        // Set by an emitted eVkAssign and cleared by a non-keyword operand. A keyword operand
        // leaves it set, so the following "=" emits nothing.
        bool bAssigning = false;
        for (const CSymbol& sym : stmt)
        {
            switch (sym.GetKind())
            {
            case eSymNot:
                instr.Set(eVkNot);
                break;
            case eSymAnd:
                instr.Set(eVkAnd);
                break;
            case eSymOr:
                instr.Set(eVkOr);
                break;
            case eSymXor:
                instr.Set(eVkXor);
                break;
            case eSymValue:
                instr.SetConst(sym.GetValue());
                break;
            case eSymOperand:
                if (IsKeyword(sym.GetText()))
                    instr.SetOperand(eVkKeyword, 0, GetKeywordCode(sym.GetText()));
                else
                {
                    bool bFound = false;
                    // Fills instr for an input, output or marker; DropUnplaced has already removed
                    // the operands this would refuse.
                    operand(sym, instr, bFound);
                    bAssigning = false;
                }
                break;
            case eSymAssign:
                // After a keyword output the next output shares its assignment.
                if (bAssigning)
                    continue;
                instr.Set(eVkAssign);
                bAssigning = true;
                break;
            case eSymEnd:
                // End symbols produce no instruction.
                continue;
            case eSymDelay:
                // The function code goes in the low byte and the symbol's value, the delay, in the
                // next byte.
                instr.SetFunc(GetFunctionCode(sym.GetText()), sym.GetValue());
                break;
            default:
                throw NLib::CExcp("");
            }
            prg.push_back(instr);
        }
    }
    // A single eVkEnd closes the program, also when no statement remains.
    CVkInstr end;
    end.Set(eVkEnd);
    prg.push_back(end);
    return nResult;
}

// Three bytes per instruction: opcode, operand high byte, operand low byte; operand bits above 15
// are not sent. Two instructions give 6 bytes plus 2 CRC bytes.
std::vector<BYTE> MakeUploadBlock(const CVkPrg& prg)
{
    std::vector<BYTE> block;
    block.reserve(prg.size() * 3 + 2);
    // The CRC starts at 0 and covers every instruction byte, but not its own two bytes.
    NLib::CCrc16 crc(0);
    for (const CVkInstr& instr : prg)
        for (BYTE b : {instr.m_nOpcode, static_cast<BYTE>((instr.m_nOperand >> 8) & 0xFF),
                       static_cast<BYTE>(instr.m_nOperand & 0xFF)})
        {
            block.push_back(b);
            crc.AddByte(b);
        }
    block.push_back(crc.GetLow());
    block.push_back(crc.GetHigh());
    return block;
}

} // namespace NVkPrg
