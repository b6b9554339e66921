/*
 * Holds one link of a maintenance group and turns it into a logic link for evaluation and text.
 * Copies go through the assignment, which empties the card with Reset and then takes every field.
 * AsLink builds a CVrknCard from the fields, so GetInfix and GetPostfix reuse the logic-link
 * conversion. Constants in the condition are judged by ConstantText and IsConstantTrue: by their
 * whole number, not their value byte.
 */
#include "maintenance/wrtn_grp_vk_card.h"

#include <string>

CWrtnGrpVkCard::CWrtnGrpVkCard(const CWrtnGrpVkCard& other) : NMr::CCard(other)
{
    *this = other;
}

CWrtnGrpVkCard& CWrtnGrpVkCard::operator=(const CWrtnGrpVkCard& other)
{
    if (this == &other)
        return *this;
    // Reset is called qualified, so no derived override runs from the copy constructor or the
    // destructor; every field is then overwritten from other.
    CWrtnGrpVkCard::Reset(eWgvKindNone);
    m_nId = other.m_nId;
    m_strName = other.m_strName;
    m_bDisabled = other.m_bDisabled;
    m_nOrder = other.m_nOrder;
    m_nDelay = other.m_nDelay;
    m_nKind = other.m_nKind;
    m_nGroupId = other.m_nGroupId;
    m_outs = other.m_outs;
    m_condition = other.m_condition;
    return *this;
}

CWrtnGrpVkCard::~CWrtnGrpVkCard()
{
    CWrtnGrpVkCard::Reset(eWgvKindNone);
}

void CWrtnGrpVkCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CWrtnGrpVkCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}

bool CWrtnGrpVkCard::operator==(const CWrtnGrpVkCard& other) const
{
    // The disabled flags are compared by truth, so two different non-zero BOOL values still count
    // as equal.
    return m_nId == other.m_nId && m_strName == other.m_strName && (m_bDisabled != 0) == (other.m_bDisabled != 0) &&
           m_nOrder == other.m_nOrder && m_nDelay == other.m_nDelay && m_nKind == other.m_nKind &&
           m_nGroupId == other.m_nGroupId && m_outs == other.m_outs && m_condition == other.m_condition;
}

void CWrtnGrpVkCard::Reset(int nKind)
{
    m_nId = 0;
    m_nKind = nKind;
    m_nGroupId = 0;
    m_bDisabled = FALSE;
    m_nOrder = 0;
    m_nDelay = 0;
    m_outs.clear();
    m_condition.RemoveAll();
    m_strName.Empty();
    // A "Vorbereitung" card starts with the condition TRUE and no output. A "Bedingung" card
    // starts driving START with an empty condition, which CompleteCondition fills later.
    if (nKind == eWgvKindPrep)
    {
        m_strName = "Vorbereitung";
        m_condition.AddTail(CSymbol(eSymOperand, "TRUE", 0));
    }
    else if (nKind == eWgvKindCond)
    {
        m_strName = "Bedingung";
        m_outs.emplace_back("START", FALSE);
    }
}

void CWrtnGrpVkCard::CompleteCondition()
{
    if (m_nKind != eWgvKindCond || !m_condition.IsEmpty())
        return;
    CSymbol sym;
    sym.SetNumber(eSymValue, 1, 0);
    m_condition.AddTail(sym);
}

CVrknCard CWrtnGrpVkCard::AsLink() const
{
    CVrknCard link;
    link.m_nId = m_nId;
    link.m_strName = m_strName;
    link.m_bDisabled = m_bDisabled;
    link.m_nOrder = m_nOrder;
    link.m_nDelay = m_nDelay;
    for (const COut& out : m_outs)
        link.m_outs.emplace_back(out.m_strName, out.m_bNot);
    // A constant counts by its whole number: a stored 256 is true, not cut to the byte 0.
    for (const CSymbol& sym : m_condition)
    {
        if (sym.GetKind() != eSymValue)
        {
            link.m_condition.AddTail(sym);
            continue;
        }
        CSymbol value;
        // Each constant is rebuilt as 1 or 0 on its own line. A constant stored as "256" is true
        // and becomes 1; "0" becomes 0.
        value.SetNumber(eSymValue, IsConstantTrue(sym) ? 1 : 0, sym.GetLine());
        link.m_condition.AddTail(value);
    }
    return link;
}

CInfixExpression CWrtnGrpVkCard::GetInfix() const
{
    return AsLink().GetInfix();
}

CPostfixExpression CWrtnGrpVkCard::GetPostfix() const
{
    return AsLink().GetPostfix();
}

CString ConstantText(const CSymbol& sym)
{
    const std::string& text = sym.GetText().Str();
    // A leading minus is skipped only when something follows it. "-12" is returned as its own
    // text. "-" alone and "" fall through to the formatted value byte.
    const std::size_t nDigits = text.size() > 1 && text[0] == '-' ? 1 : 0;
    if (text.size() > nDigits && text.find_first_not_of("0123456789", nDigits) == std::string::npos)
        return sym.GetText();
    CString strValue;
    strValue.Format("%d", sym.GetValue());
    return strValue;
}

bool IsConstantTrue(const CSymbol& sym)
{
    // True when any digit other than 0 appears. "0", "-0" and "000" are false; "10" and "256" are
    // true.
    return ConstantText(sym).Str().find_first_of("123456789") != std::string::npos;
}
