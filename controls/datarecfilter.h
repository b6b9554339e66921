// CDataRecFilter: the record index behind a grid's search box. It collects once the record id
// and up to four column texts of every record, from the grid's rows or from an SQL query, and
// refills the grid with the records whose key matches a wildcard pattern.
#pragma once

#include "framework/str.h"
#include "platform/base/wintypes.h"

#include <array>
#include <map>
#include <vector>

class CDaoRecordset;
class CGrid;

// One record: its id, its key text and the texts of columns 2 to 4.
struct CDataRecFilterRec
{
    int m_nId = 0;
    NLib::CStr m_strKey;
    NLib::CStr m_strText2;
    NLib::CStr m_strText3;
    NLib::CStr m_strText4;
};

class CDataRecFilter
{
  public:
    // One column (text) with the key's GUI-ID, and the query (empty: the index comes from the
    // grid).
    CDataRecFilter(CGrid* pGrid, int nKeyGuiId, const char* pszSql);
    // Two text columns.
    CDataRecFilter(CGrid* pGrid, int nKeyGuiId, int nGuiId2, const char* pszSql);
    // Four columns with the DAO field types that turn query fields into text (dbText,
    // dbDate, dbLong, dbBoolean); built from the grid.
    CDataRecFilter(CGrid* pGrid, int nGuiId1, int nType1, int nGuiId2, int nType2, int nGuiId3, int nType3, int nGuiId4,
                   int nType4);
    ~CDataRecFilter();
    CDataRecFilter(const CDataRecFilter&) = delete;
    CDataRecFilter& operator=(const CDataRecFilter&) = delete;

    // Builds the index anew; a text given replaces the stored query. From the grid: every data
    // row with a record id. From the query: field 0 is the id, field 1 the key (rows with an
    // empty key are left out), fields 2 to 4 the further texts. A database error leaves as
    // CDaoException, the index holding what was read before it. Returns TRUE.
    BOOL Build(const char* pszSql = nullptr);
    BOOL Rebuild();
    // Refills the grid with every record whose key matches the pattern ("*", "?", without
    // regard to case, matching the start of the key), in the order of the keys as names sort,
    // and selects row 1.
    void Apply(const char* pszFilter);

    int GetRecordCount() const
    {
        return static_cast<int>(m_records.size());
    }
    BOOL IsEmpty() const
    {
        return m_records.empty() ? TRUE : FALSE;
    }
    // Deletes the grid row and its record; answers the record id and gives the row's key text.
    // When the grid keeps the row (its owner refused), the index is left alone and 0 answered.
    int RemoveRow(int nRow, NLib::CStr& strKey);
    // Enters a record with only its key; shown: appended to the grid as a row of its own,
    // whose index is answered, else -1.
    int AddRecord(int nId, const char* pszKey, BOOL bShow);
    // The text of query field 1 to 4 by the type of that column.
    NLib::CStr GetFieldText(CDaoRecordset& rs, int nField) const;

  private:
    struct SColumn
    {
        int nGuiId = 0;
        int nType = 0;
    };

    void Enter(const CDataRecFilterRec& rec);
    void Forget(int nId);

    CGrid* m_pGrid;
    int m_nColumns;
    std::array<SColumn, 4> m_columns;
    NLib::CStr m_strSql;
    // Keys in the order the program sorts names (the database's collation: without regard to
    // case, umlauts with their letters); keys that differ only in case apart, in byte order.
    struct SKeyOrder
    {
        bool operator()(const NLib::CStr& a, const NLib::CStr& b) const;
    };
    // Every record under its key: records that share a key are all kept, in the order entered.
    std::map<NLib::CStr, std::vector<int>, SKeyOrder> m_keys;
    std::map<int, CDataRecFilterRec> m_records;
};
