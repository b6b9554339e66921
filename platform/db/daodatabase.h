// The project database file over SQLite, DAO-shaped: CDaoDatabase and its workspace with nested
// transactions. Jet behaviour the program relies on is kept (see the notes on the classes).
#pragma once

#include "platform/base/cstring.h"
#include "platform/db/daoexception.h"
#include "platform/db/uniquekeys.h"
#include "platform/db/variant.h"

#include <functional>
#include <vector>

struct sqlite3;

namespace NSqlite
{
class CStmt;
}

// Field types
inline constexpr short dbBoolean = 1;
inline constexpr short dbByte = 2;
inline constexpr short dbInteger = 3;
inline constexpr short dbLong = 4;
inline constexpr short dbCurrency = 5;
inline constexpr short dbSingle = 6;
inline constexpr short dbDouble = 7;
inline constexpr short dbDate = 8;
inline constexpr short dbText = 10;

// Field attributes
inline constexpr long dbFixedField = 0x1;
inline constexpr long dbVariableField = 0x2;
inline constexpr long dbAutoIncrField = 0x10;
inline constexpr long dbUpdatableField = 0x20;

// Recordset types
enum EDaoOpenType : int
{
    AFX_DAO_USE_DEFAULT_TYPE = -1,
    dbOpenTable = 1,
    dbOpenDynaset = 2,
    dbOpenSnapshot = 4,
};

// Options of Execute and of recordsets (an enumeration, so that a braced parameter list is never
// taken for options).
enum EDaoOption : int
{
    dbNoOption = 0,
    dbDenyWrite = 0x1,
    dbReadOnly = 0x4,
    dbAppendOnly = 0x8,
    dbFailOnError = 0x80,
    dbSeeChanges = 0x200,
};
constexpr EDaoOption operator|(EDaoOption a, EDaoOption b)
{
    return static_cast<EDaoOption>(static_cast<int>(a) | static_cast<int>(b));
}

// Locale text of a new database: general sort order, code page 1252.
inline constexpr const char* dbLangGeneral = ";LANGID=0x0409;CP=1252;COUNTRY=0";

// The collation that compares texts as Jet does: every letter of code page 1252 without regard
// to case, umlauts included. The file's tables and indexes keep SQLite's built-in NOCASE (A to Z
// only), so that every SQLite tool can check and rebuild them; the program names this collation
// in its own lookups and sorted lists: "... WHERE Bez = ? COLLATE TVX_NOCASE ORDER BY Bez
// COLLATE TVX_NOCASE". It never goes into a table or index definition.
inline constexpr const char* dbCollateNoCase = "TVX_NOCASE";

class CDaoDatabase;
class CDaoRecordset;

// Transactions of one database. They nest: an inner Rollback undoes only the writes since the
// matching BeginTrans, and only the outermost CommitTrans makes the writes permanent.
class CDaoWorkspace
{
  public:
    void BeginTrans();
    void CommitTrans();
    void Rollback();

  private:
    friend class CDaoDatabase;
    class CDaoRecordset;
    explicit CDaoWorkspace(CDaoDatabase* pDatabase) : m_pDatabase(pDatabase)
    {
    }
    void Reset()
    {
        m_nDepth = 0;
        m_bStartedTransaction = false;
    }

    CDaoDatabase* m_pDatabase;
    int m_nDepth = 0;
    bool m_bStartedTransaction = false; // the outermost level began the database's transaction
};

// A project database file. Text fields compare and order without regard to case (umlauts too
// where the statement names dbCollateNoCase), a unique index refuses keys that differ only in
// the case of any letter, umlauts included, a Boolean true is stored as -1 and every non-zero
// value reads as true, Date/Time fields hold OLE day numbers, index names belong to their table,
// a text longer than its field is refused, and "DELETE * FROM" is accepted. Values from outside
// go in as parameters ("?" in the SQL text).
class CDaoDatabase
{
  public:
    CDaoDatabase();
    virtual ~CDaoDatabase();
    CDaoDatabase(const CDaoDatabase&) = delete;
    CDaoDatabase& operator=(const CDaoDatabase&) = delete;

    // Opens an existing project database. A missing file, or a file that is not a project
    // database of this program, raises CDaoException and leaves the file as it was; so does one
    // that is no regular file (a FIFO, a device, a socket, also behind a link, or such a file as
    // its journal), which is not opened.
    void Open(LPCTSTR lpszName, BOOL bExclusive = FALSE, BOOL bReadOnly = FALSE, LPCTSTR lpszConnect = _T(""));
    // Creates a new, empty project database; an existing file is refused, as Open refuses one
    // that is no regular file.
    void Create(LPCTSTR lpszName, LPCTSTR lpszLocale = dbLangGeneral, int dwOptions = 0);
    // Rolls back what is still open and closes the file.
    void Close();
    // Whether the file begins as a project database of this program; reads its header only, and
    // only of a regular file (anything else is none, and is not waited for).
    static bool IsProjectFile(LPCTSTR lpszName);
    BOOL IsOpen() const
    {
        return m_pDb != nullptr;
    }
    const CString& GetName() const
    {
        return m_strName;
    }

    // Runs one statement (not a query); every failure raises CDaoException.
    void Execute(LPCTSTR lpszSQL, EDaoOption nOptions = dbFailOnError);
    void Execute(LPCTSTR lpszSQL, const CDaoParams& params, EDaoOption nOptions = dbFailOnError);
    // Runs one INSERT, UPDATE or DELETE once for each set of parameters, prepared once, as one
    // step: a failure in any row undoes every row, and the unique keys are checked once, after
    // the last row.
    void ExecuteEach(LPCTSTR lpszSQL, const std::vector<CDaoParams>& rows);
    // Rows changed by the last Execute or ExecuteEach.
    long GetRecordsAffected() const
    {
        return m_lRecordsAffected;
    }

    CDaoWorkspace* m_pWorkspace;

  private:
    friend class CDaoWorkspace;
    friend class CDaoRecordset;
    friend class CDaoTableDef;

    void OpenFile(const CString& name, int flags);
    // Runs a statement that writes rows as one step; a key that its rows share with others in
    // a unique index (umlauts without regard to case) undoes it and raises CDaoException.
    void StepWrite(NSqlite::CStmt& stmt);
    // The same for whatever the function writes.
    void StepWrite(const std::function<void()>& write);
    // Raises CDaoException when the database is not open.
    sqlite3* GetConnection() const;
    // Called before every write and every end of a transaction: recordsets still reading their
    // query take their copy first, and the count tells them when to read a row again.
    void NoteWrite();
    unsigned GetGeneration() const
    {
        return m_nGeneration;
    }
    void Attach(CDaoRecordset* pSet);
    void Detach(CDaoRecordset* pSet);

    sqlite3* m_pDb = nullptr;
    CString m_strName;
    long m_lRecordsAffected = 0;
    unsigned m_nGeneration = 0;
    std::vector<CDaoRecordset*> m_recordsets;
    CDaoWorkspace m_workspace;
    NSqlite::CUniqueTextKeys m_uniqueKeys;
};
