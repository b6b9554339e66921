// What the objects of the BACnet list stand for (the row of a BI or BO, the marker of a BV) and
// the descriptions they show, export and send.
#include "editors/bacnet_db.h"
#include "editors/bacnet_mngr.h"
#include "project/io_find.h"
#include "project/io_rename.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace NBACnetDb
{

bool IsOwnDescription(const CString& strDescr)
{
    return strDescr.GetLength() >= c_nDescrMin;
}

CString IoDescription(const CString& strStored, const CString& strModTyp, const CString& strModSnr, char cKind,
                      long nNr)
{
    if (IsOwnDescription(strStored))
        return strStored;
    const char* pszWhat = "digital output";
    if (cKind == 'E')
        pszWhat = nNr == 3 && (strModTyp == "Tirl" || strModTyp == "Rusk") ? "current detector" : "digital input";
    CString text;
    text.Format("%s QMB/%s %s-%c%ld", pszWhat, strModTyp.GetString(), strModSnr.GetString(), cKind, nNr);
    return text;
}

CString IoDescription(const TIoRow& row, char cKind)
{
    return IoDescription(row.strDescr, row.strModTyp, row.strModSnr, cKind, row.nNr);
}

namespace
{

constexpr char c_szFlagPrefix[] = "general purpose flag ";

// A description of the marker's own: not shorter than 5 characters, and not the text a place
// gives ("general purpose flag 3"), which a stored list may have left in it.
bool IsOwnMarkerText(const CString& strDescr)
{
    if (!IsOwnDescription(strDescr))
        return false;
    const std::string& text = strDescr.Str();
    const std::size_t nPrefix = sizeof c_szFlagPrefix - 1;
    return text.size() <= nPrefix || text.compare(0, nPrefix, c_szFlagPrefix) != 0 ||
           !std::all_of(text.begin() + static_cast<std::ptrdiff_t>(nPrefix), text.end(),
                        [](char ch) { return ch >= '0' && ch <= '9'; });
}

} // namespace

CString MarkerDescription(const TMarkerValue& marker)
{
    if (IsOwnMarkerText(marker.strDescr))
        return marker.strDescr;
    CString text;
    text.Format("%s%d", c_szFlagPrefix, marker.nPos);
    return text;
}

TObject MarkerObject(const TMarkerValue& marker)
{
    return TObject{CBACnetMngr::eBinaryValue,
                   c_nSystemFlags + marker.nPos,
                   marker.strName,
                   MarkerDescription(marker),
                   marker.nPos,
                   0,
                   CBACnetMngr::eIoValue};
}

void TakeOverMarkerTexts(const std::vector<TListed>& list)
{
    // The markers by identifier, as identifiers compare; one held twice is no one's. A text a
    // marker has as its own is that marker's: the BV of another may show it only because an
    // older version moved the names of the BVs without their descriptions.
    std::map<std::string, const TMarkerValue*> byName;
    std::set<std::string> owned;
    const std::vector<TMarkerValue> markers = ReadMarkerValues();
    for (const TMarkerValue& marker : markers)
    {
        if (const auto [it, bNew] = byName.emplace(NMldr::IoNameClashKey(marker.strName), &marker); !bNew)
            it->second = nullptr;
        if (IsOwnMarkerText(marker.strDescr))
            owned.insert(marker.strDescr.Str());
    }
    for (const TListed& obj : list)
    {
        if (!IsMarkerValue(obj) || !IsOwnMarkerText(obj.strDescr) || owned.count(obj.strDescr.Str()) != 0)
            continue;
        const auto it = byName.find(NMldr::IoNameClashKey(obj.strName));
        if (it == byName.end() || !it->second || IsOwnMarkerText(it->second->strDescr))
            continue;
        Db()->Execute("UPDATE MelderEA SET BACobjectDesc = ? WHERE MelderEAID = ?",
                      CDaoParams{obj.strDescr, Long(it->second->nId)});
        owned.insert(obj.strDescr.Str());
        it->second = nullptr;
    }
}

void TakeOverMarkerTexts()
{
    TakeOverMarkerTexts(ReadList());
}

namespace
{

// Every input and output by record id, its module's type, serial and bus position as far as it
// has a module.
std::map<long, TIoRow> ReadAllIoRows()
{
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot,
            (std::string("SELECT ") + c_szIoRowFields +
             " FROM MelderEA LEFT JOIN MelderS ON MelderS.MelderSNr = MelderEA.MelderSnr WHERE MelderEA.Typ = ? OR "
             "MelderEA.Typ = ?")
                .c_str(),
            CDaoParams{"E", "A"});
    std::map<long, TIoRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        TIoRow row = IoRowFields(rs);
        const long nId = row.nId;
        rows.emplace(nId, std::move(row));
    }
    return rows;
}

