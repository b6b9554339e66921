// A set of rows of an SQL query on a CDaoDatabase, DAO-shaped. A snapshot is a fixed copy of the
// rows. A dynaset on one table can be edited: Edit, AddNew, SetFieldValue and Update write the
// row, Delete removes it, and a row changed by someone else on the same database is read again.
// Walking forward reads the rows straight from the query; the recordset takes its copy of all
// rows when it needs them (moving back, counting, editing) and before anything is written to
// the database, so the rows stay those of the moment the query ran.
#pragma once

#include "platform/db/daodatabase.h"
#include "platform/db/sqlite_util.h"

#include <memory>
#include <string>
#include <vector>

// Edit modes
inline constexpr short dbEditNone = 0;
inline constexpr short dbEditInProgress = 1;
inline constexpr short dbEditAdd = 2;

class CDaoRecordset
{
  public:
    explicit CDaoRecordset(CDaoDatabase* pDatabase = nullptr);
    virtual ~CDaoRecordset();
    CDaoRecordset(const CDaoRecordset&) = delete;
    CDaoRecordset& operator=(const CDaoRecordset&) = delete;

    // lpszSQL is a query or a table name. The parameter form binds the values to the "?"
    // markers of the text.
    void Open(int nOpenType = AFX_DAO_USE_DEFAULT_TYPE, LPCTSTR lpszSQL = nullptr, EDaoOption nOptions = dbNoOption);
    void Open(int nOpenType, LPCTSTR lpszSQL, const CDaoParams& params, EDaoOption nOptions = dbNoOption);
    void Close();
    BOOL IsOpen() const
    {
        return m_bOpen;
    }
    // Runs the query again and stands on the first row.
    void Requery();

    BOOL IsBOF() const;
    BOOL IsEOF() const;
    void MoveFirst();
    void MoveNext();
    void MovePrev();
    void MoveLast();
    // The number of rows.
    long GetRecordCount() const;
    // Stands on the first row whose field equals the value (text without regard to case);
    // FALSE and the position unchanged when there is none.
    BOOL FindFirst(LPCTSTR lpszField, const COleVariant& value);

    short GetFieldCount() const
    {
        return static_cast<short>(m_cols.size());
    }
    // The name of field i as the query gives it.
    CString GetFieldName(int nIndex) const;
    COleVariant GetFieldValue(int nIndex);
    COleVariant GetFieldValue(LPCTSTR lpszName);
    void GetFieldValue(int nIndex, COleVariant& varValue)
    {
        varValue = GetFieldValue(nIndex);
    }
    void GetFieldValue(LPCTSTR lpszName, COleVariant& varValue)
    {
        varValue = GetFieldValue(lpszName);
    }
    void SetFieldValue(int nIndex, const COleVariant& varValue);
    void SetFieldValue(LPCTSTR lpszName, const COleVariant& varValue);

    BOOL CanUpdate() const
    {
        return m_bOpen && m_bUpdatable;
    }
    short GetEditMode() const
    {
        return m_nEditMode;
    }
    void Edit();
    void AddNew();
    // Writes the edited or added row; a failure keeps the edit so that it can be cancelled.
    void Update();
    void CancelUpdate();
    void Delete();

    CDaoDatabase* m_pDatabase;

  private:
    friend class CDaoDatabase;

    struct TCol
    {
        std::string name;   // as the query names it
        std::string origin; // the table column it comes from
        short nType = 0;    // DAO field type (0: an expression)
    };

    void Run();
    // Reads every row into the recordset's own copy; the position stays.
    void Materialise();
    void FetchAll(NSqlite::CStmt& stmt);
    bool Live() const
    {
        return static_cast<bool>(m_live);
    }
    // The fields from column nFirst on (1 when the row id comes first).
    void ReadColumns(sqlite3_stmt* pStmt, int nFirst);
    bool PrepareKeyed(NSqlite::CStmt& stmt, const std::string& key);
    void RequireOpen() const;
    void RequireCurrent() const;
    void RequireUpdatable() const;
    int FieldIndex(LPCTSTR lpszName) const;
    void LeaveEdit();
    // The values of the current row, read again when the database changed since they were read.
    const COleVariant* CurrentRow();
    bool Refetch(std::size_t row);

    CString m_strSQL;
    CDaoParams m_params;
    int m_nOpenType = dbOpenDynaset;
    bool m_bOpen = false;
    bool m_bUpdatable = false;
    std::string m_strTable;
    std::vector<TCol> m_cols;
    NSqlite::CStmt m_live;             // the query while it is read forward, before the rows are copied
    int m_nFirstCol = 0;               // 1 when the query carries the row id in front
    bool m_bLiveEnd = false;           // the query has no more rows
    int m_nLiveRows = 0;               // rows read from the query so far
    std::vector<COleVariant> m_values; // the copied rows one after the other
    std::vector<long long> m_keys;     // row ids of an updatable dynaset
    std::vector<unsigned> m_readAt;    // database generation when each row was read
    std::vector<bool> m_gone;          // rows deleted by someone else
    int m_nPos = 0;                    // -1 before the first row, size after the last
    bool m_bDeleted = false;           // the current row was deleted through this recordset
    short m_nEditMode = dbEditNone;
    std::vector<COleVariant> m_edit;
    std::vector<bool> m_editSet;
    NSqlite::CStmt m_fetch;
};
