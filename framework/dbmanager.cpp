/*
 * Manages one DAO database through CDbManager. Init stores the schema, Open or Create attach a
 * file and take its workspace, and Close releases the id recordset before the database it is bound
 * to. Transactions run through that workspace under a depth counter, so an end without a begin is
 * logged and refused. GetNewId keeps one counter row per table in idF_Id and probes the table's
 * key to step over ids already in use. CheckDb compares each schema table with the file by field
 * position and rebuilds differing tables under one confirmation per run; CDbTrans and CDbQuery tie
 * a transaction or an open recordset to a scope.
 */
#include "framework/dbmanager.h"

#include "framework/logfile.h"
#include "platform/base/msgbox.h"
#include "platform/db/sqlite_util.h"

#include <cstdint>
#include <string>
#include <vector>

// Null at start; this file only defines the pointer.
CDbManager* g_pDbManager = nullptr;

namespace
{
// CheckTable shows this at most once per CheckDb run, and not at all when m_bReorgWithoutAsking is
// set; it warns that the table structure changes and that older program versions cannot open the
// database afterwards.
const char* const kReorgQuestion = "Datenbankreorganisation:\n\nDie Tabellenstruktur der Datenbank wird nun geändert.\n"
                                   "Die Datenbank läßt sich danach mit älteren Programmversionen nicht mehr öffnen "
                                   "!\n\n";

// Every table and column name spliced into SQL in this file passes through here, and a null name
// becomes the empty string, so QuoteIdent is never given a null pointer.
std::string Quote(const char* pszName)
{
    return NSqlite::QuoteIdent(pszName ? pszName : "");
}
} // namespace

CDbManager::CDbManager() = default;

// Closes the recordset and the database even when no caller called Close.
CDbManager::~CDbManager()
{
    Close();
}

// Creates each object only when missing, so repeated calls from Init, Open, Create or GetNewId
// keep the existing ones; the database comes first because the id recordset is built on it.
void CDbManager::MakeObjects()
{
    if (!m_pDatabase)
        m_pDatabase = std::make_unique<CDaoDatabase>();
    if (!m_pIdSet)
        m_pIdSet = std::make_unique<CDaoRecordset>(m_pDatabase.get());
}

// Resets the depth without ending any open transaction; no file is attached until Open or Create,
// which also replace this name with the path.
int CDbManager::Init(const TDbSchema* pSchema)
{
    m_pSchema = pSchema;
    m_strName = pSchema ? pSchema->pszName : "";
    MakeObjects();
    m_nTransDepth = 0;
    return 1;
}

// The workspace is borrowed from the database, and the transaction methods test it. If Open
// throws, it stays as it was, which is null after Close.
NLib::CResult CDbManager::Open(NLib::CStr strPath)
{
    m_strName = strPath;
    MakeObjects();
    m_pDatabase->Open(strPath, FALSE, FALSE, "");
    m_pWorkspace = m_pDatabase->m_pWorkspace;
    return NLib::CResult(1);
}

NLib::CResult CDbManager::Create(NLib::CStr strPath)
{
    m_strName = strPath;
    MakeObjects();
    m_pDatabase->Create(strPath, dbLangGeneral, 0);
    m_pWorkspace = m_pDatabase->m_pWorkspace;
    return NLib::CResult(1);
}

// The id recordset is closed before the database it belongs to. A second call finds both pointers
// null and only clears the name again.
void CDbManager::Close()
{
    if (m_pIdSet)
        m_pIdSet->Close();
    m_pIdSet.reset();
    if (m_pDatabase)
        m_pDatabase->Close();
    m_pDatabase.reset();
    m_strName.Empty();
    m_pWorkspace = nullptr;
}

// The level is counted only after the workspace call returns, so a throwing BeginTrans leaves the
// depth unchanged.
BOOL CDbManager::BeginTrans()
{
    if (!m_pWorkspace)
        return FALSE;
    m_pWorkspace->BeginTrans();
    ++m_nTransDepth;
    return TRUE;
}

