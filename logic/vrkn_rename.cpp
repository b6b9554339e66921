// Renaming identifiers in the links, one or many at once.
#include "logic/vrkn_rename.h"

#include "framework/dbmanager.h"
#include "framework/jsonrows.h"
#include "logic/symbol.h"
#include "logic/vrkn_mngr.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace
{

// Every row of the query: its row id and identifier.
std::vector<std::pair<long long, CString>> ReadNames(const char* pszSql, const CDaoParams& params)
{
    std::vector<std::pair<long long, CString>> names;
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, pszSql, params);
    for (; !rs.IsEOF(); rs.MoveNext())
        names.emplace_back(rs.GetFieldValue(0).ToLong(), rs.GetFieldValue(1).ToText());
    return names;
}

// The rows whose identifier is to be renamed, with the new one.
NLib::CJsonRows RowsToRename(const std::vector<std::pair<long long, CString>>& names,
                             const std::unordered_map<std::string, CString>& renames)
{
    NLib::CJsonRows rows;
    for (const auto& [nRowId, strName] : names)
    {
        const auto it = renames.find(NSqlite::FoldNoCase(strName.Str()));
        if (it != renames.end() && it->second != strName)
            rows.Row().Add(nRowId).Add(it->second);
    }
    return rows;
}

void Rename(const char* pszTable, const char* pszField, const NLib::CJsonRows& rows)
{
    if (rows.IsEmpty())
        return;
    const std::string sql = std::string("UPDATE ") + pszTable + " SET " + pszField +
                            " = j.v FROM (SELECT json_extract(value,'$[0]') AS r,json_extract(value,'$[1]') AS v "
                            "FROM json_each(?)) AS j WHERE " +
                            pszTable + ".rowid = j.r";
    g_pDbManager->GetDatabase()->Execute(sql.c_str(), CDaoParams{rows.Param()});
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
                                tables.pszOutName + " = ? COLLATE TVX_NOCASE";
    const std::string strOperands = std::string("UPDATE ") + tables.pszSymbols + " SET " + tables.pszSymbolText +
                                    " = ? WHERE " + tables.pszSymbolKind + " = ? AND " + tables.pszSymbolText +
                                    " = ? COLLATE TVX_NOCASE";
    const bool bOutputs = g_pDbManager->Execute(strOuts.c_str(), CDaoParams{strNew, strOld}, TRUE) != FALSE;
    const bool bOperands =
        g_pDbManager->Execute(strOperands.c_str(),
                              CDaoParams{strNew, COleVariant(static_cast<LONG>(eSymOperand)), strOld}, TRUE) != FALSE;
    return bOutputs && bOperands ? 1 : 0;
}

void RenameIos(const TTables& tables, const std::vector<std::pair<CString, CString>>& renames)
{
    // Both tables are read before either is written, so no row is renamed twice.
    const auto outs =
        ReadNames((std::string("SELECT rowid,") + tables.pszOutName + " FROM " + tables.pszOuts).c_str(), {});
    const auto operands = ReadNames((std::string("SELECT rowid,") + tables.pszSymbolText + " FROM " +
                                     tables.pszSymbols + " WHERE " + tables.pszSymbolKind + " = ?")
                                        .c_str(),
                                    CDaoParams{COleVariant(static_cast<LONG>(eSymOperand))});
    if (outs.empty() && operands.empty())
        return;
    std::unordered_map<std::string, CString> byOld;
    for (const auto& [strOld, strNew] : renames)
        if (!strOld.IsEmpty())
            byOld[NSqlite::FoldNoCase(strOld.Str())] = strNew;
    Rename(tables.pszOuts, tables.pszOutName, RowsToRename(outs, byOld));
    Rename(tables.pszSymbols, tables.pszSymbolText, RowsToRename(operands, byOld));
}

} // namespace NVrknRename

int CVrknMngr::RenameIo(const CString& strOld, const CString& strNew)
{
    return NVrknRename::RenameIo(NVrknRename::c_vrknTables, strOld, strNew);
}

int CVrknMngr::RenameIos(const std::vector<std::pair<CString, CString>>& renames)
{
    NVrknRename::RenameIos(NVrknRename::c_vrknTables, renames);
    return 1;
}
