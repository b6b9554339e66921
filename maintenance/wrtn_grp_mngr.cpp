/*
 * Keeps maintenance groups in wgF_WrtnGrp and their dampers' membership in MelderEA, where io_MgId
 * holds the group's id and io_MgCode repeats its name. The manager works on one current card.
 * OnTakeCard reads a stored group and its dampers into it, and OnModifyCard writes it back through
 * WriteCurrent. OnMakeCard first inserts an empty row, then writes the card along the same path
 * and adds its standard links. Creation and deletion each run in a database transaction that is
 * committed only after their last step, and both end with the current card reset to id 0.
 */
#include "maintenance/wrtn_grp_mngr.h"

#include "framework/ctlggrid.h"
#include "maintenance/wrtn_db.h"
#include "maintenance/wrtn_grp_vk_mngr.h"

#include <set>

CWrtnGrpMngr* g_pWrtnGrpMngr = nullptr;

using NWrtnDb::Database;
using NWrtnDb::Long;

namespace
{

const char c_szTable[] = "wgF_WrtnGrp";
// The catalog column that shows the group's name (wg_Kn).
constexpr int c_nGuiName = 1;

} // namespace

CWrtnGrpMngr::CWrtnGrpMngr(CWrtnGrpCard* pCard) : NMr::CMngr(pCard)
{
    m_strTable = c_szTable;
    CWrtnGrpMngr::SetKind();
    // The manager starts with an empty card of id 0, which stands for a group not yet stored.
    CWrtnGrpMngr::OnNewCard(0);
}

CWrtnGrpMngr::~CWrtnGrpMngr() = default;

void CWrtnGrpMngr::SetKind()
{
    m_nKind = NMr::eKindWrtnGrp;
}

BOOL CWrtnGrpMngr::OnNewCard(int nId)
{
    Card().Clear();
    Card().m_nId = nId;
    return TRUE;
}

BOOL CWrtnGrpMngr::OnFillCtlg(CGrid* pGrid)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    CDaoRecordset rs(Database());
    // Rows come sorted by name without regard to case, and grid rows are numbered from 1.
    rs.Open(dbOpenSnapshot, "SELECT wg_Id,wg_Kn FROM wgF_WrtnGrp ORDER BY wg_Kn COLLATE TVX_NOCASE");
    int nRow = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        NMr::SetCtlgRow(*pAccess, *pGrid, ++nRow, static_cast<DWORD>(rs.GetFieldValue(0).ToLong()));
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiName, rs.GetFieldValue(1).ToText());
    }
    return TRUE;
}

BOOL CWrtnGrpMngr::OnTakeCard(int nId)
{
    // Id 0 is never a stored group.
    if (nId == 0)
        return FALSE;
    // Cleared first, so a missing row leaves an empty card of id 0 behind the FALSE.
    Card().Clear();
    CDaoRecordset row(Database());
    row.Open(dbOpenSnapshot, "SELECT wg_Id,wg_Kn,wg_WtId,wg_WtKn,wg_StartDelay FROM wgF_WrtnGrp WHERE wg_Id = ?",
             CDaoParams{Long(nId)});
    if (row.IsEOF())
        return FALSE;
    CWrtnGrpCard card;
    card.m_nId = row.GetFieldValue(0).ToLong();
    card.m_strName = row.GetFieldValue(1).ToText();
    card.m_nTmplId = row.GetFieldValue(2).ToLong();
    card.m_strTmplName = row.GetFieldValue(3).ToText();
    card.m_nStartDelay = row.GetFieldValue(4).ToLong();

    NWrtnDb::CMldrAccess mldr;
    NMldr::CMotoSet dampers(Database());
    // If the set cannot be opened, the group is still taken, without dampers. Dampers are keyed by
    // identifier, so of two rows with the same m_strBez only the one read last stays.
    if (mldr->OpenMotoSet(&dampers, card.m_nId, 0))
        while (dampers.ReadRow())
        {
            CWrtnGrpCard::CKlappe klappe;
            klappe.m_nIoId = dampers.m_nIoId;
            klappe.m_strBez = dampers.m_strBez;
            klappe.m_strOrt = dampers.m_strOrt;
            klappe.m_strSnr = dampers.m_strSnr;
            card.AddKlappe(klappe);
        }
    Card() = card;
    return TRUE;
}

BOOL CWrtnGrpMngr::OnCloseCard()
{
    return TRUE;
}

BOOL CWrtnGrpMngr::GetCard(CWrtnGrpCard** ppCard)
{
    if (!ppCard)
        return FALSE;
    *ppCard = &Card();
    return TRUE;
}

BOOL CWrtnGrpMngr::FindBlank(int* pnId)
{
    CDaoRecordset rs(Database());
    // A blank group is a row with an empty name, such as OnMakeCard inserts before the name is
    // written; the first one found is reported.
    rs.Open(dbOpenSnapshot, "SELECT wg_Id FROM wgF_WrtnGrp WHERE wg_Kn = ''");
    if (rs.IsEOF())
        return FALSE;
    if (pnId)
        *pnId = rs.GetFieldValue(0).ToLong();
    return TRUE;
}

EWrtnGrpCheck CWrtnGrpMngr::IsNameUsed(const CWrtnGrpCard& card)
{
    // An empty name is reported as such, also beside other groups without a name.
    if (card.m_strName.IsEmpty())
        return eWgCheckNoName;
    CDaoRecordset rs(Database());
    // The card's own row is left out, so keeping its name is not counted as a clash.
    rs.Open(dbOpenSnapshot, "SELECT wg_Id FROM wgF_WrtnGrp WHERE wg_Kn = ? COLLATE TVX_NOCASE AND wg_Id <> ?",
            CDaoParams{card.m_strName, Long(card.m_nId)});
    if (!rs.IsEOF())
        return eWgCheckNameUsed;
    // The name is checked before the dampers: a used name on a group without dampers reports
    // eWgCheckNameUsed.
    return card.m_klappen.empty() ? eWgCheckNoDamper : eWgCheckOk;
}

