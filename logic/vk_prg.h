// The compiled link program that the central unit runs: its instructions, the names of the
// keyword operands and functions, the encoder from postfix statements and the byte block that
// is uploaded after "upload prg %ld".
#pragma once

#include "logic/symbol.h"
#include "platform/base/cstring.h"
#include "platform/base/wintypes.h"

#include <functional>
#include <vector>

enum EVkOpcode : BYTE
{
    eVkStmt = 0, // begins every statement
    eVkNot = 16,
    eVkAnd = 17,
    eVkOr = 18,
    eVkXor = 19,
    eVkAssign = 20,  // the output operand after it (negated when eVkNot stands between) gets the value
    eVkInput = 48,   // number = bus position, point = input number
    eVkOutput = 49,  // number = bus position, point = output number
    eVkMarker = 50,  // number = marker number
    eVkConst = 51,   // the operand is the value
    eVkKeyword = 52, // number = keyword code
    eVkFunc = 53,    // low byte the function number, next byte the argument
    eVkEnd = 255,    // ends the program
};

// One instruction: an opcode and an operand word of which the upload sends bits 0 to 15.
class CVkInstr
{
  public:
    // Largest number an operand can carry (11 bits).
    static constexpr int c_nMaxNumber = 0x7FF;

    void Set(BYTE nOpcode)
    {
        m_nOpcode = nOpcode;
        m_nOperand = 0;
    }
    void SetConst(DWORD nValue)
    {
        m_nOpcode = eVkConst;
        m_nOperand = nValue;
    }
    // Bits 0 to 4 the point, bits 5 to 15 the number.
    void SetOperand(BYTE nOpcode, int nPoint, int nNumber)
    {
        m_nOpcode = nOpcode;
        m_nOperand = (static_cast<DWORD>(nPoint) & 0x1F) | ((static_cast<DWORD>(nNumber) & 0x7FF) << 5);
    }
    void SetFunc(int nFunc, int nArg)
    {
        m_nOpcode = eVkFunc;
        m_nOperand = (static_cast<DWORD>(nFunc) & 0xFF) | ((static_cast<DWORD>(nArg) & 0xFF) << 8);
    }
    int GetNumber() const
    {
        return static_cast<int>((m_nOperand >> 5) & 0x7FF);
    }
    int GetPoint() const
    {
        return static_cast<int>(m_nOperand & 0x1F);
    }

    friend bool operator==(const CVkInstr& a, const CVkInstr& b)
    {
        return a.m_nOpcode == b.m_nOpcode && a.m_nOperand == b.m_nOperand;
    }

    BYTE m_nOpcode = eVkStmt;
    DWORD m_nOperand = 0;
};

using CVkPrg = std::vector<CVkInstr>;

namespace NVkPrg
{

// The keyword operands EXTERNAL 1, SIMULATION 2, MANUAL 3, START 4 and the function DELAY 1.
// Names compare whole and with case.
BOOL IsKeyword(const CString& strName);
BOOL IsKeywordCode(int nCode);
// The code, -1 for no keyword.
int GetKeywordCode(const CString& strName);
// The name, empty for no keyword code.
CString GetKeywordName(int nCode);
// Whether a link may drive the keyword as an output (only EXTERNAL).
BOOL IsKeywordOutput(const CString& strName);
BOOL IsFunction(const CString& strName);
CString GetFunctionName(int nCode);
int GetFunctionCode(const CString& strName);
// The word of the link language that the text is, compared without regard to case as
// identifiers compare: a keyword, a function, an operator (NOT, AND, OR, XOR) or a constant of
// the conditions (TRUE, FALSE). Empty for any other text. No identifier is given such a name
// (NMldr::IoNameRefusal): the link import reads its lines in capitals and identifiers compare
// without case. In stored links the compiler reads only the keywords as written (IsKeyword) as
// words; "Start" there names the row an older file gave that identifier.
CString GetLinkWord(const CString& strText);

// Where the program finds an identifier: its kind letter ('E' input, 'A' output, 'M' marker),
// its number and, for an input or output, the bus position of its module (0 = not on the bus).
struct CIoPos
{
    char cKind = 0;
    int nNr = 0;
    int nBus = 0;
};

class IIoPositions
{
  public:
    virtual ~IIoPositions() = default;
    // FALSE when the identifier, or the module of an input or output, is unknown.
    virtual BOOL GetIoPosition(const CString& strName, CIoPos& pos) = 0;
};

// The instruction of an input, output or marker operand; FALSE for any other kind letter.
// A number that does not fit the operand raises NLib::CExcp naming the identifier.
BOOL MakeOperand(const CString& strName, const CIoPos& pos, CVkInstr& instr);

// The statement as the program can run it. An operand the program cannot address (a module off
// the bus, a marker without number, an identifier bPlaced refuses) is left out: in the condition
// the operator it belonged to gets its neutral constant right before it (1 for AND, 0 for OR and
// XOR) and a NOT is left out with what it negates; a subexpression left without any operand
// counts as left out itself, and a condition left out entirely becomes the constant 1. An output
// that is left out goes with its "=" and NOT. A statement none of whose outputs is left is empty.
// bPlaced decides for operand symbols that are no keyword.
CPostfixExpression DropUnplaced(const CPostfixExpression& stmt, const std::function<bool(const CSymbol&)>& bPlaced);

// Whether the program can address the operand symbol: a keyword, or an identifier io places at
// a number other than 0 (a module on the bus, a marker with its number). bFound: io knows the
// identifier. A number that does not fit the operand raises NLib::CExcp naming the identifier.
bool IsAddressable(const CSymbol& sym, IIoPositions& io, bool& bFound);

// What the program leaves out of the statement (DropUnplaced with IsAddressable): the
// identifiers it cannot address, in the statement's order, and whether it leaves the whole
// statement out (none of its outputs can be addressed).
struct CLeftOut
{
    std::vector<CString> names;
    bool bWhole = false;
};
CLeftOut LeftOut(const CPostfixExpression& stmt, IIoPositions& io);

// Empties prg and compiles the statements into it, each behind eVkStmt, the program closed by
// eVkEnd. Operands are placed through io. Nonzero unless the last operand lookup failed. A
// symbol that has no instruction raises NLib::CExcp with an empty text; an operand number that
// does not fit raises NLib::CExcp naming the identifier.
int BuildVrknPrg(CVkPrg& prg, const CPostfixExpressionList& statements, IIoPositions& io);

// The upload form: per instruction the opcode, operand bits 8 to 15 and 0 to 7; then the
// CRC-16 (start value 0) of these bytes, low byte first.
std::vector<BYTE> MakeUploadBlock(const CVkPrg& prg);

} // namespace NVkPrg
