/*
 * Loads, lists, deletes and saves maintenance runs, each a head row in Wartung with position rows
 * in Wartungspos, through one current card m_card that the record framework works on. The two
 * column lists drive both directions: ReadHead and ReadPos take fields by their index in them, and
 * HeadValues and PosValues supply parameters in the same order for the UPDATE that UpdateSql
 * builds. A column must therefore be added at the same place in all of them. A new row is inserted
 * with only its key and then filled by that same UPDATE. Saves run in one transaction and, on
 * failure, leave a message in m_strStoreError and put the card back.
 */
#include "maintenance/wrtn_mngr.h"

#include "framework/ctlggrid.h"
#include "framework/values.h"
#include "maintenance/wrtn_db.h"
#include "maintenance/wrtn_time.h"
#include "platform/db/sqlite_util.h"
#include "project/io_find.h"

#include <set>
#include <string>
#include <unordered_map>

// Null until an instance is installed; callers check it before use.
CWrtnMngr* g_pWrtnMngr = nullptr;

using NWrtnDb::Bool;
using NWrtnDb::Database;
using NWrtnDb::Long;

namespace
{

// The columns of "Wartung" and "Wartungspos" in their order; fields are read and written by it.
const char c_szHeadFields[] =
    "Cid,Datum,UserCode,Precision,Single,Rt1WinMin,Rt1WinMax,Rt2WinMin,Rt2WinMax,Timeout,Status,Rt1EndWait,Name,"
    "ErkRt1WinMin,ErkRt1WinMax,ErkRt2WinMin,ErkRt2WinMax,MtId,MtCode,AutoStart,NextMaintDate";
// ReadPos takes Anfangswert (index 15) out of order, after the state columns it depends on.
const char c_szPosFields[] =
    "Id,WrtnCid,Klappe,ModBusPos,ModType,ModSerNr,ModOrt,[Check],Status,Rt1Start,Rt1Fc,Rt1Sc,Rt2Start,Rt2Fc,Rt2Sc,"
    "Anfangswert,Rt1StInVect,Rt1FcInVect,Rt1ScInVect,Rt2StInVect,Rt2FcInVect,Rt2ScInVect,Runtime1,Runtime2,State,"
    "PrevState,IOnum,MaintGrpId,DevType,MaintName";

// GUI-IDs of the run lists.
constexpr int c_nGuiName = 1;
constexpr int c_nGuiDatum = 2;
constexpr int c_nGuiStatus = 3;
constexpr int c_nGuiNext = 4;

// Times are stored as OLE doubles through NWrtnTime; DateOf and SpanOf below are the inverses of
// these two.
COleVariant Date(const NLib::CDateTime& t)
{
    return COleVariant(COleDateTime(NWrtnTime::ToOle(t)));
}

COleVariant Span(const NLib::CDuration& d)
{
    return COleVariant(NWrtnTime::ToOle(d));
}

NLib::CDateTime DateOf(const COleVariant& v)
{
    return NWrtnTime::FromOle(v.ToDouble());
}

NLib::CDuration SpanOf(const COleVariant& v)
{
    return NWrtnTime::FromOle(COleDateTimeSpan(v.ToDouble()));
}

// "UPDATE table SET a = ?,b = ?,... WHERE key = ?" for the fields after the first.
std::string UpdateSql(const char* pszTable, const char* pszFields, const char* pszKey)
{
    std::string fields = pszFields;
    // Drops the key, the first field: e.g. Cid,Datum,Name becomes Datum,Name, and the result is
    // UPDATE Wartung SET Datum = ?,Name = ? WHERE Cid = ?.
    fields = fields.substr(fields.find(',') + 1);
    std::string sql = std::string("UPDATE ") + pszTable + " SET ";
    std::size_t nStart = 0;
    // nStart moves past each comma; the last field, found when nComma is npos, gets no trailing
    // comma.
    for (std::size_t nComma = 0; nComma != std::string::npos; nStart = nComma + 1)
    {
        nComma = fields.find(',', nStart);
        sql += fields.substr(nStart, nComma == std::string::npos ? std::string::npos : nComma - nStart) + " = ?" +
               (nComma == std::string::npos ? "" : ",");
    }
    return sql + " WHERE " + pszKey + " = ?";
}

// The head's columns after Cid, in order.
CDaoParams HeadValues(const CWrtnCard& card)
{
    // The key is not among these; the writers append it last for the WHERE placeholder.
    return CDaoParams{Date(card.m_tDatum),       card.m_strUserCode.ToCString(),
                      Long(card.m_nPrecision),   Bool(card.m_bSingle),
                      Span(card.m_erk.m_rt1Min), Span(card.m_erk.m_rt1Max),
                      Span(card.m_erk.m_rt2Min), Span(card.m_erk.m_rt2Max),
                      Span(card.m_tsTimeout),    Long(card.m_nStatus),
                      Long(card.m_nRt1EndWait),  card.m_strName,
                      Span(card.m_bsk.m_rt1Min), Span(card.m_bsk.m_rt1Max),
                      Span(card.m_bsk.m_rt2Min), Span(card.m_bsk.m_rt2Max),
                      Long(card.m_nMtId),        card.m_strMtCode,
                      Bool(card.m_bAutoStart),   Date(card.m_tNextMaintDate)};
}

// The position's columns after Id, in order.
CDaoParams PosValues(const CWrtnCard::CPos& pos)
{
    // Input words go as signed LONG; ReadPos casts them back to DWORD, so the bit pattern is the
    // same after the round trip.
    auto word = [](DWORD n) { return COleVariant(static_cast<LONG>(n)); };
    return CDaoParams{
        Long(pos.m_nWrtnCid),     pos.m_strKlappe,          Long(pos.m_nModBusPos),   pos.m_strModType,
        pos.m_strModSerNr,        pos.m_strModOrt,          Bool(pos.m_bCheck),       Long(pos.m_nStatus),
        Date(pos.m_tRt1Start),    Date(pos.m_tRt1Fc),       Date(pos.m_tRt1Sc),       Date(pos.m_tRt2Start),
        Date(pos.m_tRt2Fc),       Date(pos.m_tRt2Sc),       Bool(pos.m_nAnfangswert), word(pos.m_nRt1StInVect),
        word(pos.m_nRt1FcInVect), word(pos.m_nRt1ScInVect), word(pos.m_nRt2StInVect), word(pos.m_nRt2FcInVect),
        word(pos.m_nRt2ScInVect), Span(pos.m_tsRuntime1),   Span(pos.m_tsRuntime2),   Long(pos.m_nState),
        Long(pos.m_nPrevState),   Long(pos.m_nIOnum),       Long(pos.m_nMaintGrpId),  pos.m_strDevType,
        pos.m_strMaintName};
}

void ReadHead(CDaoRecordset& rs, CWrtnCard& card)
{
    // Indices follow c_szHeadFields; a reordered list needs the same change here.
    card.m_nCid = rs.GetFieldValue(0).ToLong();
    card.m_tDatum = DateOf(rs.GetFieldValue(1));
    card.m_strUserCode = rs.GetFieldValue(2).ToText();
    card.m_nPrecision = rs.GetFieldValue(3).ToLong();
    card.m_bSingle = rs.GetFieldValue(4).ToBool() ? TRUE : FALSE;
    card.m_erk = {SpanOf(rs.GetFieldValue(5)), SpanOf(rs.GetFieldValue(6)), SpanOf(rs.GetFieldValue(7)),
                  SpanOf(rs.GetFieldValue(8))};
    card.m_tsTimeout = SpanOf(rs.GetFieldValue(9));
    card.m_nStatus = rs.GetFieldValue(10).ToLong();
    card.m_nRt1EndWait = rs.GetFieldValue(11).ToLong();
    card.m_strName = rs.GetFieldValue(12).ToText();
    card.m_bsk = {SpanOf(rs.GetFieldValue(13)), SpanOf(rs.GetFieldValue(14)), SpanOf(rs.GetFieldValue(15)),
                  SpanOf(rs.GetFieldValue(16))};
    card.m_nMtId = rs.GetFieldValue(17).ToLong();
    card.m_strMtCode = rs.GetFieldValue(18).ToText();
    card.m_bAutoStart = rs.GetFieldValue(19).ToBool() ? TRUE : FALSE;
    card.m_tNextMaintDate = DateOf(rs.GetFieldValue(20));
}

CWrtnCard::CPos ReadPos(CDaoRecordset& rs)
{
    CWrtnCard::CPos pos;
    auto word = [&rs](int i) { return static_cast<DWORD>(rs.GetFieldValue(i).ToLong()); };
    pos.m_nId = rs.GetFieldValue(0).ToLong();
    pos.m_nWrtnCid = rs.GetFieldValue(1).ToLong();
    pos.m_strKlappe = rs.GetFieldValue(2).ToText();
    pos.m_nModBusPos = static_cast<WORD>(rs.GetFieldValue(3).ToLong());
    pos.m_strModType = rs.GetFieldValue(4).ToText();
    pos.m_strModSerNr = rs.GetFieldValue(5).ToText();
    pos.m_strModOrt = rs.GetFieldValue(6).ToText();
    pos.m_bCheck = rs.GetFieldValue(7).ToBool() ? TRUE : FALSE;
    pos.m_nStatus = rs.GetFieldValue(8).ToLong();
    pos.m_tRt1Start = DateOf(rs.GetFieldValue(9));
    pos.m_tRt1Fc = DateOf(rs.GetFieldValue(10));
    pos.m_tRt1Sc = DateOf(rs.GetFieldValue(11));
    pos.m_tRt2Start = DateOf(rs.GetFieldValue(12));
    pos.m_tRt2Fc = DateOf(rs.GetFieldValue(13));
    pos.m_tRt2Sc = DateOf(rs.GetFieldValue(14));
    pos.m_nRt1StInVect = word(16);
    pos.m_nRt1FcInVect = word(17);
    pos.m_nRt1ScInVect = word(18);
    pos.m_nRt2StInVect = word(19);
    pos.m_nRt2FcInVect = word(20);
    pos.m_nRt2ScInVect = word(21);
    pos.m_tsRuntime1 = SpanOf(rs.GetFieldValue(22));
    pos.m_tsRuntime2 = SpanOf(rs.GetFieldValue(23));
    pos.m_nState = rs.GetFieldValue(24).ToLong();
    pos.m_nPrevState = rs.GetFieldValue(25).ToLong();
    // The column keeps only true or false (a value never read was written as true): what the
    // test's state says was never read comes back unknown, in files written before too.
    pos.m_nAnfangswert = !CWrtnCard::CPos::HasInitialValue(pos.m_nState, pos.m_nPrevState) ? -1
                         : rs.GetFieldValue(15).ToBool()                                   ? 1
                                                                                           : 0;
    pos.m_nIOnum = rs.GetFieldValue(26).ToLong();
    pos.m_nMaintGrpId = rs.GetFieldValue(27).ToLong();
    pos.m_strDevType = rs.GetFieldValue(28).ToText();
    pos.m_strMaintName = rs.GetFieldValue(29).ToText();
    return pos;
}

} // namespace