BOOL CDbManager::CommitTrans()
{
    return EndTrans(true);
}

BOOL CDbManager::Rollback()
{
    return EndTrans(false);
}

// Shared body of CommitTrans and Rollback. Example: at depth 1 a commit brings the depth to 0, and
// a Rollback after it is logged under its own name and refused with FALSE.
BOOL CDbManager::EndTrans(bool bCommit)
{
    const char* const pszCall = bCommit ? "CommitTrans" : "Rollback";
    if (m_nTransDepth <= 0 || !m_pWorkspace)
    {
        NLib::CStr text;
        text.Format("CDbManager::%s ohne offene Transaktion abgewiesen", pszCall);
        g_logErrorAct.Write(text);
        return FALSE;
    }
    if (bCommit)
        m_pWorkspace->CommitTrans();
    else
        m_pWorkspace->Rollback();
    --m_nTransDepth;
    return TRUE;
}

// Reads the table's idF_Id row (id_File = table name, id_Status 0) and takes its id_Id as the
// first candidate. It probes the key column until no row holds the candidate, returns that, and
// stores the candidate plus one. Example: stored 5, keys 5 and 6 present: it probes 5, 6 and 7,
// returns 7 and stores 8. Without a row, one is added starting at 1.
BOOL CDbManager::GetNewId(NLib::CStr strTable, NLib::CStr strKey, int* pnId)
{
    if (!pnId || !m_pDatabase || !m_pDatabase->IsOpen())
        return FALSE;
    // The database is known to exist here, so this only creates a missing id recordset.
    MakeObjects();
    CDaoRecordset& ids = *m_pIdSet;
    const CDaoParams table{strTable};
    const char* const sql = "SELECT id_File,id_Status,id_Id FROM idF_Id WHERE id_File = ? AND id_Status = 0";
    try
    {
        ids.Open(dbOpenDynaset, sql, table);
    }
    catch (const CDaoException&)
    {
        // A first failure to open is handled by letting CheckDb create idF_Id (and check the
        // schema tables) before one retry; a second failure gives FALSE.
        try
        {
            CheckDb();
            ids.Open(dbOpenDynaset, sql, table);
        }
        catch (const CDaoException&)
        {
            return FALSE;
        }
    }
    try
    {
        LONG nCandidate = 1;
        if (!ids.IsEOF())
        {
            // A stored value below 1 is lifted to 1; Edit puts the existing row into edit mode for
            // the SetFieldValue below.
            nCandidate = std::max<LONG>(1, ids.GetFieldValue(2).ToLong());
            ids.Edit();
        }
        else
        {
            ids.AddNew();
            ids.SetFieldValue(0, strTable);
            ids.SetFieldValue(1, COleVariant(BYTE{0}));
        }
        // Ids taken by other means (imports, older data) are stepped over; a probe that cannot
        // read the table is an error, not a free id.
        const std::string probe =
            "SELECT " + Quote(strKey) + " FROM " + Quote(strTable) + " WHERE " + Quote(strKey) + " = ?";
        // After the highest Long the search goes on at 1.
        const auto next = [](LONG n) { return n == INT32_MAX ? 1 : n + 1; };
        // The probe recordset is opened and closed once per candidate. Its CDaoException goes to
        // the catch below, which closes ids without calling Update.
        CDaoRecordset taken(m_pDatabase.get());
        while (true)
        {
            taken.Open(dbOpenSnapshot, probe.c_str(), {COleVariant(nCandidate)});
            const bool bTaken = !taken.IsEOF();
            taken.Close();
            if (!bTaken)
                break;
            nCandidate = next(nCandidate);
        }
        // Stores the id after the returned one, so the next call starts past it; when the
        // candidate is INT32_MAX, 1 is stored.
        ids.SetFieldValue(2, COleVariant(next(nCandidate)));
        ids.Update();
        ids.Close();
        *pnId = nCandidate;
        return TRUE;
    }
    catch (const CDaoException&)
    {
        ids.Close();
        return FALSE;
    }
}

