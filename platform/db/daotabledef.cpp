#include "platform/db/daotabledef.h"

#include "platform/db/sqlite_util.h"

#include <sqlite3.h>

namespace
{
// Passed as the source of every statement and every exception raised here.
constexpr const char* kSource = "DAO.TableDef";

CString ColumnText(sqlite3_stmt* stmt, int i)
{
    // sqlite3_column_text gives null for a NULL column; that becomes empty text.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
    return CString(p ? p : "");
}

// A stored default as the field description gives it: a text without its quotes.
CString DefaultText(const CString& literal)
{
    const std::string& s = literal.Str();
    // Only a value quoted at both ends is unquoted, and a doubled quote inside becomes one:
    // 'it''s' gives it's, since at the first quote the loop appends it and skips the second.
    // Numbers and unquoted text pass unchanged.
    if (s.size() >= 2 && s.front() == '\'' && s.back() == '\'')
    {
        std::string r;
        for (std::size_t i = 1; i + 1 < s.size(); ++i)
        {
            r += s[i];
            if (s[i] == '\'' && s[i + 1] == '\'')
                ++i;
        }
        return CString(r);
    }
    return literal;
}

// Entry i of a list read from the table; a position beyond the end raises CDaoException.
template <class T> const T& At(const std::vector<T>& list, int i, const CString& table, const char* what)
{
    // A negative position raises just as one past the end does.
    if (i < 0 || i >= static_cast<int>(list.size()))
    {
        CString text;
        text.Format("Die Tabelle '%s' hat %s an der Position %d.", table.GetString(), what, i);
        NSqlite::Throw(DAOERR_ITEM_NOT_FOUND, text, kSource);
    }
    return list[static_cast<std::size_t>(i)];
}
} // namespace

CDaoTableDef::CDaoTableDef(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase)
{
}

CDaoTableDef::~CDaoTableDef()
{
    Close();
}

CDaoDatabase& CDaoTableDef::Db() const
{
    // A definition built with a null database raises DAOERR_NOT_OPEN on its first use of the
    // database.
    if (!m_pDatabase)
        NSqlite::Throw(DAOERR_NOT_OPEN, "Die Tabellendefinition gehört zu keiner Datenbank.", kSource);
    return *m_pDatabase;
}

void CDaoTableDef::Open(LPCTSTR lpszName)
{
    // Close first, so a pending new definition and its queued fields and indexes are discarded.
    Close();
    NSqlite::CStmt stmt(Db().GetConnection(),
                        "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", kSource);
    stmt.Bind(1, COleVariant(lpszName));
    if (!stmt.Step())
    {
        CString text;
        text.Format("Die Tabelle '%s' wurde in der Datenbank nicht gefunden.", lpszName ? lpszName : "");
        NSqlite::Throw(DAOERR_ITEM_NOT_FOUND, text, kSource);
    }
    // The name is kept as stored, not as passed: opening "kunden" on a table stored as "Kunden"
    // gives "Kunden".
    m_strName = ColumnText(stmt.Get(), 0);
    m_bOpen = true;
    m_bNew = false;
}

void CDaoTableDef::Create(LPCTSTR lpszName, long /*lAttributes*/, LPCTSTR /*lpszSrcTable*/, LPCTSTR /*lpszConnect*/)
{
    Close();
    // Reached only so that Db() raises now when there is no database; nothing is written until
    // Append.
    Db().GetConnection();
    m_strName = lpszName;
    m_bOpen = true;
    m_bNew = true;
}

void CDaoTableDef::Close()
{
    m_bOpen = false;
    m_bNew = false;
    m_newFields.clear();
    m_newIndexes.clear();
}

void CDaoTableDef::RequireOpen() const
{
    if (!m_bOpen)
        NSqlite::Throw(DAOERR_NOT_OPEN, "Die Tabellendefinition ist nicht geöffnet.", kSource);
}

std::string CDaoTableDef::FieldSql(const CDaoFieldInfo& info) const
{
    return NSqlite::ColumnDef(info.m_strName.Str(), info.m_nType, info.m_lSize, info.m_bRequired,
                              NSqlite::DefaultLiteral(info.m_nType, info.m_strDefaultValue.Str()));
}

