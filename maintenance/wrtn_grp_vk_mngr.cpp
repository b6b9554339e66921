/*
 * Keeps one current group link in the caller's card, with m_bHeld marking whether it is held.
 * OnTakeCard empties the card and loads it through ReadCurrent. OnModifyCard rewrites the row,
 * outputs and symbols through WriteCurrent, and OnMakeCard inserts a row and stores the rest
 * through OnModifyCard inside one transaction. ReadFirstLink collects the ids of a kind and group
 * and reads the I/O rows once into m_walkIoIds; TakeWalkRow then takes each link in turn.
 * CheckCard, FillGrid and the SQL builders serve the group editor.
 */
#include "maintenance/wrtn_grp_vk_mngr.h"

#include "framework/ctlggrid.h"
#include "framework/values.h"
#include "logic/vrkn_io_data.h"
#include "maintenance/wrtn_db.h"
#include "platform/db/sqlite_util.h"
#include "project/io_find.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <unordered_set>

CWrtnGrpVkMngr* g_pWrtnGrpVkMngr = nullptr;

using NWrtnDb::Bool;
using NWrtnDb::Database;
using NWrtnDb::Long;

namespace
{

// Also names the table whose wgv_Id column GetNewId numbers in OnMakeCard.
const char c_szTable[] = "wgvF_Vrkn";

// GUI-IDs of the editor's link grid.
constexpr int c_nGuiName = 1;
constexpr int c_nGuiDisabled = 2;
constexpr int c_nGuiOrder = 3;
constexpr int c_nGuiDelay = 4;

// Column order 0 to 6 is what ReadCurrent and FillGrid read by index.
const std::string c_strRowFields =
    "SELECT wgv_Id,wgv_Kn,wgv_Disabled,wgv_Order,wgv_Delay,wgv_MdType,wgv_MdId FROM wgvF_Vrkn";
const std::string c_strByName = std::string(" ORDER BY wgv_Kn COLLATE ") + dbCollateNoCase;

// A symbol of a condition as stored; a constant keeps the whole number in its text.
CSymbol StoredSymbol(int nKind, const CString& strText)
{
    CSymbol sym;
    // A constant's text is parsed with atoi, so "256" keeps 256; text that is not a number gives
    // 0.
    if (nKind == eSymValue)
        sym.SetNumber(nKind, std::atoi(strText), 0);
    else
        sym.Set(nKind, strText, 0);
    return sym;
}

// The text a symbol is stored with: an operand's name, a constant's number, else its display text.
CString SymbolText(const CSymbol& sym)
{
    // Operands are stored by name, constants by ConstantText, and every other symbol by its
    // display text.
    if (sym.IsOperand())
        return sym.GetText();
    if (sym.GetKind() == eSymValue)
        return ConstantText(sym);
    return sym.ToString();
}

} // namespace

CWrtnGrpVkMngr::CWrtnGrpVkMngr(CWrtnGrpVkCard* pCard) : NMr::CMngr(pCard)
{
    // The calls are qualified, so this class's versions run during construction. OnNewCard(0)
    // leaves the card empty with id 0 before any take.
    m_strTable = c_szTable;
    CWrtnGrpVkMngr::SetKind();
    CWrtnGrpVkMngr::ChkDb();
    CWrtnGrpVkMngr::OnNewCard(0);
}

CWrtnGrpVkMngr::~CWrtnGrpVkMngr() = default;

void CWrtnGrpVkMngr::SetKind()
{
    m_nKind = NMr::eKindWrtnGrp;
}

BOOL CWrtnGrpVkMngr::OnNewCard(int nId)
{
    Card().Reset(eWgvKindNone);
    Card().m_nId = nId;
    return TRUE;
}

BOOL CWrtnGrpVkMngr::ChkDb()
{
    return TRUE;
}

BOOL CWrtnGrpVkMngr::OnTakeCard(int nId)
{
    if (nId == 0)
        return FALSE;
    // Both branches empty the card with id 0, so a failed read leaves an empty card and m_bHeld
    // false.
    if (m_bHeld)
        CloseSets(TRUE);
    else
        Card().Reset(eWgvKindNone);
    m_bHeld = ReadCurrent(nId);
    return m_bHeld ? TRUE : FALSE;
}

