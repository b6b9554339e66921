/*
 * Keeps a record index for a grid's search box in two maps: m_records holds each record by id, and
 * m_keys holds, for each key, the ids that share it in the order they were entered. Enter and
 * Forget keep the two maps in step, so an id sits under exactly one key. Build empties both maps
 * and refills them from the grid's rows or from the query. Apply walks m_keys in key order and
 * rewrites the grid's data rows with the records that match. RemoveRow and AddRecord change the
 * grid and the index together.
 */
#include "controls/datarecfilter.h"

#include "controls/grid.h"
#include "framework/dbmanager.h"
#include "platform/db/dao.h"
#include "platform/db/sqlite_util.h"

#include <algorithm>

CDataRecFilter::CDataRecFilter(CGrid* pGrid, int nKeyGuiId, const char* pszSql)
    : m_pGrid(pGrid), m_nColumns(1), m_strSql(pszSql ? pszSql : "")
{
    // The slots that are not used get GUI-ID 0 and dbText; m_nColumns decides which slots Build
    // and Apply read.
    m_columns = {SColumn{nKeyGuiId, dbText}, SColumn{0, dbText}, SColumn{0, dbText}, SColumn{0, dbText}};
}

CDataRecFilter::CDataRecFilter(CGrid* pGrid, int nKeyGuiId, int nGuiId2, const char* pszSql)
    : m_pGrid(pGrid), m_nColumns(2), m_strSql(pszSql ? pszSql : "")
{
    m_columns = {SColumn{nKeyGuiId, dbText}, SColumn{nGuiId2, dbText}, SColumn{0, dbText}, SColumn{0, dbText}};
}

CDataRecFilter::CDataRecFilter(CGrid* pGrid, int nGuiId1, int nType1, int nGuiId2, int nType2, int nGuiId3, int nType3,
                               int nGuiId4, int nType4)
    : m_pGrid(pGrid), m_nColumns(4)
{
    // m_strSql stays empty, so Build reads the grid unless it is given a query.
    m_columns = {SColumn{nGuiId1, nType1}, SColumn{nGuiId2, nType2}, SColumn{nGuiId3, nType3},
                 SColumn{nGuiId4, nType4}};
}

CDataRecFilter::~CDataRecFilter() = default;

bool CDataRecFilter::SKeyOrder::operator()(const NLib::CStr& a, const NLib::CStr& b) const
{
    const int n = NSqlite::CompareNoCase(static_cast<const char*>(a), static_cast<const char*>(b));
    // Keys that are equal without regard to case still differ in byte order, so "ABC" and "abc"
    // stay two map entries: "ABC" comes first, since 'A' is 0x41 and 'a' is 0x61.
    return n != 0 ? n < 0 : a < b;
}

void CDataRecFilter::Forget(int nId)
{
    const auto rec = m_records.find(nId);
    // An unknown id does nothing.
    if (rec == m_records.end())
        return;
    const auto key = m_keys.find(rec->second.m_strKey);
    if (key != m_keys.end())
    {
        std::erase(key->second, nId);
        // A key whose last id leaves is erased, so Apply never meets a key with no ids.
        if (key->second.empty())
            m_keys.erase(key);
    }
    m_records.erase(rec);
}

void CDataRecFilter::Enter(const CDataRecFilterRec& rec)
{
    // An id entered again moves to its new key.
    Forget(rec.m_nId);
    m_records[rec.m_nId] = rec;
    // push_back keeps records that share a key in the order they were entered.
    m_keys[rec.m_strKey].push_back(rec.m_nId);
}

BOOL CDataRecFilter::Build(const char* pszSql)
{
    // The maps are cleared first, so an exception from the recordset leaves only the rows read
    // before it.
    m_keys.clear();
    m_records.clear();
    // A null or empty text keeps the stored query.
    if (pszSql && *pszSql)
        m_strSql = pszSql;

    if (m_strSql.IsEmpty())
    {
        if (!m_pGrid)
            return TRUE;
        // Row 0 is skipped, and so is any row whose data is 0. Grid rows with an empty key are
        // kept, unlike query rows.
        for (int r = 1; r < m_pGrid->GetRowCount(); ++r)
        {
            CDataRecFilterRec rec;
            rec.m_nId = static_cast<int>(m_pGrid->GetRowData(r));
            if (rec.m_nId == 0)
                continue;
            rec.m_strKey = m_pGrid->GetCellTextById(r, m_columns[0].nGuiId);
            if (m_nColumns > 1)
                rec.m_strText2 = m_pGrid->GetCellTextById(r, m_columns[1].nGuiId);
            // m_nColumns is 1, 2 or 4, so columns 3 and 4 are read together.
            if (m_nColumns > 2)
            {
                rec.m_strText3 = m_pGrid->GetCellTextById(r, m_columns[2].nGuiId);
                rec.m_strText4 = m_pGrid->GetCellTextById(r, m_columns[3].nGuiId);
            }
            Enter(rec);
        }
        return TRUE;
    }

    CDaoRecordset rs(g_pDbManager ? g_pDbManager->GetDatabase() : nullptr);
    rs.Open(dbOpenSnapshot, m_strSql);
    for (; !rs.IsEOF(); rs.MoveNext())
    {
        CDataRecFilterRec rec;
        rec.m_nId = rs.GetFieldValue(0).ToLong();
        rec.m_strKey = GetFieldText(rs, 1);
        if (rec.m_strKey.IsEmpty())
            continue;
        if (m_nColumns > 1)
            rec.m_strText2 = GetFieldText(rs, 2);
        if (m_nColumns > 2)
        {
            rec.m_strText3 = GetFieldText(rs, 3);
            rec.m_strText4 = GetFieldText(rs, 4);
        }
        Enter(rec);
    }
    rs.Close();
    return TRUE;
}

