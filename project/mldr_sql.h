// What the module manager's statements share: the text compare of lookups and uniqueness checks,
// the database, and reading fields of the current row.
#pragma once

#include "framework/dbmanager.h"
#include "platform/db/dao.h"

#include <cstdlib>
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

// The number a serial text stands for ("0012345": 12345); 0 for a text that is no number.
inline int SnrNumber(const CString& strSnr)
{
    return static_cast<int>(std::strtol(strSnr.GetString(), nullptr, 10));
}

// A serial number as "DISPQ_Zuordnung" stores it: seven digits.
inline CString SnrText(int nSnr)
{
    CString text;
    text.Format("%07d", nSnr);
    return text;
}

} // namespace NMldr::NSql
