// The external-protocol numbering and the tables for the central unit: duplicate checks, the
// 3964R data words and MODBUS register numbers, the two tables with their upload, and the I/O
// words of the central unit's module slots from the stored rows and back.
#include "framework/excp.h"
#include "project/mldr_mngr.h"
#include "project/mldr_sql.h"
#include "project/mldr_zntr.h"
#include "project/prop_card.h"
#include "project/prop_mngr.h"

#include <algorithm>
#include <functional>

namespace NMldr
{

using namespace NSql;

namespace
{
constexpr int c_nMaxBus = 1000;     // module slots of the central unit
constexpr int c_nMaxAssigned = 999; // numbers above count as not assigned, unless handed out here
constexpr WORD c_nNoModule = 0xFFFF;

COleVariant Number(int n)
{
    return COleVariant(static_cast<LONG>(n));
}

// The first value the query finds is a duplicate: its message.
void ThrowFirstDuplicate(const char* pszSql, const char* pszFormat)
{
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, pszSql);
    if (rs.IsEOF())
        return;
    CString text;
    text.Format(pszFormat, static_cast<int>(rs.GetFieldValue(0).ToLong()));
    rs.Close();
    throw CDuplicateExcp(text);
}

const char* const c_szVdwTwice = "Das Datenwort %d ist mehrfach vorhanden. Prüfen Sie die Melder-Stammdaten.";

struct TNumbered
{
    int nNumber;
    int nBus;
};

// (number, bus position) of the modules the query gives, in its order.
std::vector<TNumbered> ReadNumbers(const char* pszSql)
{
    std::vector<TNumbered> rows;
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, pszSql);
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back(
            {static_cast<int>(rs.GetFieldValue(0).ToLong()), static_cast<int>(rs.GetFieldValue(1).ToLong())});
    return rows;
}

// Numbers the modules on the bus and writes the numbers that change (all of them one-to-one:
// the bus position plus nOneToOne). nHanded is the highest number handed out before; it and
// every number read raise the running maximum, from which the missing numbers are taken.
// Returns the running maximum.
int Renumber(const std::vector<TNumbered>& rows, const char* pszUpdate, int nHanded, bool bOneToOne, int nOneToOne,
             bool bFirstZeroKept)
{
    int nHigh = nHanded;
    for (const TNumbered& r : rows)
        nHigh = std::max(nHigh, r.nNumber);
    bool bZeroGiven = false;
    for (const TNumbered& r : rows)
    {
        if (r.nBus == 0)
            continue;
        int nNew = r.nNumber;
        if (bOneToOne)
            nNew = r.nBus + nOneToOne;
        else if (r.nNumber == 0 && bFirstZeroKept && !bZeroGiven)
            bZeroGiven = true;
        // A number handed out here before stays, also above 999: it is not renumbered again.
        else if (r.nNumber < 1 || (r.nNumber > c_nMaxAssigned && r.nNumber > nHanded))
            nNew = ++nHigh;
        if (bOneToOne || nNew != r.nNumber)
            g_pDbManager->Execute(pszUpdate, {Number(nNew), Number(r.nBus)}, FALSE);
    }
    return nHigh;
}

// Entry i for the number nFirst + i: the bus position - 1 of the module with that number, or
// 0xFFFF. The query gives (number, bus position) in number order; a number below the next one
// expected (shared, or below nFirst) is refused with its text.
std::vector<WORD> NumberTable(const char* pszSql, int nFirst, const std::function<CString(int)>& refusal)
{
    std::vector<WORD> table;
    int nNext = nFirst;
    for (const TNumbered& r : ReadNumbers(pszSql))
    {
        if (r.nNumber < nNext)
            throw NLib::CExcp(refusal(r.nNumber));
        table.resize(table.size() + static_cast<std::size_t>(r.nNumber - nNext), c_nNoModule);
        table.push_back(static_cast<WORD>(r.nBus - 1));
        nNext = r.nNumber + 1;
    }
    return table;
}

// Has the central-unit manager send a table: its command reset, the upload and the protocol's
// parameters (request), then the protocol switch; TRUE when the switch was queued.
BOOL SendTable(const std::function<void(IZntrTables&, const CPropCard::CProt&)>& request)
{
    IZntrTables* pZntr = GetZntrTables();
    if (!pZntr)
        return FALSE;
    const CPropCard::CProt& prot = GetLivePropCard().m_prot;
    pZntr->ResetCmd();
    request(*pZntr, prot);
    return pZntr->SendProtocol(prot.m_nProtId, false) == 0;
}

// The settings row after a change of the live record.
void WriteSettings()
{
    CPropMngr prop;
    prop.OnWrite(GetLivePropCard());
}

