// CWinApp: the application base. Main() creates the Qt application, runs InitInstance,
// the event loop while the main window lives, and ExitInstance. It keeps the document templates
// (File New, File Open, the command line) and runs the idle update of the main frame.
#pragma once

#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"

#include <memory>
#include <vector>

class CDocTemplate;
class CDocument;
class CWnd;

// What the command line asks for.
class CCommandLineInfo
{
  public:
    enum EShellCommand
    {
        FileNew,
        FileOpen,
        FileNothing,
    };

    virtual ~CCommandLineInfo() = default;
    // One argument: a flag (after '-', without it) or a file name; bLast for the last one.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    EShellCommand m_nShellCommand = FileNew;
    CString m_strFileName;
};

class CWinApp : public CMsgTarget
{
  public:
    explicit CWinApp(const char* lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // Runs the event loop while the main window lives; the idle update runs whenever the
    // queue has run empty after a message.
    virtual int Run();
    // The idle work: the main frame's toolbar and status bar; FALSE when nothing more is to do.
    virtual BOOL OnIdle(LONG lCount);

    // Creates the Qt application when none exists, then InitInstance/Run/ExitInstance.
    int Main(int argc, char** argv);

    // The registry key (the organisation of the profile).
    void SetRegistryKey(const char* lpszRegistryKey);
    // Standard settings of the profile; the program keeps no list of recent files.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);

    // Document templates, owned by the application.
    void AddDocTemplate(CDocTemplate* pTemplate);
    CDocTemplate* GetFirstDocTemplate() const;
    // Opens the file in the (first) template; null when that fails.
    virtual CDocument* OpenDocumentFile(const char* lpszFileName);
    void CloseAllDocuments(BOOL bEndSession);
    // The program's arguments (those Qt did not take).
    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    // File New or File Open as the command line asks; FALSE when no main window came of it.
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    // The framework's commands: File New (the template's new document), File Open (the file
    // chooser, then OpenDocumentFile), the printer set-up and the end of the program.
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    void OnAppExit();

    // The system asks the program to end (a signal: SIGTERM, Ctrl+C, a logout): from then on no
    // window asks the user whether to go on; each ends as its user would end it, putting back
    // what it set.
    void RequestEnd()
    {
        m_bEndRequested = true;
    }
    bool IsEndRequested() const
    {
        return m_bEndRequested;
    }

    CString m_pszAppName;
    CString m_pszRegistryKey;
    CWnd* m_pMainWnd = nullptr;
    int m_nCmdShow = 5; // SW_SHOW
    int m_argc = 0;
    char** m_argv = nullptr;

  private:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    bool m_bIdlePending = false;
    bool m_bInIdle = false;
    bool m_bEndRequested = false;
    friend class CIdleWatch;
};

CWinApp* AfxGetApp();
// Installs the message box of the widget layer (German button texts).
void InstallWidgetMessageBox();
