/*
 * Runs a query over the project database and lets the caller move through its rows and read their
 * fields. When every field comes from one table, it can also edit, add and delete rows by their
 * rowid. A newly opened set reads live: it steps the prepared statement forward and serves fields
 * straight from it. The first move back, count, search or edit, and any write through the database
 * (NoteWrite calls Materialise), turns it into a copy. Rows in the copy whose generation is older
 * than the database's are read again by rowid before use.
 */
#include "platform/db/daorecordset.h"

#include <sqlite3.h>

#include <cctype>

namespace
{
constexpr const char* kSource = "DAO.Recordset";

// Upper-cases byte by byte through std::toupper; it is used only to match SQL key words.
std::string Upper(std::string_view s)
{
    std::string r(s);
    for (char& c : r)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return r;
}

// Whether the words of the query outside its literals make rows that are not table rows.
bool IsAggregateQuery(std::string_view sql)
{
    // Words are built from letters, digits and underscores. A quote character opens a literal that
    // lasts until the same character comes again, so 'GROUP' inside a text never counts. Example:
    // SELECT DISTINCT Name FROM T returns true at DISTINCT.
    std::string word;
    char quote = 0;
    auto check = [&]() {
        const std::string w = Upper(word);
        word.clear();
        return w == "GROUP" || w == "DISTINCT" || w == "UNION" || w == "INTERSECT" || w == "EXCEPT";
    };
    for (char c : sql)
    {
        if (quote)
        {
            if (c == quote)
                quote = 0;
            continue;
        }
        if (c == '\'' || c == '"')
        {
            quote = c;
            continue;
        }
        if (std::isalnum(static_cast<unsigned char>(c)) || c == '_')
            word += c;
        else if (!word.empty() && check())
            return true;
    }
    // The last word has no separator after it, so it is checked here.
    return !word.empty() && check();
}

// True only for a bare name, which Open turns into SELECT * FROM that name. Kunden qualifies;
// Kunden WHERE x = 1 does not.
bool IsTableName(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Raises the recordset's exception; out of line, so that the checks of the read path stay small.
[[noreturn, gnu::cold]] void Fail(long code, const char* text)
{
    NSqlite::Throw(code, CString(text), kSource);
}

// The match rule of FindFirst. Null matches nothing, not even Null. If either side is text, both
// compare as text through NSqlite::CompareNoCase, the compare behind the TVX_NOCASE collation.
// Otherwise they compare as doubles, so 1 and 1.0 match.
bool SameValue(const COleVariant& a, const COleVariant& b)
{
    if (a.IsNull() || b.IsNull())
        return false;
    if (a.vt == VT_BSTR || b.vt == VT_BSTR)
        return NSqlite::CompareNoCase(a.ToText().Str(), b.ToText().Str()) == 0;
    return a.ToDouble() == b.ToDouble();
}
} // namespace

CDaoRecordset::CDaoRecordset(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase)
{
}

CDaoRecordset::~CDaoRecordset()
{
    // Detaches from the database, which must still exist while this set is open.
    // CDaoDatabase::Close closes every attached set before closing the file.
    Close();
}

void CDaoRecordset::Open(int nOpenType, LPCTSTR lpszSQL, EDaoOption nOptions)
{
    Open(nOpenType, lpszSQL, CDaoParams(), nOptions);
}

void CDaoRecordset::Open(int nOpenType, LPCTSTR lpszSQL, const CDaoParams& params, EDaoOption /*nOptions*/)
{
    // Attach and m_bOpen come after Run, so a query that fails leaves the set closed and
    // unattached.
    Close();
    if (!m_pDatabase)
        NSqlite::Throw(DAOERR_NOT_OPEN, "Die Datensatzgruppe gehört zu keiner Datenbank.", kSource);
    const std::string_view text = lpszSQL ? std::string_view(lpszSQL) : std::string_view();
    m_strSQL = IsTableName(text) ? CString("SELECT * FROM " + NSqlite::QuoteIdent(text)) : CString(text);
    m_params = params;
    // A dynaset is the default type.
    m_nOpenType = nOpenType == AFX_DAO_USE_DEFAULT_TYPE ? dbOpenDynaset : nOpenType;
    Run();
    // The database materialises every attached set before each write.
    m_pDatabase->Attach(this);
    m_bOpen = true;
}

void CDaoRecordset::ReadColumns(sqlite3_stmt* pStmt, int nFirst)
{
    // nFirst is 1 when column 0 is the prepended rowid, which is not a field of the set.
    m_cols.clear();
    const int n = sqlite3_column_count(pStmt);
    m_strTable.clear();
    // The set is updatable only when it has at least one field, every field has an origin column
    // (an expression has none) and all name one table, compared without regard to case. A snapshot
    // or an aggregate query is never updatable.
    bool oneTable = n > nFirst;
    for (int i = nFirst; i < n; ++i)
    {
        TCol col;
        col.name = sqlite3_column_name(pStmt, i);
        const char* decl = sqlite3_column_decltype(pStmt, i);
        col.nType = decl ? NSqlite::ParseDeclType(decl).nType : 0;
        const char* table = sqlite3_column_table_name(pStmt, i);
        const char* origin = sqlite3_column_origin_name(pStmt, i);
        if (!table || !origin)
            oneTable = false;
        else
        {
            col.origin = origin;
            if (m_strTable.empty())
                m_strTable = table;
            else if (!NSqlite::EqualNoCase(m_strTable, table))
                oneTable = false;
        }
        m_cols.push_back(col);
    }
    m_bUpdatable = oneTable && m_nOpenType != dbOpenSnapshot && !IsAggregateQuery(m_strSQL.Str());
}

// The query with the row id (key: "rowid" or "table".rowid) in front, so that rows can be written
// back; false when the text is not a plain SELECT or the key cannot be read.
bool CDaoRecordset::PrepareKeyed(NSqlite::CStmt& stmt, const std::string& key)
{
    const std::string& sql = m_strSQL.Str();
    std::size_t start = 0;
    while (start < sql.size() && std::isspace(static_cast<unsigned char>(sql[start])))
        ++start;
    // The query needs SELECT after any leading blanks, followed by a blank. The key goes in right
    // after that word: "  SELECT Name FROM T" becomes "  SELECT rowid, Name FROM T".
    if (sql.size() < start + 7 || Upper(sql.substr(start, 6)) != "SELECT" ||
        !std::isspace(static_cast<unsigned char>(sql[start + 6])))
        return false;
    try
    {
        NSqlite::CStmt keyed(m_pDatabase->GetConnection(),
                             sql.substr(0, start + 6) + " " + key + "," + sql.substr(start + 6), kSource);
        // A text that would write when stepped is refused. The caller's stmt changes only on
        // success.
        if (!sqlite3_stmt_readonly(keyed.Get()))
            return false;
        stmt = std::move(keyed);
        return true;
    }
    catch (const CDaoException&)
    {
        // A key that does not prepare, such as a rowid that is ambiguous across joined tables,
        // only means the rows cannot be written back.
        return false;
    }
}

void CDaoRecordset::Run()
{
    sqlite3* db = m_pDatabase->GetConnection();
    NSqlite::CStmt stmt;
    m_nFirstCol = 0;
    // A dynaset that can be edited reads the row ids with its rows. On one table (the usual case)
    // the query with "rowid" in front serves alone; otherwise the query itself tells what the
    // rows are, and the key is named by the table it gives.
    if (m_nOpenType != dbOpenSnapshot && !IsAggregateQuery(m_strSQL.Str()) && PrepareKeyed(stmt, "rowid"))
    {
        // A keyed query that still proves not updatable is dropped below in favour of the plain
        // query.
        ReadColumns(stmt.Get(), 1);
        if (m_bUpdatable)
            m_nFirstCol = 1;
    }
    if (!m_nFirstCol)
    {
        // The plain query runs when the keyed one failed or was not updatable, and here it must
        // prove to be a query at all.
        stmt = NSqlite::CStmt(db, m_strSQL.Str(), kSource);
        if (!sqlite3_stmt_readonly(stmt.Get()) || sqlite3_column_count(stmt.Get()) == 0)
            NSqlite::Throw(DAOERR_SYNTAX, "Die SQL-Anweisung ist keine Abfrage.", kSource);
        ReadColumns(stmt.Get(), 0);
        if (m_bUpdatable)
        {
            NSqlite::CStmt keyed;
            // A join whose bare rowid was ambiguous can still be keyed by the rowid of the one
            // table its fields come from.
            if (PrepareKeyed(keyed, NSqlite::QuoteIdent(m_strTable) + ".rowid"))
            {
                stmt = std::move(keyed);
                m_nFirstCol = 1;
            }
            else
                m_bUpdatable = false;
        }
    }
    // Parameters are bound only once the final statement is chosen; all state of an earlier run is
    // dropped.
    stmt.BindAll(m_params);
    m_values.clear();
    m_keys.clear();
    m_readAt.clear();
    m_gone.clear();
    m_fetch = NSqlite::CStmt();
    m_nPos = 0;
    m_bDeleted = false;
    LeaveEdit();
    // Stand on the first row of the query.
    m_live = std::move(stmt);
    m_nLiveRows = 0;
    // One step puts the set on its first row. An empty result is reset at once and stays at both
    // BOF and EOF.
    m_bLiveEnd = !m_live.Step();
    if (m_bLiveEnd)
        m_live.Reset();
    else
        m_nLiveRows = 1;
}

void CDaoRecordset::FetchAll(NSqlite::CStmt& stmt)
{
    // The statement must already stand on a row, hence the do-while. Each row appends its rowid
    // (when keyed) and its n values, so field i of row r sits at m_values[r * n + i].
    const std::size_t n = m_cols.size();
    do
    {
        if (m_nFirstCol)
            m_keys.push_back(sqlite3_column_int64(stmt.Get(), 0));
        for (std::size_t i = 0; i < n; ++i)
            m_values.push_back(stmt.Column(static_cast<int>(i) + m_nFirstCol, m_cols[i].nType));
    } while (stmt.Step());
}

void CDaoRecordset::Materialise()
{
    // A set that is already a copy stays as it is.
    if (!Live())
        return;
    // Nothing was written since the query ran: running it again gives the same rows.
    bool bOnRow = m_nLiveRows > 0 && m_nPos == 0; // still on the first row: go on from there
    // Past the first row the statement cannot go back, so the query runs again from its start.
    // m_nPos then indexes the same row in the copy.
    if (m_nLiveRows > 0 && !bOnRow)
    {
        m_live.Reset();
        m_live.BindAll(m_params);
        bOnRow = m_live.Step();
    }
    if (bOnRow)
        FetchAll(m_live);
    // Dropping the statement ends live reading and releases its read on the database.
    m_live = NSqlite::CStmt();
    const std::size_t rows = m_cols.empty() ? 0 : m_values.size() / m_cols.size();
    // Every row counts as read at the current generation, so it is not fetched again until the
    // next write.
    m_readAt.assign(rows, m_pDatabase->GetGeneration());
    m_gone.assign(rows, false);
}

void CDaoRecordset::Close()
{
    if (!m_bOpen)
        return;
    // Clearing m_bOpen first makes a second Close do nothing.
    m_bOpen = false;
    m_pDatabase->Detach(this);
    m_live = NSqlite::CStmt();
    m_fetch = NSqlite::CStmt();
    m_values.clear();
    m_keys.clear();
    m_readAt.clear();
    m_gone.clear();
    m_cols.clear();
    LeaveEdit();
}

void CDaoRecordset::Requery()
{
    RequireOpen();
    // Run keeps the attachment made by Open and starts live reading again.
    Run();
}

void CDaoRecordset::RequireOpen() const
{
    if (!m_bOpen)
        Fail(DAOERR_NOT_OPEN, "Die Datensatzgruppe ist nicht geöffnet.");
}

long CDaoRecordset::GetRecordCount() const
{
    RequireOpen();
    // Counting needs every row, so a live set becomes a copy here.
    const_cast<CDaoRecordset*>(this)->Materialise();
    return static_cast<long>(m_readAt.size());
}

BOOL CDaoRecordset::IsBOF() const
{
    RequireOpen();
    // While live, BOF means that not a single row was stepped.
    if (Live())
        return m_nLiveRows == 0;
    // In a copy, MovePrev from row 0 leaves the position at -1.
    return m_readAt.empty() || m_nPos < 0;
}

BOOL CDaoRecordset::IsEOF() const
{
    RequireOpen();
    // Example: a one-row result has m_nLiveRows 1. MoveNext sets m_nPos to 1, and the failed step
    // sets m_bLiveEnd, so EOF holds.
    if (Live())
        return m_bLiveEnd && m_nPos >= m_nLiveRows;
    return m_nPos >= static_cast<int>(m_readAt.size());
}

void CDaoRecordset::RequireCurrent() const
{
    RequireOpen();
    if (IsBOF() || IsEOF())
        Fail(DAOERR_NO_CURRENT_RECORD, "Kein aktueller Datensatz.");
    // Only Materialise sizes m_gone, so it is consulted only for a copy.
    if (m_bDeleted || (!Live() && m_gone[static_cast<std::size_t>(m_nPos)]))
        Fail(DAOERR_RECORD_DELETED, "Der Datensatz ist gelöscht.");
}

void CDaoRecordset::RequireUpdatable() const
{
    RequireOpen();
    if (!m_bUpdatable)
        Fail(DAOERR_READ_ONLY, "Die Datensatzgruppe kann nicht geändert werden.");
}

void CDaoRecordset::MoveFirst()
{
    RequireOpen();
    if (IsBOF() && IsEOF())
        Fail(DAOERR_NO_CURRENT_RECORD, "Kein aktueller Datensatz.");
    LeaveEdit();
    // A live set already on its first row needs no copy.
    if (m_nPos != 0 || m_bDeleted)
        Materialise();
    m_nPos = 0;
    m_bDeleted = false;
}

void CDaoRecordset::MoveLast()
{
    RequireOpen();
    // Only a copy knows which row is last.
    Materialise();
    if (m_readAt.empty())
        Fail(DAOERR_NO_CURRENT_RECORD, "Kein aktueller Datensatz.");
    LeaveEdit();
    m_nPos = static_cast<int>(m_readAt.size()) - 1;
    m_bDeleted = false;
}

void CDaoRecordset::MoveNext()
{
    RequireOpen();
    LeaveEdit();
    if (m_bDeleted)
    {
        // The row after the deleted one already stands at the position.
        m_bDeleted = false;
        return;
    }
    if (IsEOF())
        Fail(DAOERR_NO_CURRENT_RECORD, "Kein aktueller Datensatz.");
    ++m_nPos;
    if (Live())
    {
        // The position and the statement advance together. At the end the statement is reset to
        // release its read.
        if (m_live.Step())
            ++m_nLiveRows;
        else
        {
            m_bLiveEnd = true;
            m_live.Reset();
        }
    }
}

void CDaoRecordset::MovePrev()
{
    RequireOpen();
    LeaveEdit();
    // A live statement cannot step back.
    Materialise();
    if (IsBOF())
        Fail(DAOERR_NO_CURRENT_RECORD, "Kein aktueller Datensatz.");
    // From row 0 this goes to -1, which IsBOF reports.
    --m_nPos;
    m_bDeleted = false;
}

BOOL CDaoRecordset::FindFirst(LPCTSTR lpszField, const COleVariant& value)
{
    RequireOpen();
    Materialise();
    // An unknown field throws before the position changes.
    const std::size_t field = static_cast<std::size_t>(FieldIndex(lpszField));
    const int oldPos = m_nPos;
    const bool oldDeleted = m_bDeleted;
    m_bDeleted = false;
    // Scans from the first row. CurrentRow reads stale rows again and yields null for gone ones,
    // which are skipped. A miss restores the position and the deleted mark and keeps any edit.
    for (m_nPos = 0; m_nPos < static_cast<int>(m_readAt.size()); ++m_nPos)
    {
        const COleVariant* row = CurrentRow();
        if (row && SameValue(row[field], value))
        {
            LeaveEdit();
            return TRUE;
        }
    }
    m_nPos = oldPos;
    m_bDeleted = oldDeleted;
    return FALSE;
}

CString CDaoRecordset::GetFieldName(int nIndex) const
{
    RequireOpen();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_cols.size()))
        Fail(DAOERR_ITEM_NOT_FOUND, "Das Feld wurde in dieser Datensatzgruppe nicht gefunden.");
    return CString(m_cols[static_cast<std::size_t>(nIndex)].name);
}