BOOL CWrtnGrpMngr::OnModifyCard(const CWrtnGrpCard* pCard)
{
    return NWrtnDb::ModifyCurrent<CWrtnGrpCard>(
        Card(), pCard, [](const CWrtnGrpCard&) { return true; }, [this] { return WriteCurrent(); });
}

bool CWrtnGrpMngr::WriteCurrent()
{
    CDaoDatabase* pDb = Database();
    const CWrtnGrpCard& card = Card();
    const COleVariant id = Long(card.m_nId);
    // The template fields are not written here.
    pDb->Execute("UPDATE wgF_WrtnGrp SET wg_Kn = ?, wg_StartDelay = ? WHERE wg_Id = ?",
                 CDaoParams{card.m_strName, Long(card.m_nStartDelay), id});
    // The group was deleted since it was taken: its dampers would name a group that is gone.
    if (pDb->GetRecordsAffected() != 1)
        return false;

    std::set<LONG> present;
    {
        CDaoRecordset rs(pDb);
        rs.Open(dbOpenSnapshot, "SELECT MelderEAID FROM MelderEA WHERE io_MgId = ?", CDaoParams{id});
        for (; !rs.IsEOF(); rs.MoveNext())
            present.insert(rs.GetFieldValue(0).ToLong());
    }
    std::set<LONG> wanted;
    for (const auto& [strBez, klappe] : card.m_klappen)
        wanted.insert(klappe.m_nIoId);
    // Example: stored members {10, 11} and card members {11, 12}: 10 is released, 12 joins, and 11
    // only gets the current name if its code differs.
    for (LONG nIoId : present)
        if (!wanted.count(nIoId))
            pDb->Execute("UPDATE MelderEA SET io_MgId = 0, io_MgCode = '' WHERE MelderEAID = ?",
                         CDaoParams{Long(nIoId)});
    // A damper of another group leaves it; a row deleted meanwhile is passed over.
    for (LONG nIoId : wanted)
        if (!present.count(nIoId))
            pDb->Execute("UPDATE MelderEA SET io_MgId = ?, io_MgCode = ? WHERE MelderEAID = ?",
                         CDaoParams{id, card.m_strName, Long(nIoId)});
    // A new name reaches every member; the names compare letter by letter.
    pDb->Execute("UPDATE MelderEA SET io_MgCode = ? WHERE io_MgId = ? AND io_MgCode <> ? COLLATE BINARY",
                 CDaoParams{card.m_strName, id, card.m_strName});
    return true;
}

BOOL CWrtnGrpMngr::OnMakeCard(const CWrtnGrpCard* pCard, int* pnId)
{
    // Only a card not yet stored is made.
    if (Card().m_nId != 0)
        return FALSE;
    int nId = 0;
    try
    {
        CDbTrans trans(g_pDbManager);
        if (!g_pDbManager->GetNewId(c_szTable, "wg_Id", &nId))
            return FALSE;
        // The placeholder row has an empty name until OnModifyCard writes the card's name.
        Database()->Execute("INSERT INTO wgF_WrtnGrp (wg_Id,wg_Kn,wg_WtId,wg_WtKn,wg_StartDelay) VALUES (?,'',0,'',0)",
                            CDaoParams{Long(nId)});
        // Set before writing, so that the UPDATE in WriteCurrent finds exactly the inserted row.
        Card().m_nId = nId;
        // Without pCard, the current card is written as it stands.
        if (!OnModifyCard(pCard ? pCard : &Card()))
        {
            OnNewCard(0);
            return FALSE;
        }
        // The standard links: "Vorbereitung" has no output yet and is not stored.
        CWrtnGrpVkCard link;
        CWrtnGrpVkMngr links(&link);
        for (int nKind : {eWgvKindPrep, eWgvKindCond})
        {
            // The sets are closed before each link is made, so that each link starts from a fresh
            // card of its kind.
            links.CloseSets(TRUE);
            link.Reset(nKind);
            link.m_nGroupId = nId;
            if (!links.OnMakeCard(nullptr, nullptr))
            {
                OnNewCard(0);
                return FALSE;
            }
        }
        trans.Commit();
    }
    catch (...)
    {
        // The card is reset before the exception goes on, so no id of an uncommitted row stays
        // current.
        OnNewCard(0);
        throw;
    }
    if (pnId)
        *pnId = nId;
    return TRUE;
}

BOOL CWrtnGrpMngr::OnDeleteCard()
{
    const int nId = Card().m_nId;
    if (nId == 0)
        return FALSE;
    {
        CDbTrans trans(g_pDbManager);
        CDaoDatabase* pDb = Database();
        pDb->Execute("DELETE FROM wgF_WrtnGrp WHERE wg_Id = ?", CDaoParams{Long(nId)});
        // Nothing deleted: no damper or link is touched, and the card stays current.
        if (pDb->GetRecordsAffected() != 1)
            return FALSE;
        // Every member is released before the group's links go.
        pDb->Execute("UPDATE MelderEA SET io_MgId = 0, io_MgCode = '' WHERE io_MgId = ?", CDaoParams{Long(nId)});
        CWrtnGrpVkCard link;
        CWrtnGrpVkMngr(&link).DeleteGroupLinks(eWgvKindLink, nId);
        trans.Commit();
    }
    OnNewCard(0);
    return TRUE;
}
