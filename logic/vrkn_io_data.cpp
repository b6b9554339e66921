/*
 * Reads the module table and the input, output and marker table once, on the first call of any
 * public method, and answers every later question from in-memory lookups: rows by id, modules by
 * folded serial number and by bus position, inputs and outputs by (serial, kind, number), and
 * markers by number with a count. Names go through m_finder, so a name that points at several rows
 * can raise CIoTwinsExcp from any name lookup. GetIoPosition reaches the data through
 * ReadIoByName. GetUnlinkedOutputNames is the one method that also queries the link outputs anew
 * on each call.
 */
#include "logic/vrkn_io_data.h"

#include "framework/dbmanager.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{

CDaoDatabase* Database()
{
    return g_pDbManager->GetDatabase();
}

// Folded as the database folds text for its no-case comparison, so two serial numbers match here
// exactly when the database would count them equal.
std::string Fold(const CString& strText)
{
    return NSqlite::FoldNoCase(strText.Str());
}

char Kind(const CString& strTyp)
{
    // An empty type gives 0, which is neither 'E', 'A' nor 'M'.
    return strTyp.IsEmpty() ? 0 : static_cast<char>(strTyp.Str()[0]);
}

} // namespace

void CVrknIoData::Load()
{
    // The flag is set before the reads, so every later call returns at once.
    if (m_bLoaded)
        return;
    m_bLoaded = true;
    CDaoRecordset modules(Database());
    modules.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderBus FROM MelderS");
    for (; !modules.IsEOF(); modules.MoveNext())
    {
        const std::string snr = Fold(modules.GetFieldValue(0).ToText());
        // Only the low 16 bits are kept: for example 65541 gives bus 5.
        const int nBus = modules.GetFieldValue(1).ToLong() & 0xFFFF;
        // When two modules fold to one serial number, only the first keeps a bus position, and
        // only that one is listed under its bus for IoAtBus.
        if (m_buses.emplace(snr, nBus).second)
            m_busModules.emplace(nBus, snr);
    }
    CDaoRecordset rows(Database());
    rows.Open(dbOpenSnapshot, "SELECT Bez,MelderSnr,Typ,Nr,EABenutzt,MelderEAID FROM MelderEA");
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        CRow row;
        const COleVariant bez = rows.GetFieldValue(0);
        row.strBez = bez.ToText();
        row.strSnr = rows.GetFieldValue(1).ToText();
        row.strTyp = rows.GetFieldValue(2).ToText();
        row.nNr = rows.GetFieldValue(3).ToLong();
        row.bUsed = rows.GetFieldValue(4).ToBool() ? TRUE : FALSE;
        row.nId = rows.GetFieldValue(5).ToLong();
        const char cKind = Kind(row.strTyp);
        if (cKind == 'M')
        {
            // Counts the markers of each number and keeps the id of the first; MarkerByNr answers
            // only when the count is 1, so two rows with number 7 give null.
            auto& marker = m_markers[row.nNr];
            if (++marker.first == 1)
                marker.second = row.nId;
        }
        else
            m_points.try_emplace({Fold(row.strSnr), cKind, row.nNr}, row.nId);
        // A row with a null name cannot be found by name, but it stays reachable by id, by bus
        // position and by marker number.
        if (!bez.IsNull())
            m_finder.Add(NMldr::CIoRef{row.nId, row.strBez, cKind, row.nNr, cKind == 'M' ? CString() : row.strSnr});
        // The row is moved only after its fields have gone into the finder.
        m_rows.emplace(row.nId, std::move(row));
    }
}

const NMldr::CIoFinder& CVrknIoData::Rows()
{
    Load();
    return m_finder;
}

BOOL CVrknIoData::ReadIoByName(const CString& strName, CRow& row)
{
    Load();
    const NMldr::CIoRef* pFound = m_finder.Find(strName);
    if (!pFound)
        return FALSE;
    // Every id in the finder came from the same loop that filled m_rows, so at() finds it.
    row = m_rows.at(pFound->nId);
    return TRUE;
}

