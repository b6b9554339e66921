// The owner of the open project database: open and create, nested transactions, new record ids
// from the id table "idF_Id", statements, and the check of the tables against the built-in
// description with their reorganisation.
#pragma once

#include "framework/dbschema.h"
#include "framework/str.h"
#include "framework/values.h"
#include "platform/db/dao.h"

#include <memory>

class CDbManager
{
  public:
    CDbManager();
    ~CDbManager();
    CDbManager(const CDbManager&) = delete;
    CDbManager& operator=(const CDbManager&) = delete;

    // Keeps the schema and makes the database objects; opens nothing. Returns 1.
    int Init(const TDbSchema* pSchema);
    // Opens a project file; a CDaoException reaches the caller. Returns 1.
    NLib::CResult Open(NLib::CStr strPath);
    // Creates a new project file; a CDaoException reaches the caller. Returns 1.
    NLib::CResult Create(NLib::CStr strPath);
    void Close();
    CDaoDatabase* GetDatabase() const
    {
        return m_pDatabase.get();
    }
    // The schema's name after Init, the file path after Open or Create, empty after Close.
    const NLib::CStr& GetName() const
    {
        return m_strName;
    }

    // Nested transactions: an inner Rollback undoes the writes of its own level, only the
    // outermost CommitTrans makes them permanent. An end without a begin is refused (FALSE)
    // and logged.
    BOOL BeginTrans();
    BOOL CommitTrans();
    BOOL Rollback();

    // The next free id of a table's key field; FALSE when the id table or the table cannot be
    // read. Callers take it inside their save transaction.
    BOOL GetNewId(NLib::CStr strTable, NLib::CStr strKey, int* pnId);
    // Runs a statement; a database error gives FALSE and, when asked, a warning box with the
    // error's description and source. Never throws.
    BOOL Execute(NLib::CStr strSql, BOOL bShowError);
    BOOL Execute(NLib::CStr strSql, const CDaoParams& params, BOOL bShowError);

    // The SQL type word of a DAO field type for table alterations (empty for other types).
    static NLib::CStr GetTypeName(int nDaoType);
    // The description of a new field: size by type, updatable, default 0 or the empty text.
    static void FillFieldInfo(CDaoFieldInfo& info, const char* pszName, int nDaoType, int nSize);

    // Creates "idF_Id" when missing, then checks every table of the schema in order.
    BOOL CheckDb();
    BOOL CheckTable(const TDbTable* pTable);
    // Raises CDaoException when the table cannot be created.
    BOOL CreateTable(const TDbTable* pTable);
    BOOL DropTable(NLib::CStr strName, BOOL bShowError);
    BOOL RenameTable(NLib::CStr strNewName, NLib::CStr strOldName);
    // Copies every row by the fields both tables have; a failure is shown in a box.
    BOOL CopyTable(NLib::CStr strTarget, NLib::CStr strSource);

    // Reorganise differing tables without asking (set by the command that opens a project file).
    BOOL m_bReorgWithoutAsking = FALSE;

  private:
    void MakeObjects();
    bool TableExists(const char* pszName);
    void CreateIdTable();
    // Rebuilds a table in one transaction; a failure leaves it as it was with all its rows.
    void Reorganise(const TDbTable* pTable);
    // An old copy left beside the table: its rows go back into the table; when they cannot
    // (shared keys), the copy with more rows stays under the table's name and the other is
    // dropped. Returns the line for the "ErrorAct" log (empty when nothing was worth noting).
    NLib::CStr KeepOneCopy(const char* pszTable, const char* pszOld);
    long RowCount(const char* pszTable);
    BOOL CopyRows(const NLib::CStr& strTarget, const NLib::CStr& strSource, BOOL bShowError);
    void ShowError(const CDaoException& e) const;
    // Ends the innermost level; an end without a begin is refused and written to the error log.
    BOOL EndTrans(bool bCommit);

    const TDbSchema* m_pSchema = nullptr;
    std::unique_ptr<CDaoDatabase> m_pDatabase;
    NLib::CStr m_strName;
    CDaoWorkspace* m_pWorkspace = nullptr;
    std::unique_ptr<CDaoRecordset> m_pIdSet;
    int m_nTransDepth = 0;
    int m_nReorgAnswer = 0; // 0: not asked in this check, else IDYES or IDNO
};

// The database owner of the program (created by the application).
extern CDbManager* g_pDbManager;

// Begins a transaction; leaving the scope without Commit rolls it back.
class CDbTrans
{
  public:
    explicit CDbTrans(CDbManager* pManager);
    ~CDbTrans();
    CDbTrans(const CDbTrans&) = delete;
    CDbTrans& operator=(const CDbTrans&) = delete;
    void Commit();

  private:
    CDbManager* m_pManager;
    bool m_bDone = false;
};

// Opens a caller's recordset as a dynaset and closes it at the end of the scope.
class CDbQuery
{
  public:
    CDbQuery(CDaoRecordset* pSet, const char* pszSql);
    CDbQuery(CDaoRecordset* pSet, const char* pszSql, const CDaoParams& params);
    ~CDbQuery();
    CDbQuery(const CDbQuery&) = delete;
    CDbQuery& operator=(const CDbQuery&) = delete;

  private:
    CDaoRecordset* m_pSet;
};
