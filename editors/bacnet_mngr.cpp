// The BACnet object list: its card, the fixed objects, the rebuild and the append.
#include "editors/bacnet_mngr.h"

#include "editors/bacnet_db.h"
#include "editors/zntr_area.h"
#include "framework/dbmanager.h"
#include "platform/base/msgbox.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <utility>

using namespace NBACnetDb;

CBACnetMngr* g_pBACnetMngr = nullptr;

namespace NBACnetDb
{

CDaoDatabase* Db()
{
    return g_pDbManager->GetDatabase();
}

// Each statement costs its preparation and the layer's check of the written keys: rows go
// some dozens at a time.
constexpr int c_nBatchRows = 50;

CRowBatch::CRowBatch(std::string strHead, std::string strTail, int nColumns)
    : m_strHead(std::move(strHead)), m_strTail(std::move(strTail)), m_strRow("(?")
{
    for (int n = 1; n < nColumns; ++n)
        m_strRow += ",?";
    m_strRow += ")";
}

void CRowBatch::Add(std::initializer_list<COleVariant> values)
{
    for (const COleVariant& value : values)
        m_params.Add(value);
    if (++m_nRows == c_nBatchRows)
        Flush();
}

void CRowBatch::Flush()
{
    if (m_nRows == 0)
        return;
    std::string strSql = m_strHead;
    for (int n = 0; n < m_nRows; ++n)
        strSql += (n ? "," : "") + m_strRow;
    strSql += m_strTail;
    m_nRows = 0;
    const CDaoParams params = std::move(m_params);
    m_params = CDaoParams();
    Db()->Execute(strSql.c_str(), params);
}

CObjectWriter::CObjectWriter(int nFirstId)
    : m_nNextId(nFirstId), m_batch("INSERT INTO BACnet_Objekte (bac_Id,bac_Type,bac_Inst,bac_Name,bac_Description,"
                                   "bac_BusNr,bac_IONr,bac_IOtype,bac_AlarmV,bac_DefV) VALUES ",
                                   "", 10)
{
}

void CObjectWriter::Add(const TObject& obj)
{
    m_batch.Add({Long(m_nNextId++), Long(obj.nType), Long(obj.nInst), obj.strName, obj.strDescr, Long(obj.nBus),
                 Long(obj.nIoNr), Long(obj.nIoType), Long(obj.nAlarmV), Long(obj.nDefV)});
}

namespace
{

// The rows of the kind bound to the first parameter, with the further condition pszAnd.
std::vector<TIoRow> ReadRows(const char* pszAnd, const CDaoParams& params)
{
    CDaoRecordset rs(Db());
    const std::string strSql = std::string("SELECT ") + c_szIoRowFields +
                               " FROM MelderS INNER JOIN MelderEA ON MelderEA.MelderSnr = MelderS.MelderSNr WHERE "
                               "MelderS.MelderBus <> 0 AND MelderEA.Typ = ?" +
                               pszAnd + " ORDER BY MelderS.MelderBus,MelderS.MelderID,MelderEA.Nr,MelderEA.MelderEAID";
    rs.Open(dbOpenSnapshot, strSql.c_str(), params);
    std::vector<TIoRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back(IoRowFields(rs));
    return rows;
}

CString KindText(char cKind)
{
    return cKind == 'E' ? "E" : "A";
}

} // namespace

const char c_szIoRowFields[] =
    "MelderEA.MelderEAID,MelderEA.Bez,MelderEA.Nr,MelderEA.BACobjectDesc,MelderEA.BACobjectID,MelderS.MelderTyp,"
    "MelderEA.MelderSnr,MelderS.MelderBus,MelderEA.Value,MelderEA.BACalarmVal,MelderEA.BACeventEnable";

TIoRow IoRowFields(CDaoRecordset& rs)
{
    TIoRow row;
    row.nId = rs.GetFieldValue(0).ToLong();
    row.strBez = rs.GetFieldValue(1).ToText();
    row.nNr = rs.GetFieldValue(2).ToLong();
    row.strDescr = rs.GetFieldValue(3).ToText();
    row.nInst = rs.GetFieldValue(4).ToLong();
    row.strModTyp = rs.GetFieldValue(5).ToText();
    row.strModSnr = rs.GetFieldValue(6).ToText();
    row.nBus = rs.GetFieldValue(7).ToLong();
    row.bValue = rs.GetFieldValue(8).ToBool();
    row.bAlarm = rs.GetFieldValue(9).ToBool();
    row.nEvent = static_cast<int>(rs.GetFieldValue(10).ToLong());
    return row;
}

std::vector<TIoRow> ReadIoRows(char cKind)
{
    return ReadRows("", CDaoParams{KindText(cKind)});
}

std::vector<TIoRow> ReadIoRowsOfInstance(char cKind, long nInst)
{
    return ReadRows(" AND MelderEA.BACobjectID = ?", CDaoParams{KindText(cKind), Long(nInst)});
}

void CheckInstance(const TIoRow& row, char cKind, long nInst)
{
    if (nInst >= 1 && nInst <= CBACnetMngr::c_nMaxInstance)
        return;
    CString text;
    text.Format("Für %s '%s' wäre die BACnet-Instanz %ld nötig. Die Zentrale nimmt für %s nur die Instanzen "
                "1 bis %d an.\n\nDie BACnet-Objektliste bleibt unverändert.",
                cKind == 'E' ? "den Eingang" : "den Ausgang", row.strBez.GetString(), nInst,
                cKind == 'E' ? "Eingänge (BI)" : "Ausgänge (BO)", CBACnetMngr::c_nMaxInstance);
    throw CInstanceRefused{text};
}

} // namespace NBACnetDb

