/*
 * Stores the logic links in three tables: one row per link, its outputs, and the symbols of its
 * condition by index. The manager holds one current card, and an id of 0 means none is taken.
 * ReadCurrent loads all three parts. OnModifyCard and WriteCurrent update the row and rewrite the
 * outputs and symbols inside one transaction. OnMakeCard inserts the row first and then stores the
 * card through OnModifyCard, and OnDeleteCard removes all three parts. ReadFirstCard and
 * ReadNextCard walk m_pListSet in name order, taking each link through ReadCard, while
 * ReadAllCards reads every link in three queries.
 */
#include "logic/vrkn_mngr.h"

#include "framework/ctlggrid.h"
#include "framework/dbmanager.h"
#include "framework/values.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <deque>
#include <string>
#include <unordered_map>

CVrknMngr* g_pVrknMngr = nullptr;

namespace
{

const char c_szTable[] = "vkF_Vrkn";
const char c_szOutTable[] = "vkoF_VrknAusg";
const char c_szStackTable[] = "vksF_VrknStack";

// GUI-IDs of the link list.
constexpr int c_nGuiName = 1;
constexpr int c_nGuiDisabled = 2;
constexpr int c_nGuiOrder = 3;
constexpr int c_nGuiDelay = 4;

// The fields of a link row, and the order in which links are listed and walked.
const std::string c_strRowFields = "SELECT vk_Id,vk_Kn,vk_Disabled,vk_Order,vk_Delay FROM vkF_Vrkn";
// Appended to the queries of the walk and of ReadAllCards, so both list the links in the same
// case-insensitive name order.
const std::string c_strByName = std::string(" ORDER BY vk_Kn COLLATE ") + dbCollateNoCase;

CDaoDatabase* Database()
{
    return g_pDbManager->GetDatabase();
}

// The link of the current row of a query on c_strRowFields, without outputs and condition.
CVrknCard RowCard(CDaoRecordset& row)
{
    CVrknCard card;
    card.m_nId = row.GetFieldValue(0).ToLong();
    card.m_strName = row.GetFieldValue(1).ToText();
    card.m_bDisabled = row.GetFieldValue(2).ToBool();
    card.m_nOrder = row.GetFieldValue(3).ToLong();
    card.m_nDelay = row.GetFieldValue(4).ToLong();
    return card;
}

// "%d" of the number.
CString NumberText(int n)
{
    char sz[16];
    // Sixteen bytes hold any int: the longest, -2147483648, has 11 characters.
    return CString(sz, static_cast<int>(std::to_chars(sz, sz + sizeof sz, n).ptr - sz));
}

COleVariant Bool(BOOL b)
{
    return COleVariant(static_cast<short>(b ? 1 : 0), VT_BOOL);
}

COleVariant Long(int n)
{
    return COleVariant(static_cast<LONG>(n));
}

const TDbTable& SchemaTable(const char* pszName)
{
    // The schema list ends with a null pointer, and names are compared without case. A name not in
    // the list raises CDaoException.
    for (const TDbTable* const* pp = g_dbSchemaTvx.ppTables; *pp; ++pp)
        if (CString((*pp)->pszName).CompareNoCase(pszName) == 0)
            return **pp;
    throw CDaoException(DAOERR_GENERAL, "Unknown table", "CVrknMngr");
}

// Creates the table as the schema describes it, with a primary key on the link id and a
// second field, when it cannot be opened.
void CreateWhenMissing(const char* pszName, const char* pszIndex)
{
    CDaoTableDef td(Database());
    try
    {
        // Any exception from Open is taken to mean the table is missing.
        td.Open(pszName);
        return;
    }
    catch (const CDaoException&)
    {
    }
    const TDbTable& schema = SchemaTable(pszName);
    // One index named pszIndex over the schema's first two fields, ended by {-1,0}, followed by
    // the terminating entry with a null name.
    const TDbIndex indexes[] = {{pszIndex, 1, 1, {{0, 0}, {1, 0}, {-1, 0}}}, {nullptr, 0, 0, {{-1, 0}}}};
    const TDbTable table = {schema.pszName, schema.pFields, indexes, nullptr};
    g_pDbManager->CreateTable(&table);
}

} // namespace

