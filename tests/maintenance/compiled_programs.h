// The programs that links compile to, as text: equal texts drive and read the same inputs,
// outputs and markers, whatever they are named.
#pragma once

#include "framework/excp.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_io_data.h"
#include "logic/vrkn_mngr.h"
#include "maintenance/wrtn_grp_vk_card.h"
#include "maintenance/wrtn_grp_vk_prg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace NTest
{

// A program as text, one instruction as opcode:operand after the other (an operand names a
// module's bus position and point, or a marker's number). The outputs one statement assigns
// ("20:0 [16:0] output") stand in a sorted order: a link drives them all with one value, in
// the order of their names.
inline std::string ProgramText(const CVkPrg& prg)
{
    std::string out;
    std::vector<std::string> assigned;
    const auto flush = [&] {
        std::sort(assigned.begin(), assigned.end());
        for (const std::string& strAssign : assigned)
            out += strAssign;
        assigned.clear();
    };
    for (const CVkInstr& instr : prg)
    {
        const std::string strInstr = std::to_string(instr.m_nOpcode) + ":" + std::to_string(instr.m_nOperand) + " ";
        if (instr.m_nOpcode == eVkStmt || instr.m_nOpcode == eVkEnd)
            flush();
        if (instr.m_nOpcode == eVkAssign)
            assigned.push_back(strInstr);
        else if (!assigned.empty())
            assigned.back() += strInstr;
        else
            out += strInstr;
    }
    flush();
    return out;
}

// The program the logic links compile to; empty, and the refusal's text in *pstrRefusal (else
// a failure), when they do not compile.
inline CVkPrg CompiledLinks(std::string* pstrRefusal = nullptr)
{
    CVkPrg prg;
    try
    {
        CPostfixExpressionList statements;
        CVrknMngr().MakeStatements(statements);
        CVrknIoData io;
        NVkPrg::BuildVrknPrg(prg, statements, io);
    }
    catch (const NLib::CExcp& e)
    {
        if (pstrRefusal)
            *pstrRefusal = std::string(e.GetText());
        else
            ADD_FAILURE() << e.GetText();
        prg.clear();
    }
    return prg;
}

// The compiled logic link program and the group's three programs (ProgramText).
inline std::string CompiledPrograms(int nGroup)
{
    const auto text = [](const CVkPrg& prg) { return ProgramText(prg); };
    std::string out = "links: " + text(CompiledLinks());
    try
    {
        for (const int nKind : {eWgvKindPrep, eWgvKindCond, eWgvKindLink})
        {
            CWrtnGrpVkPrg group;
            EXPECT_TRUE(group.Build(nKind, nGroup)) << nKind;
            out += "\ngroup kind " + std::to_string(nKind) + ": " + text(group.GetInstructions());
        }
        return out;
    }
    catch (const NLib::CExcp& e)
    {
        ADD_FAILURE() << e.GetText();
        return std::string();
    }
}

} // namespace NTest
