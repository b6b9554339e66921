/*
 * Resets and compares a link card's stored fields, checks whether a name can be stored, and
 * assembles the outputs and condition into one infix statement. The calculator's converter then
 * turns that statement into postfix for compiling.
 */
#include "logic/vrkn_card.h"

#include "framework/excp.h"
#include "logic/calc_converter.h"
#include "logic/calculator.h"
#include "platform/base/codec.h"

#include <algorithm>
#include <string>
#include <string_view>

void CVrknCard::Clear()
{
    m_nId = 0;
    m_strName.Empty();
    m_bDisabled = FALSE;
    m_nOrder = 0;
    m_nDelay = 0;
    m_outs.clear();
    m_condition.RemoveAll();
}

void CVrknCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CVrknCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}

bool CVrknCard::operator==(const CVrknCard& other) const
{
    // BOOL fields compare by truth, so any two nonzero values are equal; the outputs compare in
    // order.
    return m_nId == other.m_nId && m_strName == other.m_strName && (m_bDisabled != 0) == (other.m_bDisabled != 0) &&
           m_nOrder == other.m_nOrder && m_nDelay == other.m_nDelay && m_outs == other.m_outs &&
           m_condition == other.m_condition;
}

bool CVrknCard::IsValidName(const CString& strName)
{
    const std::string& s = strName.Str();
    // FindNonCp1252 gives npos when every character is in code page 1252; after that, no byte may
    // be below 0x20 or equal to 0x7F. An empty name passes.
    return NPlat::FindNonCp1252(s) == std::string_view::npos && std::none_of(s.begin(), s.end(), [](char ch) {
               return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F;
           });
}

CInfixExpression CVrknCard::GetInfix() const
{
    CInfixExpression infix;
    // A delay of 0 or less adds no DELAY symbol. Only the low byte is kept: 300 seconds becomes
    // 300 & 0xFF = 44.
    if (m_nDelay > 0)
        infix.AddTail(CSymbol(eSymDelay, "DELAY", static_cast<BYTE>(m_nDelay & 0xFF), 0));
    for (const COut& out : m_outs)
    {
        if (out.m_bNot)
            infix.AddTail(CSymbol(eSymNot, CString(), 0));
        infix.AddTail(CSymbol(eSymOperand, out.m_strName, 0));
        infix.AddTail(CSymbol(eSymAssign, CString(), 0));
    }
    infix.AddTail(m_condition);
    return infix;
}

CPostfixExpression CVrknCard::GetPostfix() const
{
    CCalculatorSyntaxConverter converter;
    converter.Reset();
    try
    {
        return converter.ToPostfix(GetInfix());
    }
    catch (const CCalculator::CExcp&)
    {
        throw;
    }
    catch (...)
    {
        throw NLib::CExcp("Syntax conversion failed.");
    }
}
