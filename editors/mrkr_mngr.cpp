/*
 * Reads, creates, changes and deletes the marker rows of kind "M" in "MelderEA". One card is
 * current at a time: m_card holds its values and m_pCardSet stays open on its row. OnTakeCard or
 * OnMakeCard need no current card, and OnModifyCard and OnDeleteCard need one. OnCloseCard ends
 * the current card by resetting m_card to id 0 and closing the recordset. The catalog fill, the
 * name check and the numbering helpers each open a recordset of their own on the database of
 * g_pDbManager.
 */
#include "editors/mrkr_mngr.h"

#include "framework/ctlggrid.h"
#include "framework/dbmanager.h"
#include "framework/excp.h"
#include "framework/values.h"
#include "platform/db/dao.h"
#include "project/io_rename.h"

CMrkrMngr* g_pMrkrMngr = nullptr;

namespace
{

// Bound as the Typ parameter wherever a query is limited to markers.
const char c_szKind[] = "M";
// Editable query for a single marker; its column order must match the c_nField constants below,
// and an id of another kind yields no row.
const char c_szCardSql[] = "SELECT MelderEAId,Bez,EABenutzt,nr,Typ FROM MelderEA WHERE Typ = ? AND MelderEAId = ?";

// Fields of the card recordset.
constexpr int c_nFieldId = 0;
constexpr int c_nFieldName = 1;
constexpr int c_nFieldUsed = 2;
constexpr int c_nFieldNr = 3;
constexpr int c_nFieldKind = 4;

// GUI-IDs of the marker list.
constexpr int c_nGuiName = 1;
constexpr int c_nGuiUsed = 2;
constexpr int c_nGuiNr = 3;

// Every query here goes through this, so g_pDbManager must exist before the manager is built or a
// static helper is called.
CDaoDatabase* Database()
{
    return g_pDbManager->GetDatabase();
}

// Wraps an int as a LONG variant for query parameters and long fields.
COleVariant Long(int n)
{
    return COleVariant(static_cast<LONG>(n));
}

} // namespace

// The base class gets the address of m_card, and the recordset is created unopened; OnNewCard(0)
// then leaves no card current.
CMrkrMngr::CMrkrMngr() : NMr::CMngr(&m_card), m_pCardSet(std::make_unique<CDaoRecordset>(Database()))
{
    m_strTable = "mrF_Mrkr";
    // Called qualified, so during construction it is this class's version that runs.
    CMrkrMngr::SetKind();
    CMrkrMngr::OnNewCard(0);
}

CMrkrMngr::~CMrkrMngr()
{
    // The recordset is open only while a card is current, so it is closed only then.
    if (m_pCardSet->IsOpen())
        m_pCardSet->Close();
}

void CMrkrMngr::SetKind()
{
    m_nKind = NMr::eKindBACnet;
}

// With nId 0 no card is current, which OnTakeCard and OnMakeCard require; this always returns
// TRUE.
BOOL CMrkrMngr::OnNewCard(int nId)
{
    m_card.Clear();
    m_card.m_nId = nId;
    return TRUE;
}

BOOL CMrkrMngr::OnFillCtlg(CGrid* pGrid)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    // Without a grid or a grid access nothing is filled.
    if (!pGrid || !pAccess)
        return FALSE;
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot,
            "SELECT MelderEAId,Bez,EaBenutzt,nr FROM MelderEA WHERE Typ = ? ORDER BY Bez COLLATE TVX_NOCASE",
            CDaoParams{c_szKind});
    // Pre-incremented, so the first marker lands in row 1.
    int nRow = 0;
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        NMr::SetCtlgRow(*pAccess, *pGrid, ++nRow, static_cast<DWORD>(rs.GetFieldValue(0).ToLong()));
        pAccess->SetCellStrById(*pGrid, nRow, c_nGuiName, NLib::CStr(rs.GetFieldValue(1).ToText()));
        pAccess->SetCellStrById(*pGrid, nRow, c_nGuiUsed, NLib::CStr(NLib::CYesNoStr(rs.GetFieldValue(2).ToBool())));
        // For example, number 7 shows as "007" and 1234 as "1234".
        pAccess->SetCellStrById(*pGrid, nRow, c_nGuiNr, NLib::CStr(rs.GetFieldValue(3).ToLong(), "%03d"));
    }
    return TRUE;
}