BOOL CWrtnGrpVkMngr::ReadCurrent(int nId)
{
    // The link is read into a local card and assigned only at the end, so an exception while
    // reading leaves the current card empty.
    CDaoRecordset row(Database());
    row.Open(dbOpenSnapshot, (c_strRowFields + " WHERE wgv_Id = ?").c_str(), CDaoParams{Long(nId)});
    if (row.IsEOF())
        return FALSE;
    CWrtnGrpVkCard card;
    card.m_nId = row.GetFieldValue(0).ToLong();
    card.m_strName = row.GetFieldValue(1).ToText();
    card.m_bDisabled = row.GetFieldValue(2).ToBool() ? TRUE : FALSE;
    card.m_nOrder = row.GetFieldValue(3).ToLong();
    card.m_nDelay = row.GetFieldValue(4).ToLong();
    card.m_nKind = row.GetFieldValue(5).ToLong();
    card.m_nGroupId = row.GetFieldValue(6).ToLong();

    NWrtnDb::CMldrAccess mldr;
    CDaoRecordset outs(Database());
    outs.Open(dbOpenSnapshot,
              "SELECT wgvo_OutKn,wgvo_Not FROM wgvoF_VrknAusg WHERE wgvo_VkId = ? ORDER BY wgvo_OutKn COLLATE "
              "TVX_NOCASE",
              CDaoParams{Long(nId)});
    for (; !outs.IsEOF(); outs.MoveNext())
    {
        const CString strName = outs.GetFieldValue(0).ToText();
        // The row the output finds; none for a name of several rows (the program refuses it).
        const NMldr::CIoFinder own = m_walkIoIds ? NMldr::CIoFinder() : NMldr::CIoFinder::ReadFor(Database(), strName);
        const NMldr::CIoRef* pRow = (m_walkIoIds ? *m_walkIoIds : own).Lookup(strName);
        const LONG nIoId = pRow ? pRow->nId : 0;
        // Any non-zero wgvo_Not counts as negated.
        card.m_outs.emplace_back(strName, outs.GetFieldValue(1).ToLong() != 0, nIoId);
    }

    CDaoRecordset syms(Database());
    syms.Open(dbOpenSnapshot, "SELECT wgvs_ItTyp,wgvs_ItVal FROM wgvsF_VrknStack WHERE wgvs_VkId = ? ORDER BY wgvs_Ix",
              CDaoParams{Long(nId)});
    for (; !syms.IsEOF(); syms.MoveNext())
        card.m_condition.AddTail(StoredSymbol(syms.GetFieldValue(0).ToLong(), syms.GetFieldValue(1).ToText()));
    Card() = card;
    return TRUE;
}

BOOL CWrtnGrpVkMngr::GetCard(CWrtnGrpVkCard** ppCard)
{
    if (!ppCard)
        return FALSE;
    *ppCard = &Card();
    return TRUE;
}

BOOL CWrtnGrpVkMngr::CloseSets(BOOL bReset)
{
    if (bReset)
        OnNewCard(0);
    m_bHeld = false;
    return TRUE;
}

BOOL CWrtnGrpVkMngr::OnModifyCard(const CWrtnGrpVkCard* pCard)
{
    // The shared helper gets the rule that a card needs a name, and WriteCurrent as its writer.
    return NWrtnDb::ModifyCurrent<CWrtnGrpVkCard>(
        Card(), pCard, [](const CWrtnGrpVkCard& card) { return !card.m_strName.IsEmpty(); },
        [this] { return WriteCurrent(); });
}