// Bit n - 1 of the word for the rows of the module: for each row with a number from 1 to 32,
// bit n - 1 of the input word (kind "E") or of the output word.
struct TIoRow
{
    LONG nId;
    CString strTyp;
    int nNr;
    LONG nNorm;
    LONG nValue;
};

// The rows of the module with the serial, as SameSnr compares (the slot of a module line has
// the unit's seven digits, the module may be stored "105"); a module's rows carry its serial as
// the module has it.
std::vector<TIoRow> ReadIoRows(const CString& strSnr)
{
    std::vector<TIoRow> rows;
    CDaoParams params;
    const std::string strSql = "SELECT MelderEAID,Typ,nr,Norm,Value FROM MelderEA WHERE MelderSnr IN (SELECT "
                               "MelderSNr FROM MelderS WHERE " +
                               SnrIs("MelderSNr", strSnr, params) + ") ORDER BY MelderEAId";
    CDaoRecordset rs(Db());
    rs.Open(dbOpenSnapshot, strSql.c_str(), params);
    for (; !rs.IsEOF(); rs.MoveNext())
        rows.push_back({Long(rs, "MelderEAID"), Text(rs, "Typ"), static_cast<int>(Long(rs, "nr")), Long(rs, "Norm"),
                        Long(rs, "Value")});
    return rows;
}

bool IsIoBit(int nNr)
{
    return nNr >= 1 && nNr <= 32;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Checks

void CMngr::CheckBusDuplicates()
{
    ThrowFirstDuplicate("SELECT MelderBus FROM MelderS WHERE MelderBus <> 0 GROUP BY MelderBus HAVING COUNT(*) > 1",
                        "Die Busposition %d ist mehrfach belegt. Prüfen Sie die Melder-Stammdaten.");
}

void CMngr::CheckVdwDuplicates()
{
    ThrowFirstDuplicate("SELECT MelderVdw FROM MelderS WHERE MelderVdw <> 0 GROUP BY MelderVdw HAVING COUNT(*) > 1",
                        c_szVdwTwice);
}

void CMngr::CheckRegNrDuplicates()
{
    ThrowFirstDuplicate(
        "SELECT MelderRegNr FROM MelderS WHERE MelderRegNr <> 0 GROUP BY MelderRegNr HAVING COUNT(*) > 1",
        "Die Registernummer %d ist mehrfach vorhanden. Prüfen Sie die Melder-Stammdaten.");
}

void CMngr::CheckDuplicates()
{
    CheckBusDuplicates();
    const CPropCard::CProt& prot = GetLivePropCard().m_prot;
    if (prot.Is3964R())
        CheckVdwDuplicates();
    if (prot.IsModbus())
        CheckRegNrDuplicates();
}

// ---------------------------------------------------------------------------------------------
// Numbering

void CMngr::AssignDataWords(BOOL bOneToOne)
{
    CPropCard& prop = GetLivePropCard();
    const int nHigh = Renumber(ReadNumbers("SELECT MelderVdw,MelderBus FROM MelderS ORDER BY MelderBus"),
                               "UPDATE MelderS SET MelderVdw = ? WHERE MelderBus = ?", prop.m_prot.m_nSpsNextVdw,
                               bOneToOne != FALSE, -1, true);
    prop.m_prot.m_nSpsNextVdw = static_cast<WORD>(nHigh);
    WriteSettings();
}

void CMngr::AssignRegisterNumbers(BOOL bOneToOne)
{
    CPropCard& prop = GetLivePropCard();
    const int nHigh =
        Renumber(ReadNumbers("SELECT MelderRegNr,MelderBus FROM MelderS WHERE MelderBus > 0 ORDER BY MelderBus"),
                 "UPDATE MelderS SET MelderRegNr = ? WHERE MelderBus = ?", prop.m_prot.m_nLastRegNr, bOneToOne != FALSE,
                 0, false);
    prop.m_prot.m_nLastRegNr = static_cast<WORD>(nHigh);
    WriteSettings();
}

int CMngr::PrepareDataWords()
{
    if (IZntrTables* pZntr = GetZntrTables())
        pZntr->ReadSignature();
    CheckBusDuplicates();
    CheckVdwDuplicates();
    AssignDataWords(FALSE);
    return 1;
}

int CMngr::PrepareRegisterNumbers()
{
    if (IZntrTables* pZntr = GetZntrTables())
        pZntr->ReadSignature();
    CheckBusDuplicates();
    CheckRegNrDuplicates();
    AssignRegisterNumbers(FALSE);
    return 1;
}

// ---------------------------------------------------------------------------------------------
// The tables for the central unit

BOOL CMngr::SendDataWords()
{
    m_arrVdw.clear();
    m_arrVdw = NumberTable("SELECT MelderVdw,MelderBus FROM MelderS WHERE MelderBus <> 0 ORDER BY MelderVdw, MelderID",
                           0, [](int nVdw) {
                               // Two modules on one data word: the table cannot hold both.
                               CString text;
                               text.Format(c_szVdwTwice, nVdw);
                               return text;
                           });
    return m_arrVdw.empty() || SendTable([](IZntrTables& zntr, const CPropCard::CProt& prot) {
               zntr.SendVdwTable();
               zntr.Send3964rPara(prot.m_nSpsDB, prot.m_nSpsExtDB, prot.m_nSpsErrDB, false);
           });
}

BOOL CMngr::SendRegisterNumbers()
{
    m_arrRegNr.clear();
    m_arrRegNr =
        NumberTable("SELECT MelderRegNr,MelderBus FROM MelderS WHERE MelderBus <> 0 ORDER BY MelderRegNr, MelderID", 1,
                    [](int) { return CString("Falsche Register Nummer !"); });
    return m_arrRegNr.empty() || SendTable([](IZntrTables& zntr, const CPropCard::CProt& prot) {
               zntr.SendRegNrTable();
               zntr.SendModbusPara(prot.m_nModbusSA, prot.m_nModbusRO, false);
           });
}

// ---------------------------------------------------------------------------------------------
// I/O words of the module slots

void CMngr::CreateIOtable()
{
    IZntrTables* pZntr = GetZntrTables();
    if (!pZntr)
        return;
    // The slots reach up to the highest bus position: positions may have gaps.
    int nHighest = 0;
    {
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, "SELECT MelderS.MelderSNr,MelderS.MelderTyp,MelderS.MelderBus,MelderS.BACntfClass "
                                "FROM MelderS ORDER BY MelderS.MelderId");
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            const int nBus = static_cast<int>(Long(rs, "MelderBus"));
            if (nBus < 1 || nBus > c_nMaxBus)
                continue;
            pZntr->SetSlotModule(nBus, Text(rs, "MelderSNr"), Text(rs, "MelderTyp"),
                                 static_cast<int>(Long(rs, "BACntfClass")));
            nHighest = std::max(nHighest, nBus);
        }
    }
    for (int nBus = 1; nBus <= c_nMaxBus; ++nBus)
        pZntr->SetSlotWords(nBus, 0, 0);
    const bool bNorm = GetLivePropCard().m_opt.m_bSynchDef != FALSE;
    for (int nBus = 1; nBus <= nHighest; ++nBus)
    {
        const CString strSnr = pZntr->GetSlotSerial(nBus);
        if (strSnr.IsEmpty())
            continue;
        DWORD nIn = 0;
        DWORD nOut = 0;
        for (const TIoRow& row : ReadIoRows(strSnr))
        {
            if (!IsIoBit(row.nNr) || (row.strTyp != "E" && row.strTyp != "A"))
                continue;
            const bool bOn = bNorm ? row.nNorm != 0 : row.nValue != 0;
            DWORD& word = row.strTyp == "E" ? nIn : nOut;
            const DWORD mask = DWORD(1) << (row.nNr - 1);
            word = bOn ? (word | mask) : (word & ~mask);
        }
        pZntr->SetSlotWords(nBus, nIn, nOut);
    }
}