// Modal warning without an owner window, with the description as text and the source as caption.
void CDbManager::ShowError(const CDaoException& e) const
{
    NPlat::MessageBox(nullptr, e.GetDescription(), e.GetSource(), MB_ICONWARNING | MB_OK);
}

BOOL CDbManager::Execute(NLib::CStr strSql, BOOL bShowError)
{
    return Execute(strSql, CDaoParams(), bShowError);
}

// A missing database raises the same exception type, so that case too ends in FALSE and the
// optional box. dbFailOnError makes a failing statement throw instead of passing silently.
BOOL CDbManager::Execute(NLib::CStr strSql, const CDaoParams& params, BOOL bShowError)
{
    try
    {
        if (!m_pDatabase)
            throw CDaoException(DAOERR_NOT_OPEN, "Die Datenbank ist nicht geöffnet.", "DAO.Database");
        m_pDatabase->Execute(strSql, params, dbFailOnError);
        return TRUE;
    }
    catch (const CDaoException& e)
    {
        if (bShowError)
            ShowError(e);
        return FALSE;
    }
}

// Boolean and Byte share BYTE, and Integer and Long share INTEGER, so the word cannot tell those
// pairs apart.
NLib::CStr CDbManager::GetTypeName(int nDaoType)
{
    switch (nDaoType)
    {
    case dbBoolean:
    case dbByte:
        return "BYTE";
    case dbInteger:
    case dbLong:
        return "INTEGER";
    case dbCurrency:
        return "CURRENCY";
    case dbSingle:
        return "REAL";
    case dbDouble:
        return "FLOAT";
    case dbDate:
        return "DATE";
    case dbText:
        return "STRING";
    default:
        return "";
    }
}

// Starts from a fresh info, so nothing of an earlier use survives. Only types without a fixed case
// take nSize: (dbText, 80) gives size 80, while (dbLong, 99) still gives 4.
void CDbManager::FillFieldInfo(CDaoFieldInfo& info, const char* pszName, int nDaoType, int nSize)
{
    info = CDaoFieldInfo();
    info.m_strName = pszName;
    info.m_nType = static_cast<short>(nDaoType);
    switch (nDaoType)
    {
    case dbBoolean:
    case dbByte:
        info.m_lSize = 1;
        break;
    case dbInteger:
    case dbLong:
    case dbSingle:
        info.m_lSize = 4;
        break;
    case dbCurrency:
    case dbDouble:
    case dbDate:
        info.m_lSize = 8;
        break;
    default:
        info.m_lSize = nSize;
        break;
    }
    info.m_lAttributes = dbUpdatableField;
    info.m_bRequired = FALSE;
    info.m_bAllowZeroLength = nDaoType == dbText;
    // Text fields accept and default to the empty string; every other type defaults to 0.
    info.m_strDefaultValue = CString(nDaoType == dbText ? "" : "0");
}

// Existence is tested by opening the table definition; any CDaoException counts as false.
bool CDbManager::TableExists(const char* pszName)
{
    CDaoTableDef td(m_pDatabase.get());
    try
    {
        td.Open(pszName);
        return true;
    }
    catch (const CDaoException&)
    {
        return false;
    }
}

// The primary, unique index on id_File allows one counter row per table name, and id_File holds at
// most 16 characters.
void CDbManager::CreateIdTable()
{
    CDaoTableDef td(m_pDatabase.get());
    td.Create("idF_Id");
    td.CreateField("id_File", dbText, 16);
    td.CreateField("id_Status", dbByte, 1);
    td.CreateField("id_Id", dbLong, 4);
    CDaoIndexInfo index;
    index.m_strName = "idK_FileId";
    index.m_fields.push_back({"id_File", FALSE});
    index.m_bPrimary = TRUE;
    index.m_bUnique = TRUE;
    index.m_bRequired = TRUE;
    td.CreateIndex(index);
    td.Append();
}