// The qualified calls run this class's versions; the base is bound to m_card, which every later
// load and save uses.
CWrtnMngr::CWrtnMngr() : NMr::CMngr(&m_card)
{
    m_strTable = "Wartung";
    CWrtnMngr::SetKind();
    CWrtnMngr::OnNewCard(0);
}

CWrtnMngr::~CWrtnMngr()
{
    // A run still in progress (its window was closed) is stopped as "Sto&p" stops it: no damper
    // stays switched, no module marked.
    StopRunning();
}

void CWrtnMngr::SetKind()
{
    m_nKind = NMr::eKindWrtn;
}

BOOL CWrtnMngr::OnNewCard(int nId)
{
    // Cid 0 marks a run not yet stored; OnMakeCard and WriteHead rely on it.
    m_card.Clear();
    m_card.m_nCid = nId;
    return TRUE;
}

BOOL CWrtnMngr::OnNotify(const NMr::CNotifyRec*)
{
    return TRUE;
}

BOOL CWrtnMngr::OnTakeCard(int nId)
{
    // 0 is the id of no stored run.
    if (nId == 0)
        return FALSE;
    m_card.Clear();
    try
    {
        CDaoRecordset head(Database());
        head.Open(dbOpenSnapshot, (std::string("SELECT ") + c_szHeadFields + " FROM Wartung WHERE Cid = ?").c_str(),
                  CDaoParams{Long(nId)});
        // A missing run leaves the card cleared.
        if (head.IsEOF())
            return FALSE;
        // Read into a local card and taken whole only after every position has been read, so
        // m_card gets a complete run or stays cleared.
        CWrtnCard card;
        ReadHead(head, card);

        CDaoRecordset rows(Database());
        rows.Open(dbOpenSnapshot,
                  (std::string("SELECT ") + c_szPosFields +
                   " FROM Wartungspos WHERE WrtnCid = ? ORDER BY MaintGrpId,Klappe COLLATE TVX_NOCASE")
                      .c_str(),
                  CDaoParams{Long(nId)});
        NWrtnDb::CMldrAccess mldr;
        // The dampers' rows read once, not looked up position by position.
        const NMldr::CMngr::CIoTable ios = mldr->ReadIoTable();
        for (; !rows.IsEOF(); rows.MoveNext())
        {
            CWrtnCard::CPos pos = ReadPos(rows);
            // A damper moved to another group is shown with it; a name of several rows keeps the
            // group it was stored with (the run refuses it).
            if (const NMldr::CIoRef* pRow = ios.finder.Lookup(pos.m_strKlappe))
            {
                const NMldr::CCard::CIo& io = ios.byId.at(pRow->nId);
                pos.m_nMaintGrpId = io.m_nMgId;
                pos.m_strGroupName = io.m_strMgCode;
            }
            card.m_arrPos.push_back(pos);
        }
        m_card.TakeWhole(card);
    }
    catch (const CDaoException&)
    {
        m_card.Clear();
        return FALSE;
    }
    return TRUE;
}