int CDaoRecordset::FieldIndex(LPCTSTR lpszName) const
{
    RequireOpen();
    // An exact column name wins. Only then does the part after the last dot match, without
    // checking the table part: Kunden.Name finds Name.
    std::string_view name = lpszName ? lpszName : "";
    for (std::size_t i = 0; i < m_cols.size(); ++i)
        if (NSqlite::EqualNoCase(m_cols[i].name, name))
            return static_cast<int>(i);
    // "Table.Field" names the field of that table.
    const auto dot = name.rfind('.');
    if (dot != std::string_view::npos)
        for (std::size_t i = 0; i < m_cols.size(); ++i)
            if (NSqlite::EqualNoCase(m_cols[i].name, name.substr(dot + 1)))
                return static_cast<int>(i);
    CString text;
    text.Format("Das Feld '%s' wurde in dieser Datensatzgruppe nicht gefunden.", lpszName ? lpszName : "");
    NSqlite::Throw(DAOERR_ITEM_NOT_FOUND, text, kSource);
}

bool CDaoRecordset::Refetch(std::size_t row)
{
    // One statement, built on first need and then kept, reads a row's origin columns by rowid.
    if (!m_fetch)
    {
        std::string sql = "SELECT ";
        for (std::size_t i = 0; i < m_cols.size(); ++i)
        {
            sql += i ? "," : "";
            sql += NSqlite::QuoteIdent(m_cols[i].origin);
        }
        sql += " FROM " + NSqlite::QuoteIdent(m_strTable) + " WHERE rowid = ?";
        m_fetch = NSqlite::CStmt(m_pDatabase->GetConnection(), sql, kSource);
    }
    // The statement is reset before binding and after reading, so it holds no read open between
    // calls.
    m_fetch.Reset();
    sqlite3_bind_int64(m_fetch.Get(), 1, m_keys[row]);
    const bool found = m_fetch.Step();
    const std::size_t n = m_cols.size();
    if (found)
        for (std::size_t i = 0; i < n; ++i)
            m_values[row * n + i] = m_fetch.Column(static_cast<int>(i), m_cols[i].nType);
    m_fetch.Reset();
    // False when the rowid no longer exists; the row's stored values are then left unchanged.
    return found;
}