bool CWrtnGrpVkMngr::WriteCurrent()
{
    CDaoDatabase* pDb = Database();
    const CWrtnGrpVkCard& card = Card();
    const COleVariant id = Long(card.m_nId);
    // The row is updated first, and its affected count decides whether the outputs and symbols are
    // touched at all.
    pDb->Execute("UPDATE wgvF_Vrkn SET wgv_Kn = ?, wgv_Disabled = ?, wgv_Order = ?, wgv_Delay = ?, wgv_MdType = ?, "
                 "wgv_MdId = ? WHERE wgv_Id = ?",
                 CDaoParams{card.m_strName, Bool(card.m_bDisabled), Long(card.m_nOrder), Long(card.m_nDelay),
                            Long(card.m_nKind), Long(card.m_nGroupId), id});
    // The link was deleted since it was taken: its outputs would be left without it.
    if (pDb->GetRecordsAffected() != 1)
        return false;

    // Outputs and symbols are replaced by delete then insert, so a card without outputs leaves
    // none stored.
    pDb->Execute("DELETE FROM wgvoF_VrknAusg WHERE wgvo_VkId = ?", CDaoParams{id});
    for (const CWrtnGrpVkCard::COut& out : card.m_outs)
        pDb->Execute("INSERT INTO wgvoF_VrknAusg (wgvo_VkId,wgvo_OutKn,wgvo_Not) VALUES (?,?,?)",
                     CDaoParams{id, out.m_strName, Long(out.m_bNot ? 1 : 0)});

    pDb->Execute("DELETE FROM wgvsF_VrknStack WHERE wgvs_VkId = ?", CDaoParams{id});
    // The index is pre-incremented, so three symbols are stored as 1, 2 and 3.
    int nIx = 0;
    for (const CSymbol& sym : card.m_condition)
        pDb->Execute(
            "INSERT INTO wgvsF_VrknStack (wgvs_VkId,wgvs_Ix,wgvs_ItTyp,wgvs_ItVal,wgvs_Not) VALUES (?,?,?,?,?)",
            CDaoParams{id, Long(++nIx), Long(sym.GetKind()), SymbolText(sym), Bool(FALSE)});
    return true;
}

BOOL CWrtnGrpVkMngr::OnMakeCard(const CWrtnGrpVkCard* pCard, int* pnId)
{
    // Only a card with id 0 is made; a current link must be let go first.
    if (Card().m_nId != 0)
        return FALSE;
    // The link is let go without a reset, so the current card's content can still serve as the
    // source.
    if (m_bHeld)
        CloseSets(FALSE);
    const CWrtnGrpVkCard& from = pCard ? *pCard : Card();
    // With no outputs nothing is written and *pnId stays untouched, yet the result is TRUE.
    if (from.m_outs.empty())
        return TRUE;
    int nId = 0;
    try
    {
        CDbTrans trans(g_pDbManager);
        // A failed id allocation returns before Commit.
        if (!g_pDbManager->GetNewId(c_szTable, "wgv_Id", &nId))
            return FALSE;
        // From a separate card only kind, group and name enter the inserted row. The remaining
        // fields reach the row through OnModifyCard.
        if (pCard && pCard != &Card())
        {
            Card().m_nKind = pCard->m_nKind;
            Card().m_nGroupId = pCard->m_nGroupId;
            Card().m_strName = pCard->m_strName;
        }
        // The id is set before OnModifyCard, which takes only a card whose id is 0 or the current
        // one.
        Card().m_nId = nId;
        const CWrtnGrpVkCard& row = Card();
        Database()->Execute("INSERT INTO wgvF_Vrkn (wgv_Id,wgv_Kn,wgv_Disabled,wgv_Order,wgv_Delay,wgv_MdType,"
                            "wgv_MdId) VALUES (?,?,?,?,?,?,?)",
                            CDaoParams{Long(nId), row.m_strName, Bool(row.m_bDisabled), Long(row.m_nOrder),
                                       Long(row.m_nDelay), Long(row.m_nKind), Long(row.m_nGroupId)});
        // Without a card the current one is stored whole: a link row without its outputs would
        // drive nothing.
        if (!OnModifyCard(pCard ? pCard : &Card()))
        {
            // The card is reset so it does not keep an id whose row was not committed.
            OnNewCard(0);
            return FALSE;
        }
        trans.Commit();
    }
    catch (...)
    {
        // Same reset on any exception, which is then passed on.
        OnNewCard(0);
        throw;
    }
    // The link counts as held only after the commit.
    m_bHeld = true;
    if (pnId)
        *pnId = nId;
    return TRUE;
}

BOOL CWrtnGrpVkMngr::OnDeleteCard()
{
    if (Card().m_nId == 0)
        return FALSE;
    // One parameter set serves all three deletes.
    const CDaoParams id{Long(Card().m_nId)};
    {
        CDbTrans trans(g_pDbManager);
        Database()->Execute("DELETE FROM wgvF_Vrkn WHERE wgv_Id = ?", id);
        Database()->Execute("DELETE FROM wgvoF_VrknAusg WHERE wgvo_VkId = ?", id);
        Database()->Execute("DELETE FROM wgvsF_VrknStack WHERE wgvs_VkId = ?", id);
        trans.Commit();
    }
    // After the commit the card is reset and the link let go.
    CloseSets(TRUE);
    return TRUE;
}

