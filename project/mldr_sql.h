// What the module manager's statements share: the text compare of lookups and uniqueness checks,
// the database, and reading fields of the current row.
#pragma once

#include "framework/dbmanager.h"
#include "platform/db/dao.h"
#include "project/mldr_snr.h"

#include <string>

namespace NMldr::NSql
{

// Appended to a text compare or a text order: texts compare as Jet does, without regard to case,
// umlauts included. Joins and orders on serial numbers (digits) keep the columns' own compare,
// which gives the same result and lets their index serve.
inline const std::string c_strNoCase = std::string(" COLLATE ") + dbCollateNoCase;

inline CDaoDatabase* Db()
{
    return g_pDbManager->GetDatabase();
}

inline CString Text(CDaoRecordset& rs, const char* pszField)
{
    return rs.GetFieldValue(pszField).ToText();
}

inline LONG Long(CDaoRecordset& rs, const char* pszField)
{
    return rs.GetFieldValue(pszField).ToLong();
}

// A flag field: every non-zero value is 1.
inline int Flag(CDaoRecordset& rs, const char* pszField)
{
    return rs.GetFieldValue(pszField).ToBool() ? 1 : 0;
}

// The condition that the column holds the serial: the same text, or for a serial of digits the
// same number ("2", "002" and "0000002" are one module to the central unit, which knows a module
// by its number alone). Its values are appended to params.
inline std::string SnrIs(const char* pszColumn, const CString& strSnr, CDaoParams& params)
{
    const std::string col(pszColumn);
    params.Add(strSnr);
    if (!IsSnrDigits(strSnr))
        return col + " = ?" + c_strNoCase;
    params.Add(CString(SnrKey(strSnr).c_str()));
    return "(" + col + " = ?" + c_strNoCase + " OR (" + col + " <> '' AND " + col + " NOT GLOB '*[^0-9]*' AND ltrim(" +
           col + ", '0') = ?))";
}

// An order that puts the module whose serial is the very text first, then by id. Its value is
// appended to params.
inline std::string SnrTextFirst(const char* pszColumn, const CString& strSnr, CDaoParams& params)
{
    params.Add(strSnr);
    return std::string(" ORDER BY ") + pszColumn + " = ?" + c_strNoCase + " DESC, MelderID";
}

} // namespace NMldr::NSql
