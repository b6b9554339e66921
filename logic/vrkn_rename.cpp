// Renaming identifiers in the links, one or many at once.
#include "logic/vrkn_rename.h"

#include "framework/dbmanager.h"
#include "framework/jsonrows.h"
#include "logic/symbol.h"
#include "logic/vk_prg.h"
#include "logic/vrkn_mngr.h"
#include "platform/db/dao.h"
#include "project/io_rename.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace NVrknRename
{

namespace
{

// Rows of a table: row id and the name it holds.
using TRows = std::vector<std::pair<long long, CString>>;

CDaoDatabase* Database()
{
    return g_pDbManager->GetDatabase();
}

// The row id, the name and (when the statement has a third column) the link of each row.
void ReadNames(const std::string& strSql, const CDaoParams& params, TRows& names, std::vector<long>* pLinks)
{
    // A snapshot: the rows are read as they stand when the statement runs, before Links or Column
    // writes anything.
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot, strSql.c_str(), params);
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        names.emplace_back(rs.GetFieldValue(0).ToLong(), rs.GetFieldValue(1).ToText());
        // Only Links passes a list here; Column's statement selects just two columns, so the third
        // is read only when pLinks is given.
        if (pLinks)
            pLinks->push_back(rs.GetFieldValue(2).ToLong());
    }
}

void Update(const char* pszTable, const char* pszField, const NLib::CJsonRows& rows)
{
    // One statement for all rows: json_each expands the array parameter, and each element [rowid,
    // value] sets that row's field; rows missing from the array keep their value. Example:
    // [[7,"B"],[9,"A"]] sets row 7 to B and row 9 to A at once.
    const std::string sql = std::string("UPDATE ") + pszTable + " SET " + pszField +
                            " = j.v FROM (SELECT json_extract(value,'$[0]') AS r,json_extract(value,'$[1]') AS v "
                            "FROM json_each(?)) AS j WHERE " +
                            pszTable + ".rowid = j.r";
    Database()->Execute(sql.c_str(), CDaoParams{rows.Param()});
}

// The new identifiers written in two statements: first every row takes a name of its own that
// no identifier has, then its new one. A unique index over a link's outputs thus never sees
// two alike, whatever order the rows are written in.
void Write(const char* pszTable, const char* pszField, const TRows& rows)
{
    // No rows, no statements, so a table with nothing to rename is never touched.
    if (rows.empty())
        return;
    NLib::CJsonRows passage;
    NLib::CJsonRows names;
    for (const auto& [nRowId, strName] : rows)
    {
        // The row id is part of the passage name, so rows 7 and 9 pass through different names and
        // the first update cannot make two rows alike.
        const std::string strPassage = "\x01" + std::to_string(nRowId);
        passage.Row().Add(nRowId).Add(std::string_view(strPassage));
        names.Row().Add(nRowId).Add(strName);
    }
    Update(pszTable, pszField, passage);
    Update(pszTable, pszField, names);
}

// The name of a link, for a refusal.
CString LinkName(const TTables& tables, long nLink)
{
    CDaoRecordset rs(Database());
    rs.Open(dbOpenSnapshot,
            (std::string("SELECT ") + tables.pszLinkName + " FROM " + tables.pszLinks + " WHERE " + tables.pszLinkId +
             " = ?")
                .c_str(),
            CDaoParams{COleVariant(static_cast<LONG>(nLink))});
    // "?" when the link row is not there, so the refusal can still be built.
    return rs.IsEOF() ? CString("?") : rs.GetFieldValue(0).ToText();
}

} // namespace

// The rows of one table that name identifiers, with their links where they have them.
struct CRenamer::TNamed
{
    // Column leaves this null, which makes ToRename name a maintenance run in its refusal instead
    // of a link.
    const TTables* pTables = nullptr; // null for a column of another table
    // Selects the table and column that Links writes the renamed rows back to: the output table's
    // name column or the symbol table's text column.
    bool bOuts = false;
    TRows names;
    // Parallel to names: links[i] is the link of names[i]; empty for Column.
    std::vector<long> links;
};

CRenamer::CRenamer(const NMldr::TIoRenames& renames) : m_renames(renames)
{
    // With no non-empty old identifier, Links, Column and Touches return at once without reading
    // anything.
    m_bAnyOld = std::any_of(renames.begin(), renames.end(), [](const auto& r) { return !r.first.IsEmpty(); });
}

