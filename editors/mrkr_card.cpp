/*
 * Resets a marker card to its defaults; the base-class copy ignores its argument and the
 * comparison always answers equal.
 */
#include "editors/mrkr_card.h"

void CMrkrCard::Clear()
{
    m_nId = 0;
    m_strName.Empty();
    m_bUsed = TRUE;
    m_nNr = 0;
}

void CMrkrCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CMrkrCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}