std::string CDaoTableDef::IndexSql(const CString& table, const CDaoIndexInfo& info) const
{
    if (info.m_fields.empty())
    {
        CString text;
        text.Format("Der Index '%s' hat keine Felder.", info.m_strName.GetString());
        NSqlite::Throw(DAOERR_SYNTAX, text, kSource);
    }
    // A primary index is always created unique.
    const bool unique = info.m_bUnique || info.m_bPrimary;
    std::string sql = unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ";
    // The stored index name is derived from the table name, so it must change when the table is
    // renamed.
    sql += NSqlite::QuoteIdent(NSqlite::StoredIndexName(table.Str(), info.m_strName.Str(), info.m_bPrimary));
    sql += " ON " + NSqlite::QuoteIdent(table.Str()) + " (";
    for (std::size_t i = 0; i < info.m_fields.size(); ++i)
    {
        sql += i ? ", " : "";
        sql += NSqlite::QuoteIdent(info.m_fields[i].m_strName.Str());
        if (info.m_fields[i].m_bDescending)
            sql += " DESC";
    }
    return sql + ")";
}

void CDaoTableDef::Append()
{
    RequireOpen();
    // On a table opened from the database there is nothing pending, so Append does nothing.
    if (!m_bNew)
        return;
    if (m_newFields.empty())
    {
        CString text;
        text.Format("Die Tabelle '%s' hat keine Felder.", m_strName.GetString());
        NSqlite::Throw(DAOERR_SYNTAX, text, kSource);
    }
    std::string sql = "CREATE TABLE " + NSqlite::QuoteIdent(m_strName.Str()) + " (";
    for (std::size_t i = 0; i < m_newFields.size(); ++i)
    {
        sql += i ? ", " : "";
        sql += FieldSql(m_newFields[i]);
    }
    sql += ")";
    sqlite3* db = Db().GetConnection();
    Db().NoteWrite();
    // The table and its indexes run inside one savepoint that is released after the last index. An
    // exception skips Release and the clearing below, so m_bNew and the queued lists stay intact.
    NSqlite::CSavepoint step(db, kSource);
    NSqlite::Exec(db, sql, kSource);
    for (const CDaoIndexInfo& index : m_newIndexes)
        NSqlite::Exec(db, IndexSql(m_strName, index), kSource);
    step.Release();
    m_bNew = false;
    m_newFields.clear();
    m_newIndexes.clear();
}

void CDaoTableDef::SetName(LPCTSTR lpszName)
{
    RequireOpen();
    const CString newName(lpszName);
    if (m_bNew)
    {
        // A table not yet appended is renamed only in memory.
        m_strName = newName;
        return;
    }
    // Read first, because ReadIndexes queries by m_strName, which still holds the old name here.
    const std::vector<CDaoIndexInfo> indexes = ReadIndexes();
    sqlite3* db = Db().GetConnection();
    Db().NoteWrite();
    NSqlite::CSavepoint step(db, kSource);
    // Read the stored index names before the table changes its name.
    std::vector<std::string> stored;
    {
        NSqlite::CStmt list(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? COLLATE NOCASE",
                            kSource);
        list.Bind(1, COleVariant(m_strName));
        while (list.Step())
            stored.push_back(ColumnText(list.Get(), 0).Str());
    }
    NSqlite::Exec(
        db, "ALTER TABLE " + NSqlite::QuoteIdent(m_strName.Str()) + " RENAME TO " + NSqlite::QuoteIdent(newName.Str()),
        kSource);
    // Index names carry their table's name: they move with it.
    for (const std::string& name : stored)
    {
        std::string index;
        bool primary = false;
        // A stored name that does not split against the old table name is left as it is.
        if (!NSqlite::SplitIndexName(name, m_strName.Str(), index, primary))
            continue;
        for (const CDaoIndexInfo& info : indexes)
            if (info.m_strName.Str() == index && static_cast<bool>(info.m_bPrimary) == primary)
            {
                NSqlite::Exec(db, "DROP INDEX " + NSqlite::QuoteIdent(name), kSource);
                NSqlite::Exec(db, IndexSql(newName, info), kSource);
                break;
            }
    }
    step.Release();
    // The name changes only after the savepoint is released, so a failure keeps the old name.
    m_strName = newName;
}

std::vector<CDaoFieldInfo> CDaoTableDef::ReadFields() const
{
    RequireOpen();
    // A new table reports its queued fields in the order CreateField added them.
    if (m_bNew)
        return m_newFields;
    std::vector<CDaoFieldInfo> fields;
    NSqlite::CStmt stmt(Db().GetConnection(),
                        "SELECT cid, name, type, \"notnull\", dflt_value FROM pragma_table_info(?) ORDER BY cid",
                        kSource);
    stmt.Bind(1, COleVariant(m_strName));
    while (stmt.Step())
    {
        CDaoFieldInfo info;
        // The declared column type is parsed into the DAO type, size and attributes.
        const NSqlite::TColType type = NSqlite::ParseDeclType(ColumnText(stmt.Get(), 2).Str());
        info.m_nOrdinalPosition = static_cast<short>(sqlite3_column_int(stmt.Get(), 0));
        info.m_strName = ColumnText(stmt.Get(), 1);
        info.m_nType = type.nType;
        info.m_lSize = type.lSize;
        info.m_lAttributes = type.lAttributes;
        info.m_bRequired = sqlite3_column_int(stmt.Get(), 3) != 0;
        // Every text field reports that it allows a zero-length value.
        info.m_bAllowZeroLength = type.nType == dbText;
        info.m_strDefaultValue = DefaultText(ColumnText(stmt.Get(), 4));
        fields.push_back(info);
    }
    return fields;
}

