// The BACnet object table for the central unit: 5 bytes per BI and BO object in list order.
#include "editors/bacnet_db.h"
#include "editors/bacnet_mngr.h"
#include "editors/zntr_area.h"
#include "framework/dbmanager.h"
#include "platform/base/msgbox.h"
#include "project/io_find.h"

#include <string>
#include <unordered_map>
#include <vector>

using namespace NBACnetDb;
using namespace NZntrArea;

namespace
{

// What a record takes from the input or output row of its object.
struct TAlarm
{
    bool bAlarm = false;
    long nEventEnable = 0;
};

// Byte 0: instance bits 8 to 11, the alarm value (bit 4), event-enable bits 0 to 2 (bits 5 to 7).
// Byte 1: instance bits 0 to 7. Byte 2: the type, 0x20 for a BI, 0x40 for a BO. Byte 3: bus
// position bits 8 and 9, I/O number in bits 2 to 7. Byte 4: bus position bits 0 to 7.
void PutObjectRecord(TTable& table, int nType, long nInst, int nBus, int nIoNr, const TAlarm& alarm)
{
    const bool bInput = nType == CBACnetMngr::eBinaryInput;
    table.push_back(
        static_cast<BYTE>(((nInst >> 8) & 0x0F) | (alarm.bAlarm ? 0x10 : 0) | ((alarm.nEventEnable << 5) & 0xE0)));
    table.push_back(static_cast<BYTE>(nInst));
    table.push_back(static_cast<BYTE>(nType | (bInput ? 0x20 : 0x40)));
    table.push_back(static_cast<BYTE>((nBus >> 8) | (nIoNr << 2)));
    table.push_back(static_cast<BYTE>(nBus));
}

// The alarm value and event-enable bits of the rows, found by their identifiers.
struct TAlarms
{
    NMldr::CIoFinder rows;
    std::unordered_map<LONG, TAlarm> byId;
};

TAlarms ReadAlarms()
{
    TAlarms alarms;
    alarms.rows = NMldr::CIoFinder::ReadAll(Db());
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, "SELECT MelderEAID,BACalarmVal,BACeventEnable FROM MelderEA");
    for (; !rs.IsEOF(); rs.MoveNext())
        alarms.byId.emplace(rs.GetFieldValue(0).ToLong(),
                            TAlarm{rs.GetFieldValue(1).ToBool(), static_cast<long>(rs.GetFieldValue(2).ToLong())});
    return alarms;
}

// A list that no longer publishes each instance for the point its row carries is not sent: the
// unit would drive or report another point than the EDE file names for the instance. False,
// with a box that names the misfits and asks for a rebuild.
bool Fits()
{
    const std::vector<CString> misfits = ListMisfits();
    if (misfits.empty())
        return true;
    CString text = "Die BACnet-Objektliste passt nicht mehr zu den Ein- und Ausgängen der Melder:\n\n";
    text += LinesShown(misfits, 12);
    text += "\nDie Objektliste wurde nicht an die Zentrale gesendet.\n\n";
    text += c_szRebuildAdvice;
    AfxMessageBox(text, MB_OK | MB_ICONERROR);
    CString strLog;
    strLog.Format("Tabelle der BACnet Objekte nicht gesendet, die Objektliste passt nicht zu den Meldern (%zu "
                  "Abweichungen)...",
                  misfits.size());
    LogUser(strLog);
    return false;
}

} // namespace

BOOL CBACnetMngr::OnUplObjectList()
{
    IZntrEdit* pZntr = GetZntrEdit();
    if (!pZntr || !Fits())
        return FALSE;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot,
            "SELECT bac_Type,bac_Inst,bac_BusNr,bac_IONr,bac_Name FROM BACnet_Objekte WHERE "
            "bac_Type = ? OR bac_Type = ? ORDER BY bac_Id",
            CDaoParams{Long(eBinaryInput), Long(eBinaryOutput)});
    const TAlarms alarms = rs.IsEOF() ? TAlarms() : ReadAlarms();
    TTable table;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const int nType = static_cast<int>(rs.GetFieldValue(0).ToLong());
        const long nInst = rs.GetFieldValue(1).ToLong();
        const CString strName = rs.GetFieldValue(4).ToText();
        // The record has 12 bits for the instance: a larger one would address another object.
        if (nInst < 0 || nInst > c_nMaxInstance)
        {
            CString text;
            text.Format("Das BACnet-Objekt '%s' hat die Instanz %ld. Die Zentrale nimmt nur die Instanzen 0 bis %d "
                        "an.\n\nDie Objektliste wurde nicht gesendet.",
                        strName.GetString(), nInst, c_nMaxInstance);
            AfxMessageBox(text, MB_OK | MB_ICONERROR);
            CString strLog;
            strLog.Format("Tabelle der BACnet Objekte nicht gesendet, Instanz %ld über %d...", nInst, c_nMaxInstance);
            LogUser(strLog);
            return FALSE;
        }
        // An object whose name finds no row any more raises no alarm; one whose name points at
        // several rows would take another's: the list is not sent.
        const NMldr::CIoRef* pRow = nullptr;
        try
        {
            pRow = alarms.rows.Find(strName);
        }
        catch (const NMldr::CIoTwinsExcp& e)
        {
            AfxMessageBox("Das BACnet-Objekt '" + strName + "': " + e.GetText().ToCString() +
                              "\n\nDie Objektliste wurde nicht gesendet.",
                          MB_OK | MB_ICONERROR);
            LogUser("Tabelle der BACnet Objekte nicht gesendet, ein Objektname passt zu mehreren Ein-/Ausgängen...");
            return FALSE;
        }
        const auto alarm = pRow ? alarms.byId.find(pRow->nId) : alarms.byId.end();
        PutObjectRecord(table, nType, nInst, static_cast<int>(rs.GetFieldValue(2).ToLong()),
                        static_cast<int>(rs.GetFieldValue(3).ToLong()),
                        alarm != alarms.byId.end() ? alarm->second : TAlarm());
    }
    if (!CanTakeTable(*pZntr, IZntrEdit::eTableBacnet, "die BACnet-Objektliste") ||
        !FitsArea(table, "der BACnet-Objekte"))
        return FALSE;
    pZntr->QueueTable(IZntrEdit::eTableBacnet, table, true);
    CString strLog;
    strLog.Format("Tabelle der BACnet Objekte an BACnet-Zentrale gesendet ( Grösse: %zu byte )...", table.size());
    LogUser(strLog);
    return TRUE;
}
