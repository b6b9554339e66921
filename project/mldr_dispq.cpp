// The display-module table: load, save, reconciliation with the modules.
#include "project/mldr_dispq.h"

#include "platform/base/msgbox.h"
#include "platform/db/sqlite_util.h"
#include "project/mldr_mngr.h"
#include "project/mldr_sql.h"
#include "project/mldr_typ.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace NMldr
{

using namespace NSql;

namespace
{

const char c_szDispqColumns[] =
    "SELECT Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,MelderType,Active FROM "
    "DISPQ_Zuordnung";

struct TModule
{
    int nBus = 0;
    bool bDispq = false;
};

std::vector<int> Range(int nFirst, int nLast)
{
    std::vector<int> ios;
    for (int n = nFirst; n <= nLast; ++n)
        ios.push_back(n);
    return ios;
}

// The row a channel shows of a module of this type: kind letter and number.
std::pair<char, int> DispqPoint(const CString& strTyp, int nIo)
{
    switch (CTyp::CodeFromName(strTyp))
    {
    case eTypDuvo:
        return nIo <= 2 ? std::pair('E', nIo) : std::pair('A', nIo - 2);
    case eTypPelwen:
        return {'A', nIo};
    default:
        return {'E', nIo};
    }
}

void Execute(const std::string& strSql, const CDaoParams& params)
{
    Db()->Execute(strSql.c_str(), params);
}

// A channel that shows nothing, as the table in memory is saved.
const char c_szFreeChannel[] = "MelderSnr = '0000000', MelderBusNr = 0, MelderEAID = 0, MelderType = '', Active = 0";

} // namespace

std::vector<int> DispqIos(const CString& strTyp)
{
    switch (CTyp::CodeFromName(strTyp))
    {
    case eTypTirl:
    case eTypRusk:
        return {1};
    case eTypTirlo:
        return {1, 3};
    case eTypKabo:
    case eTypDuvo:
        return Range(1, 4);
    case eTypPelzan:
    case eTypPelwen:
        return Range(1, 24);
    default:
        return {};
    }
}

void CDispqRow::Clear()
{
    *this = CDispqRow();
}

void CMngr::ClearDispqTable()
{
    for (CDispqRow& row : m_dispq)
        row.Clear();
}

BOOL CMngr::LoadDispqTable(bool bTellLeftOut)
{
    CDaoRecordset rs(Db());
    try
    {
        // The displays on the bus first, in bus order; those off the bus (0) after them.
        rs.Open(dbOpenSnapshot, (std::string(c_szDispqColumns) + " ORDER BY DISPQBusNr <= 0, DISPQBusNr, Id").c_str());
    }
    catch (const CDaoException&)
    {
        return FALSE;
    }
    // Assignments deleted from the table must not stay in memory.
    ClearDispqTable();
    int nDisplay = 0;
    int nPrevBus = 0;
    // A display on the bus is one bus position. One off the bus keeps its rows under its serial
    // (bus position 0: no record for the unit) until it is found on the bus again.
    std::set<int> onBus;
    std::map<int, int> offBus; // serial -> display counter
    bool bLeftOut = false;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const int nBus = Long(rs, "DISPQBusNr");
        const int nSnr = static_cast<int>(SnrNumber(Text(rs, "DISPQSnr")));
        int nRow = 0;
        if (nBus > 0)
        {
            if (nBus != nPrevBus)
            {
                ++nDisplay;
                nPrevBus = nBus;
            }
            onBus.insert(nSnr);
            nRow = nDisplay;
        }
        else
        {
            // Rows of a display that has rows on the bus as well are older: those on the bus count.
            if (nSnr <= 0 || onBus.count(nSnr) != 0)
                continue;
            const auto [it, bNew] = offBus.emplace(nSnr, nDisplay + 1);
            if (bNew)
                ++nDisplay;
            nRow = it->second;
        }
        const int nChannel = Long(rs, "DISPQ_Channel");
        if (nSnr <= 0 || nChannel == 0)
            continue;
        const int nIo = Long(rs, "MelderEAID");
        if (nRow > c_nDispqRows || nChannel < 1 || nChannel > CDispqRow::c_nChannels || nIo < 0 || nIo > c_nDispqMaxIo)
        {
            bLeftOut = true;
            continue;
        }
        CDispqRow& row = m_dispq[static_cast<std::size_t>(nRow - 1)];
        const std::size_t c = static_cast<std::size_t>(nChannel - 1);
        row.m_nSnr = nSnr;
        row.m_nBus = std::max(nBus, 0);
        row.m_nMldrSnr[c] = static_cast<int>(SnrNumber(Text(rs, "MelderSnr")));
        row.m_strMldrTyp[c] = Text(rs, "MelderType");
        row.m_nChannel[c] = DispqWord(Long(rs, "MelderBusNr"), nIo, Long(rs, "Active") != 0);
    }
    if (bLeftOut && bTellLeftOut)
    {
        CString text;
        text.Format("Die Zuordnung der Anzeigemodule (DISPQ) enthält Einträge, die nicht übernommen werden "
                    "können: mehr als %d Anzeigemodule, ein Kanal außerhalb 1 bis %d oder eine E/A-Nummer über %d.\n"
                    "Diese Einträge wurden übergangen.",
                    c_nDispqRows, CDispqRow::c_nChannels, c_nDispqMaxIo);
        NPlat::MessageBox(nullptr, text, "Warnung", MB_ICONWARNING | MB_OK);
    }
    return bLeftOut ? FALSE : TRUE;
}

