// The BACnet object list kept in step with the settings, the markers and the identifiers.
#include "editors/bacnet_db.h"
#include "editors/bacnet_mngr.h"
#include "framework/dbmanager.h"
#include "project/io_rename.h"
#include "project/prop_card.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

using namespace NBACnetDb;

namespace
{

void Rename(const TListed& obj, const CString& strName)
{
    if (obj.strName != strName)
        Db()->Execute("UPDATE BACnet_Objekte SET bac_Name = ? WHERE bac_Id = ?", CDaoParams{strName, Long(obj.nId)});
}

// The marker BVs: new markers get a BV after the last object; each BV is named after the marker
// whose number its bus position holds.
void RefreshMarkers(std::vector<TListed>& list)
{
    long nHighestBv = 0;
    int nMarkerBvs = 0;
    for (const TListed& obj : list)
        if (obj.nType == CBACnetMngr::eBinaryValue)
        {
            nHighestBv = std::max(nHighestBv, obj.nInst);
            nMarkerBvs += obj.nBus != 0 ? 1 : 0;
        }
    struct TMarker
    {
        CString strName;
        int nNr;
    };
    std::vector<TMarker> markers;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT Bez,nr FROM MelderEA WHERE Typ = ? ORDER BY nr, MelderEAID", CDaoParams{"M"});
    for (; !rs.IsEOF(); rs.MoveNext())
        markers.push_back({rs.GetFieldValue(0).ToText(), static_cast<int>(rs.GetFieldValue(1).ToLong())});
    rs.Close();

    const auto nNumbered = std::count_if(markers.begin(), markers.end(), [](const TMarker& m) { return m.nNr != 0; });
    // An empty list is not extended: the rebuild makes its objects.
    if (!list.empty() && nNumbered > nMarkerBvs)
    {
        CObjectWriter writer(static_cast<int>(list.back().nId) + 1);
        int n = nMarkerBvs;
        for (const TMarker& marker : markers)
        {
            if (marker.nNr <= n)
                continue;
            ++n;
            TObject obj{CBACnetMngr::eBinaryValue, ++nHighestBv, marker.strName, "", n, 0, CBACnetMngr::eIoValue};
            obj.strDescr.Format("general purpose flag %d", n);
            writer.Add(obj);
            list.push_back({list.back().nId + 1, obj.nType, obj.nInst, n, 0, obj.strName});
        }
        writer.Flush();
    }
    // The first BV of each bus position. The system flags have none, and a marker without a
    // number names none of them.
    std::map<int, TListed*> firstBv;
    for (TListed& obj : list)
        if (obj.nType == CBACnetMngr::eBinaryValue && obj.nBus != 0)
            firstBv.emplace(obj.nBus, &obj);
    for (const TMarker& marker : markers)
    {
        const auto it = firstBv.find(marker.nNr);
        if (it == firstBv.end())
            continue;
        Rename(*it->second, marker.strName);
        it->second->strName = marker.strName;
    }
}

// Each BI and BO follows the row that carries its instance: its name, bus position and number
// become the row's, so that the object stays on the row's point when the module moves or the
// row is renamed. An object whose instance no row or several rows carry stays as it is; the
// upload refuses such a list.
void RefreshIoObjects(const std::vector<TListed>& list)
{
    const TRowsByInstance rows = ReadRowsByInstance();
    for (const TListed& obj : list)
    {
        if (!IsIoObject(obj) || obj.nInst == 0)
            continue;
        const auto it = rows.find({obj.nType, obj.nInst});
        if (it == rows.end() || it->second.size() != 1)
            continue;
        const TIoRow& row = it->second.front();
        if (row.strBez != obj.strName || row.nBus != obj.nBus || row.nNr != obj.nIoNr)
            Db()->Execute("UPDATE BACnet_Objekte SET bac_Name = ?, bac_BusNr = ?, bac_IONr = ? WHERE bac_Id = ?",
                          CDaoParams{row.strBez, Long(row.nBus), Long(row.nNr), Long(obj.nId)});
    }
}

} // namespace

void CBACnetMngr::OnRefreshObjects()
{
    CDbTrans trans(g_pDbManager);
    std::vector<TListed> list = ReadList();
    const CPropCard& prop = GetLivePropCard();
    Db()->Execute("UPDATE BACnet_Objekte SET bac_Name = ?, bac_Description = ? WHERE bac_Type = ?",
                  CDaoParams{prop.m_bac.m_strDeviceName, prop.m_bac.m_strDeviceDescr, Long(eDevice)});
    RefreshMarkers(list);
    RefreshIoObjects(list);
    trans.Commit();
}

void CBACnetMngr::OnRefreshBusPos()
{
    CDbTrans trans(g_pDbManager);
    const std::vector<TListed> list = ReadList();
    std::unordered_map<std::string, std::string> snrByName;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT Bez,MelderSnr FROM MelderEA ORDER BY MelderEAID");
    for (; !rs.IsEOF(); rs.MoveNext())
        snrByName.emplace(NMldr::IoNameKey(rs.GetFieldValue(0).ToText()), rs.GetFieldValue(1).ToText().Str());
    rs.Close();
    std::unordered_map<std::string, int> busBySnr;
    rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderBus FROM MelderS ORDER BY MelderID");
    for (; !rs.IsEOF(); rs.MoveNext())
        busBySnr.emplace(rs.GetFieldValue(0).ToText().Str(), static_cast<int>(rs.GetFieldValue(1).ToLong()));
    rs.Close();
    for (const TListed& obj : list)
    {
        if (!IsIoObject(obj))
            continue;
        const auto row = snrByName.find(NMldr::IoNameKey(obj.strName));
        const auto module = row == snrByName.end() ? busBySnr.end() : busBySnr.find(row->second);
        if (module != busBySnr.end() && module->second != obj.nBus)
            Db()->Execute("UPDATE BACnet_Objekte SET bac_BusNr = ? WHERE bac_Id = ?",
                          CDaoParams{Long(module->second), Long(obj.nId)});
    }
    trans.Commit();
}