const COleVariant* CDaoRecordset::CurrentRow()
{
    // m_nPos must index a row of the copy.
    const std::size_t row = static_cast<std::size_t>(m_nPos);
    // Only updatable sets have rowids to read again; a read-only copy keeps what it read. Example:
    // a row read at generation 5 is fetched again once a write has moved the database to 6.
    if (m_bUpdatable && !m_gone[row] && m_readAt[row] != m_pDatabase->GetGeneration())
    {
        m_gone[row] = !Refetch(row);
        m_readAt[row] = m_pDatabase->GetGeneration();
    }
    if (m_gone[row])
        return nullptr;
    return &m_values[row * m_cols.size()];
}

COleVariant CDaoRecordset::GetFieldValue(int nIndex)
{
    // Reading forward through the query, on a row, without an edit: straight from the query.
    if (m_bOpen && Live() && m_nEditMode == dbEditNone && !m_bDeleted && m_nPos < m_nLiveRows && nIndex >= 0 &&
        nIndex < static_cast<int>(m_cols.size()))
        return m_live.Column(nIndex + m_nFirstCol, m_cols[static_cast<std::size_t>(nIndex)].nType);
    // The fast path above skips these checks; every other read passes through them.
    RequireOpen();
    if (nIndex < 0 || nIndex >= static_cast<int>(m_cols.size()))
        Fail(DAOERR_ITEM_NOT_FOUND, "Das Feld wurde in dieser Datensatzgruppe nicht gefunden.");
    const std::size_t i = static_cast<std::size_t>(nIndex);
    // During AddNew or Edit, a field that was set reads back its new value. An unset field of a
    // new row reads as Null.
    if (m_nEditMode != dbEditNone && m_editSet[i])
        return m_edit[i];
    if (m_nEditMode == dbEditAdd)
        return COleVariant::Null();
    RequireCurrent();
    if (Live())
        return m_live.Column(nIndex + m_nFirstCol, m_cols[i].nType);
    const COleVariant* row = CurrentRow();
    if (!row)
        Fail(DAOERR_RECORD_DELETED, "Der Datensatz ist gelöscht.");
    return row[i];
}

