/*
 * Implements the user card: copying and clearing every field, comparing two cards field by field,
 * and keeping the rights as a list without duplicates. CopyFrom and IsEqual take the base card
 * type and accept only user cards.
 */
#include "app/core/usrcard.h"

#include "framework/excp.h"

#include <algorithm>

namespace NUsr
{

CCard::CCard() = default;

// The base part is copied by its own copy constructor; the user fields then go through operator=,
// which copies them alone.
CCard::CCard(const CCard& other) : NMr::CCard(other)
{
    *this = other;
}

CCard& CCard::operator=(const CCard& other)
{
    if (this != &other)
    {
        m_nId = other.m_nId;
        m_strName = other.m_strName;
        m_strFullName = other.m_strFullName;
        m_strPassword = other.m_strPassword;
        m_nLevel = other.m_nLevel;
        m_strText5 = other.m_strText5;
        m_strText6 = other.m_strText6;
        m_rights = other.m_rights;
    }
    return *this;
}

void CCard::Clear()
{
    m_nId = 0;
    m_strName.Empty();
    m_strFullName.Empty();
    m_strPassword.Empty();
    m_nLevel = 0;
    m_strText5.Empty();
    m_strText6.Empty();
    m_rights.clear();
}

void CCard::CopyFrom(const NMr::CCard& other)
{
    // A card of another kind fails the cast and throws instead of being copied in part.
    const auto* pOther = dynamic_cast<const CCard*>(&other);
    if (!pOther)
        throw NLib::CExcp("Copy From exception");
    *this = *pOther;
}

BOOL CCard::IsEqual(const NMr::CCard& other) const
{
    const auto* pOther = dynamic_cast<const CCard*>(&other);
    if (!pOther)
        throw NLib::CExcp("Is Equal exception");
    // Rights compare in order, so the same rights added in another order make the cards unequal.
    return m_nId == pOther->m_nId && m_strName == pOther->m_strName && m_strFullName == pOther->m_strFullName &&
           m_strPassword == pOther->m_strPassword && m_nLevel == pOther->m_nLevel && m_strText5 == pOther->m_strText5 &&
           m_strText6 == pOther->m_strText6 && m_rights == pOther->m_rights;
}

BOOL CCard::HasRight(int nRight) const
{
    return std::find(m_rights.begin(), m_rights.end(), nRight) != m_rights.end();
}

void CCard::AddRight(int nRight)
{
    if (!HasRight(nRight))
        m_rights.push_back(nRight);
}

BOOL CCard::RemoveRight(int nRight)
{
    const auto it = std::find(m_rights.begin(), m_rights.end(), nRight);
    if (it == m_rights.end())
        return FALSE;
    m_rights.erase(it);
    return TRUE;
}

} // namespace NUsr