// Clearing m_nReorgAnswer makes each run ask at most once, and that answer covers every table of
// the run. Without a schema, only idF_Id is ensured.
BOOL CDbManager::CheckDb()
{
    if (!m_pDatabase || !m_pDatabase->IsOpen())
        return FALSE;
    if (!TableExists("idF_Id"))
        CreateIdTable();
    m_nReorgAnswer = 0;
    if (m_pSchema)
        for (const TDbTable* const* pp = m_pSchema->ppTables; *pp; ++pp)
            CheckTable(*pp);
    return TRUE;
}

// A table that cannot be opened is created from the schema. Otherwise schema field i is compared
// with file field i: the name ignoring case, the type exactly, and the size only for text.
// Example: schema [A,B,C] against file [A,C] counts one name difference at position 1 and C as
// missing. Extra file fields beyond the schema are not counted.
BOOL CDbManager::CheckTable(const TDbTable* pTable)
{
    CDaoTableDef td(m_pDatabase.get());
    try
    {
        td.Open(pTable->pszName);
    }
    catch (const CDaoException&)
    {
        return CreateTable(pTable);
    }
    const std::vector<CDaoFieldInfo> fields = td.GetFields();
    int nMissing = 0, nNames = 0, nTypes = 0, nSizes = 0;
    bool bAutoIncr = false;
    for (std::size_t i = 0; pTable->pFields[i].pszName; ++i)
    {
        const TDbField& field = pTable->pFields[i];
        if (i >= fields.size())
        {
            ++nMissing;
            continue;
        }
        const CDaoFieldInfo& info = fields[i];
        if (info.m_strName.CompareNoCase(field.pszName) != 0)
            ++nNames;
        if (info.m_nType != field.nType)
            ++nTypes;
        if (info.m_nType == dbText && info.m_lSize != field.nSize)
            ++nSizes;
        // Every compared field counts, not only the last one.
        if (info.m_lAttributes & dbAutoIncrField)
            bAutoIncr = true;
    }
    td.Close();
    if (nMissing + nNames + nTypes + nSizes == 0 && !bAutoIncr)
        return TRUE;
    // A No applies to every later differing table of the same run, and the table is still reported
    // TRUE.
    if (m_nReorgAnswer == 0)
        m_nReorgAnswer = m_bReorgWithoutAsking ? IDYES : AfxMessageBox(kReorgQuestion, MB_ICONWARNING | MB_YESNO);
    if (m_nReorgAnswer == IDYES)
        Reorganise(pTable);
    return TRUE;
}

// Renames the table to <name>_old, creates it anew from the schema, copies the rows by common
// field names and drops the old table, all in one transaction so a failed step also undoes the
// rename. A leftover "_old" is settled first so the name is free for the rename.
void CDbManager::Reorganise(const TDbTable* pTable)
{
    NLib::CStr strOld;
    strOld.Format("%s_old", pTable->pszName);
    BeginTrans();
    try
    {
        // An "_old" table of an earlier run may hold the only copy of rows.
        NLib::CStr strNote;
        if (TableExists(strOld))
            strNote = KeepOneCopy(pTable->pszName, strOld);
        // New name comes first, so this renames the table to strOld.
        bool bDone = RenameTable(strOld, pTable->pszName);
        if (bDone)
        {
            CreateTable(pTable);
            // The old table is dropped only after the copy succeeded; a failing copy shows a box.
            bDone = CopyTable(pTable->pszName, strOld) && DropTable(strOld, TRUE);
        }
        if (!bDone)
        {
            Rollback();
            return;
        }
        // The hook runs before the commit, so its writes are committed or rolled back with the
        // rebuild.
        if (pTable->pfnAfterReorg)
            pTable->pfnAfterReorg(pTable);
        CommitTrans();
        // Logged only after the commit, so a rolled-back attempt writes nothing.
        if (!strNote.IsEmpty())
            g_logErrorAct.Write(strNote);
    }
    catch (...)
    {
        // Any exception, such as the one CreateTable raises for a bad index field, rolls back and
        // reaches the caller of CheckDb.
        Rollback();
        throw;
    }
}