// The calls are qualified, so this class's versions run. The constructor leaves the tables present
// and no card taken.
CVrknMngr::CVrknMngr() : NMr::CMngr(&m_card), m_pListSet(std::make_unique<CDaoRecordset>(Database()))
{
    m_strTable = c_szTable;
    CVrknMngr::SetKind();
    CVrknMngr::ChkDb();
    CVrknMngr::OnNewCard(0);
}

CVrknMngr::~CVrknMngr()
{
    // The walk stays open when a caller stops before the last link.
    if (m_pListSet->IsOpen())
        m_pListSet->Close();
}

void CVrknMngr::SetKind()
{
    m_nKind = NMr::eKindVrkn;
}

BOOL CVrknMngr::OnNewCard(int nId)
{
    m_card.Clear();
    m_card.m_nId = nId;
    return TRUE;
}

BOOL CVrknMngr::ChkDb()
{
    CreateWhenMissing(c_szOutTable, "vkoK_VkIdOutKn");
    CreateWhenMissing(c_szStackTable, "vksK_VkIdIx");
    return TRUE;
}

BOOL CVrknMngr::OnFillCtlg(CGrid* pGrid)
{
    NMr::ICtlgGrid* pAccess = NMr::GetCtlgGrid();
    if (!pGrid || !pAccess)
        return FALSE;
    // The rows in name order as the database compares names, each name folded once: sorting in
    // the query would fold both names of every comparison. A row holds only what the list shows.
    struct CRow
    {
        std::string strKey;
        CString strName;
        DWORD nId;
        bool bDisabled;
        int nOrder;
        int nDelay;
    };
    // Read into pieces, not one block that grows: a block of thousands of rows, copied as it
    // grows and freed at once, is handed back to the system and taken again at the next fill.
    std::deque<CRow> rows;
    CDaoRecordset rs(Database());
    // Field positions follow c_strRowFields: 0 id, 1 name, 2 disabled, 3 order, 4 delay.
    rs.Open(dbOpenSnapshot, c_strRowFields.c_str());
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        CString strName = rs.GetFieldValue(1).ToText();
        std::string strKey = NSqlite::FoldNoCase(strName.Str());
        rows.push_back({std::move(strKey), std::move(strName), static_cast<DWORD>(rs.GetFieldValue(0).ToLong()),
                        rs.GetFieldValue(2).ToBool() != FALSE, static_cast<int>(rs.GetFieldValue(3).ToLong()),
                        static_cast<int>(rs.GetFieldValue(4).ToLong())});
    }
    // The rows stay where they are read; only pointers to them move while sorting.
    std::vector<const CRow*> sorted;
    sorted.reserve(rows.size());
    for (const CRow& row : rows)
        sorted.push_back(&row);
    // std::sort is not stable, so names that fold equal come out in no fixed order.
    std::sort(sorted.begin(), sorted.end(), [](const CRow* a, const CRow* b) { return a->strKey < b->strKey; });
    // The grid grows once to the rows it needs, not row by row.
    const int nNeeded = static_cast<int>(rows.size()) + 1;
    if (pAccess->GetRowCount(*pGrid) < nNeeded)
        pAccess->SetRowCount(*pGrid, nNeeded);
    // Index 0 holds the text for FALSE and index 1 the text for TRUE, chosen by bDisabled.
    const CString yesNo[] = {NLib::CYesNoStr(FALSE), NLib::CYesNoStr(TRUE)};
    int nRow = 0;
    for (const CRow* pRow : sorted)
    {
        const CRow& row = *pRow;
        pAccess->SetRowData(*pGrid, ++nRow, row.nId);
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiName, row.strName);
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiDisabled, yesNo[row.bDisabled ? 1 : 0]);
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiOrder, NumberText(row.nOrder));
        pAccess->SetCellTextById(*pGrid, nRow, c_nGuiDelay, NumberText(row.nDelay));
    }
    return TRUE;
}