namespace
{

// The rows that get a new object: instance, description, all event-enable bits.
class CRowObjects
{
  public:
    void Give(const TIoRow& row, long nInst, const CString& strDescr)
    {
        m_batch.Add({Long(row.nId), Long(nInst), strDescr});
    }
    void Flush()
    {
        m_batch.Flush();
    }

  private:
    CRowBatch m_batch{"UPDATE MelderEA SET BACeventEnable = " + std::to_string(CBACnetMngr::c_nEventEnableAll) +
                          ", BACobjectID = v.column2, BACobjectDesc = v.column3 FROM (VALUES ",
                      ") AS v WHERE MelderEA.MelderEAID = v.column1", 3};
};

void AddIoObject(CObjectWriter& writer, const TIoRow& row, char cKind, long nInst, const CString& strDescr)
{
    const bool bInput = cKind == 'E';
    writer.Add({bInput ? CBACnetMngr::eBinaryInput : CBACnetMngr::eBinaryOutput, nInst, row.strBez, strDescr, row.nBus,
                row.nNr, bInput ? CBACnetMngr::eIoInput : CBACnetMngr::eIoOutput, 1, 1});
}

// A row's first object: the instance checked, the row given its object, the object added.
void AddNewObject(CObjectWriter& writer, CRowObjects& rowObjects, const TIoRow& row, char cKind, long nInst)
{
    CheckInstance(row, cKind, nInst);
    const CString strDescr = IoDescription(row, cKind);
    rowObjects.Give(row, nInst, strDescr);
    AddIoObject(writer, row, cKind, nInst, strDescr);
}

// BV 1 to 5 for the system flags, then one BV per marker.
void AddValues(CObjectWriter& writer)
{
    static const char* const s_flags[][2] = {
        {"SYSTEM_ERROR", "error flag, system not in operation !"},
        {"RINGBUS_ERROR", "error flag, error on the ringbus !"},
        {"EXTERNAL flag", "external access enabled for digital outputs"},
        {"CLEAR_ALL_EXTERNAL_Flags", "used to clear all overriden flags"},
        {"MAINTENANCE flag", "internal flag, maintenance of the flaps running"},
    };
    static_assert(std::size(s_flags) == c_nSystemFlags);
    long nInst = 0;
    for (const auto& flag : s_flags)
        writer.Add({CBACnetMngr::eBinaryValue, ++nInst, flag[0], flag[1], 0, 0, CBACnetMngr::eIoValue, 0, 0});
    for (const TMarkerValue& marker : ReadMarkerValues())
        writer.Add(MarkerObject(marker));
    writer.Flush();
}

void Reassign(CBACnetMngr& mngr)
{
    TakeOverMarkerTexts();
    mngr.InitObjectTable();
    CObjectWriter writer(CBACnetMngr::c_nFixedObjects + 1);
    CRowObjects rowObjects;
    for (char cKind : {'E', 'A'})
    {
        long nInst = 0;
        for (const TIoRow& row : ReadIoRows(cKind))
        {
            if (HasObject(row, cKind))
                AddNewObject(writer, rowObjects, row, cKind, ++nInst);
        }
    }
    rowObjects.Flush();
    AddValues(writer);
}

// The highest instance of the kind that any row carries, on the bus or off it, within what the
// table can carry: new instances come after it, so that a module off the bus for a while finds
// its instances free when it comes back.
long HighestCarried(char cKind)
{
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MAX(BACobjectID) FROM MelderEA WHERE Typ = ? AND BACobjectID <= ?",
            CDaoParams{cKind == 'E' ? "E" : "A", Long(CBACnetMngr::c_nMaxInstance)});
    return rs.IsEOF() ? 0 : std::max(0L, static_cast<long>(rs.GetFieldValue(0).ToLong()));
}