BOOL CWrtnMngr::OnCloseCard()
{
    return TRUE;
}

BOOL CWrtnMngr::OnDeleteCard()
{
    // An unsaved card has nothing to delete.
    if (m_card.m_nCid == 0)
        return FALSE;
    const CDaoParams id{Long(m_card.m_nCid)};
    {
        // Head and positions are deleted in one transaction.
        CDbTrans trans(g_pDbManager);
        Database()->Execute("DELETE FROM Wartung WHERE Cid = ?", id);
        Database()->Execute("DELETE FROM Wartungspos WHERE WrtnCid = ?", id);
        trans.Commit();
    }
    // Afterwards the manager holds an empty new card.
    OnNewCard(0);
    return TRUE;
}

BOOL CWrtnMngr::FillGrid(CGrid* pGrid, int nMode)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    // Mode 1 lists the runs still to execute, new or aborted, with their auto-start columns; any
    // other mode lists all the others. Both queries take the same two status parameters.
    const bool bRuns = nMode == 1;
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot,
            bRuns ? "SELECT Cid, Name, Datum, Status, AutoStart, NextMaintDate FROM Wartung WHERE Status = ? OR "
                    "Status = ? ORDER BY Datum"
                  : "SELECT Cid, Name, Datum, Status FROM Wartung WHERE Status <> ? AND Status <> ? ORDER BY Datum",
            CDaoParams{Long(eWrtnStatusNew), Long(eWrtnStatusAborted)});
    int nRow = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        // The grid row carries the run's Cid.
        NMr::SetCtlgRow(*pAccess, *pGrid, ++nRow, static_cast<DWORD>(rs.GetFieldValue(0).ToLong()));
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiName, rs.GetFieldValue(1).ToText());
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiDatum, COleDateTime(rs.GetFieldValue(2).ToDouble()).Format());
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiStatus, CWrtnCard::GetStatusText(rs.GetFieldValue(3).ToLong()));
        if (!bRuns)
            continue;
        // Without auto-start the column shows the no text; with it, the next date as
        // day.month.two-digit year and time.
        CString strNext = NLib::CYesNoStr(FALSE);
        if (rs.GetFieldValue(4).ToBool())
        {
            const NLib::CDateTime t = DateOf(rs.GetFieldValue(5));
            strNext.Format("%02d.%02d.%02d %02d:%02d:%02d", t.GetDay(), t.GetMonth(), t.GetYear() % 100, t.GetHour(),
                           t.GetMinute(), t.GetSecond());
        }
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiNext, strNext);
    }
    return TRUE;
}

