// The identifier and description tables: one record per row of "MelderEA".
#include "editors/zntr_tables.h"

#include "editors/bacnet_mngr.h"
#include "editors/zntr_area.h"
#include "framework/dbmanager.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"
#include "project/io_find.h"
#include "project/mldr_snr.h"

#include <string>
#include <unordered_map>

using namespace NZntrArea;

namespace
{

// The longest text a record carries.
constexpr int c_nTextMax = 51;
// Tables above this length need firmware 5.0.27.
constexpr DWORD c_nSmallTableMax = 0xFFFF;
constexpr int c_nFwBigTables = 50027;

// The unit that answered in this connection takes tables above 64 KB. Its version stays when
// the link goes; the BACnet flag (5.0.0) goes with it, and the commissioning leaves it alone.
bool HasBigTables(const IZntrEdit& zntr)
{
    return zntr.HasFwBacnet() && zntr.GetFwVersion() >= c_nFwBigTables;
}

const char c_szRowsSql[] = "SELECT MelderEAId,Bez,EaBenutzt,nr,Norm,MelderSNr,Typ FROM MelderEA ORDER BY MelderEAId";
const char c_szListingHead[] =
    "Melder_ID  S/N   EA-Kennung                                                  I/O-Nr used def_Value";
const char c_szTextFilter[] = "Textdateien (*.txt)|*.txt|CSV Dateiformat (*.csv)|*.csv|Alle Dateien (*.*)|*.*|";

// One row of "MelderEA" as the tables read it.
struct TIoRow
{
    LONG nId = 0;
    CString strBez;
    bool bUsed = false;
    LONG nNr = 0;
    LONG nNorm = 0;
    LONG nSnr = 0;
    CString strTyp;
};

TIoRow ReadRow(CDaoRecordset& rs)
{
    TIoRow row;
    row.nId = rs.GetFieldValue(0).ToLong();
    row.strBez = rs.GetFieldValue(1).ToText();
    row.bUsed = rs.GetFieldValue(2).ToBool();
    row.nNr = rs.GetFieldValue(3).ToLong();
    row.nNorm = rs.GetFieldValue(4).ToLong();
    // A serial no module can have is written as none: cut to three bytes it would be another's.
    row.nSnr = NMldr::SnrNumber(rs.GetFieldValue(5).ToText());
    row.strTyp = rs.GetFieldValue(6).ToText();
    return row;
}

// A text with its length byte in front and 0x00 0x0A 0x05 behind it; the length byte counts
// what was copied.
void PutText(TTable& table, const CString& strText)
{
    const std::string bytes = Cp1252Text(strText, c_nTextMax);
    table.push_back(static_cast<BYTE>(bytes.size()));
    table.insert(table.end(), bytes.begin(), bytes.end());
    table.insert(table.end(), {0x00, 0x0A, 0x05});
}

void PutIoNameRecord(TTable& table, const TIoRow& row)
{
    CString strTyp = row.strTyp;
    strTyp.MakeUpper();
    const bool bOutput = strTyp == "A" || strTyp == "O";
    const std::string bytes = Cp1252Text(row.strBez, c_nTextMax);
    table.push_back(static_cast<BYTE>(row.nSnr >> 16));
    table.push_back(static_cast<BYTE>(row.nSnr >> 8));
    table.push_back(static_cast<BYTE>(row.nSnr));
    table.push_back(static_cast<BYTE>((row.nNr & 0xFF) | (bOutput ? 0x80 : 0)));
    table.push_back(static_cast<BYTE>(0x01 | (row.bUsed ? 0x20 : 0) | (row.nNorm > 0 ? 0x40 : 0)));
    table.push_back(static_cast<BYTE>(bytes.size()));
    table.push_back(static_cast<BYTE>(row.nNr));
    table.push_back(static_cast<BYTE>(row.nNr >> 8));
    table.insert(table.end(), bytes.begin(), bytes.end());
    table.insert(table.end(), {0x00, 0x0A, 0x05});
}

// The columns both listings end with: kind and number, used, normal state.
CString ListingTail(const TIoRow& row)
{
    CString text;
    text.Format("%s%02ld %s %ld", row.strTyp.GetString(), static_cast<long>(row.nNr),
                Padded(row.bUsed ? "Ja" : "Nein", 6).GetString(), static_cast<long>(row.nNorm));
    return text;
}

// The descriptions of the BACnet objects by the rows their names find (the first object of a
// row). CIoTwinsExcp for an object whose name points at several rows.
std::unordered_map<LONG, CString> ReadDescriptions()
{
    std::unordered_map<LONG, CString> descr;
    CDaoDatabase* pDb = g_pDbManager->GetDatabase();
    const NMldr::CIoFinder rows = NMldr::CIoFinder::ReadAll(pDb);
    CDaoRecordset rs(pDb);
    rs.Open(dbOpenSnapshot, "SELECT bac_Name,bac_Description FROM BACnet_Objekte ORDER BY bac_Id");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const CString strName = rs.GetFieldValue(0).ToText();
        try
        {
            if (const NMldr::CIoRef* pRow = rows.Find(strName))
                descr.emplace(pRow->nId, rs.GetFieldValue(1).ToText());
        }
        catch (const NMldr::CIoTwinsExcp& e)
        {
            throw NMldr::CIoTwinsExcp("Das BACnet-Objekt '" + strName + "': " + e.GetText().ToCString());
        }
    }
    return descr;
}

