/*
 * Copies a group card field by field: the copy constructor copies the base card and then runs the
 * assignment, which clears the target and takes every group field, the damper map included.
 */
#include "maintenance/wrtn_grp_card.h"

CWrtnGrpCard::CWrtnGrpCard(const CWrtnGrpCard& other) : NMr::CCard(other)
{
    *this = other;
}

CWrtnGrpCard& CWrtnGrpCard::operator=(const CWrtnGrpCard& other)
{
    if (this == &other)
        return *this;
    // Named with its class, the call runs this class's Clear even where a derived class overrides
    // it.
    CWrtnGrpCard::Clear();
    m_nId = other.m_nId;
    m_strName = other.m_strName;
    m_nStartDelay = other.m_nStartDelay;
    m_nTmplId = other.m_nTmplId;
    m_strTmplName = other.m_strTmplName;
    m_klappen = other.m_klappen;
    return *this;
}

void CWrtnGrpCard::Clear()
{
    m_nId = 0;
    m_strName.Empty();
    m_nStartDelay = 0;
    m_nTmplId = 0;
    m_strTmplName.Empty();
    m_klappen.clear();
}

void CWrtnGrpCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CWrtnGrpCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}