BOOL CWrtnMngr::FindBlankRow(int* pnId)
{
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, "SELECT Cid FROM Wartung WHERE Name = ''");
    if (rs.IsEOF())
        return FALSE;
    if (pnId)
        *pnId = rs.GetFieldValue(0).ToLong();
    return TRUE;
}

BOOL CWrtnMngr::GetCard(CWrtnCard* pCard)
{
    if (!pCard)
        return FALSE;
    pCard->TakeWhole(m_card);
    return TRUE;
}

BOOL CWrtnMngr::OnModifyCard(const CWrtnCard* pCard)
{
    if (pCard)
    {
        // A card of another run is refused, so an edit cannot overwrite a different stored run.
        if (pCard->m_nCid != m_card.m_nCid)
            return FALSE;
        // The user code is the stored run's; a copy never carries it.
        const NLib::CStr strUserCode = m_card.m_strUserCode;
        m_card = *pCard;
        m_card.m_strName = pCard->m_strName;
        m_card.m_strUserCode = strUserCode;
    }
    // Without a card, the current one is saved, but only if it was stored before.
    if (m_card.m_nCid == 0)
        return FALSE;
    return SaveAll();
}

BOOL CWrtnMngr::OnMakeCard(const CWrtnCard* pCard, int* pnId)
{
    // Only a manager holding an unsaved card may create one.
    if (m_card.m_nCid != 0)
        return FALSE;
    if (pCard)
    {
        m_card = *pCard;
        m_card.m_strName = pCard->m_strName;
    }
    if (!SaveAll())
        return FALSE;
    if (pnId)
        *pnId = m_card.m_nCid;
    return TRUE;
}