std::vector<CDaoIndexInfo> CDaoTableDef::ReadIndexes() const
{
    RequireOpen();
    if (m_bNew)
        return m_newIndexes;
    sqlite3* db = Db().GetConnection();
    std::vector<CDaoIndexInfo> indexes;
    NSqlite::CStmt list(
        db,
        "SELECT m.name, l.\"unique\" FROM sqlite_master m JOIN pragma_index_list(?) l ON l.name = m.name "
        "WHERE m.type = 'index' ORDER BY m.rowid",
        kSource);
    list.Bind(1, COleVariant(m_strName));
    while (list.Step())
    {
        const CString stored = ColumnText(list.Get(), 0);
        CDaoIndexInfo info;
        std::string name;
        bool primary = false;
        // A name that is not in the combined form is shown as stored.
        info.m_strName = NSqlite::SplitIndexName(stored.Str(), m_strName.Str(), name, primary) ? CString(name) : stored;
        info.m_bPrimary = primary;
        info.m_bUnique = sqlite3_column_int(list.Get(), 1) != 0;
        NSqlite::CStmt cols(db, "SELECT name, \"desc\" FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno",
                            kSource);
        cols.Bind(1, COleVariant(stored));
        while (cols.Step())
            info.m_fields.push_back({ColumnText(cols.Get(), 0), sqlite3_column_int(cols.Get(), 1) != 0});
        indexes.push_back(info);
    }
    return indexes;
}

short CDaoTableDef::GetFieldCount()
{
    // Each call reads the table definition again, as do GetFieldInfo and GetIndexCount.
    return static_cast<short>(ReadFields().size());
}

void CDaoTableDef::GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD /*dwInfoOptions*/)
{
    fieldinfo = At(ReadFields(), nIndex, m_strName, "kein Feld");
}

void CDaoTableDef::GetFieldInfo(LPCTSTR lpszName, CDaoFieldInfo& fieldinfo, DWORD /*dwInfoOptions*/)
{
    for (const CDaoFieldInfo& info : ReadFields())
        if (NSqlite::EqualNoCase(info.m_strName.Str(), lpszName ? lpszName : ""))
        {
            fieldinfo = info;
            return;
        }
    CString text;
    text.Format("Die Tabelle '%s' hat kein Feld '%s'.", m_strName.GetString(), lpszName ? lpszName : "");
    NSqlite::Throw(DAOERR_ITEM_NOT_FOUND, text, kSource);
}

void CDaoTableDef::CreateField(const CDaoFieldInfo& fieldinfo)
{
    RequireOpen();
    const std::string def = FieldSql(fieldinfo);
    if (m_bNew)
    {
        m_newFields.push_back(fieldinfo);
        return;
    }
    Db().NoteWrite();
    // ADD COLUMN puts the new field after all existing ones.
    NSqlite::Exec(Db().GetConnection(), "ALTER TABLE " + NSqlite::QuoteIdent(m_strName.Str()) + " ADD COLUMN " + def,
                  kSource);
}

void CDaoTableDef::CreateField(LPCTSTR lpszName, short nType, long lSize, long lAttributes)
{
    CDaoFieldInfo info;
    info.m_strName = lpszName;
    info.m_nType = nType;
    info.m_lSize = lSize;
    info.m_lAttributes = lAttributes;
    CreateField(info);
}

short CDaoTableDef::GetIndexCount()
{
    return static_cast<short>(ReadIndexes().size());
}

void CDaoTableDef::GetIndexInfo(int nIndex, CDaoIndexInfo& indexinfo, DWORD /*dwInfoOptions*/)
{
    indexinfo = At(ReadIndexes(), nIndex, m_strName, "keinen Index");
}

void CDaoTableDef::CreateIndex(const CDaoIndexInfo& indexinfo)
{
    RequireOpen();
    // The SQL is built first, so an index without fields raises even on a new table, before
    // anything is queued.
    const std::string sql = IndexSql(m_strName, indexinfo);
    if (m_bNew)
    {
        m_newIndexes.push_back(indexinfo);
        return;
    }
    Db().NoteWrite();
    NSqlite::Exec(Db().GetConnection(), sql, kSource);
}
