// Names of runs, positions built from maintenance groups, and the runs that start by themselves.
#include "maintenance/wrtn_db.h"
#include "maintenance/wrtn_mngr.h"
#include "maintenance/wrtn_time.h"
#include "platform/db/sqlite_util.h"

#include <string>
#include <unordered_set>

using NWrtnDb::Database;
using NWrtnDb::Long;

// The status is checked first, so a run that is neither new nor aborted gives 3 even with an empty
// name. Otherwise the result is 2 for an empty name, 1 when another run (different Cid) has the
// name under TVX_NOCASE, and 0 otherwise.
int CWrtnMngr::IsNameUsed(const CWrtnCard& card)
{
    if (card.m_nStatus != eWrtnStatusNew && card.m_nStatus != eWrtnStatusAborted)
        return 3;
    if (card.m_strName.IsEmpty())
        return 2;
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, "SELECT Cid FROM Wartung WHERE Name = ? COLLATE TVX_NOCASE AND Cid <> ?",
            CDaoParams{card.m_strName, Long(card.m_nCid)});
    return rs.IsEOF() ? 0 : 1;
}

void CWrtnMngr::MakeUniqueName(CString& strName)
{
    // Names are compared after NSqlite::FoldNoCase, so "PUMPE_001" in the database blocks
    // "Pumpe_001".
    std::unordered_set<std::string> used;
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, "SELECT Name FROM Wartung WHERE Cid <> 0");
    for (; !rs.IsEOF(); rs.MoveNext())
        used.insert(NSqlite::FoldNoCase(rs.GetFieldValue(0).ToText().Str()));
    if (!used.count(NSqlite::FoldNoCase(strName.Str())))
        return;
    CString strCandidate;
    // Suffixes are tried in order from 1 and the first free one is kept. For example, with "Pumpe"
    // and "pumpe_001" stored, the result is "Pumpe_002".
    for (int n = 1; n <= 999; ++n)
    {
        strCandidate.Format("%s_%03d", strName.GetString(), n);
        if (!used.count(NSqlite::FoldNoCase(strCandidate.Str())))
            break;
    }
    strName = strCandidate;
}

// Positions are appended to card.m_arrPos without clearing it: one per damper row of each group,
// in group order, and each is tied to the card's Cid.
BOOL CWrtnMngr::BuildPosList(CWrtnCard& card, const std::vector<CWrtnGrpCard>& groups)
{
    NWrtnDb::CMldrAccess mldr;
    for (const CWrtnGrpCard& group : groups)
    {
        // A group without dampers adds no position; the groups after it still do.
        NMldr::CMotoSet dampers(Database());
        if (!mldr->OpenMotoSet(&dampers, group.m_nId, 0))
            continue;
        while (dampers.ReadRow())
        {
            CWrtnCard::CPos pos;
            pos.m_nWrtnCid = card.m_nCid;
            pos.m_nModBusPos = static_cast<WORD>(dampers.m_nBus);
            pos.m_nIOnum = dampers.m_nNr;
            pos.m_strKlappe = dampers.m_strBez;
            pos.m_strMaintName = dampers.m_strNutz;
            pos.m_strModType = dampers.m_strTyp;
            pos.m_strModSerNr = dampers.m_strSnr;
            pos.m_strModOrt = dampers.m_strOrt;
            pos.m_strDevType = dampers.m_strDevType;
            pos.m_nMaintGrpId = dampers.m_nMgId;
            pos.m_strGroupName = dampers.m_strMgCode;
            // Every position of a run that is not single starts checked; those of a single run
            // start unchecked.
            pos.m_bCheck = card.m_bSingle ? FALSE : TRUE;
            pos.m_nAnfangswert = -1;
            card.m_arrPos.push_back(pos);
        }
    }
    return TRUE;
}

int CWrtnMngr::LoadAutoStartRuns(CWrtnAutoRunTable& table)
{
    CDaoRecordset rs(Database());
    // Only runs with AutoStart set whose status is new or aborted are read, the earliest next date
    // first.
    rs.Open(dbOpenSnapshot,
            "SELECT Cid, Name, NextMaintDate, AutoStart FROM Wartung WHERE AutoStart AND (Status = ? OR Status = ?) "
            "ORDER BY NextMaintDate, Cid",
            CDaoParams{Long(eWrtnStatusNew), Long(eWrtnStatusAborted)});
    int nRows = 0;
    for (; !rs.IsEOF(); rs.MoveNext(), ++nRows)
    {
        CWrtnAutoRun run;
        run.nRunId = rs.GetFieldValue(0).ToLong();
        run.date = NWrtnTime::FromOle(rs.GetFieldValue(2).ToDouble());
        // Each run is keyed by its date's GetTime; a run with day number 0 gets the empty point in
        // time.
        table.emplace(run.date.GetTime(), run);
    }
    // The count is of rows read, which is not necessarily the number of entries in the table.
    return nRows;
}
