#include "platform/db/daodatabase.h"

#include "platform/db/daorecordset.h"
#include "platform/db/sqlite_util.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>

namespace
{
// Marks a file as a project database of this program ("TVX4").
constexpr int kApplicationId = 0x54565834;
constexpr int kBusyTimeoutMs = 2000;
constexpr const char* kSource = "DAO.Database";
constexpr const char* kWorkspaceSource = "DAO.Workspace";

std::string SavepointName(int level)
{
    return "tvx_level_" + std::to_string(level);
}

bool FileExists(const CString& name)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::path(name.Str()), ec);
}
} // namespace

void CDaoWorkspace::BeginTrans()
{
    m_pDatabase->NoteWrite();
    NSqlite::Exec(m_pDatabase->GetConnection(), "SAVEPOINT " + SavepointName(m_nDepth + 1), kWorkspaceSource);
    ++m_nDepth;
}

void CDaoWorkspace::CommitTrans()
{
    if (m_nDepth <= 0)
        NSqlite::Throw(DAOERR_NO_TRANSACTION, "Es ist keine Transaktion offen, die abgeschlossen werden kann.",
                       kWorkspaceSource);
    m_pDatabase->NoteWrite();
    NSqlite::Exec(m_pDatabase->GetConnection(), "RELEASE " + SavepointName(m_nDepth), kWorkspaceSource);
    --m_nDepth;
}

void CDaoWorkspace::Rollback()
{
    if (m_nDepth <= 0)
        NSqlite::Throw(DAOERR_NO_TRANSACTION, "Es ist keine Transaktion offen, die zurückgesetzt werden kann.",
                       kWorkspaceSource);
    m_pDatabase->NoteWrite();
    sqlite3* db = m_pDatabase->GetConnection();
    NSqlite::Exec(db, "ROLLBACK TO " + SavepointName(m_nDepth), kWorkspaceSource);
    NSqlite::Exec(db, "RELEASE " + SavepointName(m_nDepth), kWorkspaceSource);
    --m_nDepth;
}

namespace
{
int CollateNoCase(void*, int nA, const void* pA, int nB, const void* pB)
{
    return NSqlite::CompareNoCase(std::string_view(static_cast<const char*>(pA), static_cast<std::size_t>(nA)),
                                  std::string_view(static_cast<const char*>(pB), static_cast<std::size_t>(nB)));
}
} // namespace

CDaoDatabase::CDaoDatabase() : m_pWorkspace(&m_workspace), m_workspace(this)
{
}

CDaoDatabase::~CDaoDatabase()
{
    Close();
}

void CDaoDatabase::OpenFile(const CString& name, int flags)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(name.GetString(), &db, flags, nullptr);
    if (rc != SQLITE_OK)
    {
        sqlite3_close(db);
        CString text;
        text.Format("Die Datenbankdatei '%s' konnte nicht geöffnet werden.", name.GetString());
        NSqlite::Throw(DAOERR_FILE_NOT_FOUND, text, kSource);
    }
    sqlite3_extended_result_codes(db, 1);
    // A double-quoted word is a name, never a text: a misspelt name is an error.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    // Jet compares without regard to case for every letter of the code page, umlauts included;
    // SQLite's own NOCASE folds only A to Z.
    sqlite3_create_collation_v2(db, "NOCASE", SQLITE_UTF8, nullptr, &CollateNoCase, nullptr);
    m_pDb = db;
    m_strName = name;
    m_workspace.Reset();
}

void CDaoDatabase::Open(LPCTSTR lpszName, BOOL /*bExclusive*/, BOOL bReadOnly, LPCTSTR /*lpszConnect*/)
{
    Close();
    const CString name(lpszName);
    if (!FileExists(name))
    {
        CString text;
        text.Format("Die Datenbankdatei '%s' wurde nicht gefunden.", name.GetString());
        NSqlite::Throw(DAOERR_FILE_NOT_FOUND, text, kSource);
    }
    OpenFile(name, bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    // Only reads until the file is known to be one of ours: a foreign file stays untouched.
    bool ours = false;
    try
    {
        NSqlite::CStmt stmt(m_pDb, "PRAGMA application_id", kSource);
        ours = stmt.Step() && sqlite3_column_int(stmt.Get(), 0) == kApplicationId;
    }
    catch (const CDaoException&)
    {
        ours = false;
    }
    if (!ours)
    {
        Close();
        CString text;
        text.Format("Die Datei '%s' ist keine Projektdatenbank dieses Programms.", name.GetString());
        NSqlite::Throw(DAOERR_NOT_A_PROJECT, text, kSource);
    }
}

void CDaoDatabase::Create(LPCTSTR lpszName, LPCTSTR /*lpszLocale*/, int /*dwOptions*/)
{
    Close();
    const CString name(lpszName);
    if (FileExists(name))
    {
        CString text;
        text.Format("Die Datenbank '%s' existiert bereits.", name.GetString());
        NSqlite::Throw(DAOERR_FILE_EXISTS, text, kSource);
    }
    OpenFile(name, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    try
    {
        NSqlite::Exec(m_pDb, "PRAGMA application_id = " + std::to_string(kApplicationId), kSource);
    }
    catch (const CDaoException&)
    {
        Close();
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(name.Str()), ec);
        throw;
    }
}

void CDaoDatabase::Close()
{
    // Closing a database closes its recordsets.
    while (!m_recordsets.empty())
        m_recordsets.back()->Close();
    if (!m_pDb)
        return;
    if (!sqlite3_get_autocommit(m_pDb))
        sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_pDb);
    m_pDb = nullptr;
    m_strName.Empty();
    m_workspace.Reset();
    NoteWrite();
}

void CDaoDatabase::NoteWrite()
{
    for (CDaoRecordset* pSet : m_recordsets)
        pSet->Materialise();
    ++m_nGeneration;
}

void CDaoDatabase::Attach(CDaoRecordset* pSet)
{
    m_recordsets.push_back(pSet);
}

void CDaoDatabase::Detach(CDaoRecordset* pSet)
{
    std::erase(m_recordsets, pSet);
}

sqlite3* CDaoDatabase::GetConnection() const
{
    if (!m_pDb)
        NSqlite::Throw(DAOERR_NOT_OPEN, "Die Datenbank ist nicht geöffnet.", kSource);
    return m_pDb;
}

void CDaoDatabase::Execute(LPCTSTR lpszSQL, EDaoOption nOptions)
{
    Execute(lpszSQL, CDaoParams(), nOptions);
}

void CDaoDatabase::Execute(LPCTSTR lpszSQL, const CDaoParams& params, EDaoOption /*nOptions*/)
{
    sqlite3* db = GetConnection();
    m_lRecordsAffected = 0;
    NSqlite::CStmt stmt(db, NSqlite::RewriteJetSql(lpszSQL ? lpszSQL : ""), kSource);
    stmt.BindAll(params);
    NoteWrite();
    while (stmt.Step())
    {
    }
    m_lRecordsAffected = sqlite3_changes(db);
}