COleVariant CDaoRecordset::GetFieldValue(LPCTSTR lpszName)
{
    return GetFieldValue(FieldIndex(lpszName));
}

void CDaoRecordset::SetFieldValue(int nIndex, const COleVariant& varValue)
{
    RequireOpen();
    if (m_nEditMode == dbEditNone)
        Fail(DAOERR_UPDATE_WITHOUT_EDIT, "Aktualisieren ohne AddNew oder Edit.");
    if (nIndex < 0 || nIndex >= static_cast<int>(m_cols.size()))
        Fail(DAOERR_ITEM_NOT_FOUND, "Das Feld wurde in dieser Datensatzgruppe nicht gefunden.");
    // Values stay here until Update writes them; only the marked fields go into the statement.
    m_edit[static_cast<std::size_t>(nIndex)] = varValue;
    m_editSet[static_cast<std::size_t>(nIndex)] = true;
}

void CDaoRecordset::SetFieldValue(LPCTSTR lpszName, const COleVariant& varValue)
{
    SetFieldValue(FieldIndex(lpszName), varValue);
}

void CDaoRecordset::Edit()
{
    RequireUpdatable();
    RequireCurrent();
    // Edit needs a copy with a rowid for each row. CurrentRow then refuses a row that another
    // write has removed.
    Materialise();
    if (!CurrentRow())
        Fail(DAOERR_RECORD_DELETED, "Der Datensatz ist gelöscht.");
    m_edit.assign(m_cols.size(), COleVariant());
    m_editSet.assign(m_cols.size(), false);
    m_nEditMode = dbEditInProgress;
}