bool CVrknIoData::SameRow(const CString& strA, const CString& strB)
{
    Load();
    const NMldr::CIoRef* pA = m_finder.Find(strA);
    const NMldr::CIoRef* pB = m_finder.Find(strB);
    // When either name finds a row, the names match only if both find the same one. When neither
    // finds a row, the texts themselves are compared.
    return pA || pB ? pA == pB : strA == strB;
}

BOOL CVrknIoData::GetBusBySnr(const CString& strSnr, int& nBus)
{
    Load();
    auto it = m_buses.find(Fold(strSnr));
    if (it == m_buses.end())
        return FALSE;
    nBus = it->second;
    return TRUE;
}

BOOL CVrknIoData::GetIoPosition(const CString& strName, NVkPrg::CIoPos& pos)
{
    CRow row;
    if (!ReadIoByName(strName, row))
        return FALSE;
    NVkPrg::CIoPos found;
    found.cKind = Kind(row.strTyp);
    found.nNr = row.nNr;
    // Markers need no module. For an input or output whose module serial is unknown, the call
    // fails and pos is left untouched, because the result is built in found first.
    if ((found.cKind == 'E' || found.cKind == 'A') && !GetBusBySnr(row.strSnr, found.nBus))
        return FALSE;
    pos = found;
    return TRUE;
}

const CVrknIoData::CRow* CVrknIoData::IoAtBus(int nBus, char cKind, int nNr)
{
    Load();
    // A multimap keeps equal keys in insertion order, so the modules at a bus are tried in read
    // order and the first that has the point wins.
    auto [first, last] = m_busModules.equal_range(nBus);
    for (auto it = first; it != last; ++it)
        if (auto point = m_points.find({it->second, cKind, nNr}); point != m_points.end())
            return &m_rows.at(point->second);
    return nullptr;
}

const CVrknIoData::CRow* CVrknIoData::MarkerByNr(int nNr)
{
    Load();
    auto it = m_markers.find(nNr);
    return it == m_markers.end() || it->second.first != 1 ? nullptr : &m_rows.at(it->second.second);
}

void CVrknIoData::GetUnlinkedOutputNames(CStringArray& names)
{
    Load();
    names.RemoveAll();
    std::unordered_set<LONG> linked;
    CDaoRecordset outs(Database());
    outs.Open(dbOpenSnapshot, "SELECT vko_OutKn,vk_Kn FROM vkoF_VrknAusg LEFT JOIN vkF_Vrkn ON vk_Id = vko_VkId");
    for (; !outs.IsEOF(); outs.MoveNext())
    {
        // A keyword as written is the word, as the compiler reads it.
        const CString strName = outs.GetFieldValue(0).ToText();
        // A keyword output is skipped before the lookup, so its text is never resolved as an
        // identifier.
        if (NVkPrg::IsKeyword(strName))
            continue;
        try
        {
            if (const NMldr::CIoRef* pRow = m_finder.Find(strName))
                linked.insert(pRow->nId);
        }
        catch (const NMldr::CIoTwinsExcp& e)
        {
            // The same exception is raised again, with the name of the link that holds the output
            // put in front of it.
            throw NMldr::CIoTwinsExcp("Verknüpfung '" + outs.GetFieldValue(1).ToText() +
                                      "': " + e.GetText().ToCString());
        }
    }
    std::vector<CString> unlinked;
    for (const NMldr::CIoRef& row : m_finder.Rows())
        if (row.cTyp != 'E' && !linked.count(row.nId))
            unlinked.push_back(row.strBez);
    // In the database's order of texts, so that the program comes out the same on every run.
    std::stable_sort(unlinked.begin(), unlinked.end(),
                     [](const CString& a, const CString& b) { return NSqlite::CompareNoCase(a.Str(), b.Str()) < 0; });
    for (const CString& strBez : unlinked)
        names.Add(strBez);
}
