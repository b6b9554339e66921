// Renaming many identifiers in the links at once.
#include "framework/dbmanager.h"
#include "framework/jsonrows.h"
#include "logic/symbol.h"
#include "logic/vrkn_mngr.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"

#include <string>
#include <unordered_map>

namespace
{

// Every row of the query (row id, identifier) whose identifier is to be renamed, with its new one.
NLib::CJsonRows RowsToRename(const char* pszSql, const CDaoParams& params,
                             const std::unordered_map<std::string, CString>& renames)
{
    NLib::CJsonRows rows;
    CDaoRecordset rs(g_pDbManager->GetDatabase());
    rs.Open(dbOpenSnapshot, pszSql, params);
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        const CString strName = rs.GetFieldValue(1).ToText();
        const auto it = renames.find(NSqlite::FoldNoCase(strName.Str()));
        if (it != renames.end() && it->second != strName)
            rows.Row().Add(static_cast<long long>(rs.GetFieldValue(0).ToLong())).Add(it->second);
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
    std::unordered_map<std::string, CString> byOld;
    for (const auto& [strOld, strNew] : renames)
        if (!strOld.IsEmpty())
            byOld[NSqlite::FoldNoCase(strOld.Str())] = strNew;
    if (byOld.empty())
        return 1;
    // Both sets are read before either table is written, so no row is renamed twice.
    const NLib::CJsonRows outs = RowsToRename("SELECT rowid,vko_OutKn FROM vkoF_VrknAusg", {}, byOld);
    const NLib::CJsonRows operands = RowsToRename("SELECT rowid,vks_ItVal FROM vksF_VrknStack WHERE vks_ItTyp = ?",
                                                  CDaoParams{COleVariant(static_cast<LONG>(eSymOperand))}, byOld);
    Rename("vkoF_VrknAusg", "vko_OutKn", outs);
    Rename("vksF_VrknStack", "vks_ItVal", operands);
    return 1;
}
