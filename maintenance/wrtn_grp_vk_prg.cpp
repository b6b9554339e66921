/*
 * Compiles a maintenance group's links of one kind into an instruction list and evaluates it as a
 * stack machine against the central unit's last reported slot words. Build loads and orders the
 * links, drops the rest record, and adds a default condition link when a condition program has
 * none. It then converts each link to postfix for NVkPrg::BuildVrknPrg and records the bus
 * positions of input and output operands for GetNextModule, along with the names of the outputs.
 * Run walks the list once per call: operands push values until an assignment, after which each
 * operand becomes a target. Markers and START live only in this object, while outputs are switched
 * through GetZntrWrtn().Owed().
 */
#include "maintenance/wrtn_grp_vk_prg.h"

#include "framework/excp.h"
#include "framework/timevalues.h"
#include "link/wrtn_hooks.h"
#include "logic/vrkn_io_data.h"
#include "maintenance/wrtn_grp_mngr.h"
#include "maintenance/wrtn_grp_vk_mngr.h"

#include <algorithm>

namespace
{

// Bit nPoint of a word; 0 for a point outside it.
BOOL Bit(DWORD nWord, int nPoint)
{
    // Points outside 0..31 give FALSE before any shift; e.g. nWord 0x5 and nPoint 2 give (0x5 >>
    // 2) & 1 = 1, so TRUE.
    return nPoint >= 0 && nPoint < 32 && ((nWord >> nPoint) & 1U) ? TRUE : FALSE;
}

std::int32_t Truth(bool b)
{
    return b ? 1 : 0;
}

} // namespace

std::int32_t CWrtnGrpVkPrg::CStack::Pop()
{
    // An operator that finds too few operands takes 0 for each missing one.
    if (m_nTop < 0)
        return 0;
    // Returns the value at m_nTop, then lowers it; the vector keeps its size, so later pushes
    // reuse the slots.
    return m_values[static_cast<std::size_t>(m_nTop--)];
}

std::int32_t CWrtnGrpVkPrg::CStack::Top() const
{
    return m_nTop < 0 ? 0 : m_values[static_cast<std::size_t>(m_nTop)];
}

void CWrtnGrpVkPrg::CStack::Push(std::int32_t nValue)
{
    ++m_nTop;
    if (static_cast<std::size_t>(m_nTop) >= m_values.size())
        m_values.resize(static_cast<std::size_t>(m_nTop) + 1);
    m_values[static_cast<std::size_t>(m_nTop)] = nValue;
}

CWrtnGrpVkPrg::CWrtnGrpVkPrg(const CWrtnGrpVkPrg& other)
{
    *this = other;
}

CWrtnGrpVkPrg& CWrtnGrpVkPrg::operator=(const CWrtnGrpVkPrg& other)
{
    m_prg = other.m_prg;
    m_bStart = other.m_bStart;
    m_nStartDelay = other.m_nStartDelay;
    m_nStartTime = other.m_nStartTime;
    m_modules = other.m_modules;
    m_nModule = 0;
    m_markers = other.m_markers;
    m_outputNames = other.m_outputNames;
    return *this;
}

