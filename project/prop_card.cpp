#include "project/prop_card.h"

CPropCard::CPropCard()
{
    Clear();
}

CPropCard::~CPropCard() = default;

void CPropCard::Clear()
{
    m_strSgnt.Empty();
    m_strProjName.Empty();
    m_strProjLocation.Empty();
    m_strProjContact.Empty();
    m_prot = CProt();
    m_rs232 = CRs232();
    m_wrtn = CWrtn();
    m_wchn = CWchn();
    m_opt = COpt();
    m_nVkUnusedOuts = 0;
    m_bac = CBac();
}

// The settings manager copies the record with the copy operations.
void CPropCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CPropCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}
