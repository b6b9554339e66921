/*
 * Holds the constant table of the eight module types and fills a CTyp from it, by name or by code.
 * Each TTypDef row gives the name, input and output offsets and counts, the kind flag and, for
 * listed types, spans over TIoDef rows. The constructor turns the name into a code with
 * CodeFromName and then calls Build(0), which rebuilds the entry from that stored code. Build
 * replaces every field and both I/O vectors, so an entry never mixes two types.
 */
#include "project/mldr_typ.h"

#include <array>
#include <span>

namespace NMldr
{
namespace
{

// One listed input or output: its number, its default normal state and its default used flag,
// copied as they are into CIn or COut.
struct TIoDef
{
    BYTE nNr;
    int nNorm;
    int nUsed;
};

// Tirl's input 3 is normally 1 but unused by default, and its only output is number 2, so numbers
// need not start at 1.
constexpr TIoDef c_tirlIn[] = {{1, 1, 1}, {2, 0, 1}, {3, 1, 0}};
constexpr TIoDef c_tirlOut[] = {{2, 1, 1}};
constexpr TIoDef c_duvoIn[] = {{1, 1, 1}, {2, 1, 1}};
constexpr TIoDef c_duvoOut[] = {{1, 0, 1}, {2, 0, 1}};
constexpr TIoDef c_ruskIn[] = {{1, 1, 1}, {2, 0, 1}, {3, 1, 0}};
constexpr TIoDef c_ruskOut[] = {{1, 0, 1}, {2, 1, 1}};
constexpr TIoDef c_tirloIn[] = {{1, 1, 1}, {2, 0, 1}, {3, 1, 1}, {4, 0, 1}};
constexpr TIoDef c_tirloOut[] = {{1, 1, 1}, {2, 1, 1}};
// DISPQ lists 18 inputs numbered 1 to 18, all with normal state 0 and used.
constexpr TIoDef c_dispqIn[] = {{1, 0, 1},  {2, 0, 1},  {3, 0, 1},  {4, 0, 1},  {5, 0, 1},  {6, 0, 1},
                                {7, 0, 1},  {8, 0, 1},  {9, 0, 1},  {10, 0, 1}, {11, 0, 1}, {12, 0, 1},
                                {13, 0, 1}, {14, 0, 1}, {15, 0, 1}, {16, 0, 1}, {17, 0, 1}, {18, 0, 1}};
constexpr TIoDef c_dispqOut[] = {{1, 1, 1}, {2, 1, 1}};

struct TTypDef
{
    const char* pszName;
    int nInOffs;
    int nInCount;
    int nOutOffs;
    int nOutCount;
    int nKind;
    // Empty for the types that are not listed, so Build adds no rows for them; in each listed row
    // the counts equal these span lengths.
    std::span<const TIoDef> ins;
    std::span<const TIoDef> outs;
};

// Indexed by code - 1. Types with kind flag 99 list their rows; the others generate them.
constexpr std::array<TTypDef, 8> c_typTable = {{
    {"Kabo", 0, 4, 0, 0, 1, {}, {}},
    {"Tirl", 0, 3, 1, 1, CTyp::eKindListed, c_tirlIn, c_tirlOut},
    {"Duvo", 0, 2, 0, 2, CTyp::eKindListed, c_duvoIn, c_duvoOut},
    {"Pelwen", 0, 0, 0, 24, 0, {}, {}},
    {"Pelzan", 0, 24, 0, 0, 1, {}, {}},
    {"Rusk", 0, 3, 0, 2, CTyp::eKindListed, c_ruskIn, c_ruskOut},
    {"Tirlo", 0, 4, 0, 2, CTyp::eKindListed, c_tirloIn, c_tirloOut},
    {"DISPQ", 0, 18, 0, 2, CTyp::eKindListed, c_dispqIn, c_dispqOut},
}};

// Codes 1 to 8, the table size, are valid; 0 and 9 are not.
bool IsValidCode(int nCode)
{
    return nCode >= 1 && nCode <= static_cast<int>(c_typTable.size());
}

} // namespace

// An unknown name yields code 0, and Build(0) then leaves an empty entry.
CTyp::CTyp(const CString& strName) : m_nCode(static_cast<ETyp>(CodeFromName(strName)))
{
    Build(0);
}

// The first matching row wins. Pelwen and Pelzan match case-insensitively and all others only
// exactly: "pelwen" gives 4, but "tirl" gives 0.
int CTyp::CodeFromName(const CString& strName)
{
    for (int nCode = 1; nCode <= static_cast<int>(c_typTable.size()); ++nCode)
    {
        const char* pszName = c_typTable[static_cast<std::size_t>(nCode - 1)].pszName;
        if (nCode == eTypPelwen || nCode == eTypPelzan)
        {
            if (strName.CompareNoCase(pszName) == 0)
                return nCode;
        }
        else if (strName == pszName)
            return nCode;
    }
    return eTypNone;
}

CString CTyp::NameFromCode(int nCode)
{
    return IsValidCode(nCode) ? CString(c_typTable[static_cast<std::size_t>(nCode - 1)].pszName) : CString();
}

// With 0 the entry is rebuilt from the code it already holds; any other value replaces that code
// first.
void CTyp::Build(int nCode)
{
    if (nCode != 0)
        m_nCode = static_cast<ETyp>(nCode);
    m_arrIn.clear();
    m_arrOut.clear();
    // When a valid nonzero code is given, these fields are overwritten from the table below
    // anyway.
    if (nCode == 0 || !IsValidCode(m_nCode))
    {
        // An unknown code leaves an empty entry, not the remains of an earlier type.
        m_nInOffs = m_nInCount = m_nOutOffs = m_nOutCount = 0;
        m_nKind = eKindListed;
    }
    // An invalid code such as 9 falls back to eTypNone, so m_nCode only ever holds 0 to 8.
    if (!IsValidCode(m_nCode))
    {
        m_nCode = eTypNone;
        m_strName.Empty();
        return;
    }
    // Code 3 reads row 2, Duvo.
    const TTypDef& def = c_typTable[static_cast<std::size_t>(m_nCode - 1)];
    m_strName = def.pszName;
    m_nInOffs = def.nInOffs;
    m_nInCount = def.nInCount;
    m_nOutOffs = def.nOutOffs;
    m_nOutCount = def.nOutCount;
    m_nKind = def.nKind;
    for (const TIoDef& io : def.ins)
        m_arrIn.emplace_back(io.nNr, io.nNorm, io.nUsed);
    for (const TIoDef& io : def.outs)
        m_arrOut.emplace_back(io.nNr, io.nNorm, io.nUsed);
}

} // namespace NMldr