CRenamer::~CRenamer() = default;

const NMldr::CIoFinder& CRenamer::Rows()
{
    // Read on first use and kept for the object's lifetime, so every lookup sees the rows as
    // stored before the store.
    if (!m_pRows)
        m_pRows = std::make_unique<NMldr::CIoFinder>(NMldr::CIoFinder::ReadAll(Database()));
    return *m_pRows;
}

void CRenamer::FindRenamed()
{
    // Runs once; later calls reuse m_renamed and m_unsure.
    if (m_bFound)
        return;
    m_bFound = true;
    std::vector<const NMldr::CIoRef*> twins;
    for (const auto& [strOld, strNew] : m_renames)
    {
        if (strOld.IsEmpty())
            continue;
        // The row the old identifier finds takes the new identifier; the rows collected in twins,
        // which the old identifier points at among others, become unsure.
        if (const NMldr::CIoRef* pRow = Rows().Lookup(strOld, &twins))
            m_renamed[pRow->nId] = strNew;
        for (const NMldr::CIoRef* pTwin : twins)
            m_unsure.insert(pTwin->nId);
    }
}

CRenamer::EFollow CRenamer::Follows(const CString& strName, CString& strNew, std::vector<const NMldr::CIoRef*>& rows)
{
    FindRenamed();
    const NMldr::CIoRef* pRow = Rows().Lookup(strName, &rows);
    if (pRow)
    {
        // Example: rename ("Pumpe", "Pumpe 1") put row 12 into m_renamed; a name that finds row 12
        // follows and gets "Pumpe 1".
        if (const auto it = m_renamed.find(pRow->nId); it != m_renamed.end())
        {
            strNew = it->second;
            return eFollows;
        }
        if (!m_unsure.count(pRow->nId))
            return eStays;
        // The found row is unsure, so it joins its twins in rows for the refusal.
        rows.push_back(pRow);
        return eUndecided;
    }
    // No unique row: undecided only if one of the rows it points at is renamed or unsure; with no
    // such row, or none at all, the name stays.
    return std::any_of(rows.begin(), rows.end(),
                       [this](const NMldr::CIoRef* pTwin) {
                           return m_renamed.count(pTwin->nId) != 0 || m_unsure.count(pTwin->nId) != 0;
                       })
               ? eUndecided
               : eStays;
}

std::vector<std::pair<long long, CString>> CRenamer::ToRename(const TNamed& named, bool bLinks)
{
    TRows rows;
    std::vector<const NMldr::CIoRef*> twins;
    for (std::size_t i = 0; i < named.names.size(); ++i)
    {
        const CString& strName = named.names[i].second;
        // Empty names are skipped; in links a keyword means the word, not a row.
        if (strName.IsEmpty() || (bLinks && NVkPrg::IsKeyword(strName)))
            continue;
        CString strNew;
        const EFollow eFollow = Follows(strName, strNew, twins);
        // A name that follows but already reads as the new identifier needs no write.
        if (eFollow == eFollows && strNew != strName)
            rows.emplace_back(named.names[i].first, strNew);
        if (eFollow != eUndecided)
            continue;
        // Only Links' rows have a link to name; Column's rows are named as a maintenance run.
        const CString strWho = named.pTables && i < named.links.size()
                                   ? "Die Verknüpfung '" + LinkName(*named.pTables, named.links[i]) + "'"
                                   : CString("Ein Wartungslauf, der noch nicht beendet ist,");
        // Thrown before any write, since Links computes every kind's renames before writing any.
        throw NMldr::CIoTwinsExcp(strWho + " nennt \"" + strName +
                                  "\", und das passt zu mehreren Ein-/Ausgängen, ohne einen davon genau zu nennen:" +
                                  NMldr::IoTwinsList(twins) +
                                  "\r\n\nWelchem davon sie nach der Umbenennung folgen soll, ist nicht zu entscheiden. "
                                  "Bitte zuerst dort den gemeinten Ein-/Ausgang mit seiner genauen Kennung wählen.");
    }
    return rows;
}

