/*
 * Tests for the link compiler. Postfix statements are compiled against a fixed table of I/O
 * positions, and the result is printed as text to compare with expected strings. Compile chains
 * Statements, BuildVrknPrg and Text, and it turns a thrown CExcp into an "error: " string so that
 * refusals can be compared like programs. Other tests check the byte block for upload with its
 * CRC, and the lookups of keywords, functions and words of the link language.
 */
#include "framework/excp.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_card.h"
#include "tests/logic/symbol_text.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace
{

using NTest::Syms;

// Identifiers of the tests: In1 input 2 at bus 3, Off1/Off2 inputs of a module off the bus,
// Out output 1 at bus 4, Q output 2 at bus 4, Dark an output off the bus, Mk marker 12, Mk0 a
// marker without number, Mk2048 a marker the program cannot address.
class CFakeIo : public NVkPrg::IIoPositions
{
  public:
    // Unknown names, such as "Gone" in the tests below, give FALSE and leave pos untouched. The
    // compiler treats such an operand like one it cannot address.
    BOOL GetIoPosition(const CString& strName, NVkPrg::CIoPos& pos) override
    {
        // Per the comment above, the middle field is the point or the marker number and the last
        // is the bus position, where 0 marks a module off the bus. Odd has a kind letter other
        // than E, A or M.
        static const std::map<std::string, NVkPrg::CIoPos> rows = {
            {"In1", {'E', 2, 3}},       {"Off1", {'E', 1, 0}},      {"Off2", {'E', 2, 0}}, {"Out", {'A', 1, 4}},
            {"Q", {'A', 2, 4}},         {"Dark", {'A', 1, 0}},      {"Mk", {'M', 12, 0}},  {"Mk0", {'M', 0, 0}},
            {"Mk2047", {'M', 2047, 0}}, {"Mk2048", {'M', 2048, 0}}, {"Odd", {'X', 1, 1}},
        };
        auto it = rows.find(strName.Str());
        if (it == rows.end())
            return FALSE;
        pos = it->second;
        return TRUE;
    }
};

// An instruction as text: the opcode, for operands ":number.point", for a constant ":value",
// for a function ":function,argument".
std::string Text(const CVkPrg& prg)
{
    std::string out;
    for (const CVkInstr& in : prg)
    {
        std::string tok = std::to_string(in.m_nOpcode);
        // Only operand, constant and function opcodes carry an operand worth printing. The others
        // print as the bare opcode, such as 17 or 255.
        switch (in.m_nOpcode)
        {
        case eVkInput:
        case eVkOutput:
        case eVkMarker:
        case eVkKeyword:
            // In1, from the row {'E', 2, 3}, prints as "48:3.2", with the bus number before the
            // point.
            tok += ":" + std::to_string(in.GetNumber()) + "." + std::to_string(in.GetPoint());
            break;
        case eVkConst:
            tok += ":" + std::to_string(in.m_nOperand);
            break;
        case eVkFunc:
            // The low byte holds the function code and the bits above hold its argument. DELAY:30
            // prints as "53:1,30", from operand 1 + 30·256 = 7681.
            tok += ":" + std::to_string(in.m_nOperand & 0xFF) + "," + std::to_string(in.m_nOperand >> 8);
            break;
        default:
            break;
        }
        // Tokens are joined with single blanks, so there is no leading or trailing blank to match.
        out += (out.empty() ? "" : " ") + tok;
    }
    return out;
}

// Statements separated by "|", each in the notation of Syms.
CPostfixExpressionList Statements(const std::string& text)
{
    CPostfixExpressionList list;
    std::size_t nStart = 0;
    for (;;)
    {
        // When no bar follows, nBar is npos and substr takes the rest of the text. So text without
        // a bar gives exactly one statement, and empty text gives one empty statement, which
        // compiles to "0 255".
        const std::size_t nBar = text.find('|', nStart);
        list.AddTail(CPostfixExpression(Syms(text.substr(nStart, nBar - nStart))));
        if (nBar == std::string::npos)
            return list;
        nStart = nBar + 1;
    }
}

std::string Compile(const std::string& statements, int* pnResult = nullptr)
{
    CFakeIo io;
    CVkPrg prg;
    // The program starts with three instructions so that any left in the output show that
    // BuildVrknPrg did not empty it first.
    prg.resize(3); // emptied first
    try
    {
        const int nResult = NVkPrg::BuildVrknPrg(prg, Statements(statements), io);
        // The result is written only when the build does not throw.
        if (pnResult)
            *pnResult = nResult;
    }
    catch (const NLib::CExcp& e)
    {
        // The caught message replaces the whole program, so a partial program never reaches the
        // comparison.
        return "error: " + std::string(e.GetText());
    }
    return Text(prg);
}

// Postfix statements and the program each compiles to.
struct CCase
{
    const char* pszPostfix;
    const char* pszPrg;
};

void ExpectPrograms(std::initializer_list<CCase> cases)
{
    // Each case is checked on its own, and the postfix text is printed on a failure so the failing
    // case is named.
    for (const CCase& c : cases)
        EXPECT_EQ(Compile(c.pszPostfix), c.pszPrg) << c.pszPostfix;
}

TEST(VkPrg, CompilesStatementsInstructionByInstruction)
{
    ExpectPrograms({
        {"DELAY:30 In1 Mk NOT AND = NOT Q = Out", "0 53:1,30 48:3.2 50:12.0 16 17 20 16 49:4.2 20 49:4.1 255"},
        {"In1 Mk OR Out XOR = Q", "0 48:3.2 50:12.0 18 49:4.1 19 20 49:4.2 255"},
        {"1 = Out", "0 51:1 20 49:4.1 255"},
        {"In1 = EXTERNAL", "0 48:3.2 20 52:1.0 255"},
        {"START SIMULATION AND = Out", "0 52:4.0 52:2.0 17 20 49:4.1 255"},
        // The output after a keyword output shares its assignment.
        {"In1 = EXTERNAL = Out", "0 48:3.2 20 52:1.0 49:4.1 255"},
        {"Mk2047 = Out", "0 50:2047.0 20 49:4.1 255"},
        {"In1 = Out | Mk = Q", "0 48:3.2 20 49:4.1 0 50:12.0 20 49:4.2 255"},
        {"", "0 255"},
    });
    EXPECT_EQ(Compile("In1 ( = Out"), "error: ") << "a symbol without an instruction";
}

TEST(VkPrg, AnOperandTheProgramCannotAddressGivesWayToTheNeutralConstantOfItsOperator)
{
    // The neutral constant is 1 for AND and 0 for OR and XOR, so "In1 Off1 AND" computes In1 AND
    // 1, which equals In1.
    ExpectPrograms({
        {"In1 Off1 AND = Out", "0 48:3.2 51:1 17 20 49:4.1 255"},
        {"Off1 In1 OR = Out", "0 48:3.2 51:0 18 20 49:4.1 255"},
        {"In1 Off1 XOR = Out", "0 48:3.2 51:0 19 20 49:4.1 255"},
        {"In1 Mk0 AND = Out", "0 48:3.2 51:1 17 20 49:4.1 255"},
        {"In1 Gone AND = Out", "0 48:3.2 51:1 17 20 49:4.1 255"},
        {"In1 Odd AND = Out", "0 48:3.2 51:1 17 20 49:4.1 255"},
        // The whole condition left out: the outputs are driven to 1.
        {"Off1 = Out", "0 51:1 20 49:4.1 255"},
        {"DELAY:5 Off1 Off2 OR NOT = Out", "0 53:1,5 51:1 20 49:4.1 255"},
        // The constant stands in for the operand at its own operator, not at the next one.
        {"Off1 In1 Mk AND OR = Out", "0 48:3.2 50:12.0 17 51:0 18 20 49:4.1 255"},
        {"In1 Mk Off1 OR AND = Out", "0 48:3.2 50:12.0 51:0 18 17 20 49:4.1 255"},
        // A part without any operand is left out as a whole.
        {"Off1 Off2 AND In1 OR = Out", "0 48:3.2 51:0 18 20 49:4.1 255"},
        {"Off1 NOT In1 AND = Out", "0 48:3.2 51:1 17 20 49:4.1 255"},
        {"In1 Off1 NOT Off2 NOT AND AND = Out", "0 48:3.2 51:1 17 20 49:4.1 255"},
    });
}

TEST(VkPrg, AnOutputTheProgramCannotAddressIsLeftOutWithItsAssignmentAndNegation)
{
    ExpectPrograms({
        {"In1 = Dark = Out", "0 48:3.2 20 49:4.1 255"},
        {"In1 = Out = Dark", "0 48:3.2 20 49:4.1 255"},
        {"In1 = NOT Dark = Out", "0 48:3.2 20 49:4.1 255"},
        {"In1 = NOT Out = Dark = Q", "0 48:3.2 20 16 49:4.1 20 49:4.2 255"},
        // Nothing left to drive: no statement at all, and nothing of it reaches the next one.
        {"In1 = Dark | In1 = Out", "0 48:3.2 20 49:4.1 255"},
        {"In1 = EXTERNAL | Mk = Out", "0 48:3.2 20 52:1.0 0 50:12.0 20 49:4.1 255"},
    });
}

TEST(VkPrg, ResultTellsWhetherTheLastOperandWasFound)
{
    int nResult = -1;
    Compile("In1 Gone AND = Out", &nResult);
    EXPECT_EQ(nResult, 1);
    // Here the last operand is the output Gone, which the table does not know, so the result is 0.
    Compile("In1 = Out = Gone", &nResult);
    EXPECT_EQ(nResult, 0);
}

TEST(VkPrg, MarkerBeyondTheOperandRangeIsRefusedNotAliased)
{
    EXPECT_EQ(Compile("In1 Mk2048 AND = Out"), "error: Der Merker 'Mk2048' hat die Nummer 2048; die Zentrale kennt "
                                               "nur die Merker 1 bis 2047. Berechnung nicht möglich !");
    EXPECT_EQ(Compile("In1 = Mk2048").substr(0, 24), "error: Der Merker 'Mk204");
}

TEST(VkPrg, LinkCardCompilesToDelayConditionAndEachOutput)
{
    CVrknCard card;
    card.m_nDelay = 7;
    // Out is listed second and negated, yet it is compiled first as "16 49:4.1", with Q following
    // under its own assignment.
    card.m_outs = {CVrknCard::COut("Q"), CVrknCard::COut("Out", TRUE)};
    card.m_condition = Syms("In1 AND NOT ( Mk OR Off1 )");
    CPostfixExpressionList list;
    list.AddTail(card.GetPostfix());
    CFakeIo io;
    CVkPrg prg;
    NVkPrg::BuildVrknPrg(prg, list, io);
    EXPECT_EQ(Text(prg), "0 53:1,7 48:3.2 50:12.0 51:0 18 16 17 20 16 49:4.1 20 49:4.2 255");
}

// The MODBUS CRC-16 bit by bit, start value 0.
WORD ReferenceCrc(const std::vector<BYTE>& bytes)
{
    WORD crc = 0;
    for (BYTE b : bytes)
    {
        // The byte is folded into the low bits. Each of the eight shifts then drops the low bit
        // and XORs in the reflected polynomial when that bit was 1.
        crc ^= b;
        for (int i = 0; i < 8; ++i)
            crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
    }
    return crc;
}

TEST(VkPrg, UploadBlockHasThreeBytesPerInstructionAndTheCrcLowByteFirst)
{
    CVkPrg prg(4);
    prg[0].Set(eVkStmt);
    prg[1].SetOperand(eVkInput, 2, 3);
    prg[2].SetFunc(1, 30);
    prg[3].Set(eVkEnd);
    const std::vector<BYTE> block = NVkPrg::MakeUploadBlock(prg);
    // The third instruction, DELAY with argument 30, has operand 30·256 + 1. High byte first, that
    // is 30 and then 1 after the opcode 53.
    const std::vector<BYTE> body = {0, 0, 0, 48, 0, 98, 53, 30, 1, 255, 0, 0};
    // Four instructions give 12 bytes of body plus 2 CRC bytes, 14 in all, so the CRC sits at
    // indexes 12 and 13.
    ASSERT_EQ(block.size(), 3 * prg.size() + 2);
    EXPECT_EQ(std::vector<BYTE>(block.begin(), block.end() - 2), body);
    const WORD crc = ReferenceCrc(body);
    EXPECT_EQ(block[12], crc & 0xFF);
    EXPECT_EQ(block[13], crc >> 8);

    CVkPrg keyword(1);
    keyword[0].SetOperand(eVkKeyword, 0, 1);
    // Index 2 is the last operand byte of the only instruction.
    EXPECT_EQ(NVkPrg::MakeUploadBlock(keyword)[2], 32) << "EXTERNAL as operand 32";

    // A marker above 255 and a constant: only the low 16 bits go out, high byte first.
    CVkPrg wide(2);
    wide[0].SetOperand(eVkMarker, 0, 300);
    // 0x12345 keeps only its low 16 bits, 0x2345, which go out as 0x23 and then 0x45.
    wide[1].SetConst(0x12345);
    const std::vector<BYTE> wideBlock = NVkPrg::MakeUploadBlock(wide);
    EXPECT_EQ(std::vector<BYTE>(wideBlock.begin(), wideBlock.begin() + 6),
              (std::vector<BYTE>{50, 0x25, 0x80, 51, 0x23, 0x45}));
}

TEST(VkPrg, KeywordAndFunctionNamesCompareWholeAndWithCase)
{
    EXPECT_TRUE(NVkPrg::IsKeyword("EXTERNAL"));
    EXPECT_FALSE(NVkPrg::IsKeyword("External"));
    EXPECT_FALSE(NVkPrg::IsKeyword("EXTERNAL2"));
    EXPECT_FALSE(NVkPrg::IsKeyword(""));
    // Index 0 is unused, so each name sits at the index equal to its keyword code, 1 to 4.
    const char* const names[] = {"", "EXTERNAL", "SIMULATION", "MANUAL", "START"};
    for (int nCode = 1; nCode <= 4; ++nCode)
    {
        EXPECT_EQ(NVkPrg::GetKeywordCode(names[nCode]), nCode);
        EXPECT_EQ(NVkPrg::GetKeywordName(nCode), names[nCode]);
        EXPECT_TRUE(NVkPrg::IsKeywordCode(nCode));
        // Only code 1, EXTERNAL, may be driven as an output; the other keywords are not outputs.
        EXPECT_EQ(NVkPrg::IsKeywordOutput(names[nCode]), nCode == 1);
    }
    EXPECT_FALSE(NVkPrg::IsKeywordCode(0));
    EXPECT_FALSE(NVkPrg::IsKeywordCode(5));
    EXPECT_EQ(NVkPrg::GetKeywordName(5), "");
    // A function name is not a keyword, so the keyword lookup gives -1 for DELAY.
    EXPECT_EQ(NVkPrg::GetKeywordCode("DELAY"), -1);
    EXPECT_TRUE(NVkPrg::IsFunction("DELAY"));
    EXPECT_EQ(NVkPrg::GetFunctionCode("DELAY"), 1);
    EXPECT_EQ(NVkPrg::GetFunctionCode("delay"), -1);
    EXPECT_EQ(NVkPrg::GetFunctionName(1), "DELAY");
    EXPECT_EQ(NVkPrg::GetFunctionName(2), "");
}

// The words an identifier may not be: compared as identifiers compare, without regard to case.
TEST(VkPrg, WordsOfTheLinkLanguageAreFoundInAnyCase)
{
    const struct
    {
        const char* pszText;
        const char* pszWord;
    } cases[] = {{"START", "START"},
                 {"start", "START"},
                 {"External", "EXTERNAL"},
                 {"simulation", "SIMULATION"},
                 {"Manual", "MANUAL"},
                 {"Delay", "DELAY"},
                 {"true", "TRUE"},
                 {"FALSE", "FALSE"},
                 {"And", "AND"},
                 {"or", "OR"},
                 {"xOr", "XOR"},
                 {"Not", "NOT"},
                 {"Startknopf", ""},
                 {"START ", ""},
                 {"K.E1", ""},
                 {"", ""},
                 {"UND", ""},
                 {"CLEAR", ""}};
    // GetLinkWord gives the upper-case form for any casing of a word, and an empty result
    // otherwise. A trailing blank, a dotted name, and words like "UND" or "CLEAR" are not link
    // words.
    for (const auto& c : cases)
        EXPECT_EQ(NVkPrg::GetLinkWord(c.pszText), c.pszWord) << c.pszText;
}

} // namespace