BOOL CMrkrMngr::OnTakeCard(int nId)
{
    if (m_card.m_nId != 0 || nId == 0)
        return FALSE;
    // Opened as a dynaset so the row stays editable; on success it stays open for OnModifyCard and
    // OnDeleteCard.
    m_pCardSet->Open(dbOpenDynaset, c_szCardSql, CDaoParams{c_szKind, Long(nId)});
    if (m_pCardSet->GetRecordCount() != 1)
    {
        // Closed again so a refused id leaves no recordset open and the card stays at id 0.
        m_pCardSet->Close();
        return FALSE;
    }
    m_card.m_nId = m_pCardSet->GetFieldValue(c_nFieldId).ToLong();
    m_card.m_strName = m_pCardSet->GetFieldValue(c_nFieldName).ToText();
    m_card.m_bUsed = m_pCardSet->GetFieldValue(c_nFieldUsed).ToBool() ? TRUE : FALSE;
    m_card.m_nNr = m_pCardSet->GetFieldValue(c_nFieldNr).ToLong();
    return TRUE;
}

BOOL CMrkrMngr::OnCloseCard()
{
    OnNewCard(0);
    if (m_pCardSet->IsOpen())
        m_pCardSet->Close();
    return TRUE;
}

BOOL CMrkrMngr::GetCard(CMrkrCard** ppCard)
{
    if (!ppCard)
        return FALSE;
    *ppCard = &m_card;
    return TRUE;
}

BOOL CMrkrMngr::OnDeleteCard()
{
    if (m_card.m_nId == 0 || !m_pCardSet->IsOpen())
        return FALSE;
    {
        CDbTrans trans(g_pDbManager);
        m_pCardSet->Delete();
        trans.Commit();
    }
    OnCloseCard();
    return TRUE;
}

BOOL CMrkrMngr::OnModifyCard(const CMrkrCard* pCard)
{
    if (!pCard || m_card.m_nId == 0 || !m_pCardSet->IsOpen())
        return FALSE;
    // A card with id 0, as OnMakeCard passes, is accepted; another marker's id is refused.
    if (pCard->m_nId != 0 && pCard->m_nId != m_card.m_nId)
        return FALSE;
    // Kept so that any failure below can put the current card back exactly.
    const CMrkrCard previous = m_card;
    m_card = *pCard;
    // The stored id always remains the current one, even when the card brought 0.
    m_card.m_nId = previous.m_nId;
    m_card.m_strName = NMldr::IoName(m_card.m_strName);
    try
    {
        CDbTrans trans(g_pDbManager);
        // The links follow a new identifier; a marker just added has none that they could name,
        // but its identifier is checked as every new one is.
        const CString strStored = m_pCardSet->GetFieldValue(c_nFieldName).ToText();
        try
        {
            NMldr::RenameIos({{strStored, m_card.m_strName}});
        }
        catch (const NLib::CExcp& e)
        {
            // Rethrown with the added line; the outer handler then restores the card and passes
            // the exception on.
            throw NLib::CExcp(e.GetText().ToCString() + "\r\n\nDer Merker wurde nicht gespeichert.");
        }
        m_pCardSet->Edit();
        m_pCardSet->SetFieldValue(c_nFieldName, m_card.m_strName);
        m_pCardSet->SetFieldValue(c_nFieldUsed, COleVariant(static_cast<short>(m_card.m_bUsed ? 1 : 0), VT_BOOL));
        m_pCardSet->SetFieldValue(c_nFieldNr, Long(m_card.m_nNr));
        // The kind is written again on every store, so the row stays a marker.
        m_pCardSet->SetFieldValue(c_nFieldKind, c_szKind);
        m_pCardSet->Update();
        trans.Commit();
    }
    catch (...)
    {
        // An edit left pending by the failure is cancelled so the recordset can be used again.
        if (m_pCardSet->GetEditMode() != dbEditNone)
            m_pCardSet->CancelUpdate();
        m_card = previous;
        throw;
    }
    return TRUE;
}

