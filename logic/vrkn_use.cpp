// The link manager's answers about all links: checks, uses of an identifier, renaming and
// deleting everything.
#include "framework/dbmanager.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_mngr.h"
#include "platform/base/msgbox.h"
#include "platform/db/dao.h"
#include "project/io_find.h"
#include "project/io_rename.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{

// Each query in this file asks the global database manager for its database anew on every call.
CDaoDatabase* Database()
{
    return g_pDbManager->GetDatabase();
}

// True when the query gives at least one row; only the first row of the snapshot is looked at.
bool HasRow(const char* pszSql, const CDaoParams& params)
{
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, pszSql, params);
    return !rs.IsEOF();
}

// The first column of every row whose second column means the row.
std::vector<LONG> Ids(const char* pszSql, const CDaoParams& params, const NMldr::CIoNamesOf& row)
{
    std::vector<LONG> ids;
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, pszSql, params);
    // The SQL filter only narrows the candidates, and row.Means decides each one. Ids keep query
    // order and may repeat.
    for (; !rs.IsEOF(); rs.MoveNext())
        if (row.Means(rs.GetFieldValue(1).ToText()))
            ids.push_back(rs.GetFieldValue(0).ToLong());
    return ids;
}

} // namespace

EVrknCheck CVrknMngr::CheckCard(const CVrknCard& card)
{
    CString strName = card.m_strName;
    // The checks run in a fixed order and the first failing one is returned, so a taken name is
    // reported before an invalid one. The card's own id is left out, so storing a card again under
    // its own name is no clash. Case is ignored through the TVX_NOCASE collation.
    if (HasRow("SELECT vk_Id FROM vkF_Vrkn WHERE vk_Kn = ? COLLATE TVX_NOCASE AND vk_Id <> ?",
               CDaoParams{strName.Trim(), COleVariant(static_cast<LONG>(card.m_nId))}))
        return eVrknCheckNameUsed;
    if (!CVrknCard::IsValidName(strName))
        return eVrknCheckNameInvalid;
    // Zero passes here; IsOrderUsed treats 0 as no order, so any number of cards may have 0.
    if (card.m_nOrder < 0)
        return eVrknCheckOrderInvalid;
    if (IsOrderUsed(card))
        return eVrknCheckOrderUsed;
    if (card.m_condition.IsEmpty())
        return eVrknCheckNoCondition;
    return card.m_outs.empty() ? eVrknCheckNoOutput : eVrknCheckOk;
}

bool CVrknMngr::IsOrderUsed(const CVrknCard& card)
{
    // For example, two cards with order 5 and different ids clash, but checking the same card
    // again finds only its own row, which is left out.
    return card.m_nOrder > 0 && HasRow("SELECT vk_Id FROM vkF_Vrkn WHERE vk_Order = ? AND vk_Id <> ?",
                                       CDaoParams{COleVariant(static_cast<LONG>(card.m_nOrder)),
                                                  COleVariant(static_cast<LONG>(card.m_nId))});
}

CString CVrknMngr::GetCheckText(int nCheck)
{
    // Any code not listed, eVrknCheckOk included, gets the generic text.
    switch (nCheck)
    {
    case eVrknCheckNoOutput:
        return "Verknüpfung ohne Ausgang.\r\n\nSpeichern nicht möglich.";
    case eVrknCheckNameUsed:
        return "Verknüpfung bereits vorhanden.\r\n\nSpeichern nicht möglich.";
    case eVrknCheckNoCondition:
        return "Verknüpfung ohne Eingänge.\r\n\nSpeichern nicht möglich.";
    case eVrknCheckOrderUsed:
        return "Die Reihenfolge-Nummer wurde bereits vergeben.\r\n\nSpeichern nicht möglich.";
    case eVrknCheckOrderInvalid:
        return "Die Reihenfolge-Nummer ist ungültig.\r\n\nSpeichern nicht möglich.";
    case eVrknCheckNameInvalid:
        return "Der Name enthält ungültige Zeichen.\r\n\nSpeichern nicht möglich.";
    default:
        return "Falsche Daten.\r\n\nSpeichern nicht möglich.";
    }
}

BOOL CVrknMngr::IsUsed(const CString& strIo, CString& strLinkName)
{
    const std::vector<CString> users = FindUsers(strIo, true);
    // strLinkName is left untouched when no link uses the identifier.
    if (users.empty())
        return FALSE;
    strLinkName = users.front();
    return TRUE;
}

