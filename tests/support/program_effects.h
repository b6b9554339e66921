// What a compiled link program does, statement by statement: "E11.1 > A12.2" (the output or
// marker after the arrow gets what the operands before it give), sorted, so that two programs
// that drive the same outputs from the same inputs read alike.
#pragma once

#include "logic/vk_prg.h"

#include <functional>
#include <set>
#include <string>

namespace NTest
{

// operand names an instruction's operand (empty: not an operand, left out).
inline std::string ProgramEffects(const CVkPrg& prg, const std::function<std::string(const CVkInstr&)>& operand)
{
    std::set<std::string> effects;
    std::string strFrom;
    bool bAssigned = false;
    for (const CVkInstr& instr : prg)
    {
        if (instr.m_nOpcode == eVkStmt || instr.m_nOpcode == eVkEnd)
        {
            strFrom.clear();
            bAssigned = false;
        }
        else if (instr.m_nOpcode == eVkAssign)
            bAssigned = true;
        else if (const std::string strOp = operand(instr); !strOp.empty())
        {
            if (bAssigned)
                effects.insert(strFrom + "> " + strOp);
            else
                strFrom += strOp + " ";
        }
    }
    std::string out;
    for (const std::string& effect : effects)
        out += effect + "; ";
    return out;
}

} // namespace NTest
