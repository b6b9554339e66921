/*
 * Copying, clearing and lookup for a template card: the copy constructor copies the NMr::CCard
 * base and then uses the assignment for its own fields. FindGroup scans m_groups in list order and
 * returns the first index whose id matches.
 */
#include "maintenance/wrtn_tmpl_card.h"

CWrtnTmplCard::CWrtnTmplCard(const CWrtnTmplCard& other) : NMr::CCard(other)
{
    *this = other;
}

CWrtnTmplCard& CWrtnTmplCard::operator=(const CWrtnTmplCard& other)
{
    if (this == &other)
        return *this;
    m_nId = other.m_nId;
    m_strName = other.m_strName;
    m_strDescriptor = other.m_strDescriptor;
    return *this;
}

void CWrtnTmplCard::Clear()
{
    m_nId = 0;
    m_strName.Empty();
    m_strDescriptor.Empty();
}

void CWrtnTmplCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CWrtnTmplCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}

int CWrtnTmplCard::FindGroup(int nGrpId) const
{
    // When several groups share an id, the lowest index is returned.
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        if (m_groups[i].m_nId == nGrpId)
            return static_cast<int>(i);
    return -1;
}