bool CWrtnGrpVkPrg::Build(int nKind, int nGroupId)
{
    // Reset first, so another kind, or a group that cannot be read, ends up with no delay.
    m_nStartDelay = 0;
    if (nKind == eWgvKindCond)
    {
        CWrtnGrpCard group;
        CWrtnGrpMngr groups(&group);
        if (groups.OnTakeCard(nGroupId))
            m_nStartDelay = group.m_nStartDelay;
    }
    CWrtnGrpVkCard card;
    CWrtnGrpVkMngr links(&card);
    std::vector<CWrtnGrpVkCard> cards;
    std::vector<CWrtnGrpVkMngr::CVk> unplaced;
    if (!links.LoadLinks(cards, unplaced, nKind, nGroupId))
        return false;

    // The "Rest" record of the outputs no logic link drives is the central unit's.
    cards.erase(std::remove_if(cards.begin(), cards.end(), [](const CWrtnGrpVkCard& c) { return c.m_nId < 0; }),
                cards.end());
    // Without a condition link (a damper that left its group, a switched-off condition) there
    // is nothing to wait for: the standard condition START = TRUE.
    if (nKind == eWgvKindCond && cards.empty())
    {
        cards.emplace_back();
        cards.back().Reset(eWgvKindCond);
        cards.back().m_nGroupId = nGroupId;
    }
    CPostfixExpressionList statements;
    for (CWrtnGrpVkCard& link : cards)
    {
        link.CompleteCondition();
        try
        {
            statements.AddTail(link.GetInfix().ToPostfix());
        }
        catch (...)
        {
            throw NLib::CExcp("Converting to postfix notation failed.");
        }
    }
    CVrknIoData io;
    NVkPrg::BuildVrknPrg(m_prg, statements, io);
    m_modules.clear();
    m_outputNames.clear();
    for (const CVkInstr& instr : m_prg)
    {
        // Each input or output operand adds its bus position, duplicates included, so
        // GetNextModule visits a module as often as the program names it.
        if (instr.m_nOpcode == eVkInput || instr.m_nOpcode == eVkOutput)
            m_modules.push_back(instr.GetNumber());
        // The outputs it may switch by the names the user knows them by.
        if (instr.m_nOpcode != eVkOutput)
            continue;
        // An output for which no row is found gets no name, and WriteOutput then leaves strName
        // unset.
        if (const CVrknIoData::CRow* pRow = io.IoAtBus(instr.GetNumber(), 'A', instr.GetPoint()))
            m_outputNames[{instr.GetNumber(), instr.GetPoint()}] = pRow->strBez;
    }
    // Restarts the round of GetNextModule at the first entry of the new list.
    m_nModule = 0;
    return true;
}

bool CWrtnGrpVkPrg::Rebuild(int nKind, int nGroupId)
{
    m_prg.clear();
    return Build(nKind, nGroupId);
}

void CWrtnGrpVkPrg::Run()
{
    // START is false unless a statement in this pass assigns it, so a condition that stops
    // assigning it stops the start.
    m_bStart = false;
    CStack stack;
    bool bFirstPending = false;
    bool bAssigning = false;
    bool bNegate = false;
    std::int32_t nAssigned = 0;
    // Each target call ends assignment mode, so every assigned operand needs its own assignment
    // before it; e.g. nAssigned 1 after one NOT gives (1 != 0) != true, so FALSE.
    auto target = [&]() {
        bAssigning = false;
        return (nAssigned != 0) != bNegate ? TRUE : FALSE;
    };
    for (const CVkInstr& instr : m_prg)
    {
        const int nNumber = instr.GetNumber();
        const int nPoint = instr.GetPoint();
        switch (instr.m_nOpcode)
        {
        case eVkEnd:
            return;
        case eVkStmt:
            // Each statement starts with an empty stack and waits for its first assignment.
            stack.Clear();
            bFirstPending = true;
            bAssigning = false;
            bNegate = false;
            break;
        case eVkNot:
            // A NOT inside the target list flips the next target's value instead of the stack; two
            // NOTs cancel.
            if (bAssigning)
                bNegate = !bNegate;
            else
                stack.Push(Truth(stack.Pop() == 0));
            break;
        case eVkAnd:
        case eVkOr:
        case eVkXor: {
            // A value counts by whether it is 0, whatever its size.
            const bool b = stack.Pop() != 0;
            const bool a = stack.Pop() != 0;
            stack.Push(Truth(instr.m_nOpcode == eVkAnd ? a && b : instr.m_nOpcode == eVkOr ? a || b : a != b));
            break;
        }
        case eVkAssign:
            if (bFirstPending)
            {
                bFirstPending = false;
                // Only the first assignment of a statement takes the stack's top; later ones reuse
                // that value, so every target of one link gets the same result.
                nAssigned = stack.Top();
            }
            bAssigning = true;
            bNegate = false;
            break;
        case eVkInput:
            if (bAssigning)
                WriteInput(nNumber - 1, nPoint - 1, target());
            else
                stack.Push(ReadInput(nNumber - 1, nPoint - 1));
            break;
        case eVkOutput:
            if (bAssigning)
                WriteOutput(nNumber - 1, nPoint - 1, target());
            else
                stack.Push(ReadOutput(nNumber - 1, nPoint - 1));
            break;
        case eVkMarker:
            if (bAssigning)
                WriteMarker(nNumber, target());
            else
                stack.Push(ReadMarker(nNumber));
            break;
        case eVkConst:
            stack.Push(static_cast<std::int32_t>(instr.m_nOperand));
            break;
        case eVkKeyword:
            if (bAssigning)
            {
                // target() is called for any keyword, so the assignment ends even when only START
                // stores a value.
                const BOOL bValue = target();
                if (nNumber == NVkPrg::GetKeywordCode("START"))
                    m_bStart = bValue != 0;
            }
            else if (nNumber == NVkPrg::GetKeywordCode("START"))
                stack.Push(Truth(m_bStart));
            break;
        default:
            break;
        }
    }
}

