// The module editor as the table builders see it: answers the file dialog and records the
// calls.
#pragma once

#include "editors/zntr_tables.h"

#include <string>

namespace NTest
{

class CFakeEditor : public IMldrUplParent
{
  public:
    bool AskListingPath(const CListingFileDlg& dlg, CString& strPath) override
    {
        m_dlg = dlg;
        m_calls += "ask,";
        strPath = m_strPath.c_str();
        return !m_strPath.empty();
    }
    void BeginWait() override
    {
        m_calls += "wait,";
    }
    void EndWait() override
    {
        m_calls += "done,";
    }
    void ClearDispqChanged() override
    {
        m_calls += "clear,";
    }
    void OnExit() override
    {
        m_calls += "exit,";
    }

    std::string m_strPath; // empty: cancel
    CListingFileDlg m_dlg{};
    std::string m_calls;
};

} // namespace NTest