BOOL CWrtnGrpVkMngr::DeleteGroupLinks(int nKind, int nGroupId)
{
    // The outputs and symbols are deleted before the rows. Their subquery selects from wgvF_Vrkn
    // and would find nothing once the rows are gone.
    const char c_szOfGroup[] =
        "SELECT wgv_Id FROM wgvF_Vrkn WHERE (wgv_MdType = ? OR wgv_MdType = 3 OR wgv_MdType = 4) "
        "AND wgv_MdId = ?";
    const CDaoParams params{Long(nKind), Long(nGroupId)};
    CDbTrans trans(g_pDbManager);
    CDaoDatabase* pDb = Database();
    pDb->Execute((std::string("DELETE FROM wgvoF_VrknAusg WHERE wgvo_VkId IN (") + c_szOfGroup + ")").c_str(), params);
    pDb->Execute((std::string("DELETE FROM wgvsF_VrknStack WHERE wgvs_VkId IN (") + c_szOfGroup + ")").c_str(), params);
    pDb->Execute("DELETE FROM wgvF_Vrkn WHERE (wgv_MdType = ? OR wgv_MdType = 3 OR wgv_MdType = 4) AND wgv_MdId = ?",
                 params);
    trans.Commit();
    // A link of the group that was current is gone.
    if (Card().m_nGroupId == nGroupId && Card().m_nId != 0 &&
        (Card().m_nKind == nKind || Card().m_nKind == eWgvKindPrep || Card().m_nKind == eWgvKindCond))
        CloseSets(TRUE);
    return TRUE;
}

BOOL CWrtnGrpVkMngr::ReadLinkById(CWrtnGrpVkCard& card, int nId)
{
    // The walk state is cleared, so OnTakeCard reads its own finder instead of the walk's.
    m_walk.clear();
    m_walkIoIds.reset();
    CloseSets(TRUE);
    if (!OnTakeCard(nId))
        return FALSE;
    card = Card();
    return TRUE;
}

BOOL CWrtnGrpVkMngr::ReadFirstLink(CWrtnGrpVkCard& card, int nKind, int nGroupId)
{
    m_walk.clear();
    // A new walk starts from the first id.
    m_nWalkPos = 0;
    CDaoRecordset list(Database());
    list.Open(dbOpenSnapshot,
              ("SELECT wgv_Id FROM wgvF_Vrkn WHERE wgv_MdType = ? AND wgv_MdId = ?" + c_strByName).c_str(),
              CDaoParams{Long(nKind), Long(nGroupId)});
    for (; !list.IsEOF(); list.MoveNext())
        m_walk.push_back(list.GetFieldValue(0).ToLong());
    // The walk's links look up their outputs in one read of the rows.
    m_walkIoIds.reset();
    // All I/O rows are read once, and only when there is a link to take.
    if (!m_walk.empty())
        m_walkIoIds = NMldr::CIoFinder::ReadAll(Database());
    return TakeWalkRow(card);
}

BOOL CWrtnGrpVkMngr::ReadNextLink(CWrtnGrpVkCard& card)
{
    return TakeWalkRow(card);
}

BOOL CWrtnGrpVkMngr::TakeWalkRow(CWrtnGrpVkCard& card)
{
    // A link deleted since the walk began is passed over.
    while (m_nWalkPos < m_walk.size())
    {
        // Post-increment, so the next call continues after this id even when this take fails.
        const int nId = m_walk[m_nWalkPos++];
        CloseSets(TRUE);
        if (OnTakeCard(nId))
        {
            card = Card();
            return TRUE;
        }
    }
    // At the end the walk, its finder and the card are cleared. Later ReadNextLink calls find
    // m_walk empty and return FALSE.
    m_walk.clear();
    m_nWalkPos = 0;
    m_walkIoIds.reset();
    CloseSets(TRUE);
    return FALSE;
}