BOOL CVrknMngr::OnTakeCard(int nId)
{
    if (m_card.m_nId != 0 || nId == 0)
        return FALSE;
    return ReadCurrent(nId);
}

BOOL CVrknMngr::ReadCurrent(int nId)
{
    // The card is cleared first, so a missing link leaves no card taken.
    OnNewCard(0);
    CDaoRecordset row(Database());
    row.Open(dbOpenSnapshot, (c_strRowFields + " WHERE vk_Id = ?").c_str(), CDaoParams{Long(nId)});
    if (row.IsEOF())
        return FALSE;
    CVrknCard card = RowCard(row);

    CDaoRecordset outs(Database());
    outs.Open(
        dbOpenSnapshot,
        "SELECT vko_VkId,vko_OutKn,vko_Not FROM vkoF_VrknAusg WHERE vko_VkId = ? ORDER BY vko_OutKn COLLATE TVX_NOCASE",
        CDaoParams{Long(nId)});
    for (; !outs.IsEOF(); outs.MoveNext())
        card.m_outs.emplace_back(outs.GetFieldValue(1).ToText(), outs.GetFieldValue(2).ToLong() != 0);

    CDaoRecordset syms(Database());
    syms.Open(dbOpenSnapshot,
              "SELECT vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal FROM vksF_VrknStack WHERE vks_VkId = ? ORDER BY vks_Ix",
              CDaoParams{Long(nId)});
    for (; !syms.IsEOF(); syms.MoveNext())
        card.m_condition.AddTail(StoredSymbol(syms.GetFieldValue(2).ToLong(), syms.GetFieldValue(3).ToText()));
    // The card is assigned only after all three reads, so an exception midway leaves it cleared.
    m_card = card;
    return TRUE;
}

CSymbol CVrknMngr::StoredSymbol(int nKind, const CString& strText)
{
    CSymbol sym;
    // A value is stored as text and read back with atoi: "12" gives 12, and text that is not a
    // number gives 0.
    if (nKind == eSymValue)
        sym.SetNumber(nKind, std::atoi(strText), 0);
    else
        sym.Set(nKind, strText, 0);
    return sym;
}

BOOL CVrknMngr::OnCloseCard()
{
    return OnNewCard(0);
}

BOOL CVrknMngr::GetCard(CVrknCard** ppCard)
{
    if (!ppCard)
        return FALSE;
    *ppCard = &m_card;
    return TRUE;
}

BOOL CVrknMngr::OnModifyCard(const CVrknCard* pCard)
{
    // Refused without a card, while none is taken, or for a card that carries another link's id.
    if (!pCard || m_card.m_nId == 0 || (pCard->m_nId != 0 && pCard->m_nId != m_card.m_nId))
        return FALSE;
    CVrknCard card = *pCard;
    // The card is always stored under the taken id, so a card with id 0 can be stored too.
    card.m_nId = m_card.m_nId;
    card.m_strName.Trim();
    // Two links at one fixed position would leave one of them out of the program.
    if (card.m_strName.IsEmpty() || !CVrknCard::IsValidName(card.m_strName) || IsOrderUsed(card))
        return FALSE;
    // The previous card is restored both on refusal and on exception, and without Commit the
    // transaction is not kept.
    const CVrknCard previous = m_card;
    m_card = card;
    try
    {
        CDbTrans trans(g_pDbManager);
        if (!WriteCurrent())
        {
            m_card = previous;
            return FALSE;
        }
        trans.Commit();
    }
    catch (...)
    {
        m_card = previous;
        throw;
    }
    return TRUE;
}