NLib::CStr CDbManager::KeepOneCopy(const char* pszTable, const char* pszOld)
{
    // Counted before any change, so the messages report the sizes as found.
    const long nTable = RowCount(pszTable);
    const long nOld = RowCount(pszOld);
    NLib::CStr text;
    // Rows of the old copy go back into the table when they can.
    BeginTrans();
    // No box here, since duplicate keys are an expected outcome. Rows inserted before a failure
    // are undone by the inner Rollback.
    if (CopyRows(pszTable, pszOld, FALSE))
    {
        CommitTrans();
        DropTable(pszOld, TRUE);
        // A successful copy of an empty old table writes no log line.
        if (nOld > 0)
            text.Format("Datenbankreorganisation %s: %ld Zeilen aus der Tabelle %s übernommen", pszTable, nOld, pszOld);
        return text;
    }
    Rollback();
    // The copies share keys (or the old one does not fit): the one with more rows is taken as
    // complete, the table itself when both have as many.
    if (nOld > nTable && DropTable(pszTable, TRUE) && RenameTable(pszTable, pszOld))
        text.Format("Datenbankreorganisation %s: %ld Zeilen der Tabelle verworfen, die vollständigere Kopie %s "
                    "(%ld Zeilen) wird weitergeführt",
                    pszTable, nTable, pszOld, nOld);
    else
    {
        // Reached when the table has at least as many rows as the copy, or when the swap fails.
        // Example: table 10 and old 25 swap, while 25 and 25 keep the table.
        DropTable(pszOld, TRUE);
        text.Format("Datenbankreorganisation %s: die Kopie %s mit %ld Zeilen verworfen, die Tabelle behält ihre "
                    "%ld Zeilen",
                    pszTable, pszOld, nOld, nTable);
    }
    return text;
}

// A missing table makes Open throw, and the exception leaves this method.
long CDbManager::RowCount(const char* pszTable)
{
    CDaoRecordset rs(m_pDatabase.get());
    rs.Open(dbOpenSnapshot, ("SELECT COUNT(*) FROM " + Quote(pszTable)).c_str());
    return rs.GetFieldValue(0).ToLong();
}

// Fields are created in schema order, the order CheckTable later compares by position. nFields
// bounds the field numbers an index may name, and each index takes at most four fields, ending at
// the first negative number.
BOOL CDbManager::CreateTable(const TDbTable* pTable)
{
    CDaoTableDef td(m_pDatabase.get());
    td.Create(pTable->pszName);
    int nFields = 0;
    for (; pTable->pFields[nFields].pszName; ++nFields)
    {
        const TDbField& field = pTable->pFields[nFields];
        CDaoFieldInfo info;
        FillFieldInfo(info, field.pszName, field.nType, field.nSize);
        td.CreateField(info);
    }
    for (const TDbIndex* pIndex = pTable->pIndexes; pIndex && pIndex->pszName; ++pIndex)
    {
        CDaoIndexInfo info;
        info.m_strName = pIndex->pszName;
        for (int k = 0; k < 4 && pIndex->fields[k].nField >= 0; ++k)
        {
            const int nField = pIndex->fields[k].nField;
            // Example: an index naming field 7 of a 5-field table throws before Append, so the
            // table is not added.
            if (nField >= nFields)
            {
                CString text;
                text.Format("Der Index '%s' der Tabelle '%s' nennt das Feld %d, das es nicht gibt.", pIndex->pszName,
                            pTable->pszName, nField);
                throw CDaoException(DAOERR_ITEM_NOT_FOUND, text, "DAO.TableDef");
            }
            info.m_fields.push_back({pTable->pFields[nField].pszName, pIndex->fields[k].bDescending != 0});
        }
        info.m_bPrimary = pIndex->bPrimary;
        info.m_bUnique = pIndex->bUnique;
        td.CreateIndex(info);
    }
    td.Append();
    td.Close();
    return TRUE;
}