BOOL CMrkrMngr::OnMakeCard(CMrkrCard* pCard, int* pnId)
{
    // Set first so that every refused or failed path leaves 0.
    if (pnId)
        *pnId = 0;
    if (m_card.m_nId != 0 || !pCard)
        return FALSE;
    BOOL bDone = FALSE;
    try
    {
        CDbTrans trans(g_pDbManager);
        int nId = 0;
        try
        {
            // A failure to get an id, or a DAO error while getting it or opening the recordset,
            // ends with FALSE instead of an exception.
            if (!g_pDbManager->GetNewId("MelderEA", "MelderEAId", &nId))
                return FALSE;
            m_pCardSet->Open(dbOpenDynaset, c_szCardSql, CDaoParams{c_szKind, Long(nId)});
        }
        catch (const CDaoException&)
        {
            return FALSE;
        }
        // The card becomes current at once, because OnModifyCard refuses without a current card.
        m_card.m_nId = nId;
        int nNr = 1;
        // For example, with markers numbered 1, 2 and 5 the new one gets 6.
        GetNextNr(&nNr);
        // Only id, used flag and kind are written here; OnModifyCard stores the name and number.
        m_pCardSet->AddNew();
        m_pCardSet->SetFieldValue(c_nFieldId, Long(nId));
        m_pCardSet->SetFieldValue(c_nFieldUsed, COleVariant(static_cast<short>(1), VT_BOOL));
        m_pCardSet->SetFieldValue(c_nFieldKind, c_szKind);
        m_pCardSet->Update();

        pCard->m_nNr = nNr;
        pCard->m_bUsed = TRUE;
        // The query ran before the row existed, so it is run again to find the added row for
        // OnModifyCard.
        m_pCardSet->Requery();
        // The transaction is committed only when OnModifyCard stores the card.
        bDone = OnModifyCard(pCard);
        if (bDone)
        {
            trans.Commit();
            if (pnId)
                *pnId = nId;
        }
    }
    catch (...)
    {
        // Any exception ends the current card before it reaches the caller.
        OnCloseCard();
        throw;
    }
    if (!bDone)
        OnCloseCard();
    return bDone;
}

// Compares the normalized identifier with every row except the card's own id.
int CMrkrMngr::IsNameUsed(const CMrkrCard& card)
{
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot,
            ("SELECT MelderEAID FROM MelderEA WHERE " + NMldr::IoNameClashSql("Bez") + " AND MelderEAID <> ?").c_str(),
            CDaoParams{NMldr::IoName(card.m_strName), Long(card.m_nId)});
    return rs.IsEOF() ? 0 : 1;
}

// Takes the first row of the descending order, so gaps are not filled; for numbers 1, 3 and 4 the
// result is 5.
int CMrkrMngr::GetNextNr(int* pnNr)
{
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, "SELECT nr FROM MelderEA WHERE Typ = ? ORDER BY nr DESC", CDaoParams{c_szKind});
    const int nNr = rs.IsEOF() ? 1 : rs.GetFieldValue(0).ToLong() + 1;
    if (pnNr)
        *pnNr = nNr;
    return nNr;
}

int CMrkrMngr::RenumberMarkers()
{
    CDaoRecordset rs(Database());
    // Equal numbers keep a fixed order by record id; for example, numbers 2, 2 and 7 become 1, 2
    // and 3.
    rs.Open(dbOpenDynaset, "SELECT nr FROM MelderEA WHERE Typ = ? ORDER BY Nr, MelderEAID", CDaoParams{c_szKind});
    CDbTrans trans(g_pDbManager);
    for (LONG nNr = 1; !rs.IsEOF(); rs.MoveNext(), ++nNr)
    {
        // Rows that already hold their number are not written.
        if (rs.GetFieldValue(0).ToLong() == nNr)
            continue;
        rs.Edit();
        rs.SetFieldValue(0, COleVariant(nNr));
        rs.Update();
    }
    trans.Commit();
    rs.Close();
    return 1;
}

int CMrkrMngr::GetNameByNr(WORD nNr, CString& strName)
{
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, "SELECT Bez FROM MelderEA WHERE Typ = ? AND nr = ?", CDaoParams{c_szKind, Long(nNr)});
    if (rs.GetRecordCount() != 1)
        return 0;
    strName = rs.GetFieldValue(0).ToText();
    return 1;
}