BOOL CMngr::SaveDispqTable(int* pnRow)
{
    if (pnRow)
        *pnRow = -1;
    CDbTrans trans(g_pDbManager);
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MAX(Id) FROM DISPQ_Zuordnung");
    LONG nMaxId = rs.GetFieldValue(0).ToLong();
    rs.Close();
    // The stored rows by serial (as SameSnr compares) and channel, read once: a lookup per
    // channel would scan the table for every channel. The first in the table's order counts.
    std::map<std::pair<std::string, LONG>, LONG> stored;
    rs.Open(dbOpenSnapshot, "SELECT Id,DISPQSnr,DISPQ_Channel FROM DISPQ_Zuordnung ORDER BY rowid");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const COleVariant snr = rs.GetFieldValue(1), channel = rs.GetFieldValue(2);
        if (!snr.IsNull() && !channel.IsNull())
            stored.emplace(std::pair(SnrKey(snr.ToText()), channel.ToLong()), rs.GetFieldValue(0).ToLong());
    }
    rs.Close();
    const std::string strSql = std::string(c_szDispqColumns) + " WHERE Id = ?";
    for (std::size_t r = 0; r < m_dispq.size(); ++r)
    {
        const CDispqRow& row = m_dispq[r];
        if (row.m_nSnr == 0)
            continue;
        if (pnRow)
            *pnRow = static_cast<int>(r);
        const CString strSnr = SnrText(row.m_nSnr);
        for (int c = 0; c < CDispqRow::c_nChannels; ++c)
        {
            const std::size_t i = static_cast<std::size_t>(c);
            const DWORD nWord = row.m_nChannel[i];
            const auto key = std::pair(SnrKey(strSnr), static_cast<LONG>(c + 1));
            const auto found = stored.find(key);
            if (found != stored.end())
            {
                rs.Open(dbOpenDynaset, strSql.c_str(), {COleVariant(found->second)});
                rs.Edit();
            }
            else
            {
                rs.Open(dbOpenDynaset, strSql.c_str(), {COleVariant(LONG{0})});
                rs.AddNew();
                rs.SetFieldValue("Id", COleVariant(++nMaxId));
                stored.emplace(key, nMaxId);
            }
            rs.SetFieldValue("DISPQBusNr", COleVariant(static_cast<LONG>(row.m_nBus)));
            rs.SetFieldValue("DISPQSnr", strSnr);
            rs.SetFieldValue("DISPQ_Channel", COleVariant(static_cast<LONG>(c + 1)));
            rs.SetFieldValue("MelderSnr", SnrText(row.m_nMldrSnr[i]));
            rs.SetFieldValue("MelderBusNr", COleVariant(static_cast<LONG>(DispqBus(nWord))));
            rs.SetFieldValue("MelderEAID", COleVariant(static_cast<LONG>(DispqIo(nWord))));
            rs.SetFieldValue("MelderType", row.m_strMldrTyp[i]);
            rs.SetFieldValue("Active", COleVariant(static_cast<LONG>(DispqActive(nWord) ? 1 : 0)));
            rs.Update();
            rs.Close();
        }
    }
    if (pnRow)
        *pnRow = -1;
    trans.Commit();
    return TRUE;
}

