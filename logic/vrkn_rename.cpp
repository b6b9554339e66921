// Renaming identifiers in the links, one or many at once.
#include "logic/vrkn_rename.h"

#include "framework/dbmanager.h"
#include "framework/jsonrows.h"
#include "logic/symbol.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_mngr.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"
#include "project/io_rename.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace
{

// Rows of a table: row id and identifier.
using TRows = std::vector<std::pair<long long, CString>>;
// The new identifier of each old one, the old one keyed by NMldr::IoNameKey.
using TByOld = std::unordered_map<std::string, CString>;

TRows ReadNames(const std::string& strSql, const CDaoParams& params)
{
    TRows names;
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, strSql.c_str(), params);
    for (; !rs.IsEOF(); rs.MoveNext())
        names.emplace_back(rs.GetFieldValue(0).ToLong(), rs.GetFieldValue(1).ToText());
    return names;
}

// Only the old identifiers in pNamed when it is given (the others change no row).
TByOld ByOld(const NMldr::TIoRenames& renames, const std::unordered_set<std::string>* pNamed = nullptr)
{
    TByOld byOld;
    for (const auto& [strOld, strNew] : renames)
    {
        if (strOld.IsEmpty())
            continue;
        std::string folded = NMldr::IoNameKey(strOld);
        if (pNamed && pNamed->count(folded) == 0)
            continue;
        byOld[std::move(folded)] = strNew;
    }
    return byOld;
}

// The rows whose identifier changes, with the new one. In links (bLinks) a text the compiler
// reads as a keyword ("START") names no row and stays; any other text names the row of that
// identifier, in whatever case and with whatever blanks around it an older file holds it
// ("Start", "Xor", "Klappe\u00A0").
TRows ToRename(const TRows& names, const TByOld& byOld, bool bLinks)
{
    TRows rows;
    for (const auto& [nRowId, strName] : names)
    {
        if (bLinks && NVkPrg::IsKeyword(strName))
            continue;
        const auto it = byOld.find(NMldr::IoNameKey(strName));
        if (it != byOld.end() && it->second != strName)
            rows.emplace_back(nRowId, it->second);
    }
    return rows;
}

void Update(const char* pszTable, const char* pszField, const NLib::CJsonRows& rows)
{
    const std::string sql = std::string("UPDATE ") + pszTable + " SET " + pszField +
                            " = j.v FROM (SELECT json_extract(value,'$[0]') AS r,json_extract(value,'$[1]') AS v "
                            "FROM json_each(?)) AS j WHERE " +
                            pszTable + ".rowid = j.r";
    g_pDbManager->GetDatabase()->Execute(sql.c_str(), CDaoParams{rows.Param()});
}

// The new identifiers written in two statements: first every row takes a name of its own that
// no identifier has, then its new one. A unique index over a link's outputs thus never sees
// two alike, whatever order the rows are written in.
void Write(const char* pszTable, const char* pszField, const TRows& rows)
{
    if (rows.empty())
        return;
    NLib::CJsonRows passage;
    NLib::CJsonRows names;
    for (const auto& [nRowId, strName] : rows)
    {
        const std::string strPassage = "\x01" + std::to_string(nRowId);
        passage.Row().Add(nRowId).Add(std::string_view(strPassage));
        names.Row().Add(nRowId).Add(strName);
    }
    Update(pszTable, pszField, passage);
    Update(pszTable, pszField, names);
}

// The rows of one kind of links that name identifiers.
struct TNamed
{
    const NVrknRename::TTables* pTables;
    TRows outs;
    TRows operands;
};

TNamed ReadNamed(const NVrknRename::TTables& t)
{
    return {&t, ReadNames(std::string("SELECT rowid,") + t.pszOutName + " FROM " + t.pszOuts, {}),
            ReadNames(std::string("SELECT rowid,") + t.pszSymbolText + " FROM " + t.pszSymbols + " WHERE " +
                          t.pszSymbolKind + " = ?",
                      CDaoParams{COleVariant(static_cast<LONG>(eSymOperand))})};
}

