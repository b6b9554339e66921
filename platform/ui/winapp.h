// CWinApp: the application base. Main() creates the Qt application, runs InitInstance,
// the event loop while a main window lives, and ExitInstance.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"

class CWnd;

class CWinApp : public CMsgTarget
{
  public:
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Runs the event loop until the last window closes.
    virtual int Run();

    // Creates the Qt application when none exists, then InitInstance/Run/ExitInstance.
    int Main(int argc, char** argv);

    CString m_pszAppName;
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = 5; // SW_SHOW
    int m_argc = 0;
    char** m_argv = nullptr;
};

CWinApp* AfxGetApp();
// Installs the message box of the widget layer (German button texts).
void InstallWidgetMessageBox();
