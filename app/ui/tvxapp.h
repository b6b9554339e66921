// The application object: start-up up to the maximised main window, the windows' side of the
// application's state (CTvxAppCore), the login commands, and shut-down.
#pragma once

#include "app/core/app_windows.h"
#include "app/core/projfiles.h"
#include "app/core/tvxapp_core.h"
#include "app/core/tvxcmds.h"
#include "app/ui/login_ui.h"
#include "app/ui/projfile_dlg.h"
#include "app/ui/tvxapp_cmds.h"
#include "controls/grid_ctlg.h"
#include "logic/ui/vrkn_dlg.h"
#include "platform/serial/serialport.h"
#include "platform/ui/winapp.h"

#include <atomic>
#include <functional>
#include <memory>

class CMainFrame;
class CTvxApp;
class CWrtnDlg;
class CTvxView;

// The link editor's side of the application: the logged-in user's rights and the main view's
// monitoring switch.
class CAppVrknHost : public IVrknDlgHost
{
  public:
    explicit CAppVrknHost(CTvxApp& app) : m_app(app)
    {
    }
    bool HasUserRight(int nRight) const override;
    bool IsWchnOn() const override;
    void SwitchWchn() override;

  private:
    CTvxApp& m_app;
};

class CTvxApp : public CWinApp, public CTvxAppCore
{
  public:
    CTvxApp();
    ~CTvxApp() override;

    // The start-up sequence; FALSE ends the program (ExitInstance still runs).
    BOOL InitInstance() override;
    // The shut-down sequence.
    int ExitInstance() override;

    // The login and the level test (the login's, for the callers of the application object).
    BOOL CheckLogin(const NLib::CStr& strName, const NLib::CStr& strPassword);
    BOOL RunLoginDlg(const NLib::CStr& strProposed);
    BOOL CheckUserLevel(int nClass);

    CMainFrame* GetMainFrame() const;
    // The main view while it is the frame's active view.
    CTvxView* GetMainView() const;

    // The main frame and its view as they come and go (null when they go); their handles
    // serve the posts of other threads.
    void NoteMainWnd(CWnd* pFrame);
    void NoteView(CWnd* pView);
    // Makes the main frame and its view, hidden, while the login's password check runs: they
    // depend neither on the login nor on the project. They take up their part in the program
    // once the project is open (CMainFrame::TakeUp, CTvxView::TakeUp).
    void MakeMainWindowAhead();
    bool IsMakingAhead() const
    {
        return m_bMakingAhead;
    }

    // The serial port of the program; a test may give its own before InitInstance.
    void SetSerialPort(std::unique_ptr<NPlat::ISerialPort> pPort)
    {
        m_pPort = std::move(pPort);
    }

    // The windows the menus open, filled by the parts that build them; what the commands do.
    NApp::CAppWindows& Windows()
    {
        return m_windows;
    }
    NApp::CTvxCommands& Commands()
    {
        return m_cmds;
    }
    // The maintenance's scheduler thread and run dialog for due runs (installed as the
    // application's maintenance services unless a test gives others).
    NMaint::CMaintServices& Maintenance()
    {
        return m_maint;
    }

    CWnd* m_pMainFrame = nullptr;

  protected:
    HWND MainWndHandle() const override;
    HWND ViewHandle() const override;
    void SetMainTitle(const CString& strTitle) override;
    void RefreshViews() override;
    void ShowReport(const CString& strText) override;
    void OnProjectClosing() override;
    bool UnitMayAnswer() const override;
    void SetStatusText(const CString& sText) override;
    // The PC-protocol test window is open: the supervision sends no keep-alive ping.
    bool IsTerminalOpen() const override;
    void SwitchWchnOn() override;
    void AttachWchn() override;
    void Repaint() override;
    void SetSyncBox(int nBits) override;
    // The monitoring's rows, the state display and the main window in front.
    void UpdateMldr(int nBus) override;
    void AddWchnRow(const CWchnRow& row) override;
    void ShowWchnRows() override;
    void BringToFront() override;

    void OnLogin();
    void OnUserAdmin();
    void OnUpdateUserAdmin(CCmdUI* pCmdUI);
    void OnUpdateProjectLoaded(CCmdUI* pCmdUI);
    // The project files (menu "&Datei").
    void OnProjectNew();
    void OnProjectOpen();
    void OnProjectCopy();
    void OnProjectDelete();
    void OnUpdateProjectChange(CCmdUI* pCmdUI);
    void OnUpdateOpenProjectChange(CCmdUI* pCmdUI);
    // The protocol test windows, the log viewers, BACnet, the About box.
    void OnTest3964();
    void OnTestModbus();
    void OnTestPc();
    void OnLogFile();
    void OnBACnetRebuild();
    void OnBACnetObjects();
    void OnAppAbout();
    // The application's update rule of a command (CTvxCommands::IsEnabled).
    void OnUpdateCmd(CCmdUI* pCmdUI);

  private:
    // Steps 1 to 14 of the start-up; an exception in one of them ends the start-up with a box.
    BOOL StartUp();
    void Fail(const char* text);
    // The maintenance run dialog, modal, with the flag that it is open; closed gets the dialog
    // and its result.
    void RunWrtnDlg(HWND hOwner, int nMode, int nRunId, int nTmplId,
                    const std::function<void(const CWrtnDlg&, INT_PTR)>& closed);

    std::unique_ptr<NPlat::ISerialPort> m_pPort;
    bool m_bMakingAhead = false;
    std::atomic<HWND> m_hMainWnd{nullptr};
    std::atomic<HWND> m_hView{nullptr};
    CLoginUi m_loginUi;
    CGridCtlgAccess m_ctlgAccess;
    NApp::CAppWindows m_windows;
    NMaint::CMaintServices m_maint{this};
    CAppCmdHost m_cmdHost{*this};
    CProjectChooser m_chooser{&AfxGetMainWnd};
    NApp::CProjectFiles m_projectFiles{m_cmdHost, m_chooser};
    NApp::CTvxCommands m_cmds{m_cmdHost, m_windows};
    CAppVrknHost m_vrknHost{*this};
};

// The running application object, or null.
CTvxApp* TvxApp();
