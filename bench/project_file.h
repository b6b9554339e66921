// A project file in a temporary folder for the database benchmarks, filled by the caller.
#pragma once

#include "framework/dbmanager.h"

#include <QTemporaryDir>

#include <functional>
#include <string>

namespace NBench
{

class CProjectFile
{
  public:
    explicit CProjectFile(const std::function<void(CDbManager&)>& fill)
    {
        m_path = m_dir.filePath("TVX.MDB").toStdString();
        m_mngr.Init(&g_dbSchemaTvx);
        m_mngr.Create(m_path.c_str());
        m_mngr.CheckDb();
        fill(m_mngr);
    }

    CDbManager& Manager()
    {
        return m_mngr;
    }
    CDaoDatabase* Db()
    {
        return m_mngr.GetDatabase();
    }
    const std::string& Path() const
    {
        return m_path;
    }

  private:
    QTemporaryDir m_dir;
    std::string m_path;
    CDbManager m_mngr;
};

} // namespace NBench
