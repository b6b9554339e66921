/*
 * Implements the project settings record and the process-wide pointer to the live record. It also
 * converts between data words and 3964R block and word numbers using that record's data block
 * numbers.
 */
#include "project/prop_card.h"

namespace
{
CPropCard* s_pLivePropCard = nullptr;
} // namespace

CPropCard::CPropCard()
{
    // Each sub-record is reset to its member defaults.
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

CPropCard& GetLivePropCard()
{
    // Returned until SetLivePropCard installs a record, and again after it is given null.
    static CPropCard s_defaults;
    return s_pLivePropCard ? *s_pLivePropCard : s_defaults;
}

void SetLivePropCard(CPropCard* pCard)
{
    s_pLivePropCard = pCard;
}

int VdwToSpsDb(int nVdw)
{
    // Word 600 with Prot_SpsDB 20 gives 600 / 256 = 2, so block 22, and VdwToSpsDw gives 600 % 256
    // = 88.
    return nVdw < 0 ? -1 : nVdw / 256 + GetLivePropCard().m_prot.m_nSpsDB;
}

int VdwToErwDb(int nVdw)
{
    return nVdw < 0 ? -1 : nVdw / 256 + GetLivePropCard().m_prot.m_nSpsExtDB;
}

int VdwToSpsDw(int nVdw)
{
    return nVdw < 0 ? -1 : nVdw % 256;
}

int SpsDbDwToVdw(int nDb, int nDw)
{
    // Block 22 and word 88 with Prot_SpsDB 20 give 2 * 256 + 88 = 600. A block below Prot_SpsDB
    // wraps: block 19 and word 0 give -256, which becomes 65280.
    return static_cast<WORD>((nDb - GetLivePropCard().m_prot.m_nSpsDB) * 256 + nDw);
}
