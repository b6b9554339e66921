// The peer of the database benchmarks: every row of a query read with the SQLite C library,
// texts as text and numbers as numbers.
#pragma once

#include <sqlite3.h>

#include <string>

inline long long ReadWithSqlite(sqlite3* db, const char* pszQuery)
{
    long long sum = 0;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, pszQuery, -1, &stmt, nullptr);
    const int n = sqlite3_column_count(stmt);
    while (sqlite3_step(stmt) == SQLITE_ROW)
        for (int i = 0; i < n; ++i)
        {
            if (sqlite3_column_type(stmt, i) == SQLITE_TEXT)
                sum += std::string(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                   static_cast<std::size_t>(sqlite3_column_bytes(stmt, i)))
                           .size();
            else
                sum += sqlite3_column_int(stmt, i);
        }
    sqlite3_finalize(stmt);
    return sum;
}
