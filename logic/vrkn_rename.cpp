// Renaming many identifiers in the links at once.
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

int CVrknMngr::RenameIos(const std::vector<std::pair<CString, CString>>& renames)
{
    // Both tables are read before either is written, so no row is renamed twice.
    const auto outs = ReadNames("SELECT rowid,vko_OutKn FROM vkoF_VrknAusg", {});
    const auto operands = ReadNames("SELECT rowid,vks_ItVal FROM vksF_VrknStack WHERE vks_ItTyp = ?",
                                    CDaoParams{COleVariant(static_cast<LONG>(eSymOperand))});
    if (outs.empty() && operands.empty())
        return 1;
    std::unordered_map<std::string, CString> byOld;
    for (const auto& [strOld, strNew] : renames)
        if (!strOld.IsEmpty())
            byOld[NSqlite::FoldNoCase(strOld.Str())] = strNew;
    Rename("vkoF_VrknAusg", "vko_OutKn", RowsToRename(outs, byOld));
    Rename("vksF_VrknStack", "vks_ItVal", RowsToRename(operands, byOld));
    return 1;
}