bool CWrtnMngr::WriteHead()
{
    CDaoDatabase* pDb = Database();
    // A new run first gets an id and a row with only its key; the update below then fills every
    // other column, the same path as for a stored run.
    if (m_card.m_nCid == 0)
    {
        int nId = 0;
        if (!g_pDbManager->GetNewId("Wartung", "Cid", &nId))
            return false;
        pDb->Execute("INSERT INTO Wartung (Cid) VALUES (?)", CDaoParams{Long(nId)});
        m_card.m_nCid = nId;
    }
    CDaoParams values = HeadValues(m_card);
    values.Add(Long(m_card.m_nCid));
    pDb->Execute(UpdateSql("Wartung", c_szHeadFields, "Cid").c_str(), values);
    // One affected row confirms the run still exists; 0 means it was deleted meanwhile, and the
    // callers report that.
    return pDb->GetRecordsAffected() == 1;
}

BOOL CWrtnMngr::SaveHead()
{
    // On failure only the id is put back; the other fields keep their edits.
    const CWrtnCard before = m_card;
    // Emptied first, so a message left afterwards belongs to this save.
    m_strStoreError.Empty();
    try
    {
        CDbTrans trans(g_pDbManager);
        if (!WriteHead())
        {
            m_card.m_nCid = before.m_nCid;
            StoreFailed("Der Wartungslauf ist in der Datenbank nicht mehr vorhanden.");
            return FALSE;
        }
        trans.Commit();
    }
    catch (const CDaoException& e)
    {
        m_card.m_nCid = before.m_nCid;
        StoreFailed(e);
        return FALSE;
    }
    return TRUE;
}

bool CWrtnMngr::WritePos(CWrtnCard::CPos& pos, bool bNew)
{
    CDaoDatabase* pDb = Database();
    if (bNew)
    {
        // An id already given is kept; 0 fetches a new one.
        if (pos.m_nId == 0 && !g_pDbManager->GetNewId("Wartungspos", "Id", &pos.m_nId))
            return false;
        // A new position is tied to the current run before the insert.
        pos.m_nWrtnCid = m_card.m_nCid;
        pDb->Execute("INSERT INTO Wartungspos (Id) VALUES (?)", CDaoParams{Long(pos.m_nId)});
    }
    CDaoParams values = PosValues(pos);
    values.Add(Long(pos.m_nId));
    pDb->Execute(UpdateSql("Wartungspos", c_szPosFields, "Id").c_str(), values);
    return pDb->GetRecordsAffected() == 1;
}

BOOL CWrtnMngr::AddPos(int nIndex)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_card.m_arrPos.size())
        return FALSE;
    CWrtnCard::CPos& pos = m_card.m_arrPos[static_cast<std::size_t>(nIndex)];
    bool bStored = false;
    // Counts as stored only when a row with this id belongs to this run; otherwise it is inserted
    // under its id.
    if (pos.m_nId != 0)
    {
        CDaoRecordset rs(Database());
        rs.Open(dbOpenSnapshot, "SELECT Id FROM Wartungspos WHERE Id = ? AND WrtnCid = ?",
                CDaoParams{Long(pos.m_nId), Long(m_card.m_nCid)});
        bStored = !rs.IsEOF();
    }
    try
    {
        return WritePos(pos, !bStored) ? TRUE : FALSE;
    }
    catch (const CDaoException&)
    {
        return FALSE;
    }
}