// Of the rows that carry one instance, the one that keeps it: the row the list has its object
// for, by name, else by place; else the first in bus order.
const TIoRow* Keeper(const std::vector<const TIoRow*>& carriers, const TListed* pObj)
{
    if (pObj)
    {
        for (const TIoRow* pRow : carriers)
            if (pRow->strBez == pObj->strName)
                return pRow;
        for (const TIoRow* pRow : carriers)
            if (pRow->nBus == pObj->nBus && pRow->nNr == pObj->nIoNr)
                return pRow;
    }
    return carriers.front();
}

// Rows that came back to an instance another row keeps: their new instance alone is written,
// their event-enable bits and description stay theirs.
class CRowInstances
{
  public:
    void Give(const TIoRow& row, long nInst)
    {
        m_batch.Add({Long(row.nId), Long(nInst)});
    }
    void Flush()
    {
        m_batch.Flush();
    }

  private:
    CRowBatch m_batch{"UPDATE MelderEA SET BACobjectID = v.column2 FROM (VALUES ",
                      ") AS v WHERE MelderEA.MelderEAID = v.column1", 2};
};

// Whether an input or output carries an instance, on the bus or off it.
bool AnyInstanceCarried()
{
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT COUNT(*) FROM MelderEA WHERE (Typ = ? OR Typ = ?) AND BACobjectID <> 0",
            CDaoParams{"E", "A"});
    return rs.GetFieldValue(0).ToLong() != 0;
}

void Append(CBACnetMngr& mngr, std::vector<CString>& given)
{
    const std::vector<TListed> list = ReadList();
    // The list is built anew in bus order only when neither it nor any row has an instance: rows
    // that carry instances keep them, also when the list has lost every BI and BO meanwhile
    // (all modules off the bus for a while), so that a building-management system keeps its
    // addresses.
    if (std::none_of(list.begin(), list.end(), IsIoObject) && !AnyInstanceCarried())
    {
        Reassign(mngr);
        return;
    }
    TakeOverMarkerTexts(list);
    std::map<std::pair<int, long>, TListed> listed;
    for (const TListed& obj : list)
        if (IsIoObject(obj))
            listed.emplace(std::make_pair(obj.nType, obj.nInst), obj);
    Db()->Execute("DELETE FROM BACnet_Objekte WHERE bac_Id > ?", CDaoParams{Long(CBACnetMngr::c_nFixedObjects)});
    CObjectWriter writer(CBACnetMngr::c_nFixedObjects + 1);
    CRowObjects rowObjects;
    CRowInstances rowInstances;
    for (char cKind : {'E', 'A'})
    {
        const int nType = ObjectType(cKind);
        const std::vector<TIoRow> rows = ReadIoRows(cKind);
        std::map<long, std::vector<const TIoRow*>> carried;
        std::vector<const TIoRow*> fresh;
        for (const TIoRow& row : rows)
        {
            if (!HasObject(row, cKind))
                continue;
            if (row.nInst != 0)
                carried[row.nInst].push_back(&row);
            else
                fresh.push_back(&row);
        }
        std::vector<const TIoRow*> kept;
        std::vector<const TIoRow*> moved;
        for (const auto& [nInst, carriers] : carried)
        {
            const auto obj = listed.find({nType, nInst});
            const TIoRow* pKeeper = Keeper(carriers, obj == listed.end() ? nullptr : &obj->second);
            kept.push_back(pKeeper);
            for (const TIoRow* pRow : carriers)
                if (pRow != pKeeper)
                    moved.push_back(pRow);
        }
        // The rows given an instance anew in bus order (they point into rows, which is in bus
        // order), the new rows in record order.
        std::sort(moved.begin(), moved.end());
        std::stable_sort(fresh.begin(), fresh.end(), [](const TIoRow* a, const TIoRow* b) { return a->nId < b->nId; });
        long nHighest = HighestCarried(cKind);
        for (const TIoRow* pRow : kept)
        {
            CheckInstance(*pRow, cKind, pRow->nInst);
            nHighest = std::max(nHighest, pRow->nInst);
            AddIoObject(writer, *pRow, cKind, pRow->nInst, IoDescription(*pRow, cKind));
        }
        for (const TIoRow* pRow : moved)
        {
            const long nInst = ++nHighest;
            CheckInstance(*pRow, cKind, nInst);
            rowInstances.Give(*pRow, nInst);
            AddIoObject(writer, *pRow, cKind, nInst, IoDescription(*pRow, cKind));
            CString text;
            text.Format("%s: %s_%ld statt %s_%ld", RowText(*pRow, cKind).GetString(), cKind == 'E' ? "BI" : "BO", nInst,
                        cKind == 'E' ? "BI" : "BO", pRow->nInst);
            given.push_back(text);
        }
        for (const TIoRow* pRow : fresh)
            AddNewObject(writer, rowObjects, *pRow, cKind, ++nHighest);
    }
    rowObjects.Flush();
    rowInstances.Flush();
    AddValues(writer);
}

