// Table definitions of a CDaoDatabase, DAO-shaped: open a table by name, read its fields by
// position with name, DAO type, size and attributes, create a table with fields and indexes,
// add fields or indexes to a table, rename it. Index names belong to their table.
#pragma once

#include "platform/db/daodatabase.h"

#include <vector>

inline constexpr DWORD AFX_DAO_PRIMARY_INFO = 0x1;
inline constexpr DWORD AFX_DAO_SECONDARY_INFO = 0x2;
inline constexpr DWORD AFX_DAO_ALL_INFO = 0x3;

struct CDaoFieldInfo
{
    CString m_strName;
    short m_nType = 0;
    long m_lSize = 0;
    long m_lAttributes = 0;
    short m_nOrdinalPosition = 0;
    BOOL m_bRequired = FALSE;
    BOOL m_bAllowZeroLength = FALSE;
    long m_lCollatingOrder = 0;
    CString m_strForeignName;
    CString m_strSourceField;
    CString m_strSourceTable;
    CString m_strValidationRule;
    CString m_strValidationText;
    // The value a new row gets: a number, or for a text field the text (quotes optional).
    CString m_strDefaultValue;
};

struct CDaoIndexFieldInfo
{
    CString m_strName;
    BOOL m_bDescending = FALSE;
};

struct CDaoIndexInfo
{
    CString m_strName;
    std::vector<CDaoIndexFieldInfo> m_fields;
    BOOL m_bPrimary = FALSE;
    BOOL m_bUnique = FALSE;
    BOOL m_bClustered = FALSE;
    BOOL m_bIgnoreNulls = FALSE;
    BOOL m_bRequired = FALSE;
    BOOL m_bForeign = FALSE;
    long m_lDistinctCount = 0;
};

class CDaoTableDef
{
  public:
    explicit CDaoTableDef(CDaoDatabase* pDatabase);
    virtual ~CDaoTableDef();
    CDaoTableDef(const CDaoTableDef&) = delete;
    CDaoTableDef& operator=(const CDaoTableDef&) = delete;

    // Opens the definition of an existing table; a missing table raises CDaoException.
    void Open(LPCTSTR lpszName);
    // Starts the definition of a new table; fields and indexes follow, Append stores it.
    void Create(LPCTSTR lpszName, long lAttributes = 0, LPCTSTR lpszSrcTable = nullptr, LPCTSTR lpszConnect = nullptr);
    void Append();
    void Close();
    BOOL IsOpen() const
    {
        return m_bOpen;
    }

    const CString& GetName() const
    {
        return m_strName;
    }
    // Renames a stored table (its indexes keep their names); names a new one.
    void SetName(LPCTSTR lpszName);

    short GetFieldCount();
    // Every field in order, read at once.
    std::vector<CDaoFieldInfo> GetFields() const
    {
        return ReadFields();
    }
    // Field i by position; a position beyond the last field raises CDaoException.
    void GetFieldInfo(int nIndex, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO);
    void GetFieldInfo(LPCTSTR lpszName, CDaoFieldInfo& fieldinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO);
    // On a stored table the field is added at once.
    void CreateField(const CDaoFieldInfo& fieldinfo);
    void CreateField(LPCTSTR lpszName, short nType, long lSize, long lAttributes = 0);

    short GetIndexCount();
    void GetIndexInfo(int nIndex, CDaoIndexInfo& indexinfo, DWORD dwInfoOptions = AFX_DAO_PRIMARY_INFO);
    // On a stored table the index is created at once.
    void CreateIndex(const CDaoIndexInfo& indexinfo);

    CDaoDatabase* m_pDatabase;

  private:
    // The database; throws when the table definition belongs to none.
    CDaoDatabase& Db() const;
    void RequireOpen() const;
    std::vector<CDaoFieldInfo> ReadFields() const;
    std::vector<CDaoIndexInfo> ReadIndexes() const;
    std::string FieldSql(const CDaoFieldInfo& info) const;
    std::string IndexSql(const CString& table, const CDaoIndexInfo& info) const;

    bool m_bOpen = false;
    bool m_bNew = false;
    CString m_strName;
    std::vector<CDaoFieldInfo> m_newFields;
    std::vector<CDaoIndexInfo> m_newIndexes;
};
