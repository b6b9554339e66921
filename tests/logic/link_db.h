// A fresh project database in a temporary folder, installed as the program's database owner,
// and helpers to build and read links.
#pragma once

#include "framework/dbmanager.h"
#include "logic/vrkn_card.h"
#include "platform/db/dao.h"
#include "tests/logic/symbol_text.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>

namespace NTest
{

class CLinkDb : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_db.Init(&g_dbSchemaTvx);
        m_db.Create(m_dir.filePath("TVX.MDB").toStdString().c_str());
        g_pDbManager = &m_db;
    }
    void TearDown() override
    {
        g_pDbManager = nullptr;
        m_db.Close();
    }

    void Exec(const char* pszSql, const CDaoParams& params = {})
    {
        m_db.GetDatabase()->Execute(pszSql, params);
    }

    // The rows of a query, values separated by ",", rows by ";".
    std::string Rows(const char* pszSql, const CDaoParams& params = {})
    {
        CDaoRecordset rs(m_db.GetDatabase());
        rs.Open(dbOpenSnapshot, pszSql, params);
        std::string out;
        for (; !rs.IsEOF(); rs.MoveNext())
        {
            for (short i = 0; i < rs.GetFieldCount(); ++i)
                out += (i ? "," : "") + rs.GetFieldValue(i).ToText().Str();
            out += ";";
        }
        return out;
    }

    // Everything stored about links, for comparing before and after.
    std::string AllLinkRows()
    {
        return Rows("SELECT * FROM vkF_Vrkn ORDER BY vk_Id") + "|" +
               Rows("SELECT * FROM vkoF_VrknAusg ORDER BY vko_VkId, vko_OutKn") + "|" +
               Rows("SELECT * FROM vksF_VrknStack ORDER BY vks_VkId, vks_Ix");
    }

    // A link with outputs {name, negated} and a condition in the notation of Syms.
    static CVrknCard Link(const char* pszName, std::initializer_list<std::pair<const char*, bool>> outs,
                          const char* pszCondition, int nOrder = 0, int nDelay = 0)
    {
        CVrknCard card;
        card.m_strName = pszName;
        for (const auto& [name, bNot] : outs)
            card.m_outs.emplace_back(name, bNot);
        card.m_condition = Syms(pszCondition);
        card.m_nOrder = nOrder;
        card.m_nDelay = nDelay;
        return card;
    }

    QTemporaryDir m_dir;
    CDbManager m_db;
};

} // namespace NTest