std::vector<CString> CVrknMngr::GetUsers(const CString& strIo)
{
    return FindUsers(strIo, false);
}

std::vector<CString> CVrknMngr::FindUsers(const CString& strIo, bool bFirstOnly)
{
    // The links whose outputs or operands name the row of the identifier (as the compiler finds
    // it), or it among others.
    const NMldr::CIoNamesOf row(Database(), strIo);
    // Output names and stack items are searched separately; only stack items of type eSymOperand
    // count, so other items whose value matches are ignored.
    std::vector<LONG> ids = Ids(("SELECT vko_VkId,vko_OutKn FROM vkoF_VrknAusg WHERE " +
                                 NMldr::IoNameClashSql("vko_OutKn") + " ORDER BY vko_VkId")
                                    .c_str(),
                                CDaoParams{row.Identifier()}, row);
    const std::vector<LONG> operandIds =
        Ids(("SELECT vks_VkId,vks_ItVal FROM vksF_VrknStack WHERE vks_ItTyp = ? AND " +
             NMldr::IoNameClashSql("vks_ItVal") + " ORDER BY vks_VkId")
                .c_str(),
            CDaoParams{COleVariant(static_cast<LONG>(eSymOperand)), row.Identifier()}, row);
    // Each query is ordered by link id, so the output users come before the operand users in the
    // result.
    ids.insert(ids.end(), operandIds.begin(), operandIds.end());

    std::vector<CString> users;
    // seen keeps each link once even when it names the identifier in both tables or several times.
    std::vector<LONG> seen;
    for (LONG nId : ids)
    {
        if (std::find(seen.begin(), seen.end(), nId) != seen.end())
            continue;
        seen.push_back(nId);
        CDaoRecordset rs(Database());
        rs.Open(dbOpenSnapshot, "SELECT vk_Id,vk_Kn FROM vkF_Vrkn WHERE vk_Id = ?", CDaoParams{COleVariant(nId)});
        if (!rs.IsEOF())
        {
            users.push_back(rs.GetFieldValue(1).ToText());
            // With bFirstOnly the loop ends at the first existing link, so orphan rows after it
            // stay for a later call.
            if (bFirstOnly)
                break;
            continue;
        }
        // Rows of a link that no longer exists: removed, and the search goes on.
        const CDaoParams id{COleVariant(nId)};
        g_pDbManager->Execute("DELETE FROM vksF_VrknStack WHERE vks_VkId = ?", id, TRUE);
        g_pDbManager->Execute("DELETE FROM vkoF_VrknAusg WHERE vko_VkId = ?", id, TRUE);
    }
    return users;
}

void CVrknMngr::DeleteAllBut(const std::vector<int>& keep)
{
    // For example, keep {3,7} gives "3,7" and the clause " WHERE vk_Id NOT IN (3,7)"; an empty
    // keep gives no WHERE at all, and every row of the three tables goes.
    std::string strKeep;
    for (const int nId : keep)
        strKeep += (strKeep.empty() ? "" : ",") + std::to_string(nId);
    const auto where = [&strKeep](const char* pszId) {
        return strKeep.empty() ? std::string() : std::string(" WHERE ") + pszId + " NOT IN (" + strKeep + ")";
    };
    // Commit is reached only when all three statements succeeded, because dbFailOnError turns a
    // failed statement into an exception that leaves before it.
    CDbTrans trans(g_pDbManager);
    for (const std::string& strSql :
         {"DELETE FROM vkF_Vrkn" + where("vk_Id"), "DELETE FROM vkoF_VrknAusg" + where("vko_VkId"),
          "DELETE FROM vksF_VrknStack" + where("vks_VkId")})
        Database()->Execute(strSql.c_str(), CDaoParams(), dbFailOnError);
    trans.Commit();
}

BOOL CVrknMngr::DeleteAll(const std::vector<int>& keep)
{
    try
    {
        DeleteAllBut(keep);
        return TRUE;
    }
    catch (const CDaoException& e)
    {
        NPlat::MessageBox(nullptr, e.GetDescription(), e.GetSource(), MB_ICONWARNING | MB_OK);
        return FALSE;
    }
}

