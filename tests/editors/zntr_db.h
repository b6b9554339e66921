// A project database with a central-unit manager and a module manager installed, the
// "UserInfo" log and the listings in the project's folder, and a clock on 10 June 2024; with
// helpers to add modules and rows and to read the transfer buffer and the files.
#pragma once

#include "framework/logfile.h"
#include "link/zntr_mngr.h"
#include "platform/base/clock.h"
#include "platform/base/codec.h"
#include "platform/db/dao.h"
#include "project/mldr_mngr.h"
#include "project/prop_card.h"
#include "tests/framework/db_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace NTest
{

class CZntrDb : public CProjectDbFixture
{
  protected:
    void SetUp() override
    {
        CProjectDbFixture::SetUp();
        g_logUserInfo.SetDirectory(m_dir.path().toStdString().c_str());
        g_logUserInfo.SetName("UserInfo");
        SetLivePropCard(&m_prop);
        g_pZntrMngr = &m_zntr;
        m_pMldr = std::make_unique<NMldr::CMngr>();
        g_pMldrMngr = m_pMldr.get();
        SetFirmware(50039);
    }
    void TearDown() override
    {
        g_pMldrMngr = nullptr;
        m_pMldr.reset();
        g_pZntrMngr = nullptr;
        SetLivePropCard(nullptr);
        g_logUserInfo.SetDirectory("");
        CProjectDbFixture::TearDown();
    }

    // The unit answers with this version.
    void SetFirmware(int nVersion)
    {
        m_zntr.SetFwVersion(nVersion);
        m_zntr.OnCmdDone(1);
    }

    void AddModule(long nId, const char* pszSnr, const char* pszTyp, int nBus)
    {
        Exec("INSERT INTO MelderS (MelderID,MelderSNr,MelderTyp,MelderBus) VALUES (?,?,?,?)",
             {COleVariant(LONG(nId)), pszSnr, pszTyp, COleVariant(LONG(nBus))});
    }
    void AddRow(long nId, const char* pszSnr, const char* pszTyp, const char* pszBez, int nNr, bool bUsed = true,
                int nNorm = 0)
    {
        Exec("INSERT INTO MelderEA (MelderEAID,MelderSnr,Typ,Bez,Nr,EABenutzt,Norm) VALUES (?,?,?,?,?,?,?)",
             {COleVariant(LONG(nId)), pszSnr, pszTyp, pszBez, COleVariant(LONG(nNr)), COleVariant(LONG(bUsed ? -1 : 0)),
              COleVariant(LONG(nNorm))});
    }

    // Bytes as "F1 2C 23".
    static std::string Hex(const BYTE* p, std::size_t n)
    {
        std::string text;
        for (std::size_t i = 0; i < n; ++i)
        {
            char sz[4];
            std::snprintf(sz, sizeof sz, i ? " %02X" : "%02X", p[i]);
            text += sz;
        }
        return text;
    }
    static std::string Hex(const std::string& bytes)
    {
        return Hex(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    }
    // The first n bytes of the transfer buffer.
    std::string Buffer(std::size_t n)
    {
        return Hex(m_zntr.GetTransferBuf().data(), n);
    }
    void FillBuffer(BYTE by)
    {
        std::fill(m_zntr.GetTransferBuf().begin(), m_zntr.GetTransferBuf().end(), by);
    }

    // A file's bytes; empty when it cannot be read.
    static std::string FileBytes(const std::string& strPath)
    {
        QFile f(QString::fromStdString(strPath));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
    }
    std::string InDir(const std::string& strName) const
    {
        return m_dir.filePath(QString::fromStdString(strName)).toStdString();
    }
    // The "UserInfo" log as UTF-8.
    std::string UserLog() const
    {
        return NPlat::Cp1252ToUtf8(FileBytes(g_logUserInfo.GetPath().Str()));
    }

    // 10 June 2024, noon.
    NPlat::CFakeClock m_clock{1718020800};
    CPropCard m_prop;
    CZntrMngr m_zntr;
    std::unique_ptr<NMldr::CMngr> m_pMldr;
};

} // namespace NTest
