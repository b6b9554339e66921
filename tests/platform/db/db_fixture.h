// A fresh project database in a temporary folder, and reading values straight from the file.
#pragma once

#include "platform/db/dao.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <string>

namespace NTest
{

// The error number of the CDaoException that f raises; 0 when it raises none.
inline long DaoErrorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const CDaoException& e)
    {
        return e.GetErrorCode();
    }
    return 0;
}

// A field description with its default value.
inline CDaoFieldInfo Field(const char* name, short type, long size, const char* defaultValue = "")
{
    CDaoFieldInfo info;
    info.m_strName = name;
    info.m_nType = type;
    info.m_lSize = size;
    info.m_strDefaultValue = defaultValue;
    return info;
}

class CDbFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = Path("test.mdb");
        m_db.Create(m_path.c_str());
    }

    std::string Path(const char* name) const
    {
        return m_dir.filePath(name).toStdString();
    }

    // The first row of a query as SQLite holds it, read past the layer: columns joined by "|".
    std::string Raw(const std::string& sql) const
    {
        sqlite3* db = nullptr;
        sqlite3_open_v2(m_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* stmt = nullptr;
        std::string result = "error";
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
        {
            result = "no row";
            if (sqlite3_step(stmt) == SQLITE_ROW)
            {
                result.clear();
                for (int i = 0; i < sqlite3_column_count(stmt); ++i)
                {
                    const unsigned char* text = sqlite3_column_text(stmt, i);
                    result += i ? "|" : "";
                    result += std::string(text ? reinterpret_cast<const char*>(text) : "NULL");
                }
            }
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return result;
    }

    long Count(const char* table)
    {
        CDaoRecordset rs(&m_db);
        rs.Open(dbOpenSnapshot, (std::string("SELECT COUNT(*) FROM ") + table).c_str());
        return rs.GetFieldValue(0).ToLong();
    }

    QTemporaryDir m_dir;
    std::string m_path;
    CDaoDatabase m_db;
};

} // namespace NTest
