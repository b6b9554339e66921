/*
 * Gives unique indexes with a text field the rule that texts equal under CompareNoCase are one
 * key, on top of what SQLite checks itself. Attach installs an SQLite update hook; between Start
 * and Check it records the rowid of each row inserted or updated in the "main" database, grouped
 * by table. Check takes those notes, lists every unique index of each noted table with the
 * declared types of its columns, and passes each index that has a text column and only named
 * columns to CheckIndex. CheckIndex builds a key for each changed row with KeyOf, folding texts
 * with FoldNoCase, then scans the other rows and raises the duplicate-key exception at the first
 * equal key. Stop and Attach drop any notes.
 */
#include "platform/db/uniquekeys.h"

#include "platform/db/sqlite_util.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace NSqlite
{
namespace
{
// The key of a row: columns 1..n of the statement, texts folded; none when a field is NULL
// (NULL keys never collide).
std::optional<std::string> KeyOf(sqlite3_stmt* stmt, int n)
{
    // Each field is added as its byte count, a class tag and its bytes, so field borders cannot
    // blur: ("ab", "c") gives "2tab1tc" while ("a", "bc") gives "1ta2tbc".
    std::string key;
    for (int i = 1; i <= n; ++i)
    {
        char tag = 'b';
        std::string value;
        switch (sqlite3_column_type(stmt, i))
        {
        case SQLITE_NULL:
            return std::nullopt;
        case SQLITE_INTEGER:
            tag = 'i';
            value = std::to_string(sqlite3_column_int64(stmt, i));
            break;
        case SQLITE_FLOAT: {
            const double d = sqlite3_column_double(stmt, i);
            // A float with no fraction below 9.0e18, under the long long limit of about 9.22e18,
            // is keyed as the integer, so 5.0 and 5 give the same key "1i5" and the cast cannot
            // overflow.
            if (d == std::trunc(d) && std::fabs(d) < 9.0e18)
            {
                tag = 'i';
                value = std::to_string(static_cast<long long>(d));
            }
            else
            {
                char buf[32];
                // Seventeen significant digits keep any two different doubles apart in the text.
                std::snprintf(buf, sizeof buf, "%.17g", d);
                tag = 'f';
                value = buf;
            }
            break;
        }
        case SQLITE_TEXT:
            tag = 't';
            // Folding makes texts that differ only in case, umlauts included, give the same key.
            value = FoldNoCase(std::string_view(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                                static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
            break;
        // Blobs keep the tag 'b' set above and are compared byte for byte.
        default:
            value.assign(static_cast<const char*>(sqlite3_column_blob(stmt, i)),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)));
            break;
        }
        key += std::to_string(value.size());
        key += tag;
        key += value;
    }
    return key;
}
} // namespace

void CUniqueTextKeys::Attach(sqlite3* db)
{
    // The hook is taken off the old connection first, so it never calls this object for a
    // connection it has left.
    if (m_pDb)
        sqlite3_update_hook(m_pDb, nullptr, nullptr);
    m_pDb = db;
    if (m_pDb)
        sqlite3_update_hook(m_pDb, &CUniqueTextKeys::OnChange, this);
    // Notes from the old connection must not be checked against the new one.
    Stop();
}

void CUniqueTextKeys::Start()
{
    m_changed.clear();
    // Only rows changed after this call count; earlier notes are dropped.
    m_bNoting = true;
}

void CUniqueTextKeys::Stop()
{
    m_changed.clear();
    m_bNoting = false;
}

void CUniqueTextKeys::OnChange(void* self, int op, const char* dbName, const char* table, long long rowid)
{
    auto* p = static_cast<CUniqueTextKeys*>(self);
    // A delete cannot create a duplicate, and tables of attached databases are not checked. An
    // updated row may be noted more than once; CheckIndex removes the repeats.
    if (p->m_bNoting && op != SQLITE_DELETE && std::strcmp(dbName, "main") == 0)
        p->m_changed[table].push_back(rowid);
}

void CUniqueTextKeys::Check(const char* source)
{
    // The notes are moved out and noting ends before any query runs, so a raised exception leaves
    // no notes behind.
    std::map<std::string, std::vector<long long>> changed;
    changed.swap(m_changed);
    m_bNoting = false;
    for (const auto& [table, rows] : changed)
    {
        // Each unique index of the table with its fields; an index over an expression is left
        // to SQLite.
        CStmt list(m_pDb,
                   "SELECT il.name, ii.name, ti.type FROM pragma_index_list(?1) il "
                   "JOIN pragma_index_info(il.name) ii LEFT JOIN pragma_table_info(?1) ti ON ti.name = ii.name "
                   "WHERE il.\"unique\" ORDER BY il.seq, ii.seqno",
                   source);
        list.Bind(1, COleVariant(CString(table)), kText);
        std::vector<std::pair<std::string, std::vector<std::string>>> indexes;
        std::vector<bool> hasText, usable;
        // Rows arrive ordered by index, then by column position, so a new index name starts a new
        // entry. A NULL column name marks that index as not usable here.
        while (list.Step())
        {
            const auto* index = reinterpret_cast<const char*>(sqlite3_column_text(list.Get(), 0));
            const auto* col = reinterpret_cast<const char*>(sqlite3_column_text(list.Get(), 1));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(list.Get(), 2));
            if (indexes.empty() || indexes.back().first != index)
            {
                indexes.push_back({index, {}});
                hasText.push_back(false);
                usable.push_back(true);
            }
            if (!col)
                usable.back() = false;
            else
                indexes.back().second.push_back(col);
            // The type comes from a LEFT JOIN and may be NULL; ParseDeclType decides whether a
            // declaration such as "TEXT(80)" is text.
            if (type && ParseDeclType(type).nType == kText)
                hasText.back() = true;
        }
        // An index without a text field gains nothing from folding and is left to SQLite alone.
        for (std::size_t i = 0; i < indexes.size(); ++i)
            if (hasText[i] && usable[i])
                CheckIndex(table, indexes[i].second, rows, source);
    }
}

