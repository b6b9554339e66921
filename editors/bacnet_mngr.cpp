// The BACnet object list: its card, the fixed objects, the rebuild and the append.
#include "editors/bacnet_mngr.h"

#include "editors/bacnet_db.h"
#include "framework/dbmanager.h"
#include "platform/base/msgbox.h"

#include <algorithm>
#include <functional>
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

std::vector<TIoRow> ReadIoRows(char cKind)
{
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot,
            "SELECT MelderEA.MelderEAID,MelderEA.Bez,MelderEA.Nr,MelderEA.BACobjectDesc,MelderEA.BACobjectID,"
            "MelderS.MelderTyp,MelderS.MelderSNr,MelderS.MelderBus FROM MelderS INNER JOIN MelderEA ON "
            "MelderEA.MelderSnr = MelderS.MelderSNr WHERE MelderS.MelderBus <> 0 AND MelderEA.Typ = ? "
            "ORDER BY MelderS.MelderBus,MelderS.MelderID,MelderEA.Nr,MelderEA.MelderEAID",
            CDaoParams{cKind == 'E' ? "E" : "A"});
    std::vector<TIoRow> rows;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        TIoRow& row = rows.emplace_back();
        row.nId = rs.GetFieldValue(0).ToLong();
        row.strBez = rs.GetFieldValue(1).ToText();
        row.nNr = rs.GetFieldValue(2).ToLong();
        row.strDescr = rs.GetFieldValue(3).ToText();
        row.nInst = rs.GetFieldValue(4).ToLong();
        row.strModTyp = rs.GetFieldValue(5).ToText();
        row.strModSnr = rs.GetFieldValue(6).ToText();
        row.nBus = rs.GetFieldValue(7).ToLong();
    }
    return rows;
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

// The description of a row's object: the stored one from 5 characters on, else one made from
// the module and the row.
CString Description(const TIoRow& row, char cKind)
{
    if (row.strDescr.GetLength() >= 5)
        return row.strDescr;
    const char* pszWhat = "digital output";
    if (cKind == 'E')
        pszWhat =
            row.nNr == 3 && (row.strModTyp == "Tirl" || row.strModTyp == "Rusk") ? "current detector" : "digital input";
    CString text;
    text.Format("%s QMB/%s %s-%c%d", pszWhat, row.strModTyp.GetString(), row.strModSnr.GetString(), cKind, row.nNr);
    return text;
}

// The inputs of a display module above the second have no object.
bool HasNoObject(const TIoRow& row, char cKind)
{
    return cKind == 'E' && row.strModTyp == "DISPQ" && row.nNr > 2;
}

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
    const CString strDescr = Description(row, cKind);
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
    long nInst = 0;
    for (const auto& flag : s_flags)
        writer.Add({CBACnetMngr::eBinaryValue, ++nInst, flag[0], flag[1], 0, 0, CBACnetMngr::eIoValue, 0, 0});
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderEAID,Bez,nr FROM MelderEA WHERE Typ = ? ORDER BY MelderEAId",
            CDaoParams{"M"});
    for (int k = 1; !rs.IsEOF(); rs.MoveNext(), ++k)
    {
        CString strDescr;
        strDescr.Format("general purpose flag %d", k);
        writer.Add({CBACnetMngr::eBinaryValue, ++nInst, rs.GetFieldValue(1).ToText(), strDescr, k, 0,
                    CBACnetMngr::eIoValue, 0, 0});
    }
    writer.Flush();
}

void Reassign(CBACnetMngr& mngr)
{
    mngr.InitObjectTable();
    CObjectWriter writer(CBACnetMngr::c_nFixedObjects + 1);
    CRowObjects rowObjects;
    for (char cKind : {'E', 'A'})
    {
        long nInst = 0;
        for (const TIoRow& row : ReadIoRows(cKind))
        {
            if (!HasNoObject(row, cKind))
                AddNewObject(writer, rowObjects, row, cKind, ++nInst);
        }
    }
    rowObjects.Flush();
    AddValues(writer);
}

void Append(CBACnetMngr& mngr)
{
    {
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, "SELECT COUNT(*) FROM BACnet_Objekte WHERE bac_Type = ? OR bac_Type = ?",
                CDaoParams{Long(CBACnetMngr::eBinaryInput), Long(CBACnetMngr::eBinaryOutput)});
        if (rs.GetFieldValue(0).ToLong() == 0)
        {
            rs.Close();
            Reassign(mngr);
            return;
        }
    }
    Db()->Execute("DELETE FROM BACnet_Objekte WHERE bac_Id > ?", CDaoParams{Long(CBACnetMngr::c_nFixedObjects)});
    CObjectWriter writer(CBACnetMngr::c_nFixedObjects + 1);
    CRowObjects rowObjects;
    for (char cKind : {'E', 'A'})
    {
        std::vector<TIoRow> kept;
        std::vector<TIoRow> fresh;
        for (const TIoRow& row : ReadIoRows(cKind))
        {
            if (row.nInst != 0)
                kept.push_back(row);
            else if (!HasNoObject(row, cKind))
                fresh.push_back(row);
        }
        std::stable_sort(kept.begin(), kept.end(), [](const TIoRow& a, const TIoRow& b) {
            return a.nInst != b.nInst ? a.nInst < b.nInst : a.nId < b.nId;
        });
        std::stable_sort(fresh.begin(), fresh.end(), [](const TIoRow& a, const TIoRow& b) { return a.nId < b.nId; });
        long nHighest = 0;
        for (const TIoRow& row : kept)
        {
            CheckInstance(row, cKind, row.nInst);
            nHighest = std::max(nHighest, row.nInst);
            AddIoObject(writer, row, cKind, row.nInst, Description(row, cKind));
        }
        for (const TIoRow& row : fresh)
            AddNewObject(writer, rowObjects, row, cKind, ++nHighest);
    }
    rowObjects.Flush();
    AddValues(writer);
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

BOOL CBACnetMngr::OnAddNewObjects()
{
    return InOneTransaction([this] { Append(*this); });
}