// " AND <column> NOT IN ('EXTERNAL', ...)": a text the compiler reads as a keyword, compared
// as written, as ToRename leaves it.
std::string NotKeyword(const char* pszColumn)
{
    std::string strSql = std::string(" AND ") + pszColumn + " COLLATE BINARY NOT IN (";
    for (int nCode = 1; NVkPrg::IsKeywordCode(nCode); ++nCode)
        strSql += (nCode > 1 ? ",'" : "'") + NVkPrg::GetKeywordName(nCode).Str() + "'";
    return strSql + ")";
}

} // namespace

namespace NVrknRename
{

int RenameIo(const TTables& tables, const CString& strOld, const CString& strNew)
{
    // A row just added has no identifier yet; links never name an empty one.
    if (strOld.IsEmpty())
        return 1;
    const std::string strOuts = std::string("UPDATE ") + tables.pszOuts + " SET " + tables.pszOutName + " = ? WHERE " +
                                NMldr::IoNameIsSql(tables.pszOutName) + NotKeyword(tables.pszOutName);
    const std::string strOperands = std::string("UPDATE ") + tables.pszSymbols + " SET " + tables.pszSymbolText +
                                    " = ? WHERE " + tables.pszSymbolKind + " = ? AND " +
                                    NMldr::IoNameIsSql(tables.pszSymbolText) + NotKeyword(tables.pszSymbolText);
    const CString strOldName = NMldr::IoName(strOld);
    const bool bOutputs = g_pDbManager->Execute(strOuts.c_str(), CDaoParams{strNew, strOldName}, TRUE) != FALSE;
    const bool bOperands =
        g_pDbManager->Execute(strOperands.c_str(),
                              CDaoParams{strNew, COleVariant(static_cast<LONG>(eSymOperand)), strOldName},
                              TRUE) != FALSE;
    return bOutputs && bOperands ? 1 : 0;
}

CString RenameIos(std::initializer_list<const TTables*> kinds, const NMldr::TIoRenames& renames)
{
    // Every kind is read before any is written.
    std::vector<TNamed> named;
    std::unordered_set<std::string> names;
    for (const TTables* pTables : kinds)
    {
        named.push_back(ReadNamed(*pTables));
        for (const TRows* pRows : {&named.back().outs, &named.back().operands})
            for (const auto& row : *pRows)
                names.insert(NMldr::IoNameKey(row.second));
    }
    // Links that name nothing change nothing and meet no new identifier.
    if (names.empty())
        return CString();
    const TByOld byOld = ByOld(renames, &names);
    for (const auto& [strOld, strNew] : renames)
    {
        const std::string folded = NMldr::IoNameKey(strNew);
        if (!strNew.IsEmpty() && byOld.count(folded) == 0 && names.count(folded) != 0)
            return strNew;
    }
    for (const TNamed& kind : named)
    {
        Write(kind.pTables->pszOuts, kind.pTables->pszOutName, ToRename(kind.outs, byOld, true));
        Write(kind.pTables->pszSymbols, kind.pTables->pszSymbolText, ToRename(kind.operands, byOld, true));
    }
    return CString();
}

void RenameColumn(const char* pszTable, const char* pszField, const char* pszWhere, const CDaoParams& params,
                  const NMldr::TIoRenames& renames)
{
    const TByOld byOld = ByOld(renames);
    if (byOld.empty())
        return;
    const std::string sql = std::string("SELECT rowid,") + pszField + " FROM " + pszTable + " WHERE " + pszWhere;
    Write(pszTable, pszField, ToRename(ReadNames(sql, params), byOld, false));
}

} // namespace NVrknRename

int CVrknMngr::RenameIo(const CString& strOld, const CString& strNew)
{
    return NVrknRename::RenameIo(NVrknRename::c_vrknTables, strOld, strNew);
}
