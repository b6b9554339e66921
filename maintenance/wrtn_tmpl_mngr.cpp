/*
 * Keeps one current template card (m_pCard) in step with the template table and the group rows
 * that point at it. OnTakeCard loads a template into the card only while the card has id 0.
 * OnModifyCard and OnDeleteCard act on the current id, and OnCloseCard or a successful delete sets
 * it back to 0. OnMakeCard inserts a blank row, gives its id to the card and then reuses
 * OnModifyCard to fill it, all in one transaction. Membership lives only in the group rows, so
 * WriteCurrent compares the stored group ids with the card's list and updates just the difference.
 */
#include "maintenance/wrtn_tmpl_mngr.h"

#include "framework/ctlggrid.h"
#include "maintenance/wrtn_db.h"
#include "platform/db/daoexception.h"

#include <set>

CWrtnTmplMngr* g_pWrtnTmplMngr = nullptr;

using NWrtnDb::Database;
using NWrtnDb::Long;

namespace
{

const char c_szTable[] = "wtF_WrtnTmpl";
// GUI-ID of the name column in the catalog grid.
constexpr int c_nGuiName = 1;

} // namespace

CWrtnTmplMngr::CWrtnTmplMngr(CWrtnTmplCard* pCard) : NMr::CMngr(pCard)
{
    m_strTable = c_szTable;
    // The qualified calls name this class's versions; during construction these are the ones that
    // run anyway.
    CWrtnTmplMngr::SetKind();
    CWrtnTmplMngr::OnNewCard(0);
}

CWrtnTmplMngr::~CWrtnTmplMngr() = default;

void CWrtnTmplMngr::SetKind()
{
    m_nKind = NMr::eKindWrtnTmpl;
}

BOOL CWrtnTmplMngr::OnNewCard(int nId)
{
    Card().Clear();
    Card().m_nId = nId;
    return TRUE;
}

BOOL CWrtnTmplMngr::OnFillCtlg(CGrid* pGrid)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    CDaoRecordset rs(Database());
    // Rows are numbered from 1 in case-insensitive name order.
    rs.Open(dbOpenSnapshot, "SELECT wt_Id,wt_Kn FROM wtF_WrtnTmpl ORDER BY wt_Kn COLLATE TVX_NOCASE");
    int nRow = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        NMr::SetCtlgRow(*pAccess, *pGrid, ++nRow, static_cast<DWORD>(rs.GetFieldValue(0).ToLong()));
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiName, rs.GetFieldValue(1).ToText());
    }
    return TRUE;
}

BOOL CWrtnTmplMngr::OnTakeCard(int nId)
{
    // A card that is already open must be closed first; id 0 never names a stored template.
    if (Card().m_nId != 0 || nId == 0)
        return FALSE;
    CWrtnTmplCard& card = Card();
    card.Clear();
    // Clear leaves the groups, so they are emptied here; a failed load then leaves a card with no
    // groups.
    card.m_groups.clear();
    {
        CDaoRecordset row(Database());
        row.Open(dbOpenSnapshot, "SELECT wt_Id,wt_Kn,wt_Descriptor FROM wtF_WrtnTmpl WHERE wt_Id = ?",
                 CDaoParams{Long(nId)});
        if (row.IsEOF())
            return FALSE;
        card.m_nId = row.GetFieldValue(0).ToLong();
        card.m_strName = row.GetFieldValue(1).ToText();
        card.m_strDescriptor = row.GetFieldValue(2).ToText();
    }
    CDaoRecordset groups(Database());
    // Groups come back in id order, which is the order m_groups takes.
    groups.Open(dbOpenSnapshot, "SELECT wg_Id,wg_Kn FROM wgF_WrtnGrp WHERE wg_WtId = ? ORDER BY wg_Id",
                CDaoParams{Long(card.m_nId)});
    for (; !groups.IsEOF(); groups.MoveNext())
    {
        CWrtnGrpCard group;
        group.m_nId = groups.GetFieldValue(0).ToLong();
        group.m_strName = groups.GetFieldValue(1).ToText();
        card.m_groups.push_back(group);
    }
    return TRUE;
}

BOOL CWrtnTmplMngr::OnCloseCard()
{
    OnNewCard(0);
    return TRUE;
}

BOOL CWrtnTmplMngr::FindBlankRow(int* pnId)
{
    CDaoRecordset rs(Database());
    // An exact empty name only; when several rows match, the first one the query returns is used.
    rs.Open(dbOpenSnapshot, "SELECT wt_Id FROM wtF_WrtnTmpl WHERE wt_Kn = ''");
    if (rs.IsEOF())
        return FALSE;
    if (pnId)
        *pnId = rs.GetFieldValue(0).ToLong();
    return TRUE;
}

BOOL CWrtnTmplMngr::GetCard(CWrtnTmplCard** ppCard)
{
    if (!ppCard)
        return FALSE;
    *ppCard = &Card();
    return TRUE;
}

