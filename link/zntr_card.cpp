/*
 * Clears a card's id, text and value; copying does nothing, and any two cards compare equal.
 */
#include "link/zntr_card.h"

void CZntrCard::Clear()
{
    m_nId = 0;
    m_sText.Empty();
    m_nValue = 0;
}

void CZntrCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CZntrCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}
