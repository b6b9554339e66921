// A project database on a fresh file in a temporary folder, owned by a CDbManager.
#pragma once

#include "framework/dbmanager.h"
#include "tests/support/msgbox_answerer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace NTest
{

// A table description built in a test, for tables as older or foreign programs left them.
struct CTableVariant
{
    std::string name;
    std::vector<TDbField> fields;
    std::vector<TDbIndex> indexes;
    TDbTable table{};

    // A copy of a schema table; edit then takes the copy's fields before it is built.
    CTableVariant(const TDbTable& from, const std::function<void(std::vector<TDbField>&)>& edit = {},
                  bool bIndexes = true)
        : name(from.pszName)
    {
        for (const TDbField* f = from.pFields; f->pszName; ++f)
            fields.push_back(*f);
        if (edit)
            edit(fields);
        if (bIndexes)
            for (const TDbIndex* i = from.pIndexes; i->pszName; ++i)
                indexes.push_back(*i);
        fields.push_back({nullptr, 0, 0});
        indexes.push_back({nullptr, 0, 0, {{-1, 0}}});
        table = {name.c_str(), fields.data(), indexes.data(), nullptr};
    }
};

class CDbManagerFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_path = m_dir.filePath("TVX.MDB").toStdString();
        m_mngr.Init(&g_dbSchemaTvx);
        m_mngr.Create(m_path.c_str());
    }

    static const TDbTable& SchemaTable(const char* name)
    {
        for (const TDbTable* const* pp = g_dbSchemaTvx.ppTables; *pp; ++pp)
            if (std::string((*pp)->pszName) == name)
                return **pp;
        throw std::runtime_error(name);
    }

    CDaoDatabase& Db()
    {
        return *m_mngr.GetDatabase();
    }

    // The rows of a query, values separated by ",", rows by ";".
    std::string Rows(const char* sql, const CDaoParams& params = {})
    {
        CDaoRecordset rs(&Db());
        rs.Open(dbOpenSnapshot, sql, params);
        std::string out;
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            for (short i = 0; i < rs.GetFieldCount(); ++i)
            {
                out += i ? "," : "";
                out += rs.GetFieldValue(i).ToText().Str();
            }
            out += ";";
        }
        return out;
    }

    bool HasTable(const char* name)
    {
        CDaoTableDef td(&Db());
        try
        {
            td.Open(name);
            return true;
        }
        catch (const CDaoException&)
        {
            return false;
        }
    }

    CDaoFieldInfo FieldAt(const char* table, int i)
    {
        CDaoTableDef td(&Db());
        td.Open(table);
        CDaoFieldInfo info;
        td.GetFieldInfo(i, info);
        return info;
    }

    QTemporaryDir m_dir;
    std::string m_path;
    CDbManager m_mngr;
};

// A checked project database installed as the program's database owner (g_pDbManager), for
// the managers that work on it.
class CProjectDbFixture : public CDbManagerFixture
{
  protected:
    void SetUp() override
    {
        CDbManagerFixture::SetUp();
        m_mngr.CheckDb();
        g_pDbManager = &m_mngr;
    }
    void TearDown() override
    {
        g_pDbManager = nullptr;
        CDbManagerFixture::TearDown();
    }

    void Exec(const char* pszSql, const CDaoParams& params = {})
    {
        Db().Execute(pszSql, params);
    }
};

} // namespace NTest