namespace
{

// The module manager of the open project, or one made for the call.
template <class F> BOOL OnMldrMngr(F fn)
{
    if (g_pMldrMngr)
        return fn(*g_pMldrMngr);
    // Without the open project's manager, a temporary one is built for the call and lives only as
    // long as it.
    NMldr::CMngr mngr;
    return fn(mngr);
}

// What the stored links drive: the rows their outputs find (or point at among others, which
// the compiler refuses to drive), and the keywords they name. Read once, so that no row asks
// the link outputs again.
struct TDriven
{
    std::unordered_set<LONG> rows;
    std::unordered_set<std::string> keywords; // as the link outputs write them, in capitals
};

TDriven DrivenOutputs()
{
    TDriven driven;
    // All rows are read in one go, so each output name is matched in memory.
    const NMldr::CIoFinder rows = NMldr::CIoFinder::ReadAll(Database());
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, "SELECT vko_OutKn FROM vkoF_VrknAusg");
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const CString strName = rs.GetFieldValue(0).ToText();
        rows.Named(strName, driven.rows);
        // Keywords are stored in capitals, and UndrivenKeywords upper-cases before its lookup, so
        // the match ignores case.
        driven.keywords.insert(CString(NMldr::IoName(strName)).MakeUpper().Str());
    }
    return driven;
}

// The used rows less the inputs and the driven rows.
BOOL UndrivenOutputs(const NMldr::CMngr::TIoArray& used, const TDriven& driven,
                     std::unique_ptr<NMldr::CMngr::TIoArray>& pArray)
{
    // pArray is emptied first, so on FALSE the caller holds no array rather than an empty one.
    pArray.reset();
    auto pFree = std::make_unique<NMldr::CMngr::TIoArray>();
    // Rows typed 'E' or 'e' are inputs and are skipped, and so are rows that a link output drives.
    for (const NMldr::CCard::CIo& io : used)
        if (std::toupper(static_cast<unsigned char>(io.m_cTyp)) != 'E' && !driven.rows.count(io.m_nId))
            pFree->push_back(io);
    if (pFree->empty())
        return FALSE;
    pArray = std::move(pFree);
    return TRUE;
}

void UndrivenKeywords(const TDriven& driven, CStringArray& names)
{
    names.RemoveAll();
    // Codes are walked from 1 upward, and the walk ends at the first code that IsKeywordCode
    // refuses.
    for (int nCode = 1; NVkPrg::IsKeywordCode(nCode); ++nCode)
    {
        const CString strName = NVkPrg::GetKeywordName(nCode);
        if (NVkPrg::IsKeywordOutput(strName) && !driven.keywords.count(CString(strName).MakeUpper().Str()))
            names.Add(strName);
    }
}

} // namespace

BOOL CVrknMngr::GetUnlinkedOutputs(std::unique_ptr<NMldr::CMngr::TIoArray>& pArray)
{
    std::unique_ptr<NMldr::CMngr::TIoArray> pUsed;
    pArray.reset();
    // The && stops when the used rows cannot be read, leaving pArray empty; pUsed is dereferenced
    // only after GetUsedIos returned TRUE.
    return GetUsedIos(pUsed) && GetUnlinkedOutputs(*pUsed, pArray);
}

BOOL CVrknMngr::GetUnlinkedOutputs(const NMldr::CMngr::TIoArray& used, std::unique_ptr<NMldr::CMngr::TIoArray>& pArray)
{
    pArray.reset();
    return UndrivenOutputs(used, DrivenOutputs(), pArray);
}

BOOL CVrknMngr::GetUsedIos(std::unique_ptr<NMldr::CMngr::TIoArray>& pArray)
{
    return OnMldrMngr([&](NMldr::CMngr& mldr) { return mldr.GetUsedIos(pArray); });
}

BOOL CVrknMngr::GetUsedIoNames(std::unique_ptr<NMldr::CMngr::TIoArray>& pArray)
{
    return OnMldrMngr([&](NMldr::CMngr& mldr) { return mldr.GetUsedIoNames(pArray); });
}

void CVrknMngr::GetFreeKeywordOutputs(CStringArray& names)
{
    UndrivenKeywords(DrivenOutputs(), names);
}

BOOL CVrknMngr::GetFreeOutputs(const NMldr::CMngr::TIoArray& used, CStringArray& keywords,
                               std::unique_ptr<NMldr::CMngr::TIoArray>& pArray)
{
    pArray.reset();
    // The link outputs are read once and serve both the keyword list and the rows.
    const TDriven driven = DrivenOutputs();
    UndrivenKeywords(driven, keywords);
    return UndrivenOutputs(used, driven, pArray);
}