void CUniqueTextKeys::CheckIndex(const std::string& table, const std::vector<std::string>& cols,
                                 const std::vector<long long>& rows, const char* source)
{
    // rowid is column 0 and the index fields are columns 1..n, the layout KeyOf reads.
    std::string select = "SELECT rowid";
    for (const std::string& c : cols)
    {
        select += ',';
        select += QuoteIdent(c);
    }
    select += " FROM ";
    select += QuoteIdent(table);
    const int n = static_cast<int>(cols.size());

    // The keys of the changed rows: two of them alike is a duplicate already.
    std::unordered_map<std::string, long long> keys;
    std::unordered_set<long long> changed(rows.begin(), rows.end());
    // One prepared statement serves every changed row; each rowid is bound after a Reset.
    CStmt one(m_pDb, select + " WHERE rowid = ?", source);
    for (long long rowid : changed)
    {
        one.Reset();
        sqlite3_bind_int64(one.Get(), 1, rowid);
        // A noted row may no longer exist, for example when it was deleted later in the same span.
        if (!one.Step())
            continue;
        // A key that is already in the map means two changed rows collide with each other.
        if (const auto key = KeyOf(one.Get(), n))
            if (!keys.emplace(*key, rowid).second)
                ThrowDuplicateKey(source);
    }
    // With no non-NULL key among the changed rows, no row can collide, and the full scan is
    // skipped.
    if (keys.empty())
        return;
    // Then every other row of the table.
    CStmt all(m_pDb, select, source);
    while (all.Step())
    {
        // Changed rows were already compared among themselves; skipping them also keeps a row from
        // matching its own key.
        if (changed.count(sqlite3_column_int64(all.Get(), 0)))
            continue;
        if (const auto key = KeyOf(all.Get(), n); key && keys.count(*key))
            ThrowDuplicateKey(source);
    }
}

} // namespace NSqlite
