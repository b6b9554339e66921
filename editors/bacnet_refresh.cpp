// The BACnet object list kept in step with the settings, the markers and the identifiers.
#include "editors/bacnet_db.h"
#include "editors/bacnet_mngr.h"
#include "framework/dbmanager.h"
#include "project/io_find.h"
#include "project/prop_card.h"

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

using namespace NBACnetDb;

namespace
{

// The marker BVs as the rebuild makes them (NBACnetDb::MarkerObject), each marker once: the BV
// at a marker's place takes its name, instance and description (which goes with the marker), a
// marker without one gets a BV after the last object, and the BVs of places no marker has any
// more (a marker deleted) go. The other fields of a BV stay.
void RefreshMarkers(const std::vector<TListed>& list)
{
    // An empty list is not extended: the rebuild makes its objects.
    if (list.empty())
        return;
    std::map<int, const TListed*> byPos;
    std::vector<long> gone;
    for (const TListed& obj : list)
        if (obj.nType == CBACnetMngr::eBinaryValue && obj.nBus != 0 && !byPos.emplace(obj.nBus, &obj).second)
            gone.push_back(obj.nId);
    CObjectWriter writer(static_cast<int>(list.back().nId) + 1);
    for (const TMarkerValue& marker : ReadMarkerValues())
    {
        const TObject value = MarkerObject(marker);
        const auto it = byPos.find(marker.nPos);
        if (it == byPos.end())
        {
            writer.Add(value);
            continue;
        }
        const TListed& obj = *it->second;
        if (obj.strName != value.strName || obj.nInst != value.nInst || obj.strDescr != value.strDescr)
            Db()->Execute("UPDATE BACnet_Objekte SET bac_Name = ?, bac_Inst = ?, bac_Description = ? WHERE bac_Id = ?",
                          CDaoParams{value.strName, Long(value.nInst), value.strDescr, Long(obj.nId)});
        byPos.erase(it);
    }
    writer.Flush();
    for (const auto& entry : byPos)
        gone.push_back(entry.second->nId);
    for (long nId : gone)
        Db()->Execute("DELETE FROM BACnet_Objekte WHERE bac_Id = ?", CDaoParams{Long(nId)});
}

// Each BI and BO follows the row that carries its instance: its name, bus position, number and
// description become the row's, so that the object stays on the row's point when the module
// moves or the row is renamed, and describes it as the row does. An object whose instance no
// row or several rows carry stays as it is; the upload refuses such a list.
void RefreshIoObjects(const std::vector<TListed>& list)
{
    const TRowsByInstance rows = ReadRowsByInstance();
    for (const TListed& obj : list)
    {
        const TIoRow* pRow = SoleCarrier(rows, obj);
        if (!pRow)
            continue;
        const CString strDescr = IoDescription(*pRow, RowKind(obj.nType));
        if (pRow->strBez != obj.strName || pRow->nBus != obj.nBus || pRow->nNr != obj.nIoNr || strDescr != obj.strDescr)
            Db()->Execute("UPDATE BACnet_Objekte SET bac_Name = ?, bac_BusNr = ?, bac_IONr = ?, bac_Description = ? "
                          "WHERE bac_Id = ?",
                          CDaoParams{pRow->strBez, Long(pRow->nBus), Long(pRow->nNr), strDescr, Long(obj.nId)});
    }
}

} // namespace

void CBACnetMngr::OnRefreshObjects()
{
    CDbTrans trans(g_pDbManager);
    const std::vector<TListed> list = ReadList();
    const CPropCard& prop = GetLivePropCard();
    Db()->Execute("UPDATE BACnet_Objekte SET bac_Name = ?, bac_Description = ? WHERE bac_Type = ?",
                  CDaoParams{prop.m_bac.m_strDeviceName, prop.m_bac.m_strDeviceDescr, Long(eDevice)});
    TakeOverMarkerTexts(list);
    RefreshMarkers(list);
    RefreshIoObjects(list);
    trans.Commit();
}

void CBACnetMngr::OnRefreshBusPos()
{
    CDbTrans trans(g_pDbManager);
    const std::vector<TListed> list = ReadList();
    // The module of the row an object's name finds; an object whose name points at several rows
    // keeps its bus position.
    const NMldr::CIoFinder rows = NMldr::CIoFinder::ReadAll(Db());
    CDaoRecordset rs(Db());
    std::unordered_map<std::string, int> busBySnr;
    rs.Open(dbOpenSnapshot, "SELECT MelderSNr,MelderBus FROM MelderS ORDER BY MelderID");
    for (; !rs.IsEOF(); rs.MoveNext())
        busBySnr.emplace(rs.GetFieldValue(0).ToText().Str(), static_cast<int>(rs.GetFieldValue(1).ToLong()));
    rs.Close();
    for (const TListed& obj : list)
    {
        if (!IsIoObject(obj))
            continue;
        const NMldr::CIoRef* pRow = rows.Lookup(obj.strName);
        const auto module = pRow ? busBySnr.find(pRow->strSnr.Str()) : busBySnr.end();
        if (module != busBySnr.end() && module->second != obj.nBus)
            Db()->Execute("UPDATE BACnet_Objekte SET bac_BusNr = ? WHERE bac_Id = ?",
                          CDaoParams{Long(module->second), Long(obj.nId)});
    }
    trans.Commit();
}
