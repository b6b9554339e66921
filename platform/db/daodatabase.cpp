#include "platform/db/daodatabase.h"

#include "platform/base/fileopen.h"
#include "platform/db/daorecordset.h"
#include "platform/db/sqlite_util.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// Something that is no regular file (a FIFO, a device, a socket, also behind a link): SQLite's
// open or first read of it would wait for ever. SQLite opens the file itself, right after this.
bool IsSpecial(const std::string& name)
{
    const NPlat::EFileFault fault = NPlat::CheckRegularFile(name.c_str());
    return fault == NPlat::EFileFault::eFifo || fault == NPlat::EFileFault::eDevice ||
           fault == NPlat::EFileFault::eSocket;
}

// Refuses a database file, or a journal SQLite would read beside it (the rollback journal, the
// write-ahead log of a database in that mode), that is no regular file.
void RefuseSpecialFile(const CString& name)
{
    for (const char* side : {"", "-journal", "-wal"})
        if (IsSpecial(name.Str() + side))
        {
            CString text;
            text.Format("Die Datei '%s' ist keine Projektdatenbank dieses Programms.", (name.Str() + side).c_str());
            NSqlite::Throw(DAOERR_NOT_A_PROJECT, text, kSource);
        }
}

// Whether the file holds a whole number of pages of this size.
bool IsWholePages(const CString& name, long pageSize)
{
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(std::filesystem::path(name.Str()), ec);
    return !ec && pageSize > 0 && size % static_cast<std::uintmax_t>(pageSize) == 0;
}
} // namespace

void CDaoWorkspace::BeginTrans()
{
    m_pDatabase->NoteWrite();
    sqlite3* db = m_pDatabase->GetConnection();
    const bool bOutside = sqlite3_get_autocommit(db) != 0;
    NSqlite::Exec(db, "SAVEPOINT " + SavepointName(m_nDepth + 1), kWorkspaceSource);
    if (m_nDepth == 0)
        m_bStartedTransaction = bOutside;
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
    // The outermost level ends the transaction it began: releasing the savepoint after going
    // back to it would commit, and the file's change counter would move although nothing changed.
    if (m_nDepth == 1 && m_bStartedTransaction)
        NSqlite::Exec(db, "ROLLBACK", kWorkspaceSource);
    else
    {
        NSqlite::Exec(db, "ROLLBACK TO " + SavepointName(m_nDepth), kWorkspaceSource);
        NSqlite::Exec(db, "RELEASE " + SavepointName(m_nDepth), kWorkspaceSource);
    }
    --m_nDepth;
}