void CMngr::UpdateIOtable(int nBus)
{
    IZntrTables* pZntr = GetZntrTables();
    if (!pZntr || nBus < 1 || nBus > c_nMaxBus)
        return;
    {
        CDaoRecordset rs(Db());
        rs.Open(dbOpenSnapshot, "SELECT MAX(MelderBus) FROM MelderS");
        if (rs.IsEOF() || nBus > rs.GetFieldValue(0).ToLong())
            return;
    }
    const DWORD nIn = pZntr->GetSlotInputs(nBus);
    const DWORD nOut = pZntr->GetSlotOutputs(nBus);
    if (!IsValidSnr(pZntr->GetSlotSerial(nBus)))
    {
        // The slots are built from the project; the states just reported stay this slot's.
        CreateIOtable();
        pZntr->SetSlotWords(nBus, nIn, nOut);
    }
    // No module at this position: the rows without serial are markers, never the unit's bits.
    const CString strSnr = pZntr->GetSlotSerial(nBus);
    if (strSnr.IsEmpty())
        return;
    for (const TIoRow& row : ReadIoRows(strSnr))
    {
        if (!IsIoBit(row.nNr))
            continue;
        const bool bReported = (((row.strTyp == "E" ? nIn : nOut) >> (row.nNr - 1)) & 1) != 0;
        if (bReported != (row.nValue != 0) || row.nValue > 1)
            g_pDbManager->Execute("UPDATE MelderEA SET Value = ? WHERE MelderEAID = ?",
                                  {Number(bReported ? 1 : 0), COleVariant(row.nId)}, FALSE);
    }
}

} // namespace NMldr