void CDaoRecordset::AddNew()
{
    RequireUpdatable();
    // The copy is needed so that Update can append the new row to it.
    Materialise();
    m_edit.assign(m_cols.size(), COleVariant());
    m_editSet.assign(m_cols.size(), false);
    m_nEditMode = dbEditAdd;
}

void CDaoRecordset::LeaveEdit()
{
    m_nEditMode = dbEditNone;
    m_edit.clear();
    m_editSet.clear();
}

void CDaoRecordset::CancelUpdate()
{
    RequireOpen();
    LeaveEdit();
}

void CDaoRecordset::Update()
{
    RequireOpen();
    if (m_nEditMode == dbEditNone)
        Fail(DAOERR_UPDATE_WITHOUT_EDIT, "Aktualisieren ohne AddNew oder Edit.");
    sqlite3* db = m_pDatabase->GetConnection();
    std::vector<std::size_t> set;
    for (std::size_t i = 0; i < m_cols.size(); ++i)
        if (m_editSet[i])
            set.push_back(i);
    const std::string table = NSqlite::QuoteIdent(m_strTable);
    std::string sql;
    if (m_nEditMode == dbEditAdd)
    {
        // Only the fields that were set are named, so the others take their table defaults. With
        // none set, the whole row takes its defaults.
        if (set.empty())
            sql = "INSERT INTO " + table + " DEFAULT VALUES";
        else
        {
            std::string names, marks;
            for (std::size_t k = 0; k < set.size(); ++k)
            {
                names += k ? "," : "";
                names += NSqlite::QuoteIdent(m_cols[set[k]].origin);
                marks += k ? ",?" : "?";
            }
            sql = "INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")";
        }
    }
    else
    {
        RequireCurrent();
        // An Edit that set no field writes nothing.
        if (set.empty())
        {
            LeaveEdit();
            return;
        }
        sql = "UPDATE " + table + " SET ";
        for (std::size_t k = 0; k < set.size(); ++k)
        {
            sql += k ? "," : "";
            sql += NSqlite::QuoteIdent(m_cols[set[k]].origin) + " = ?";
        }
        sql += " WHERE rowid = ?";
    }
    NSqlite::CStmt stmt(db, sql, kSource);
    for (std::size_t k = 0; k < set.size(); ++k)
        stmt.Bind(static_cast<int>(k) + 1, m_edit[set[k]], m_cols[set[k]].nType);
    // The rowid binds to the marker after the SET values.
    if (m_nEditMode == dbEditInProgress)
        sqlite3_bind_int64(stmt.Get(), static_cast<int>(set.size()) + 1, m_keys[static_cast<std::size_t>(m_nPos)]);
    // NoteWrite raises the generation, so the edited row is read again from the table on its next
    // use.
    m_pDatabase->NoteWrite();
    // If this throws, the edit stays open, so the caller can correct the values and call Update
    // again.
    m_pDatabase->StepWrite(stmt);
    if (m_nEditMode == dbEditAdd)
    {
        // The new row comes at the end; the current position stays where it was.
        const bool atEnd = m_nPos >= static_cast<int>(m_readAt.size());
        // The copy gets the new rowid and empty values. Its generation is set one below the
        // current one, so the first read fetches the real row with its defaults and generated
        // keys.
        m_keys.push_back(sqlite3_last_insert_rowid(db));
        m_values.resize(m_values.size() + m_cols.size());
        m_readAt.push_back(m_pDatabase->GetGeneration() - 1);
        m_gone.push_back(false);
        // Example: with 3 rows and the set at EOF (position 3), the new row makes 4 rows and the
        // position moves to 4, still EOF.
        if (atEnd)
            m_nPos = static_cast<int>(m_readAt.size());
    }
    LeaveEdit();
}

void CDaoRecordset::Delete()
{
    RequireUpdatable();
    RequireCurrent();
    // Delete works on the copy, whose arrays lose the row below.
    Materialise();
    const std::size_t row = static_cast<std::size_t>(m_nPos);
    NSqlite::CStmt stmt(m_pDatabase->GetConnection(),
                        "DELETE FROM " + NSqlite::QuoteIdent(m_strTable) + " WHERE rowid = ?", kSource);
    sqlite3_bind_int64(stmt.Get(), 1, m_keys[row]);
    m_pDatabase->NoteWrite();
    stmt.Step();
    const std::size_t n = m_cols.size();
    m_values.erase(m_values.begin() + static_cast<long>(row * n), m_values.begin() + static_cast<long>((row + 1) * n));
    m_keys.erase(m_keys.begin() + static_cast<long>(row));
    m_readAt.erase(m_readAt.begin() + static_cast<long>(row));
    m_gone.erase(m_gone.begin() + static_cast<long>(row));
    // The position now names the row after the deleted one, or EOF. m_bDeleted makes reads fail
    // until the next move, and MoveNext then stays where it is.
    m_bDeleted = true;
    LeaveEdit();
}
