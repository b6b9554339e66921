// The display-module table: the module manager's 50 assignment rows of 38 bytes.
#include "editors/zntr_area.h"
#include "editors/zntr_tables.h"
#include "framework/dbmanager.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"
#include "project/mldr_mngr.h"
#include "project/mldr_snr.h"
#include "project/mldr_typ.h"

using namespace NZntrArea;

namespace
{

constexpr int c_nRecordSize = 38;
// The whole table is c_nDispqRows records back to back; with the header's 50 rows that is 50 × 38
// = 1900 bytes.
constexpr int c_nTableSize = NMldr::c_nDispqRows * c_nRecordSize;

// Appends one row's record at the table's end, so a record's offset comes only from the row's
// place in m_dispq.
void PutRecord(TTable& table, const NMldr::CDispqRow& row)
{
    if (!row.IsUsed())
    {
        // An unused row still takes its full 38 bytes, all zero, so every later record keeps its
        // fixed offset in the table.
        table.insert(table.end(), c_nRecordSize, 0);
        return;
    }
    // Channel words come first, then the bus as a word and the serial as a long; their byte order
    // is whatever PutWord and PutLong write.
    for (DWORD nWord : row.m_nChannel)
        PutWord(table, nWord);
    PutWord(table, static_cast<DWORD>(row.m_nBus));
    PutLong(table, static_cast<DWORD>(row.m_nSnr));
}

// The listing: one line per stored channel, the display module named on its first line.
void WriteListing(CListing& listing)
{
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    // The rows are sorted by Id, and the display column is filled only where the serial differs
    // from the row before, so a module whose rows are not consecutive by Id is named again.
    rs.Open(dbOpenSnapshot, "SELECT Id,DISPQBusNr,DISPQSnr,DISPQ_Channel,MelderSnr,MelderBusNr,MelderEAID,"
                            "MelderType,Active FROM DISPQ_Zuordnung ORDER BY Id");
    // Without assignment rows no header is written and Write is never called.
    if (rs.IsEOF())
        return;
    listing.Line("  QMB/DISPQ    Kanal  I/O-Modul            I/O-Nr");
    listing.Line(CString('-', 49));
    CString strPrevSnr;
    // bFirst makes the first row name its display whatever strPrevSnr holds.
    for (bool bFirst = true; !rs.IsEOF(); rs.MoveNext(), bFirst = false)
    {
        const CString strSnr = rs.GetFieldValue("DISPQSnr").ToText();
        // Fourteen blanks match the named column, which is the 7-character serial, " BP", three
        // bus digits and a space, so the channel column lines up for bus numbers up to 999.
        CString strDisplay(' ', 14);
        // One display whatever digits its rows keep.
        if (bFirst || !NMldr::SameSnr(strSnr, strPrevSnr))
            strDisplay.Format("%s BP%03ld ", Padded(NMldr::SnrShown(strSnr), 7).GetString(),
                              static_cast<long>(rs.GetFieldValue("DISPQBusNr").ToLong()));
        strPrevSnr = strSnr;
        const long nChannel = rs.GetFieldValue("DISPQ_Channel").ToLong();
        const long nBus = rs.GetFieldValue("MelderBusNr").ToLong();
        const CString strType = rs.GetFieldValue("MelderType").ToText();
        CString line;
        // A channel is listed as assigned only when it has a nonzero bus and a type name;
        // otherwise it is shown as "frei".
        if (nBus != 0 && !strType.IsEmpty())
        {
            const int nTyp = NMldr::CTyp::CodeFromName(strType);
            long nIo = rs.GetFieldValue("MelderEAID").ToLong();
            // Duvo: 1 and 2 are its inputs, 3 and 4 its outputs 1 and 2.
            const bool bDuvoOut = nTyp == NMldr::eTypDuvo && nIo > 2;
            // For example, EAID 4 on a Duvo becomes output A2, while EAID 2 stays input E2.
            if (bDuvoOut)
                nIo -= 2;
            // "A" marks Duvo outputs and every Pelwen channel, and "E" marks all others.
            line.Format("%s [%02ld]  %s BP%03ld, %s   %s%ld", strDisplay.GetString(), nChannel,
                        Padded(NMldr::SnrShown(rs.GetFieldValue("MelderSnr").ToText()), 7).GetString(), nBus,
                        Padded(strType, 6).GetString(), bDuvoOut || nTyp == NMldr::eTypPelwen ? "A" : "E", nIo);
        }
        else
            line.Format("%s [%02ld]  frei", strDisplay.GetString(), nChannel);
        listing.Line(line);
    }
    listing.Write();
}

} // namespace

// The order is firmware check, then reload of the manager's table, then the listing path, and only
// then the build under the wait cursor.
void OnMldrUplDispqTable(IMldrUplParent* pParent)
{
    IZntrEdit* pZntr = GetZntrEdit();
    if (!pZntr || !g_pDbManager || !g_pMldrMngr)
        return;
    // Older firmware gets only the box: nothing is queued, and the changed flag and the editor
    // stay as they are.
    if (!pZntr->HasFwDispq())
    {
        CString text;
        text.Format("Das Senden der Zuordnungstabelle für QMB/DISPQ Module\nist erst ab der Firmware V%d.%d.%d "
                    "verfügbar !",
                    5, 0, 16);
        NPlat::MessageBox(nullptr, text, "QMT/S Firmware nicht aktuell", MB_OK | MB_ICONSTOP);
        return;
    }
    // The records are packed from m_dispq after these two calls, so they follow the reloaded data
    // rather than what was in memory before.
    g_pMldrMngr->LoadDispqTable();
    g_pMldrMngr->SyncDispqTable();

    CListing listing("DISPQ_Tabelle_");
    // A cancelled dialog builds nothing and leaves the editor open.
    if (!listing.Choose(pParent, "txt", "Textdatei (*.TXT)", false))
        return;
    {
        CWaitParent wait(pParent);
        // This early return skips ClearDispqChanged and OnExit, so the flag stays set and the
        // table can be sent again.
        if (!CanTakeTable(*pZntr, IZntrEdit::eTableDisplay, "die Zuordnungstabelle für DISPQ-Module"))
            return;
        listing.Clear();
        WriteListing(listing);
        TTable table;
        // Every row adds exactly 38 bytes, so reserving c_nTableSize avoids any regrowth.
        table.reserve(c_nTableSize);
        for (const NMldr::CDispqRow& row : g_pMldrMngr->m_dispq)
            PutRecord(table, row);
        pZntr->QueueTable(IZntrEdit::eTableDisplay, table, false);
        CString strLog;
        // The logged size is the fixed table size, which equals what was packed because every row
        // contributes 38 bytes.
        strLog.Format("Tabelle der DISPQ Zuordnung an BACnet-Zentrale gesendet ( Grösse: %ld byte )...",
                      static_cast<long>(c_nTableSize));
        LogUser(strLog);
    }
    // The commissioning passes nullptr, so neither the flag nor the exit applies to it.
    if (pParent)
    {
        // The editor's exit asks to send the table while the flag is set: cleared first, it
        // does not ask again for the table just built.
        pParent->ClearDispqChanged();
        pParent->OnExit();
    }
}