bool CVrknMngr::WriteCurrent()
{
    CDaoDatabase* pDb = Database();
    const COleVariant id = Long(m_card.m_nId);
    pDb->Execute(
        "UPDATE vkF_Vrkn SET vk_Kn = ?, vk_Disabled = ?, vk_Order = ?, vk_Delay = ? WHERE vk_Id = ?",
        CDaoParams{m_card.m_strName, Bool(m_card.m_bDisabled), Long(m_card.m_nOrder), Long(m_card.m_nDelay), id});
    // The link was deleted since it was taken: its outputs would be left without it.
    if (pDb->GetRecordsAffected() != 1)
        return false;

    // The outputs and symbols are deleted and inserted anew, not compared with the stored ones.
    pDb->Execute("DELETE FROM vkoF_VrknAusg WHERE vko_VkId = ?", CDaoParams{id});
    for (const CVrknCard::COut& out : m_card.m_outs)
        pDb->Execute("INSERT INTO vkoF_VrknAusg (vko_VkId,vko_OutKn,vko_Not) VALUES (?,?,?)",
                     CDaoParams{id, out.m_strName, Long(out.m_bNot ? 1 : 0)});

    pDb->Execute("DELETE FROM vksF_VrknStack WHERE vks_VkId = ?", CDaoParams{id});
    // Pre-increment numbers the symbols 1, 2, 3 and so on, the order ReadCurrent and ReadAllCards
    // sort by. Operands store their text, other symbols their ToString, and vks_Not is always
    // written false.
    int nIx = 0;
    for (const CSymbol& sym : m_card.m_condition)
        pDb->Execute("INSERT INTO vksF_VrknStack (vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal,vks_Not) VALUES (?,?,?,?,?)",
                     CDaoParams{id, Long(++nIx), Long(sym.GetKind()), sym.IsOperand() ? sym.GetText() : sym.ToString(),
                                Bool(FALSE)});
    return true;
}

BOOL CVrknMngr::OnMakeCard(const CVrknCard* pCard, int* pnNewId)
{
    if (pnNewId)
        *pnNewId = 0;
    // Refused while a card is taken, or for a given card whose name is blank after trimming.
    if (m_card.m_nId != 0 || (pCard && CString(pCard->m_strName).Trim().IsEmpty()))
        return FALSE;
    int nId = 0;
    try
    {
        CDbTrans trans(g_pDbManager);
        // On failure the transaction goes out of scope without Commit.
        if (!g_pDbManager->GetNewId(c_szTable, "vk_Id", &nId))
            return FALSE;
        // The row takes the given card's values at once, so that no second nameless row
        // meets the unique index on the name.
        const CVrknCard& from = pCard ? *pCard : m_card;
        Database()->Execute("INSERT INTO vkF_Vrkn (vk_Id,vk_Kn,vk_Disabled,vk_Order,vk_Delay) VALUES (?,?,?,?,?)",
                            CDaoParams{Long(nId), CString(from.m_strName).Trim(), Bool(from.m_bDisabled),
                                       Long(from.m_nOrder), Long(from.m_nDelay)});
        OnNewCard(nId);
        // On refusal the new link is released and the transaction is not committed.
        if (pCard && !OnModifyCard(pCard))
        {
            OnNewCard(0);
            return FALSE;
        }
        trans.Commit();
    }
    catch (...)
    {
        OnNewCard(0);
        throw;
    }
    // The new id is reported only after the commit.
    if (pnNewId)
        *pnNewId = nId;
    return TRUE;
}

BOOL CVrknMngr::OnDeleteCard()
{
    if (m_card.m_nId == 0)
        return FALSE;
    // When a delete throws, OnNewCard is not reached and the link stays taken.
    const CDaoParams id{Long(m_card.m_nId)};
    {
        CDbTrans trans(g_pDbManager);
        Database()->Execute("DELETE FROM vkF_Vrkn WHERE vk_Id = ?", id);
        Database()->Execute("DELETE FROM vkoF_VrknAusg WHERE vko_VkId = ?", id);
        Database()->Execute("DELETE FROM vksF_VrknStack WHERE vks_VkId = ?", id);
        trans.Commit();
    }
    OnNewCard(0);
    return TRUE;
}