// What the two builders do apart: the name of the table in the texts, its listing and record.
struct TRowTable
{
    const char* pszPrefix;  // of the listing's file name
    int nDashes;            // the listing's second line
    const char* pszWhat;    // "Bitte senden Sie ... erneut"
    const char* pszTable;   // "Die Tabelle ... ist zu groß"
    const char* pszLogName; // "Tabelle der ... (%d)"
    ETable eTable;
    bool bSmallGate; // refused above 64 KB before firmware 5.0.27
};

const TRowTable c_ioNames{
    "Melder_EA_Namen_",     97,  "die E/A-Kennungen", "der E/A-Kennungen", "Tabelle der E/A Bezeichner",
    IZntrEdit::eTableIoIds, true};
const TRowTable c_descriptions{"Melder_Description_",
                               101,
                               "die BACnet-Descriptions",
                               "der BACnet-Descriptions",
                               "Tabelle der BACnet-Descriptions",
                               IZntrEdit::eTableDescr,
                               false};

// Builds the table, lists it and queues it, or refuses it with a box and a log line that
// says so. False when the buffer could not take a table now (nothing done).
bool BuildRowTable(IZntrEdit& zntr, const TRowTable& kind, CListing& listing)
{
    if (!CanTakeTable(zntr, kind.eTable, kind.pszWhat))
        return false;
    const bool bDescr = kind.eTable == IZntrEdit::eTableDescr;
    // The objects first follow the rows that carry them and the markers: a row renamed since the
    // list was last brought in step finds its own object, which has the description the object
    // list shows and the EDE file names.
    if (bDescr)
        CBACnetMngr::OnRefreshObjects();
    listing.Clear();
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, c_szRowsSql);
    std::unordered_map<LONG, CString> descriptions;
    try
    {
        if (bDescr && !rs.IsEOF())
            descriptions = ReadDescriptions();
    }
    catch (const NMldr::CIoTwinsExcp& e)
    {
        // A description of one row would go to another.
        AfxMessageBox(e.GetText().ToCString() + "\n\nDie Tabelle " + kind.pszTable + " wurde nicht gesendet.",
                      MB_OK | MB_ICONERROR);
        CString strLog;
        strLog.Format("%s nicht gesendet, ein Objektname passt zu mehreren Ein-/Ausgängen...", kind.pszLogName);
        LogUser(strLog);
        return false;
    }
    TTable table;
    int nCounter = 1;
    if (!rs.IsEOF())
    {
        listing.Line(c_szListingHead);
        listing.Line(CString('-', kind.nDashes));
        for (; !rs.IsEOF(); rs.MoveNext(), ++nCounter)
        {
            const TIoRow row = ReadRow(rs);
            CString line;
            if (bDescr)
            {
                const auto descr = descriptions.find(row.nId);
                const CString strDescr = descr != descriptions.end() ? descr->second : CString();
                line.Format(" %2d %04ld  D%07ld  %s  %s  ", nCounter, static_cast<long>(row.nId),
                            static_cast<long>(row.nSnr), Padded(row.strBez, 60).GetString(),
                            Padded(strDescr, 60).GetString());
                PutText(table, strDescr);
            }
            else
            {
                line.Format(" %04ld  D%07ld  %s  ", static_cast<long>(row.nId), static_cast<long>(row.nSnr),
                            Padded(row.strBez, 60).GetString());
                PutIoNameRecord(table, row);
            }
            listing.Line(line + ListingTail(row));
        }
        listing.Write();
    }

    CString strLog;
    if (!FitsArea(table, kind.pszTable))
        strLog.Format("%s (%d) nicht gesendet, die Tabelle ist zu groß ( Grösse: %zu byte )...", kind.pszLogName,
                      nCounter, table.size());
    else if (kind.bSmallGate && table.size() > c_nSmallTableMax && !HasBigTables(zntr))
    {
        AfxMessageBox("Die E/A-Kennungen können nicht in die Zentrale übertragen werden!\r\n\n"
                      "Kürzen Sie die E/A-Kennungen ein oder aktualisieren Sie die Zentrale",
                      MB_OK | MB_ICONERROR);
        zntr.DropTable(kind.eTable);
        strLog.Format("%s (%d) nicht gesendet, die Zentrale nimmt höchstens %lu byte an ( Grösse: %zu byte )...",
                      kind.pszLogName, nCounter, static_cast<unsigned long>(c_nSmallTableMax), table.size());
    }
    else
    {
        // Without rows nothing is cleared; the pending length becomes 0 all the same.
        zntr.QueueTable(kind.eTable, table, !table.empty());
        strLog.Format("%s (%d) an BACnet-Zentrale gesendet ( Grösse: %zu byte )...", kind.pszLogName, nCounter,
                      table.size());
    }
    LogUser(strLog);
    return true;
}

void RunRowTable(IMldrUplParent* pParent, const TRowTable& kind)
{
    IZntrEdit* pZntr = GetZntrEdit();
    if (!pZntr || !g_pDbManager)
        return;
    CListing listing(kind.pszPrefix);
    if (!listing.Choose(pParent, ".txt", c_szTextFilter, true))
        return;
    bool bBuilt = false;
    {
        CWaitParent wait(pParent);
        bBuilt = BuildRowTable(*pZntr, kind, listing);
    }
    // The editor stays open when the table could not be built now, so it can be sent again.
    if (pParent && bBuilt)
        pParent->OnExit();
}

} // namespace

void OnMldrUplEAKennung(IMldrUplParent* pParent)
{
    RunRowTable(pParent, c_ioNames);
}

void OnMldrUplDescription(IMldrUplParent* pParent)
{
    RunRowTable(pParent, c_descriptions);
}