EWrtnTmplCheck CWrtnTmplMngr::CheckCard(const CWrtnTmplCard& card)
{
    CDaoRecordset rs(Database());
    // The card's own row is excluded by id. For example, a template named "PUMPEN" blocks a card
    // with id 0 named "Pumpen", while renaming template 5 to its own name passes.
    rs.Open(dbOpenSnapshot, "SELECT wt_Kn FROM wtF_WrtnTmpl WHERE wt_Kn = ? COLLATE TVX_NOCASE AND wt_Id <> ?",
            CDaoParams{card.m_strName, Long(card.m_nId)});
    if (!rs.IsEOF())
        return eWtCheckNameUsed;
    if (card.m_strName.IsEmpty())
        return eWtCheckNoName;
    return card.m_groups.empty() ? eWtCheckNoGroup : eWtCheckOk;
}

BOOL CWrtnTmplMngr::OnModifyCard(const CWrtnTmplCard* pCard)
{
    return NWrtnDb::ModifyCurrent<CWrtnTmplCard>(
        Card(), pCard, [](const CWrtnTmplCard&) { return true; }, [this] { return WriteCurrent(); });
}

bool CWrtnTmplMngr::WriteCurrent()
{
    CDaoDatabase* pDb = Database();
    const CWrtnTmplCard& card = Card();
    const COleVariant id = Long(card.m_nId);
    pDb->Execute("UPDATE wtF_WrtnTmpl SET wt_Kn = ?, wt_Descriptor = ? WHERE wt_Id = ?",
                 CDaoParams{card.m_strName, card.m_strDescriptor, id});
    // The template was deleted since it was taken.
    if (pDb->GetRecordsAffected() != 1)
        return false;

    std::set<LONG> stored;
    {
        CDaoRecordset rs(pDb);
        rs.Open(dbOpenSnapshot, "SELECT wg_Id FROM wgF_WrtnGrp WHERE wg_WtId = ? ORDER BY wg_Id", CDaoParams{id});
        for (; !rs.IsEOF(); rs.MoveNext())
            stored.insert(rs.GetFieldValue(0).ToLong());
    }
    // Example: stored {3, 5} and wanted {5, 8} frees group 3, assigns group 8 and leaves group 5
    // as it is.
    std::set<LONG> wanted;
    for (const CWrtnGrpCard& group : card.m_groups)
        wanted.insert(group.m_nId);
    // Freed groups get id 0 and an empty template name, the same values OnDeleteCard writes.
    for (LONG nGrpId : stored)
        if (!wanted.count(nGrpId))
            pDb->Execute("UPDATE wgF_WrtnGrp SET wg_WtId = 0, wg_WtKn = '' WHERE wg_Id = ?", CDaoParams{Long(nGrpId)});
    // Groups that stay keep the name they were given; a group deleted meanwhile is passed over.
    for (LONG nGrpId : wanted)
        if (!stored.count(nGrpId))
            pDb->Execute("UPDATE wgF_WrtnGrp SET wg_WtId = ?, wg_WtKn = ? WHERE wg_Id = ?",
                         CDaoParams{id, card.m_strName, Long(nGrpId)});
    return true;
}

BOOL CWrtnTmplMngr::OnMakeCard(const CWrtnTmplCard* pCard, int* pnId)
{
    if (Card().m_nId != 0)
        return FALSE;
    int nId = 0;
    try
    {
        CDbTrans trans(g_pDbManager);
        try
        {
            // A failure to get an id, or a failing insert, returns FALSE before Commit, so the
            // transaction is never committed.
            if (!g_pDbManager->GetNewId(c_szTable, "wt_Id", &nId))
                return FALSE;
            // The row starts with an empty name; OnModifyCard then writes the real name and
            // description, and the groups, into it.
            Database()->Execute("INSERT INTO wtF_WrtnTmpl (wt_Id,wt_Kn,wt_Descriptor) VALUES (?,'','')",
                                CDaoParams{Long(nId)});
        }
        catch (const CDaoException&)
        {
            return FALSE;
        }
        // The id is set first because OnModifyCard and WriteCurrent work on the current card's id.
        Card().m_nId = nId;
        if (!OnModifyCard(pCard ? pCard : &Card()))
        {
            // The id is reset because the row was not committed, and a card with id 0 can take or
            // make again.
            Card().m_nId = 0;
            return FALSE;
        }
        trans.Commit();
    }
    catch (...)
    {
        // The same reset applies to any exception, which is then passed on unchanged.
        Card().m_nId = 0;
        throw;
    }
    if (pnId)
        *pnId = nId;
    return TRUE;
}

BOOL CWrtnTmplMngr::OnDeleteCard()
{
    const int nId = Card().m_nId;
    if (nId == 0)
        return FALSE;
    {
        CDbTrans trans(g_pDbManager);
        CDaoDatabase* pDb = Database();
        // The row is deleted first; when it is already gone, the function returns before any group
        // is touched and without committing.
        pDb->Execute("DELETE FROM wtF_WrtnTmpl WHERE wt_Id = ?", CDaoParams{Long(nId)});
        if (pDb->GetRecordsAffected() != 1)
            return FALSE;
        pDb->Execute("UPDATE wgF_WrtnGrp SET wg_WtId = 0, wg_WtKn = '' WHERE wg_WtId = ?", CDaoParams{Long(nId)});
        trans.Commit();
    }
    // The card is cleared only after the commit, outside the transaction's scope.
    OnNewCard(0);
    return TRUE;
}
