// A project database with its settings row, the settings manager of the open project, the live
// settings record and the application's hooks, for the settings windows.
#pragma once

#include "framework/dbmanager.h"
#include "framework/logfile.h"
#include "platform/db/dao.h"
#include "project/prop_hooks.h"
#include "project/prop_mngr.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace NTest
{

class CFakePropHooks : public IPropHooks
{
  public:
    void SetParamsPending() override
    {
        ++m_nParams;
    }
    void SetBacnetIpPending() override
    {
        ++m_nBacnetIp;
    }
    CString GetUnitSerial() const override
    {
        return m_strSerial;
    }
    bool HasRight(int nRight) const override
    {
        return nRight == m_nRight;
    }

    int m_nParams = 0;
    int m_nBacnetIp = 0;
    CString m_strSerial;
    int m_nRight = 2;
};

class CPropUiFixture : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        g_pDbManager = &m_db;
        m_db.Init(&g_dbSchemaTvx);
        m_db.Create(m_dir.filePath("TVX.MDB").toStdString().c_str());
        g_pPropMngr = new CPropMngr();
        g_pPropMngr->ChkDb();
        g_pPropMngr->OnRead(m_live);
        SetLivePropCard(&m_live);
        SetPropHooks(&m_hooks);
    }
    void TearDown() override
    {
        SetPropHooks(nullptr);
        SetLivePropCard(nullptr);
        delete g_pPropMngr;
        g_pPropMngr = nullptr;
        m_db.Close();
        g_pDbManager = nullptr;
        g_logComm.m_bEnabled = true;
    }

    // The row as a fresh manager reads it.
    CPropCard Stored()
    {
        CPropMngr mngr;
        CPropCard card;
        mngr.OnRead(card);
        return card;
    }
    // Changes the stored row and the live record alike.
    void Store(const std::function<void(CPropCard&)>& change)
    {
        CPropCard card = Stored();
        change(card);
        ASSERT_TRUE(g_pPropMngr->OnWrite(card));
        m_live = card;
    }
    // Every column of the row as text.
    std::string Row()
    {
        CDaoRecordset rs(m_db.GetDatabase());
        rs.Open(dbOpenSnapshot, "SELECT * FROM Prop");
        std::string out;
        for (short i = 0; i < rs.GetFieldCount(); ++i)
            out += rs.GetFieldValue(i).ToText().Str() + "|";
        return out;
    }
    void Exec(const char* pszSql)
    {
        m_db.GetDatabase()->Execute(pszSql);
    }

    QTemporaryDir m_dir;
    CDbManager m_db;
    CPropCard m_live;
    CFakePropHooks m_hooks;
};

} // namespace NTest