BOOL CDbManager::DropTable(NLib::CStr strName, BOOL bShowError)
{
    return Execute(NLib::CStr(("DROP TABLE " + Quote(strName)).c_str()), bShowError);
}

// Arguments are the new name first, then the current one; any failure to open or rename gives
// FALSE.
BOOL CDbManager::RenameTable(NLib::CStr strNewName, NLib::CStr strOldName)
{
    CDaoTableDef td(m_pDatabase.get());
    try
    {
        td.Open(strOldName);
        td.SetName(strNewName);
    }
    catch (const CDaoException&)
    {
        return FALSE;
    }
    td.Close();
    return TRUE;
}

BOOL CDbManager::CopyTable(NLib::CStr strTarget, NLib::CStr strSource)
{
    return CopyRows(strTarget, strSource, TRUE);
}

// The list is built in source field order from names present in both tables (case ignored), and
// the same list is used on both sides. Example: source (A,B,C) and target (C,A,D) give A,C; D
// keeps its default and B is left behind.
BOOL CDbManager::CopyRows(const NLib::CStr& strTarget, const NLib::CStr& strSource, BOOL bShowError)
{
    // By name, as Jet matches the columns of INSERT ... SELECT *: a table that gained or lost
    // fields keeps the rows of the fields both have.
    std::string strColumns;
    try
    {
        CDaoTableDef source(m_pDatabase.get()), target(m_pDatabase.get());
        source.Open(strSource);
        target.Open(strTarget);
        const std::vector<CDaoFieldInfo> targetFields = target.GetFields();
        for (const CDaoFieldInfo& from : source.GetFields())
        {
            for (const CDaoFieldInfo& to : targetFields)
            {
                if (to.m_strName.CompareNoCase(from.m_strName) == 0)
                {
                    strColumns += strColumns.empty() ? "" : ",";
                    strColumns += Quote(to.m_strName);
                    break;
                }
            }
        }
        // Raised so that the box, when asked for, names both tables.
        if (strColumns.empty())
        {
            CString text;
            text.Format("Die Tabellen '%s' und '%s' haben kein gemeinsames Feld.", strTarget.operator const char*(),
                        strSource.operator const char*());
            throw CDaoException(DAOERR_ITEM_NOT_FOUND, text, "DAO.Database");
        }
    }
    catch (const CDaoException& e)
    {
        if (bShowError)
            ShowError(e);
        return FALSE;
    }
    // Both table definitions went out of scope with the try block before the statement runs.
    const std::string sql =
        "INSERT INTO " + Quote(strTarget) + " (" + strColumns + ") SELECT " + strColumns + " FROM " + Quote(strSource);
    return Execute(NLib::CStr(sql.c_str()), bShowError);
}

// The transaction begins here; the manager must outlive this object.
CDbTrans::CDbTrans(CDbManager* pManager) : m_pManager(pManager)
{
    m_pManager->BeginTrans();
}

// Without Commit this level is rolled back. A CDaoException is swallowed because a destructor
// throwing during unwinding ends the program.
CDbTrans::~CDbTrans()
{
    if (m_bDone)
        return;
    try
    {
        m_pManager->Rollback();
    }
    catch (const CDaoException&)
    {
        // Nothing more can be undone here.
    }
}

void CDbTrans::Commit()
{
    m_pManager->CommitTrans();
    // Set only after CommitTrans returns, so a throwing commit is still rolled back by the
    // destructor.
    m_bDone = true;
}

CDbQuery::CDbQuery(CDaoRecordset* pSet, const char* pszSql) : CDbQuery(pSet, pszSql, CDaoParams())
{
}

// If Open throws, no object exists and its destructor never runs, so Close is only called on a set
// this constructor opened.
CDbQuery::CDbQuery(CDaoRecordset* pSet, const char* pszSql, const CDaoParams& params) : m_pSet(pSet)
{
    m_pSet->Open(dbOpenDynaset, pszSql, params);
}

CDbQuery::~CDbQuery()
{
    // Closes the caller's recordset; the recordset object stays the caller's.
    m_pSet->Close();
}
