/*
 * Fits a module card's I/O rows to the inputs and outputs of its type. FitIoToType keeps each
 * input ('E') or output ('A') row whose number, less the type's offset, lands on a position within
 * the type's count that no earlier row took, and drops the rest. It then appends a row for each
 * position still free. ChangeType renames rows that follow the naming rule to their new position,
 * then sets the type and fits.
 */
#include "project/mldr_mngr.h"

#include <array>
#include <utility>

namespace NMldr
{
namespace
{

// Positions 1 to 24 of one kind of row.
using TSeen = std::array<bool, 25>;

// Marks the row's position as seen; false when the row is to be dropped.
bool TakePosition(const CCard::CIo& io, int nOffs, int nCount, TSeen& seen)
{
    // The position is counted from the type's offset: with offset 2, row number 5 is position 3. A
    // second row on a taken position is dropped, so the first one in card order wins. nCount must
    // not exceed 24, the last index of TSeen.
    const int nPos = io.m_nNr - nOffs;
    if (nPos < 1 || nPos > nCount || seen[static_cast<std::size_t>(nPos)])
        return false;
    seen[static_cast<std::size_t>(nPos)] = true;
    return true;
}

template <class TDesc>
void AppendMissing(CCard& card, const CTyp& typ, char cTyp, int nOffs, int nCount, const std::vector<TDesc>& descs,
                   const TSeen& seen)
{
    for (int nPos = 1; nPos <= nCount; ++nPos)
    {
        if (seen[static_cast<std::size_t>(nPos)])
            continue;
        CCard::CIo io;
        // A position the type describes takes its number, norm and used flag from descs[nPos - 1].
        // Otherwise the number is nPos + nOffs, the used flag is the card's, and the norm is the
        // card's only for listed kinds.
        if (nPos - 1 < static_cast<int>(descs.size()))
        {
            const TDesc& desc = descs[static_cast<std::size_t>(nPos - 1)];
            io.m_nNr = desc.m_nNr;
            io.m_nNorm = desc.m_nNorm;
            io.m_nBenutzt = desc.m_nUsed;
        }
        else
        {
            io.m_nNr = static_cast<BYTE>(nPos + nOffs);
            io.m_nBenutzt = card.m_nBenutzt;
            io.m_nNorm = typ.m_nKind == CTyp::eKindListed ? card.m_nNorm : typ.m_nKind;
        }
        io.m_cTyp = cTyp;
        // The name always uses the position, not the stored number, for example "0000011-E3".
        io.m_strBez.Format("%s-%c%d", card.m_strSnr.GetString(), cTyp, nPos);
        card.m_arrIo.push_back(io);
    }
}

} // namespace

int CMngr::GetTypeTable(std::vector<CTyp>& table)
{
    table.clear();
    // Takes every code from eTypKabo to eTypDispq, so it relies on those codes being consecutive;
    // the result is always 1.
    for (int nCode = eTypKabo; nCode <= eTypDispq; ++nCode)
    {
        CTyp typ;
        typ.Build(nCode);
        table.push_back(typ);
    }
    return 1;
}

void CMngr::FitIoToType(CCard& card)
{
    const CTyp typ(card.m_strTyp);
    TSeen seenIn{};
    TSeen seenOut{};
    std::vector<CCard::CIo> kept;
    for (const CCard::CIo& io : card.m_arrIo)
    {
        bool bKeep = false;
        if (io.m_cTyp == 'E')
            bKeep = TakePosition(io, typ.m_nInOffs, typ.m_nInCount, seenIn);
        else if (io.m_cTyp == 'A')
            bKeep = TakePosition(io, typ.m_nOutOffs, typ.m_nOutCount, seenOut);
        if (bKeep)
            kept.push_back(io);
    }
    card.m_arrIo = std::move(kept);
    AppendMissing(card, typ, 'E', typ.m_nInOffs, typ.m_nInCount, typ.m_arrIn, seenIn);
    AppendMissing(card, typ, 'A', typ.m_nOutOffs, typ.m_nOutCount, typ.m_arrOut, seenOut);
}

void CMngr::ChangeType(CCard& card, const CString& strTyp)
{
    const CTyp oldTyp(card.m_strTyp);
    const CTyp newTyp(strTyp);
    const auto ruleName = [&](char cTyp, int nPos) {
        CString text;
        text.Format("%s-%c%d", card.m_strSnr.GetString(), cTyp, nPos);
        return text;
    };
    for (CCard::CIo& io : card.m_arrIo)
    {
        if (io.m_cTyp != 'E' && io.m_cTyp != 'A')
            continue;
        const bool bIn = io.m_cTyp == 'E';
        // For example, with serial 0000011 and an input offset that changes from 0 to 2, row
        // number 5 moves from position 5 to 3, and "0000011-E5" becomes "0000011-E3". Names the
        // user changed do not match the rule and stay as they are.
        const int nOldPos = io.m_nNr - (bIn ? oldTyp.m_nInOffs : oldTyp.m_nOutOffs);
        const int nNewPos = io.m_nNr - (bIn ? newTyp.m_nInOffs : newTyp.m_nOutOffs);
        // A row the fit drops keeps its name.
        if (nNewPos >= 1 && nNewPos <= (bIn ? newTyp.m_nInCount : newTyp.m_nOutCount) &&
            io.m_strBez == ruleName(io.m_cTyp, nOldPos))
            io.m_strBez = ruleName(io.m_cTyp, nNewPos);
    }
    // The type must be set first, because FitIoToType builds the type from card.m_strTyp.
    card.m_strTyp = strTyp;
    FitIoToType(card);
}

} // namespace NMldr