namespace
{
int CollateNoCase(void*, int nA, const void* pA, int nB, const void* pB)
{
    return NSqlite::CompareNoCase(std::string_view(static_cast<const char*>(pA), static_cast<std::size_t>(nA)),
                                  std::string_view(static_cast<const char*>(pB), static_cast<std::size_t>(nB)));
}

// Format 1: the text indexes are ordered by SQLite's built-in NOCASE. Files of format 0 had them
// ordered by the umlaut-folding compare, which other SQLite tools take for damage; they are
// sorted again once, when opened for writing.
constexpr int kFileFormat = 1;

// The failure of a project file's first reads, told apart by SQLite's result code.
[[noreturn]] void ThrowOpenError(const CString& name, sqlite3* db, int rc)
{
    const std::string words = sqlite3_errmsg(db);
    CString text;
    switch (rc & 0xFF)
    {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        text.Format("Die Projektdatenbank '%s' wird gerade von einem anderen Programm benutzt.\n"
                    "Bitte später noch einmal versuchen.",
                    name.GetString());
        NSqlite::Throw(DAOERR_IN_USE, text, kSource);
    case SQLITE_CORRUPT:
        text.Format("Die Projektdatenbank '%s' ist beschädigt (%s).", name.GetString(), words.c_str());
        NSqlite::Throw(DAOERR_DAMAGED, text, kSource);
    case SQLITE_NOTADB:
        text.Format("Die Datei '%s' ist keine Projektdatenbank dieses Programms.", name.GetString());
        NSqlite::Throw(DAOERR_NOT_A_PROJECT, text, kSource);
    default:
        text.Format("Die Projektdatenbank '%s' konnte nicht gelesen werden (%s).", name.GetString(), words.c_str());
        NSqlite::Throw(DAOERR_GENERAL, text, kSource);
    }
}

// The first column of the first row of a statement; rc is SQLITE_ROW when there was one.
std::string FirstValue(sqlite3* db, const char* sql, int& rc)
{
    sqlite3_stmt* stmt = nullptr;
    rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    std::string value;
    if (rc == SQLITE_OK)
    {
        rc = sqlite3_step(stmt);
        if (rc == SQLITE_ROW)
        {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            value = p ? p : "";
        }
    }
    sqlite3_finalize(stmt);
    return value;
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
    // SQLite's own NOCASE folds only A to Z and stays what the file's indexes use.
    sqlite3_create_collation_v2(db, dbCollateNoCase, SQLITE_UTF8, nullptr, &CollateNoCase, nullptr);
    m_pDb = db;
    m_strName = name;
    m_workspace.Reset();
    m_uniqueKeys.Attach(db);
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
    RefuseSpecialFile(name);
    OpenFile(name, bReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE);
    // Only reads until the file is known to be one of ours and sound: a foreign file stays
    // untouched.
    int rc = SQLITE_OK;
    const std::string id = FirstValue(m_pDb, "PRAGMA application_id", rc);
    if (rc == SQLITE_ROW && id != std::to_string(kApplicationId))
        rc = SQLITE_NOTADB;
    std::string check;
    if (rc == SQLITE_ROW)
    {
        const long pageSize = std::atol(FirstValue(m_pDb, "PRAGMA page_size", rc).c_str());
        // A file cut inside a page reads its missing bytes as zeros and passes the check below.
        if (rc == SQLITE_ROW && !IsWholePages(name, pageSize))
            check = "die Datei ist unvollständig";
        else if (rc == SQLITE_ROW)
            check = FirstValue(m_pDb, "PRAGMA quick_check(1)", rc);
    }
    if (rc == SQLITE_ROW && check != "ok")
    {
        const std::string prefix = "*** in database main ***\n";
        if (check.compare(0, prefix.size(), prefix) == 0)
            check.erase(0, prefix.size());
        CString text;
        text.Format("Die Projektdatenbank '%s' ist beschädigt (%s).", name.GetString(), check.c_str());
        Close();
        NSqlite::Throw(DAOERR_DAMAGED, text, kSource);
    }
    if (rc == SQLITE_ROW && !bReadOnly)
    {
        const std::string format = FirstValue(m_pDb, "PRAGMA user_version", rc);
        if (rc == SQLITE_ROW && std::atoi(format.c_str()) < kFileFormat)
        {
            const std::string sql =
                "BEGIN IMMEDIATE; REINDEX NOCASE; PRAGMA user_version = " + std::to_string(kFileFormat) + "; COMMIT";
            rc = sqlite3_exec(m_pDb, sql.c_str(), nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK)
                rc = SQLITE_ROW;
            else if (!sqlite3_get_autocommit(m_pDb))
                sqlite3_exec(m_pDb, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }
    if (rc != SQLITE_ROW)
    {
        try
        {
            ThrowOpenError(name, m_pDb, rc);
        }
        catch (const CDaoException&)
        {
            Close();
            throw;
        }
    }
}

void CDaoDatabase::Create(LPCTSTR lpszName, LPCTSTR /*lpszLocale*/, int /*dwOptions*/)
{
    Close();
    const CString name(lpszName);
    RefuseSpecialFile(name);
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
        NSqlite::Exec(m_pDb, "PRAGMA user_version = " + std::to_string(kFileFormat), kSource);
    }
    catch (const CDaoException&)
    {
        Close();
        std::error_code ec;
        std::filesystem::remove(std::filesystem::path(name.Str()), ec);
        throw;
    }
}

bool CDaoDatabase::IsProjectFile(LPCTSTR lpszName)
{
    // SQLite's header: the format text, and the application id at byte 68 (big-endian).
    static constexpr char kMagic[] = "SQLite format 3";
    unsigned char header[100] = {};
    // Only a regular file: a FIFO or a device would block the open or the read.
    NPlat::EFileFault fault;
    const int fd = NPlat::OpenRegularFile(CString(lpszName).GetString(), O_RDONLY, 0, fault);
    if (fd < 0)
        return false;
    std::size_t n = 0;
    while (n < sizeof(header))
    {
        const ssize_t got = ::read(fd, header + n, sizeof(header) - n);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        n += static_cast<std::size_t>(got);
    }
    ::close(fd);
    if (n != sizeof(header) || std::memcmp(header, kMagic, sizeof(kMagic)) != 0)
        return false;
    const std::uint32_t id = (std::uint32_t{header[68]} << 24) | (std::uint32_t{header[69]} << 16) |
                             (std::uint32_t{header[70]} << 8) | std::uint32_t{header[71]};
    return id == static_cast<std::uint32_t>(kApplicationId);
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
    m_uniqueKeys.Attach(nullptr);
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
    const std::string sql = NSqlite::RewriteJetSql(lpszSQL ? lpszSQL : "");
    const std::string word = NSqlite::FirstWord(sql);
    // Tables and indexes stay readable for every SQLite tool, which lacks the program's collation.
    if ((word == "CREATE" || word == "ALTER") && CString(sql.c_str()).MakeUpper().Find(dbCollateNoCase) >= 0)
    {
        CString text;
        text.Format("Die Sortierfolge %s gehört in Abfragen, nicht in die Tabellenstruktur.", dbCollateNoCase);
        NSqlite::Throw(DAOERR_SYNTAX, text, kSource);
    }
    NSqlite::CStmt stmt(db, sql, kSource);
    stmt.BindAll(params);
    NoteWrite();
    if (word == "INSERT" || word == "UPDATE" || word == "REPLACE" || word == "WITH")
        StepWrite(stmt);
    else
        while (stmt.Step())
        {
        }
    m_lRecordsAffected = sqlite3_changes(db);
}

void CDaoDatabase::ExecuteEach(LPCTSTR lpszSQL, const std::vector<CDaoParams>& rows)
{
    sqlite3* db = GetConnection();
    m_lRecordsAffected = 0;
    const std::string sql = NSqlite::RewriteJetSql(lpszSQL ? lpszSQL : "");
    const std::string word = NSqlite::FirstWord(sql);
    if (word != "INSERT" && word != "UPDATE" && word != "DELETE" && word != "REPLACE")
        NSqlite::Throw(DAOERR_SYNTAX, "Nur INSERT, UPDATE und DELETE werden für jede Parameterzeile ausgeführt.",
                       kSource);
    NSqlite::CStmt stmt(db, sql, kSource);
    NoteWrite();
    long nAffected = 0;
    StepWrite([&] {
        // The rows outlive the statement: their texts are bound without a copy, and every
        // marker is bound anew for each row.
        for (const CDaoParams& params : rows)
        {
            stmt.BindAll(params, true);
            while (stmt.Step())
            {
            }
            nAffected += sqlite3_changes(db);
            stmt.Reset(false);
        }
    });
    m_lRecordsAffected = nAffected;
}

void CDaoDatabase::StepWrite(NSqlite::CStmt& stmt)
{
    StepWrite([&stmt] {
        while (stmt.Step())
        {
        }
    });
}

void CDaoDatabase::StepWrite(const std::function<void()>& write)
{
    NSqlite::CSavepoint step(m_pDb, kSource);
    m_uniqueKeys.Start();
    try
    {
        write();
    }
    catch (const CDaoException&)
    {
        m_uniqueKeys.Stop();
        throw;
    }
    m_uniqueKeys.Check(kSource);
    step.Release();
}
