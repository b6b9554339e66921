/*
 * Maps normal-state codes to and from their cell texts and gives CCard its copy, clear, compare
 * and row lookup. Assignment clears the module and then copies each stored field and the whole row
 * vector; the base-class CopyFrom and IsEqual overrides leave the work to these operators.
 * SetValues spreads one bitmask over the rows of one kind letter.
 */
#include "project/mldr_card.h"

#include <algorithm>
#include <cstdlib>
#include <string>

namespace NMldr
{

CString StateToText(int nState)
{
    switch (nState)
    {
    case eNormOff:
        return "Aus";
    case eNormOn:
        return "An";
    case eNormAny:
        return "*";
    default:
        return "?";
    }
}

int StateFromText(const CString& strText)
{
    if (strText == "An")
        return eNormOn;
    if (strText == "Aus")
        return eNormOff;
    if (strText == "*")
        return eNormAny;
    // Matching is exact, so "an" or " An" also gives 99, which StateToText shows as "?".
    return 99;
}

std::unique_ptr<CStringArray> NewStateTextList()
{
    auto pList = std::make_unique<CStringArray>();
    pList->Add("An");
    pList->Add("Aus");
    pList->Add("*");
    return pList;
}

bool CCard::CIo::operator==(const CIo& other) const
{
    return m_nId == other.m_nId && m_strSnr == other.m_strSnr && m_cTyp == other.m_cTyp && m_strBez == other.m_strBez &&
           m_strNutz == other.m_strNutz && m_nBenutzt == other.m_nBenutzt && m_nNorm == other.m_nNorm &&
           m_nNr == other.m_nNr && m_nMgId == other.m_nMgId && m_strMgCode == other.m_strMgCode;
}

CCard::CCard()
{
    Clear();
}

// The base part is copied first, then the assignment below copies this class's fields.
CCard::CCard(const CCard& other) : NMr::CCard(other)
{
    *this = other;
}

CCard& CCard::operator=(const CCard& other)
{
    if (this == &other)
        return *this;
    Clear();
    m_nId = other.m_nId;
    m_strSnr = other.m_strSnr;
    m_strTyp = other.m_strTyp;
    m_strDevType = other.m_strDevType;
    m_strOrt = other.m_strOrt;
    m_strGruppe = other.m_strGruppe;
    m_nBus = other.m_nBus;
    m_nVdw = other.m_nVdw;
    m_nRegNr = other.m_nRegNr;
    m_nNorm = other.m_nNorm;
    m_nBenutzt = other.m_nBenutzt;
    m_arrIo = other.m_arrIo;
    return *this;
}

CCard::~CCard() = default;

void CCard::Clear()
{
    m_nId = 0;
    m_strSnr.Empty();
    m_strTyp.Empty();
    m_strDevType.Empty();
    m_strOrt.Empty();
    m_strGruppe.Empty();
    m_nBus = 0;
    m_nVdw = 0;
    m_nRegNr = 0;
    m_nNorm = 0;
    // A cleared module counts as used (1), matching the member default.
    m_nBenutzt = 1;
    m_arrIo.clear();
}

// The module manager copies and compares modules with the operators.
void CCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}

bool CCard::operator==(const CCard& other) const
{
    // The rows are compared as a vector, in order: the same rows in another order make the modules
    // unequal.
    return m_nId == other.m_nId && m_strSnr == other.m_strSnr && m_strTyp == other.m_strTyp &&
           m_strDevType == other.m_strDevType && m_strOrt == other.m_strOrt && m_strGruppe == other.m_strGruppe &&
           m_nBus == other.m_nBus && m_nVdw == other.m_nVdw && m_nRegNr == other.m_nRegNr && m_nNorm == other.m_nNorm &&
           m_nBenutzt == other.m_nBenutzt && m_arrIo == other.m_arrIo;
}

BOOL CCard::FindIo(char cTyp, BYTE nNr, CIo& io) const
{
    for (const CIo& row : m_arrIo)
    {
        // Only the first match is returned; a later row with the same kind letter and number is
        // never found.
        if (row.m_cTyp == cTyp && row.m_nNr == nNr)
        {
            io = row;
            return TRUE;
        }
    }
    return FALSE;
}

int CCard::SetValues(char cTyp, DWORD nMask)
{
    for (CIo& row : m_arrIo)
    {
        if (row.m_cTyp != cTyp)
            continue;
        // Number 0 takes bit 0; numbers above 32 have no bit.
        const int nBit = row.m_nNr > 0 ? row.m_nNr - 1 : 0;
        // Row number 3 reads bit 2, so mask 0x4 sets its value to 1; row number 40 gives bit 39,
        // beyond the mask, and always gets 0.
        row.m_nValue = (nBit < 32 && (nMask >> nBit) & 1u) ? 1 : 0;
    }
    return static_cast<int>(m_arrIo.size());
}

int CCard::SetInputValues(DWORD nMask)
{
    return SetValues('E', nMask);
}

int CCard::SetOutputValues(DWORD nMask)
{
    return SetValues('A', nMask);
}

} // namespace NMldr