BOOL CMngr::SyncDispqTable(int* pnRow)
{
    std::map<int, TModule> modules;
    {
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderTyp,MelderBus,MelderBenutzt FROM MelderS ORDER BY MelderBus");
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            // A serial that is no number would match every free channel.
            const int nSnr = static_cast<int>(SnrNumber(Text(rs, "MelderSNr")));
            if (nSnr > 0)
                modules[nSnr] = {static_cast<int>(Long(rs, "MelderBus")),
                                 CTyp::CodeFromName(Text(rs, "MelderTyp")) == eTypDispq};
        }
    }
    bool bChanged = false;
    // A display off the bus keeps its row (bus position 0) and takes its position back when it is
    // found again; its channels follow the modules they show meanwhile.
    for (CDispqRow& row : m_dispq)
    {
        if (row.m_nSnr == 0)
            continue;
        const auto display = modules.find(row.m_nSnr);
        if (display != modules.end() && display->second.bDispq && row.m_nBus != display->second.nBus)
        {
            row.m_nBus = display->second.nBus;
            bChanged = true;
        }
        for (std::size_t c = 0; c < row.m_nChannel.size(); ++c)
        {
            const auto module = modules.find(row.m_nMldrSnr[c]);
            if (module == modules.end() || module->second.bDispq)
                continue;
            const int nBus = module->second.nBus;
            if (DispqBus(row.m_nChannel[c]) == (nBus & static_cast<int>(c_nDispqBusMask)))
                continue;
            row.m_nChannel[c] = (row.m_nChannel[c] & ~c_nDispqBusMask) | (static_cast<DWORD>(nBus) & c_nDispqBusMask);
            bChanged = true;
        }
    }
    if (!bChanged)
        return TRUE;
    // In bus order, the displays off the bus after those on it, as a load leaves them.
    const auto key = [](const CDispqRow& row) {
        return std::pair(row.m_nSnr == 0 ? 2 : row.m_nBus == 0 ? 1 : 0, row.m_nBus);
    };
    std::stable_sort(m_dispq.begin(), m_dispq.end(),
                     [&](const CDispqRow& a, const CDispqRow& b) { return key(a) < key(b); });
    SaveDispqTable(pnRow);
    return TRUE;
}

void CMngr::DispqFollowSnr(const CString& strOld, const CString& strNew)
{
    if (strOld.IsEmpty() || SameSnr(strOld, strNew))
        return;
    for (const char* pszColumn : {"MelderSnr", "DISPQSnr"})
    {
        CDaoParams params{strNew};
        Execute(std::string("UPDATE DISPQ_Zuordnung SET ") + pszColumn + " = ? WHERE " +
                    SnrIs(pszColumn, strOld, params),
                params);
    }
}

void CMngr::DispqFollowType(const CString& strSnr, const CString& strTyp)
{
    if (strSnr.IsEmpty())
        return;
    if (CTyp::CodeFromName(strTyp) != eTypDispq)
    {
        CDaoParams params;
        Execute("DELETE FROM DISPQ_Zuordnung WHERE " + SnrIs("DISPQSnr", strSnr, params), params);
    }
    // Each channel showing the module keeps the row it shows, under the number the new type
    // gives it, or becomes free.
    std::vector<std::pair<LONG, int>> channels; // id, new I/O number (0: free)
    {
        CDaoParams params;
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot,
                ("SELECT Id,MelderEAID,MelderType FROM DISPQ_Zuordnung WHERE " + SnrIs("MelderSnr", strSnr, params))
                    .c_str(),
                params);
        const std::vector<int> ios = DispqIos(strTyp);
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            const auto point = DispqPoint(Text(rs, "MelderType"), Long(rs, "MelderEAID"));
            const auto same =
                std::find_if(ios.begin(), ios.end(), [&](int nIo) { return DispqPoint(strTyp, nIo) == point; });
            channels.emplace_back(Long(rs, "Id"), same == ios.end() ? 0 : *same);
        }
    }
    for (const auto& [nId, nIo] : channels)
    {
        if (nIo == 0)
            Execute(std::string("UPDATE DISPQ_Zuordnung SET ") + c_szFreeChannel + " WHERE Id = ?", {COleVariant(nId)});
        else
            Execute("UPDATE DISPQ_Zuordnung SET MelderEAID = ?, MelderType = ? WHERE Id = ?",
                    {COleVariant(static_cast<LONG>(nIo)), strTyp, COleVariant(nId)});
    }
}

void CMngr::DispqForget(const CString& strSnr)
{
    if (strSnr.IsEmpty())
        return;
    CDaoParams own;
    Execute("DELETE FROM DISPQ_Zuordnung WHERE " + SnrIs("DISPQSnr", strSnr, own), own);
    CDaoParams shown;
    Execute(std::string("UPDATE DISPQ_Zuordnung SET ") + c_szFreeChannel + " WHERE " +
                SnrIs("MelderSnr", strSnr, shown),
            shown);
}

void CMngr::ForgetDispqModule(int nSnr)
{
    for (CDispqRow& row : m_dispq)
    {
        if (row.m_nSnr == nSnr)
        {
            row.Clear();
            continue;
        }
        for (std::size_t c = 0; c < row.m_nChannel.size(); ++c)
            if (row.m_nMldrSnr[c] == nSnr)
            {
                row.m_nChannel[c] = 0;
                row.m_nMldrSnr[c] = 0;
                row.m_strMldrTyp[c].Empty();
            }
    }
    // The rows stay in bus order without gaps, as a load leaves them.
    std::stable_partition(m_dispq.begin(), m_dispq.end(), [](const CDispqRow& row) { return row.m_nSnr != 0; });
}

} // namespace NMldr
