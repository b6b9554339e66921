// The built-in description of the project database: for each table its fields with DAO type
// and size, and its indexes. CDbManager::CheckDb compares it with the database. Every list ends
// with an entry whose name (or number) is null (or -1).
#pragma once

#include "platform/base/wintypes.h"

struct TDbField
{
    const char* pszName;
    WORD nType; // DAO type: 1 Boolean, 2 Byte, 3 Integer, 4 Long, 8 Date, 10 Text
    WORD nSize; // for Text the most characters
};

struct TDbIndexField
{
    int nField; // position in the table's field list; -1 ends the list
    int bDescending;
};

struct TDbIndex
{
    const char* pszName;
    BYTE bPrimary;
    BYTE bUnique;
    TDbIndexField fields[4]; // at most three fields, then -1
};

struct TDbTable;
using PFN_DbAfterReorg = void (*)(const TDbTable* pTable);

struct TDbTable
{
    const char* pszName;
    const TDbField* pFields;
    const TDbIndex* pIndexes;
    PFN_DbAfterReorg pfnAfterReorg; // called after the table was reorganised; may be null
};

struct TDbSchema
{
    const char* pszName;
    const TDbTable* const* ppTables; // ended by a null pointer
};

// The project database "TVX": fourteen tables, in the order of the check.
extern const TDbSchema g_dbSchemaTvx;