BOOL CWrtnMngr::UpdatePos(int nIndex)
{
    if (nIndex < 0 || static_cast<std::size_t>(nIndex) >= m_card.m_arrPos.size())
        return FALSE;
    CWrtnCard::CPos& pos = m_card.m_arrPos[static_cast<std::size_t>(nIndex)];
    // A position never stored cannot be updated here; AddPos inserts it.
    if (pos.m_nId == 0)
        return FALSE;
    try
    {
        return WritePos(pos, false) ? TRUE : FALSE;
    }
    catch (const CDaoException&)
    {
        return FALSE;
    }
}

bool CWrtnMngr::WriteAll()
{
    CDbTrans trans(g_pDbManager);
    if (!WriteHead())
    {
        StoreFailed("Der Wartungslauf ist in der Datenbank nicht mehr vorhanden.");
        return false;
    }
    // Rows of this run not on the card are deleted; card positions without a stored row of this
    // run are inserted, and the rest are updated.
    std::set<LONG> kept;
    for (const CWrtnCard::CPos& pos : m_card.m_arrPos)
        if (pos.m_nId != 0)
            kept.insert(pos.m_nId);
    std::vector<LONG> gone;
    std::set<LONG> stored;
    {
        CDaoRecordset rs(Database());
        rs.Open(dbOpenSnapshot, "SELECT Id FROM Wartungspos WHERE WrtnCid = ?", CDaoParams{Long(m_card.m_nCid)});
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            const LONG nId = rs.GetFieldValue(0).ToLong();
            if (!kept.count(nId))
                gone.push_back(nId);
            else
                stored.insert(nId);
        }
    }
    for (LONG nId : gone)
        Database()->Execute("DELETE FROM Wartungspos WHERE Id = ?", CDaoParams{Long(nId)});
    for (CWrtnCard::CPos& pos : m_card.m_arrPos)
        if (!WritePos(pos, pos.m_nId == 0 || !stored.count(pos.m_nId)))
        {
            CString strWhy;
            strWhy.Format("Die Prüfposition \"%s\" ist in der Datenbank nicht mehr vorhanden.",
                          pos.m_strKlappe.GetString());
            StoreFailed(strWhy);
            // Returns before Commit, and SaveAll then restores the card.
            return false;
        }
    trans.Commit();
    return true;
}

BOOL CWrtnMngr::SaveAll()
{
    // A failed save leaves the card as it was: no id of a row that was rolled back.
    const CWrtnCard before = m_card;
    auto restore = [this, &before] {
        // The assignment keeps the name and empties the user code.
        const NLib::CStr strUserCode = m_card.m_strUserCode;
        m_card = before;
        m_card.m_strUserCode = strUserCode;
    };
    m_strStoreError.Empty();
    bool bSaved = false;
    try
    {
        // A database error thrown inside WriteAll lands below, where the card is restored and the
        // error's description kept.
        bSaved = WriteAll();
    }
    catch (const CDaoException& e)
    {
        restore();
        StoreFailed(e);
        return FALSE;
    }
    // A failure without an exception already set m_strStoreError in WriteAll; only the card is
    // restored here.
    if (!bSaved)
        restore();
    return bSaved ? TRUE : FALSE;
}

void CWrtnMngr::StoreFailed(const CString& strWhy)
{
    m_strStoreError = strWhy;
}

void CWrtnMngr::StoreFailed(const CDaoException& e)
{
    m_strStoreError = e.GetDescription();
    // Only a duplicate key gets the more specific message; other errors keep DAO's description.
    if (e.GetErrorCode() != DAOERR_DUPLICATE_KEY)
        return;
    // The start time is unique among the runs: say which run has it.
    try
    {
        CDaoRecordset rs(Database());
        rs.Open(dbOpenSnapshot, "SELECT Name FROM Wartung WHERE Datum = ? AND Cid <> ?",
                CDaoParams{Date(m_card.m_tDatum), Long(m_card.m_nCid)});
        // With no other run at that start time, the description stays.
        if (!rs.IsEOF())
            m_strStoreError.Format("Der Wartungslauf \"%s\" hat denselben Startzeitpunkt (%s).",
                                   rs.GetFieldValue(0).ToText().GetString(),
                                   COleDateTime(NWrtnTime::ToOle(m_card.m_tDatum)).Format().GetString());
    }
    catch (const CDaoException&)
    {
    }
}
