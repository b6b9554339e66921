// The application and the file choosers as the project commands (NApp::CProjectFiles) ask
// them: the real database owner (g_pDbManager) opens the files, the choosers answer as scripted.
#pragma once

#include "app/core/projfiles.h"
#include "framework/dbmanager.h"
#include "framework/dbschema.h"
#include "platform/base/msgbox.h"
#include "platform/db/daoexception.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace NTest
{

// The application as far as the project commands use it: the real database owner.
class CProjectHostFake : public NApp::IProjectHost
{
  public:
    CString OpenProjectName() const override
    {
        return m_name;
    }
    CString OpenProjectPath() const override
    {
        return m_path;
    }
    NLib::CResult InitProject(const CString& strName, const CString& strPath, BOOL bCreate) override
    {
        m_calls.push_back(std::string(bCreate ? "create " : "open ") + strName.GetString());
        try
        {
            g_pDbManager->Init(&g_dbSchemaTvx);
            if (bCreate)
                g_pDbManager->Create(strPath);
            else
                g_pDbManager->Open(strPath);
            g_pDbManager->CheckDb();
        }
        catch (const CDaoException& e)
        {
            NPlat::MessageBox(nullptr, e.GetDescription(), e.GetSource(), MB_OK | MB_ICONEXCLAMATION);
            g_pDbManager->Close();
            return -1;
        }
        m_name = strName;
        m_path = strPath;
        if (m_makeManagers)
            m_makeManagers();
        return 1;
    }
    void CloseOpenProject() override
    {
        m_calls.push_back("close");
        if (m_bHeldOpen)
            return;
        g_pDbManager->Close();
        m_name.Empty();
        m_path.Empty();
    }
    bool IsMonitoringOn() const override
    {
        return m_bWchn;
    }
    HWND OwnerWnd() const override
    {
        return nullptr;
    }
    void OnProjectOpened(bool bStartWchn) override
    {
        m_calls.push_back(bStartWchn ? "opened, monitoring on" : "opened");
    }

    CString m_name;
    CString m_path;
    bool m_bWchn = false;
    bool m_bHeldOpen = false; // closing leaves the database open
    std::function<void()> m_makeManagers; // the project's managers made once it opened
    std::vector<std::string> m_calls;
};

// Scripted answers of the choosers: a path, or cancel (empty).
class CProjectChooserFake : public NApp::IProjectChooser
{
  public:
    bool ChooseNew(CString& strPath) override
    {
        return Next("new", strPath);
    }
    bool ChooseOpen(const CString& strFolder, CString& strPath) override
    {
        m_strFolder = strFolder;
        return Next("open", strPath);
    }
    bool ChooseCopy(CString& strPath) override
    {
        return Next("copy", strPath);
    }
    bool Next(const char* kind, CString& strPath)
    {
        m_asked.push_back(kind);
        if (m_answers.empty())
            return false;
        strPath = m_answers.front().c_str();
        m_answers.pop_front();
        return !strPath.IsEmpty();
    }

    std::deque<std::string> m_answers;
    std::vector<std::string> m_asked;
    CString m_strFolder;
};

} // namespace NTest