CString CRenamer::Links(std::initializer_list<const TTables*> kinds)
{
    // Every kind is read before any is written.
    std::vector<TNamed> named;
    // Two entries per kind: its outputs, then its operands; Write relies on bOuts to tell them
    // apart.
    named.reserve(2 * kinds.size());
    bool bAny = false;
    for (const TTables* pTables : kinds)
    {
        TNamed& outs = named.emplace_back();
        outs.pTables = pTables;
        outs.bOuts = true;
        ReadNames(std::string("SELECT rowid,") + pTables->pszOutName + "," + pTables->pszOutLink + " FROM " +
                      pTables->pszOuts,
                  {}, outs.names, &outs.links);
        TNamed& operands = named.emplace_back();
        operands.pTables = pTables;
        // Only symbols of the operand kind name identifiers; other symbols of the stack are left
        // out.
        ReadNames(std::string("SELECT rowid,") + pTables->pszSymbolText + "," + pTables->pszSymbolLink + " FROM " +
                      pTables->pszSymbols + " WHERE " + pTables->pszSymbolKind + " = ?",
                  CDaoParams{COleVariant(static_cast<LONG>(eSymOperand))}, operands.names, &operands.links);
        bAny = bAny || !outs.names.empty() || !operands.names.empty();
    }
    // Links that name nothing change nothing and meet no new identifier.
    if (!bAny || !m_bAnyOld)
        return CString();
    std::vector<TRows> renamed;
    for (const TNamed& kind : named)
        renamed.push_back(ToRename(kind, true));
    // A name that stays and is a new identifier would find the renamed row afterwards.
    std::unordered_set<std::string> staying;
    for (std::size_t k = 0; k < named.size(); ++k)
    {
        std::unordered_set<long long> moving;
        for (const auto& row : renamed[k])
            moving.insert(row.first);
        // Names that keep their text after the store: not moved, not a keyword, not empty.
        for (const auto& [nRowId, strName] : named[k].names)
            if (!moving.count(nRowId) && !(NVkPrg::IsKeyword(strName)) && !strName.IsEmpty())
            {
                // A name that found its renamed row and keeps its text follows it all the same.
                const NMldr::CIoRef* pRow = Rows().Lookup(strName);
                // Example: renames ("A", "B") and a link names "B", which finds no row; after the
                // store "B" would find the renamed row, so "B" counts as staying and is returned
                // below.
                if (!pRow || m_renamed.count(pRow->nId) == 0)
                    staying.insert(NMldr::IoNameClashKey(strName));
            }
    }
    for (const auto& [strOld, strNew] : m_renames)
        if (!strNew.IsEmpty() && staying.count(NMldr::IoNameClashKey(strNew)) != 0)
            return strNew;
    for (std::size_t k = 0; k < named.size(); ++k)
    {
        const TTables& t = *named[k].pTables;
        // Written kind by kind only after every check passed; each Write passes through its own
        // names first.
        Write(named[k].bOuts ? t.pszOuts : t.pszSymbols, named[k].bOuts ? t.pszOutName : t.pszSymbolText, renamed[k]);
    }
    return CString();
}

void CRenamer::Column(const char* pszTable, const char* pszField, const char* pszWhere, const CDaoParams& params)
{
    if (!m_bAnyOld)
        return;
    TNamed named;
    // Two columns only, so no link list is read.
    ReadNames(std::string("SELECT rowid,") + pszField + " FROM " + pszTable + " WHERE " + pszWhere, params, named.names,
              nullptr);
    // bLinks false: keywords are renamed like any other name here.
    Write(pszTable, pszField, ToRename(named, false));
}

bool CRenamer::Touches(const CString& strName)
{
    if (!m_bAnyOld)
        return false;
    CString strNew;
    std::vector<const NMldr::CIoRef*> rows;
    // True both for a name that follows and for one that is undecided.
    return Follows(strName, strNew, rows) != eStays;
}

CString RenameIos(std::initializer_list<const TTables*> kinds, const NMldr::TIoRenames& renames)
{
    // A new renamer each call, so the rows are read anew for every store.
    return CRenamer(renames).Links(kinds);
}

} // namespace NVrknRename

int CVrknMngr::RenameIo(const CString& strOld, const CString& strNew)
{
    // 1 when Links returns empty, 0 when it returns a clashing identifier; a refusal propagates as
    // an exception.
    return NVrknRename::RenameIos({&NVrknRename::c_vrknTables}, {{strOld, strNew}}).IsEmpty() ? 1 : 0;
}