EWrtnGrpVkCheck CWrtnGrpVkMngr::CheckCard(const CWrtnGrpVkCard& card, CString* pstrMarker)
{
    if (card.m_strName.IsEmpty())
        return eWgvCheckNoName;
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot,
            "SELECT wgv_Id FROM wgvF_Vrkn WHERE wgv_Kn = ? COLLATE TVX_NOCASE AND wgv_MdId = ? AND wgv_MdType IN "
            "(2,3,4) AND wgv_Id <> ?",
            CDaoParams{card.m_strName, Long(card.m_nGroupId), Long(card.m_nId)});
    if (!rs.IsEOF())
        return eWgvCheckNameUsed;
    // A negative order is refused. 0 means placement by dependency and is not checked for
    // uniqueness.
    if (card.m_nOrder < 0)
        return eWgvCheckOrderInvalid;
    if (card.m_nOrder > 0)
    {
        CDaoRecordset order(Database());
        // This query has no group filter, so a fixed position is compared with every row of
        // wgvF_Vrkn.
        order.Open(dbOpenSnapshot, "SELECT wgv_Id FROM wgvF_Vrkn WHERE wgv_Order = ? AND wgv_Id <> ?",
                   CDaoParams{Long(card.m_nOrder), Long(card.m_nId)});
        if (!order.IsEOF())
            return eWgvCheckOrderUsed;
    }
    if (card.m_condition.IsEmpty())
        return eWgvCheckNoCondition;
    if (card.m_outs.empty())
        return eWgvCheckNoOutput;
    // A disabled link skips the marker check.
    if (card.m_bDisabled)
        return eWgvCheckOk;
    // What the link and the other enabled links of its program set.
    std::vector<CString> outputs;
    for (const CWrtnGrpVkCard::COut& out : card.m_outs)
        outputs.push_back(out.m_strName);
    CDaoRecordset set(Database());
    // The card's own outputs are taken from the card. The stored ones of its row are excluded by
    // wgv_Id <> ?.
    set.Open(dbOpenSnapshot,
             "SELECT wgvo_OutKn FROM wgvoF_VrknAusg,wgvF_Vrkn WHERE wgvo_VkId = wgv_Id AND wgv_MdType = ? AND "
             "wgv_MdId = ? AND wgv_Id <> ? AND NOT wgv_Disabled",
             CDaoParams{Long(card.m_nKind), Long(card.m_nGroupId), Long(card.m_nId)});
    for (; !set.IsEOF(); set.MoveNext())
        outputs.push_back(set.GetFieldValue(0).ToText());
    CVrknIoData io;
    CString strMarker;
    try
    {
        // On CIoTwinsExcp strMarker stays empty, so the card passes as eWgvCheckOk.
        strMarker = FindUnsetMarker(card, outputs, io);
    }
    catch (const NMldr::CIoTwinsExcp&)
    {
        // A name of several rows is refused where the program is built, naming them.
    }
    if (strMarker.IsEmpty())
        return eWgvCheckOk;
    if (pstrMarker)
        *pstrMarker = strMarker;
    return eWgvCheckUnsetMarker;
}

CString CWrtnGrpVkMngr::UnsetMarkerText(const CString& strLink, const CString& strMarker)
{
    CString strText;
    strText.Format("Die Verknüpfung '%s' liest den Merker '%s'. Die Zentrale meldet keine Merker, und keine "
                   "Verknüpfung der Wartungsgruppe, die mit ihr berechnet wird, setzt ihn.",
                   strLink.GetString(), strMarker.GetString());
    return strText;
}

CString CWrtnGrpVkMngr::FindUnsetMarker(const CWrtnGrpVkCard& link, const std::vector<CString>& outputs,
                                        CVrknIoData& io)
{
    // The rows the outputs find (as the compiler finds them), the markers among them.
    std::unordered_set<LONG> set;
    // Keywords name no row. Named adds the ids of the rows each other name finds.
    for (const CString& strOut : outputs)
        if (!NVkPrg::IsKeyword(strOut))
            io.Rows().Named(strOut, set);
    for (const CSymbol& sym : link.m_condition)
    {
        if (!sym.IsOperand())
            continue;
        CVrknIoData::CRow row;
        // The first operand whose row has type "M" and is not among the driven rows is returned.
        if (io.ReadIoByName(sym.GetText(), row) && row.strTyp == "M" && !set.count(row.nId))
            return sym.GetText();
    }
    return CString();
}