BOOL CDataRecFilter::Rebuild()
{
    return Build(nullptr);
}

NLib::CStr CDataRecFilter::GetFieldText(CDaoRecordset& rs, int nField) const
{
    if (nField < 1 || nField > 4)
        return {};
    const COleVariant value = rs.GetFieldValue(nField);
    // Field n takes the type of slot n-1. For example, field 3 uses m_columns[2].nType, and field
    // 1 uses the key column's type.
    switch (m_columns[static_cast<std::size_t>(nField - 1)].nType)
    {
    case dbText:
        return NLib::CStr(value.ToText());
    case dbDate:
        return value.IsNull() ? NLib::CStr() : NLib::CStr(COleDateTime(value.ToDouble()).Format());
    case dbLong: {
        NLib::CStr text;
        text.Format("%d", static_cast<int>(value.ToLong()));
        return text;
    }
    case dbBoolean:
        return value.ToBool() ? "Ja" : "Nein";
    default:
        return {};
    }
}

void CDataRecFilter::Apply(const char* pszFilter)
{
    if (!m_pGrid)
        return;
    const NLib::CStr filter(pszFilter ? pszFilter : "");
    // Pointers into m_keys stay valid, because the loop below never changes the map.
    std::vector<std::pair<const NLib::CStr*, int>> shown;
    for (const auto& [key, ids] : m_keys)
        if (key.MatchWildcard(filter))
            for (int id : ids)
                shown.emplace_back(&key, id);

    // Cutting the grid down to its heading row first means every data row is made anew, with no
    // text left over from the last filter. For example, 3 matches give a grid of 4 rows.
    m_pGrid->SetRowCount(1);
    m_pGrid->SetRowCount(static_cast<int>(shown.size()) + 1);
    int row = 0;
    for (const auto& [key, id] : shown)
    {
        ++row;
        const CDataRecFilterRec& rec = m_records.at(id);
        m_pGrid->SetRowData(row, static_cast<DWORD>(id));
        m_pGrid->SetCellStrById(row, m_columns[0].nGuiId, *key);
        if (m_nColumns > 1)
            m_pGrid->SetCellStrById(row, m_columns[1].nGuiId, rec.m_strText2);
        if (m_nColumns > 2)
        {
            m_pGrid->SetCellStrById(row, m_columns[2].nGuiId, rec.m_strText3);
            m_pGrid->SetCellStrById(row, m_columns[3].nGuiId, rec.m_strText4);
        }
    }
    m_pGrid->StretchColumnsToWindow();
    m_pGrid->ResetSelection();
    m_pGrid->SelectRow(1);
}

int CDataRecFilter::RemoveRow(int nRow, NLib::CStr& strKey)
{
    strKey.Empty();
    if (!m_pGrid || !m_pGrid->IsValidRow(nRow) || nRow < 1)
        return 0;
    const int nId = static_cast<int>(m_pGrid->GetRowData(nRow));
    // The key is read before DeleteRow, since it cannot be read once the row is gone.
    const NLib::CStr key(m_pGrid->GetCellTextById(nRow, m_columns[0].nGuiId));
    if (!m_pGrid->DeleteRow(nRow))
        return 0;
    strKey = key;
    // The index changes only once the grid has actually dropped the row.
    Forget(nId);
    return nId;
}

int CDataRecFilter::AddRecord(int nId, const char* pszKey, BOOL bShow)
{
    CDataRecFilterRec rec;
    rec.m_nId = nId;
    rec.m_strKey = pszKey ? pszKey : "";
    // The record enters the index even when it is not shown; an id already present moves to its
    // new key.
    Enter(rec);
    if (!bShow || !m_pGrid)
        return -1;
    // The row goes at the end, not at the key's sorted place; the next Apply puts it in order.
    const int row = m_pGrid->InsertRow("", -1);
    m_pGrid->SetRowData(row, static_cast<DWORD>(nId));
    m_pGrid->SetCellStrById(row, m_columns[0].nGuiId, rec.m_strKey);
    m_pGrid->StretchColumnsToWindow();
    return row;
}