BOOL CVrknMngr::ReadCard(CVrknCard& card, int nId)
{
    // The taken card is closed first, so unlike OnTakeCard this works whatever is taken.
    OnCloseCard();
    if (!ReadCurrent(nId))
        return FALSE;
    card = m_card;
    return TRUE;
}

BOOL CVrknMngr::ReadFirstCard(CVrknCard& card)
{
    OnCloseCard();
    if (m_pListSet->IsOpen())
        m_pListSet->Close();
    // The walk reads only ids and names; each link is read in full when its turn comes.
    m_pListSet->Open(dbOpenSnapshot, ("SELECT vk_Id,vk_Kn FROM vkF_Vrkn" + c_strByName).c_str());
    return TakeListRow(card);
}

void CVrknMngr::ReadAllCards(std::vector<CVrknCard>& cards)
{
    cards.clear();
    std::unordered_map<LONG, std::size_t> index;
    CDaoRecordset rows(Database());
    rows.Open(dbOpenSnapshot, (c_strRowFields + c_strByName).c_str());
    for (; !rows.IsEOF(); rows.MoveNext())
    {
        cards.push_back(RowCard(rows));
        // The index keeps positions, not pointers, because pointers into cards would not survive
        // the vector growing.
        index.emplace(cards.back().m_nId, cards.size() - 1);
    }
    // Outputs and symbols of every link in two reads, as ReadCard orders them.
    auto card = [&](CDaoRecordset& rs) -> CVrknCard* {
        auto it = index.find(rs.GetFieldValue(0).ToLong());
        // Outputs and symbols whose link id is not in the link table are passed over.
        return it == index.end() ? nullptr : &cards[it->second];
    };
    CDaoRecordset outs(Database());
    outs.Open(dbOpenSnapshot,
              "SELECT vko_VkId,vko_OutKn,vko_Not FROM vkoF_VrknAusg ORDER BY vko_VkId,vko_OutKn COLLATE TVX_NOCASE");
    for (; !outs.IsEOF(); outs.MoveNext())
        if (CVrknCard* pCard = card(outs))
            pCard->m_outs.emplace_back(outs.GetFieldValue(1).ToText(), outs.GetFieldValue(2).ToLong() != 0);
    CDaoRecordset syms(Database());
    syms.Open(dbOpenSnapshot,
              "SELECT vks_VkId,vks_Ix,vks_ItTyp,vks_ItVal FROM vksF_VrknStack ORDER BY vks_VkId,vks_Ix");
    for (; !syms.IsEOF(); syms.MoveNext())
        if (CVrknCard* pCard = card(syms))
            pCard->m_condition.AddTail(StoredSymbol(syms.GetFieldValue(2).ToLong(), syms.GetFieldValue(3).ToText()));
}

BOOL CVrknMngr::ReadNextCard(CVrknCard& card)
{
    if (!m_pListSet->IsOpen())
        return FALSE;
    // The previous row was already taken, so the walk moves on before looking again.
    m_pListSet->MoveNext();
    return TakeListRow(card);
}

bool CVrknMngr::TakeListRow(CVrknCard& card)
{
    // A link deleted since the walk began is passed over.
    for (; !m_pListSet->IsEOF(); m_pListSet->MoveNext())
        if (ReadCard(card, m_pListSet->GetFieldValue(0).ToLong()))
            return true;
    // At the end the walk is closed and the card released, so ReadNextCard returns FALSE from then
    // on.
    m_pListSet->Close();
    OnCloseCard();
    return false;
}

CString CVrknMngr::GetOpText(int nOp)
{
    // Only 1, 2 and 3 have texts, and GetOpType maps the same three texts back, case-sensitively.
    switch (nOp)
    {
    case 1:
        return "AND";
    case 2:
        return "OR";
    case 3:
        return "XOR";
    default:
        return "?";
    }
}

int CVrknMngr::GetOpType(const CString& strOp)
{
    if (strOp == "AND")
        return 1;
    if (strOp == "OR")
        return 2;
    if (strOp == "XOR")
        return 3;
    return 0;
}