CString CWrtnGrpVkMngr::GetFreeOutputsSql(int nGroupId)
{
    // The rows the group's link outputs find (or point at among others), as the program finds
    // them: a list of ids, for the statement that the list's filter runs.
    std::unordered_set<LONG> driven;
    // Outputs of every kind of the group count, since the query filters only by wgv_MdId.
    const NMldr::CIoFinder rows = NMldr::CIoFinder::ReadAll(Database());
    CDaoRecordset outs(Database());
    outs.Open(dbOpenSnapshot,
              "SELECT wgvo_OutKn FROM wgvoF_VrknAusg,wgvF_Vrkn WHERE wgvo_VkId = wgv_Id AND wgv_MdId = ?",
              CDaoParams{Long(nGroupId)});
    for (; !outs.IsEOF(); outs.MoveNext())
        rows.Named(outs.GetFieldValue(0).ToText(), driven);
    std::vector<LONG> ids(driven.begin(), driven.end());
    // Sorting gives the same SQL text for the same set, e.g. {7, 3} becomes "3,7".
    std::sort(ids.begin(), ids.end());
    std::string strIds;
    for (const LONG nId : ids)
        strIds += (strIds.empty() ? "" : ",") + std::to_string(nId);
    CString strSql;
    // Rows of type "E" and unused rows are left out.
    strSql.Format("SELECT MelderEAID,Bez FROM MelderEA WHERE Typ <> '%s' AND EABenutzt AND MelderEAID NOT IN (%s) "
                  "ORDER BY Bez COLLATE TVX_NOCASE",
                  "E", strIds.c_str());
    return strSql;
}

CString CWrtnGrpVkMngr::GetUsedIosSql()
{
    return "SELECT MelderEAID, Bez FROM MelderEA WHERE EABenutzt ORDER BY Bez COLLATE TVX_NOCASE";
}

BOOL CWrtnGrpVkMngr::FillGrid(CGrid* pGrid, int nKind, int nGroupId)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    CDaoRecordset list(Database());
    list.Open(
        dbOpenSnapshot,
        (c_strRowFields + " WHERE (wgv_MdType = ? OR wgv_MdType = 3 OR wgv_MdType = 4) AND wgv_MdId = ?" + c_strByName)
            .c_str(),
        CDaoParams{Long(nKind), Long(nGroupId)});
    pAccess->SetRowCount(*pGrid, 1);
    int nRow = 0;
    bool bPrep = false;
    bool bCond = false;
    // nRow is pre-incremented, so the first link lands in row 1.
    auto addRow = [&](DWORD nId, const CString& strName, int nRowKind, BOOL bDisabled, int nOrder, int nDelay) {
        NMr::SetCtlgRow(*pAccess, *pGrid, ++nRow, nId);
        pAccess->SetCellTextValueById(*pGrid, nRow, c_nGuiName, strName, nRowKind);
        pAccess->SetCellStrById(*pGrid, nRow, c_nGuiDisabled, NLib::CStr(NLib::CYesNoStr(bDisabled)));
        pAccess->SetCellStrById(*pGrid, nRow, c_nGuiOrder, NLib::CStr(nOrder, "%d"));
        pAccess->SetCellStrById(*pGrid, nRow, c_nGuiDelay, NLib::CStr(nDelay, "%d"));
        // Preparation and condition rows are flagged as fixed.
        if (nRowKind == eWgvKindPrep || nRowKind == eWgvKindCond)
            pAccess->SetRowFlag(*pGrid, nRow, TRUE);
    };
    for (; !list.IsEOF(); list.MoveNext())
    {
        const int nRowKind = list.GetFieldValue(5).ToLong();
        // Records whether the group already stores a preparation or condition link.
        bPrep = bPrep || nRowKind == eWgvKindPrep;
        bCond = bCond || nRowKind == eWgvKindCond;
        addRow(static_cast<DWORD>(list.GetFieldValue(0).ToLong()), list.GetFieldValue(1).ToText(), nRowKind,
               list.GetFieldValue(2).ToBool() ? TRUE : FALSE, list.GetFieldValue(3).ToLong(),
               list.GetFieldValue(4).ToLong());
    }
    // Missing ones follow the stored rows, preparation before condition, with row data 0.
    if (!bPrep)
        addRow(0, "Vorbereitung", eWgvKindPrep, FALSE, 0, 0);
    if (!bCond)
        addRow(0, "Bedingung", eWgvKindCond, FALSE, 0, 0);
    return TRUE;
}