// Whether the row the name finds is of the object's kind: an input for a BI, an output for a BO.
bool IsOfKind(const NMldr::CIoRef* pRef, int nType)
{
    return pRef && pRef->cTyp == RowKind(nType);
}

} // namespace

CObjectRows CObjectRows::Read()
{
    CObjectRows rows;
    rows.m_rows = ReadRowsByInstance();
    rows.m_markers = ReadMarkerValues();
    rows.m_byId = ReadAllIoRows();
    rows.m_names = NMldr::CIoFinder::ReadAll(Db());
    return rows;
}

const TIoRow* SoleCarrier(const TRowsByInstance& rows, const TListed& obj)
{
    if (!IsIoObject(obj) || obj.nInst == 0)
        return nullptr;
    const auto it = rows.find({obj.nType, obj.nInst});
    return it != rows.end() && it->second.size() == 1 ? &it->second.front() : nullptr;
}

const TIoRow* CObjectRows::IoRow(const TListed& obj) const
{
    if (!IsIoObject(obj))
        return nullptr;
    if (obj.nInst != 0 && m_rows.count({obj.nType, obj.nInst}) != 0)
        return SoleCarrier(m_rows, obj);
    // No row on the bus carries the instance (its module is off the bus, or the list was made
    // otherwise): the row of the object's kind that its name finds.
    if (const NMldr::CIoRef* pRef = m_names.Lookup(obj.strName); IsOfKind(pRef, obj.nType))
        if (const auto it = m_byId.find(pRef->nId); it != m_byId.end())
            return &it->second;
    return nullptr;
}

const TMarkerValue* CObjectRows::Marker(const TListed& obj) const
{
    if (!IsMarkerValue(obj) || obj.nBus < 1 || static_cast<std::size_t>(obj.nBus) > m_markers.size())
        return nullptr;
    return &m_markers[static_cast<std::size_t>(obj.nBus - 1)];
}

long CObjectRows::RowId(const TListed& obj) const
{
    if (const TIoRow* pRow = IoRow(obj))
        return pRow->nId;
    const TMarkerValue* pMarker = Marker(obj);
    return pMarker ? pMarker->nId : 0;
}

CString CObjectRows::Description(const TListed& obj) const
{
    if (const TIoRow* pRow = IoRow(obj))
        return IoDescription(*pRow, RowKind(obj.nType));
    const TMarkerValue* pMarker = Marker(obj);
    return pMarker ? MarkerDescription(*pMarker) : obj.strDescr;
}

bool ReadIoRowOfObject(long nObjectId, TIoRow& row)
{
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT bac_Type,bac_Inst,bac_Name FROM BACnet_Objekte WHERE bac_Id = ?",
            CDaoParams{Long(nObjectId)});
    if (rs.IsEOF())
        return false;
    TListed obj;
    obj.nType = static_cast<int>(rs.GetFieldValue(0).ToLong());
    obj.nInst = rs.GetFieldValue(1).ToLong();
    obj.strName = rs.GetFieldValue(2).ToText();
    rs.Close();
    if (!IsIoObject(obj))
        return false;
    const char cKind = RowKind(obj.nType);
    std::vector<TIoRow> rows = obj.nInst == 0 ? std::vector<TIoRow>() : ReadIoRowsOfInstance(cKind, obj.nInst);
    rows.erase(std::remove_if(rows.begin(), rows.end(), [cKind](const TIoRow& r) { return !HasObject(r, cKind); }),
               rows.end());
    if (!rows.empty())
    {
        if (rows.size() != 1)
            return false;
        row = rows.front();
        return true;
    }
    // As CObjectRows::IoRow: the row of the object's kind that its name finds.
    const NMldr::CIoFinder names = NMldr::CIoFinder::ReadFor(Db(), obj.strName);
    const NMldr::CIoRef* pRef = names.Lookup(obj.strName);
    if (!IsOfKind(pRef, obj.nType))
        return false;
    CDaoRecordset io(Db());
    io.Open(dbOpenSnapshot, "SELECT MelderEAID,Value,BACalarmVal FROM MelderEA WHERE MelderEAID = ?",
            CDaoParams{Long(pRef->nId)});
    if (io.IsEOF())
        return false;
    row = TIoRow();
    row.nId = io.GetFieldValue(0).ToLong();
    row.bValue = io.GetFieldValue(1).ToBool();
    row.bAlarm = io.GetFieldValue(2).ToBool();
    return true;
}

} // namespace NBACnetDb