// Tells the user which rows got another instance, in a box and in the "UserInfo" log.
void TellGiven(const std::vector<CString>& given)
{
    if (given.empty())
        return;
    CString text = "Diese Ein-/Ausgänge trugen eine BACnet-Instanz, die ein anderer Ein-/Ausgang behält, und haben "
                   "eine neue bekommen:\n\n";
    text += LinesShown(given, 20, ", siehe Benutzerprotokoll)");
    text += "\nBitte übernehmen Sie die neuen Instanzen in die Gebäudeleittechnik und erzeugen Sie die BACnet "
            "EDE Projektdatei neu.";
    for (const CString& line : given)
        NZntrArea::LogUser("BACnet-Instanz neu vergeben: " + line);
    AfxMessageBox(text, MB_OK | MB_ICONWARNING);
}

// Runs a change of the list in one transaction; a refused instance ends it with a box and
// leaves the list as it was.
BOOL InOneTransaction(const std::function<void()>& change)
{
    try
    {
        CDbTrans trans(g_pDbManager);
        change();
        trans.Commit();
        return TRUE;
    }
    catch (const CInstanceRefused& refused)
    {
        AfxMessageBox(refused.strText, MB_OK | MB_ICONERROR);
        return FALSE;
    }
}

} // namespace

void CBACnetCard::Clear()
{
    m_nId = 0;
    m_strName.Empty();
    m_bUsed = TRUE;
    m_nNr = 0;
    m_bAlarm = FALSE;
}

void CBACnetCard::CopyFrom(const NMr::CCard&)
{
}

BOOL CBACnetCard::IsEqual(const NMr::CCard&) const
{
    return TRUE;
}

CBACnetMngr::CBACnetMngr() : NMr::CMngr(&m_card)
{
    m_strTable = "BACnet_Objekte";
    CBACnetMngr::SetKind();
    CBACnetMngr::OnNewCard(0);
}

CBACnetMngr::~CBACnetMngr() = default;

void CBACnetMngr::SetKind()
{
    m_nKind = NMr::eKindBACnet;
}

BOOL CBACnetMngr::OnNewCard(int nId)
{
    m_card.Clear();
    m_card.m_nId = nId;
    return TRUE;
}

void CBACnetMngr::InitObjectTable()
{
    Db()->Execute("DELETE FROM BACnet_Objekte");
    CObjectWriter writer(1);
    writer.Add({eDevice, 1, "QMT/S-BACnet Zentrale", "Lüftungszentrale XYZ"});
    writer.Add({eNotificationClass, 1, "fire_and_smoke_exhaust_flaps", "event notifications for motorized flaps"});
    writer.Add({eNotificationClass, 2, "QMB_PELZAN_field_bus_modules", "event notifications for QMB/PELZAN modules"});
    writer.Add({eNotificationClass, 3, "QMB_Kabo_field_bus_modules", "event notifications for QMB/Kabo modules"});
    writer.Add({eNotificationClass, 4, "internal flags", "event notifications for the internal flags"});
    for (int n = 1; n <= 6; ++n)
    {
        CString strName;
        CString strDescr;
        strName.Format("general purpose events_%d", n);
        strDescr.Format("event notifications group -%d-", n);
        writer.Add({eNotificationClass, 4 + n, strName, strDescr});
    }
    writer.Flush();
}

BOOL CBACnetMngr::OnReassignObjects()
{
    return InOneTransaction([this] { Reassign(*this); });
}

BOOL CBACnetMngr::OnAddNewObjects(CString* pstrGiven)
{
    std::vector<CString> given;
    if (!InOneTransaction([this, &given] {
            given.clear();
            Append(*this, given);
        }))
        return FALSE;
    TellGiven(given);
    if (pstrGiven)
    {
        pstrGiven->Empty();
        for (const CString& line : given)
            *pstrGiven += line + "\r\n";
    }
    return TRUE;
}