int CWrtnGrpVkPrg::GetDelayLeft()
{
    if (m_nStartDelay == 0)
        return 0;
    const std::int64_t nNow = NLib::CDateTime::Now().GetTime();
    // 0 marks a clock not started: the first call records now and returns the full delay. With a
    // delay of 30 started at T, a call at T + 12 returns 18, and one at T + 30 or later returns 0.
    if (m_nStartTime == 0)
    {
        m_nStartTime = nNow;
        return m_nStartDelay;
    }
    const std::int64_t nElapsed = nNow - m_nStartTime;
    return nElapsed < m_nStartDelay ? static_cast<int>(m_nStartDelay - nElapsed) : 0;
}

int CWrtnGrpVkPrg::GetNextModule()
{
    if (m_modules.empty())
        return -1;
    // Wraps before reading, so modules {3, 5} give 3, 5, 3, 5 ...; an index left beyond a shorter
    // rebuilt list also restarts at 0.
    if (m_nModule >= m_modules.size())
        m_nModule = 0;
    return m_modules[m_nModule++];
}

BOOL CWrtnGrpVkPrg::ReadInput(int nModule, int nPoint)
{
    return Bit(GetZntrWrtn().GetSlotInputs(nModule + 1), nPoint);
}

BOOL CWrtnGrpVkPrg::ReadOutput(int nModule, int nPoint)
{
    return Bit(GetZntrWrtn().GetSlotOutputs(nModule + 1), nPoint);
}

void CWrtnGrpVkPrg::WriteOutput(int nModule, int nPoint, BOOL bValue)
{
    const bool bNow = ReadOutput(nModule, nPoint) != 0;
    // An output already at the value is left alone, so repeated runs with a steady result send no
    // request.
    if (bNow == (bValue != 0))
        return;
    // The run holds it: the owner puts it back to where it stood before the run first switched
    // it, once the run lets go (at its end, whatever ends it).
    CWrtnOwed output;
    output.nWhat = CWrtnOwed::eOutput;
    output.nHolder = eWrtnHolderRun;
    output.nBus = nModule + 1;
    output.nNr = nPoint + 1;
    output.nValue = bNow ? 1 : 0;
    output.bLink = true;
    const auto name = m_outputNames.find({nModule + 1, nPoint + 1});
    if (name != m_outputNames.end())
        output.strName = name->second;
    GetZntrWrtn().Owed().Switch(output, bValue ? 1 : 0);
}

void CWrtnGrpVkPrg::WriteInput(int, int, BOOL)
{
}

BOOL CWrtnGrpVkPrg::ReadMarker(int nMarker)
{
    auto it = m_markers.find(nMarker);
    return it == m_markers.end() ? FALSE : it->second;
}

void CWrtnGrpVkPrg::WriteMarker(int nMarker, BOOL bValue)
{
    m_markers[nMarker] = bValue ? TRUE : FALSE;
}
