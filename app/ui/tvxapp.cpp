/*
 * Holds the application object. Its constructor maps menu commands and their enable checks to
 * handlers, and fills m_windows with functions that open the dialogs of other parts of the
 * program. InitInstance runs the start-up in a fixed order: the program folder, owners, logs and
 * document template come before the login, and the project comes before the command line opens the
 * main window and the maintenance thread starts. Most remaining methods forward to the main frame
 * or view and do nothing while there is none.
 */
#include "app/ui/tvxapp.h"

#include "app/core/login.h"
#include "app/core/progfolder.h"
#include "app/core/settingsfile.h"
#include "app/ui/about_dlg.h"
#include "app/ui/logfile_ui.h"
#include "app/ui/mainfrm.h"
#include "app/ui/mainres.h"
#include "app/ui/tvxdoc.h"
#include "app/ui/tvxview.h"
#include "editors/ui/bacnet_dlg.h"
#include "editors/ui/mldr_dlg.h"
#include "editors/ui/mldr_info_dlg.h"
#include "editors/ui/mrkr_dlg.h"
#include "framework/ctlggrid.h"
#include "framework/excp.h"
#include "framework/logfile.h"
#include "link/ui/inbt_dlg.h"
#include "link/ui/sim_dlg.h"
#include "link/ui/test_dp_dlg.h"
#include "link/ui/test_modbus_dlg.h"
#include "link/ui/test_r3964_dlg.h"
#include "link/zntr_mngr.h"
#include "maintenance/ui/maint_proc_search_dlg.h"
#include "maintenance/ui/wrtn_dlg.h"
#include "maintenance/ui/wrtn_find_dlg.h"
#include "maintenance/ui/wrtn_grp_dlg.h"
#include "maintenance/ui/wrtn_grp_search_dlg.h"
#include "maintenance/ui/wrtn_tmpl_dlg.h"
#include "maintenance/ui/wrtn_tmpl_search_dlg.h"
#include "platform/base/msgbox.h"
#include "platform/crypto/user_protect.h"
#include "platform/db/daoexception.h"
#include "platform/print/printjob.h"
#include "platform/ui/docview.h"
#include "project/ui/project_info.h"
#include "project/ui/prop_dlg.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QWidget>

#include <exception>
#include <new>
#include <system_error>
#include <thread>

namespace
{
// Set by the constructor and cleared by the destructor only if it still points to that object.
// TvxApp returns it, and it is null before construction and after destruction.
CTvxApp* g_pTvxApp = nullptr;

// What the start needs of libraries, neither the login nor the project, made on a thread while
// the main thread reads the settings and the user: the crypto library's cipher, which reads
// settings.ini's password, and the font database (fontconfig reads its configuration), which
// the first window and picture need. Both libraries serve any thread; the first use waits for
// what is not ready yet.
class CStartAhead
{
  public:
    CStartAhead()
    {
        try
        {
            // If std::thread cannot start a thread, it throws std::system_error. The catch then
            // leaves m_thread empty, and the destructor has nothing to join.
            m_thread = std::thread([] {
                NPlat::PrepareUserProtect();
                QFontDatabase::families();
            });
        }
        catch (const std::system_error&)
        {
            // No thread to be had: the first use does the work.
        }
    }
    ~CStartAhead()
    {
        // Joining is required, because destroying a std::thread that is still joinable calls
        // std::terminate. As a local of StartUp, this makes StartUp wait for the thread on every
        // return and on every exception.
        if (m_thread.joinable())
            m_thread.join();
    }
    CStartAhead(const CStartAhead&) = delete;
    CStartAhead& operator=(const CStartAhead&) = delete;

  private:
    std::thread m_thread;
};

} // namespace

CTvxApp* TvxApp()
{
    return g_pTvxApp;
}

CTvxApp::CTvxApp() : CWinApp("TVX4800")
{
    g_pTvxApp = this;
    MapCommand(ID_FILE_PRINT_SETUP, &CWinApp::OnFilePrintSetup);
    MapCommand(ID_LOGIN, &CTvxApp::OnLogin);
    MapCommand(ID_USER_ADMIN, &CTvxApp::OnUserAdmin);
    MapUpdate(ID_USER_ADMIN, &CTvxApp::OnUpdateUserAdmin);
    MapUpdate(ID_FILE_PRINT, &CTvxApp::OnUpdateProjectLoaded);
    MapUpdate(ID_FILE_PRINT_PREVIEW, &CTvxApp::OnUpdateProjectLoaded);
    MapCommand(ID_PROJECT_NEW, &CTvxApp::OnProjectNew);
    MapCommand(ID_PROJECT_OPEN, &CTvxApp::OnProjectOpen);
    MapCommand(ID_PROJECT_COPY, &CTvxApp::OnProjectCopy);
    MapCommand(ID_PROJECT_DELETE, &CTvxApp::OnProjectDelete);
    MapUpdate(ID_PROJECT_NEW, &CTvxApp::OnUpdateProjectChange);
    MapUpdate(ID_PROJECT_OPEN, &CTvxApp::OnUpdateProjectChange);
    MapUpdate(ID_PROJECT_COPY, &CTvxApp::OnUpdateOpenProjectChange);
    MapUpdate(ID_PROJECT_DELETE, &CTvxApp::OnUpdateOpenProjectChange);
    MapCommand(ID_TEST_3964, &CTvxApp::OnTest3964);
    MapCommand(ID_TEST_MODBUS, &CTvxApp::OnTestModbus);
    MapCommand(ID_TEST_PC, &CTvxApp::OnTestPc);
    MapCommand(ID_LOGFILE, &CTvxApp::OnLogFile);
    MapCommand(ID_OPERATING_LOGS, &CTvxApp::OnLogFile);
    MapCommand(ID_BACNET_REBUILD, &CTvxApp::OnBACnetRebuild);
    MapCommand(ID_BACNET_OBJECTS, &CTvxApp::OnBACnetObjects);
    MapCommand(ID_APP_ABOUT, &CTvxApp::OnAppAbout);
    // The windows of the program's other parts that the menus open.
    m_windows.propDlg = [](HWND hOwner) {
        CPropDlg dlg("Einstellungen", dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)), 0);
        return dlg.DoModal();
    };
    m_windows.inbtDlg = [this] {
        CInbtDlg dlg(m_pMainWnd);
        dlg.DoModal();
    };
    m_windows.mldrInfoDlg = [](HWND hOwner, const CString& strSerial, DWORD nInputs, DWORD nOutputs) {
        CMldrInfoDlg dlg(strSerial, nInputs, nOutputs, dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)));
        dlg.DoModal();
    };
    // CHost lives on the stack for as long as DoModal runs, so the dialog's pointer to it stays
    // valid for the dialog's whole life. It turns g_login's BOOL results into bool.
    m_windows.mldrDlg = [this] {
        // The current user's rights and levels, asked by the module editor's commands.
        class CHost : public IMldrDlgHost
        {
          public:
            bool HasRight(int nRight) const override
            {
                return g_login.HasRight(nRight) != FALSE;
            }
            bool CheckUserLevel(int nClass) override
            {
                return g_login.CheckUserLevel(nClass) != FALSE;
            }
        } host;
        CMldrDlg dlg(m_pMainWnd, &host);
        dlg.DoModal();
    };
    m_windows.vrknDlg = [this] {
        CVrknDlg dlg(m_pMainWnd, &m_vrknHost);
        dlg.DoModal();
    };
    m_windows.mrkrDlg = [this] {
        CMrkrDlg dlg(m_pMainWnd);
        dlg.DoModal();
    };
    m_windows.bacnetDlg = [this] {
        CBACnetDlg dlg(m_pMainWnd, [this] { m_cmds.ResetBACnetAlarms(); });
        dlg.DoModal();
    };
    // The search dialogs return DoModal's result, and they store the chosen id through the
    // reference whatever the result was, so the caller must check the result first.
    m_windows.wrtnGrpSearch = [](HWND hOwner, int& nGrpId) {
        CWrtnGrpSearchDlg dlg(dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)), WGSF_NEW | WGSF_DELETE);
        const INT_PTR nResult = dlg.DoModal();
        nGrpId = dlg.m_nGrpId;
        return nResult;
    };
    m_windows.wrtnGrpDlg = [](HWND hOwner, int nGrpId) {
        CWrtnGrpDlg dlg(nGrpId, dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)));
        dlg.DoModal();
    };
    m_windows.wrtnTmplSearch = [](HWND hOwner, int& nTmplId) {
        CWrtnTmplSearchDlg dlg(dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)), WTSF_NEW | WTSF_DELETE);
        const INT_PTR nResult = dlg.DoModal();
        nTmplId = dlg.m_nTmplId;
        return nResult;
    };
    m_windows.wrtnTmplDlg = [](HWND hOwner, int nTmplId) {
        CWrtnTmplDlg dlg(nTmplId, dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)));
        dlg.DoModal();
    };
    m_windows.wrtnFind = [](HWND hOwner, int& nRunId) {
        CWrtnFindDlg dlg(dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)));
        const INT_PTR nResult = dlg.DoModal();
        nRunId = dlg.m_nRunId;
        return nResult;
    };
    m_windows.wrtnProcSearch = [this](HWND hOwner, int& nRunId, int& nTmplId) {
        CMaintProcSearchDlg dlg(dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)));
        // When the dialog reports changed runs, a reload message goes to the maintenance thread so
        // that it reads the runs again.
        dlg.m_onRunsChanged = [this] {
            NMaint::CMaintMsg msg;
            msg.nType = NMaint::eMaintMsgReload;
            SendToMaintThread(msg);
        };
        const INT_PTR nResult = dlg.DoModal();
        nRunId = dlg.m_nRunId;
        nTmplId = dlg.m_nTmplId;
        return nResult;
    };
    m_windows.wrtnDlg = [this](HWND hOwner, int nMode, int nRunId, int nTmplId) {
        INT_PTR nResult = IDCANCEL;
        RunWrtnDlg(hOwner, nMode, nRunId, nTmplId, [&](const CWrtnDlg&, INT_PTR n) { nResult = n; });
        return nResult;
    };
    // A due run opens its dialog by itself.
    m_maint.SetRunDlg([this](HWND hOwner, int nRunId, int& nHeldRunId, int& nHeldStatus) {
        if (g_pZntrMngr)
            g_pZntrMngr->SetPhase(1);
        g_logUserInfo.Write("Wartungsmodus gestartet...");
        RunWrtnDlg(hOwner, eWrtnDlgRun, nRunId, 0, [&](const CWrtnDlg& dlg, INT_PTR) {
            nHeldRunId = dlg.m_card.m_nCid != 0 ? dlg.m_card.m_nCid : nRunId;
            nHeldStatus = dlg.m_card.m_nStatus;
        });
    });
    m_windows.projectInfoDlg = [this] {
        ProjectInfo dlg(m_pMainWnd);
        dlg.DoModal();
    };
    m_windows.testPcDlg = [this] {
        CTestDpDlg dlg(m_pMainWnd);
        dlg.DoModal();
    };
    m_windows.test3964Dlg = [this] {
        CTestR3964Dlg dlg(m_pMainWnd);
        dlg.DoModal();
    };
    m_windows.testModbusDlg = [this] {
        CTestModbusDlg dlg(m_pMainWnd);
        dlg.DoModal();
    };
    // The log viewer lives on its own once it shows a file; without one it goes again.
    m_windows.logViewer = [this](const CString& strProject) {
        // The viewer is allocated with new and not kept by this code. When no file opens,
        // DestroyWindow removes it again.
        auto* pLog = new CLogFileUI(strProject, m_pMainWnd);
        if (!pLog->OpenFile())
            pLog->DestroyWindow();
    };
    // The scheduler thread that starts due maintenance runs; InitInstance starts it.
    SetMaintServices(&m_maint);
    // These commands are enabled by m_cmds.IsEnabled with the command's id and false.
    for (const UINT id :
         {ID_TEST_3964, ID_TEST_MODBUS, ID_TEST_PC, ID_LOGFILE, ID_OPERATING_LOGS, ID_BACNET_REBUILD, ID_BACNET_OBJECTS,
          ID_SETTINGS, ID_VRKN, ID_MLDR, ID_MRKR, ID_INBT, ID_WRTN, ID_FACTORY_RESET})
        MapUpdate(static_cast<int>(id), &CTvxApp::OnUpdateCmd);
}

// closed is called after DoModal while the dialog still exists, so callers can read its fields,
// such as m_card. It is called only if DoModal returns normally.
void CTvxApp::RunWrtnDlg(HWND hOwner, int nMode, int nRunId, int nTmplId,
                         const std::function<void(const CWrtnDlg&, INT_PTR)>& closed)
{
    // The program knows a run dialog is open while it is, however it ends.
    struct COpen
    {
        BOOL& bOpen;
        // COpen sets the flag for the dialog's lifetime. Its destructor clears it even when the
        // constructor or DoModal throws.
        explicit COpen(BOOL& b) : bOpen(b)
        {
            bOpen = TRUE;
        }
        ~COpen()
        {
            bOpen = FALSE;
        }
    } open(m_bWrtnDlgOpen);
    CWrtnDlg dlg(nMode, nRunId, nTmplId, dynamic_cast<CWnd*>(CMsgTarget::FromHandle(hOwner)));
    const INT_PTR nResult = dlg.DoModal();
    closed(dlg, nResult);
}

CTvxApp::~CTvxApp()
{
    if (g_pTvxApp == this)
        g_pTvxApp = nullptr;
}

void CTvxApp::Fail(const char* text)
{
    NPlat::MessageBox(MainWndHandle(), text, "Fehler", MB_OK | MB_ICONSTOP);
}

// StartUp's own FALSE returns pass straight through. Any exception becomes a message box naming
// the kind of failure, and the start-up then returns FALSE.
BOOL CTvxApp::InitInstance()
{
    // A step that throws ends the start-up with a message instead of the program.
    try
    {
        return StartUp();
    }
    catch (const std::bad_alloc&)
    {
        Fail("Der Arbeitsspeicher reicht nicht aus. Das Programm wird beendet.");
    }
    catch (const CDaoException& e)
    {
        CString text;
        text.Format("Fehler der Projektdatenbank:\n%s\n\nDas Programm wird beendet.", e.GetDescription().GetString());
        Fail(text);
    }
    catch (const NLib::CExcp& e)
    {
        CString text;
        text.Format("%s\n\nDas Programm wird beendet.", static_cast<const char*>(e.GetText()));
        Fail(text);
    }
    catch (const std::exception& e)
    {
        CString text;
        text.Format("Das Programm kann nicht gestartet werden:\n%s", e.what());
        Fail(text);
    }
    catch (...)
    {
        Fail("Das Programm kann nicht gestartet werden.");
    }
    return FALSE;
}

BOOL CTvxApp::StartUp()
{
    // The helper thread starts here, and the steps below run alongside it up to the login.
    const CStartAhead ahead;
    // The command line names files as seen from where the program was started.
    const QString startDir = QDir::currentPath();
    CString error;
    if (!NApp::EnterProgramFolder(error))
    {
        Fail(error);
        return FALSE;
    }
    NPlat::InstallWidgetPrintDialog();
    NMr::SetCtlgGrid(&m_ctlgAccess);
    g_login.SetUi(&m_loginUi);
    // A port set up earlier is kept, and a new one is made only if none exists.
    if (!m_pPort)
        m_pPort = std::make_unique<NPlat::CSerialPort>();

    // The database owner, the working directory, the registry key, the user manager.
    if (!CreateOwners(m_pPort.get()))
        return FALSE;
    SetRegistryKey("Varnox");
    // The logs are in place before the login writes to them.
    SetupLogs();
    // The main window's template serves the login: its frame and view are made while the
    // password check runs (MakeMainWindowAhead).
    LoadStdProfileSettings(0);
    // The document template must be registered before LoginAtStart, because the login uses it to
    // make the frame and view ahead of time.
    AddDocTemplate(new CSingleDocTemplate(
        IDR_MAINFRAME, [this]() { return new CTvxDoc(this); }, []() { return new CMainFrame(); },
        []() { return new CTvxView(); }));
    if (!g_login.LoginAtStart())
        return FALSE;

    CString name;
    CString path;
    ChooseProject(name, path);
    WriteStartBanner(path);
    CheckProjectFile(name, path);
    // A result of zero or less from ProjectInit ends the start-up.
    if (ProjectInit(name, path, FALSE).Get() <= 0)
        return FALSE;
    // A frame made ahead takes up its part now, where a frame made by the document would.
    if (auto* pTemplate = dynamic_cast<CSingleDocTemplate*>(GetFirstDocTemplate()))
        if (auto* pFrame = dynamic_cast<CMainFrame*>(pTemplate->GetFrameAhead()))
            pFrame->TakeUp();

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // With no file on the command line, the project chosen above is opened. A relative name is
    // made absolute against startDir. For example, starting in /data with "a.mdb" gives
    // /data/a.mdb.
    if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileNew)
    {
        cmdInfo.m_strFileName = path;
        cmdInfo.m_nShellCommand = CCommandLineInfo::FileOpen;
    }
    else if (cmdInfo.m_nShellCommand == CCommandLineInfo::FileOpen &&
             QFileInfo(QString::fromUtf8(cmdInfo.m_strFileName.GetString())).isRelative())
        cmdInfo.m_strFileName =
            QDir(startDir).absoluteFilePath(QString::fromUtf8(cmdInfo.m_strFileName.GetString())).toUtf8().constData();
    m_nCmdShow = SW_SHOWMAXIMIZED;
    if (!ProcessShellCommand(cmdInfo))
        return FALSE;

    // m_pMainWnd exists only after ProcessShellCommand. From here on it is also kept as
    // m_pMainFrame, and the title is the prefix plus the project name.
    m_pMainFrame = m_pMainWnd;
    m_pMainWnd->ShowWindow(SW_SHOWMAXIMIZED);
    m_pMainWnd->UpdateWindow();
    m_pMainWnd->SetWindowText(CString(TITLE_PREFIX) + m_strProjectName);
    // Last of all the maintenance thread starts, and its result is the result of the start-up.
    return StartMaintThread();
}

void CTvxApp::MakeMainWindowAhead()
{
    auto* pTemplate = dynamic_cast<CSingleDocTemplate*>(GetFirstDocTemplate());
    // Nothing is done without a template, after the main window exists, or while a frame is
    // already being made. This last check stops a nested call during MakeFrameAhead.
    if (!pTemplate || m_pMainWnd || m_bMakingAhead)
        return;
    struct SAhead
    {
        bool& flag;
        // SAhead clears the flag when the function returns or throws, so a later call can try
        // again.
        ~SAhead()
        {
            flag = false;
        }
    } ahead{m_bMakingAhead};
    m_bMakingAhead = true;
    pTemplate->MakeFrameAhead();
}

void CTvxApp::OnProjectClosing()
{
    // What the simulation set on the unit is set back before the project goes; the put-back
    // that follows names what the unit has not confirmed.
    CSimDlg::CloseOpen(false);
}

bool CTvxApp::UnitMayAnswer() const
{
    // The document's supervision knows whether a link that is down comes back.
    const CTvxView* pView = GetMainView();
    const CTvxDoc* pDoc = pView ? pView->GetDocument() : nullptr;
    // With no view or document, the base class's answer is used.
    return pDoc ? pDoc->MayAnswer() : CTvxAppCore::UnitMayAnswer();
}

int CTvxApp::ExitInstance()
{
    // Steps run in this order: the simulation dialog is closed, any open documents are closed,
    // ShutDown runs, and only then are the catalog grid and login UI unregistered. The grid is
    // unregistered only if it is still this object's own.
    CSimDlg::CloseOpen();
    // A start-up that ended after the main window was made closes it first.
    if (m_pMainWnd)
        CloseAllDocuments(FALSE);
    ShutDown();
    if (NMr::GetCtlgGrid() == &m_ctlgAccess)
        NMr::SetCtlgGrid(nullptr);
    g_login.SetUi(nullptr);
    return CWinApp::ExitInstance();
}

BOOL CTvxApp::CheckLogin(const NLib::CStr& strName, const NLib::CStr& strPassword)
{
    return g_login.CheckLogin(strName, strPassword);
}

BOOL CTvxApp::RunLoginDlg(const NLib::CStr& strProposed)
{
    return g_login.RunLoginDlg(strProposed);
}

BOOL CTvxApp::CheckUserLevel(int nClass)
{
    return g_login.CheckUserLevel(nClass);
}

CMainFrame* CTvxApp::GetMainFrame() const
{
    return dynamic_cast<CMainFrame*>(m_pMainWnd);
}

CTvxView* CTvxApp::GetMainView() const
{
    const CMainFrame* pFrame = GetMainFrame();
    return pFrame ? dynamic_cast<CTvxView*>(pFrame->GetActiveView()) : nullptr;
}

HWND CTvxApp::MainWndHandle() const
{
    // The handles are read and written with load and store, so other threads can read them while
    // the main thread updates them.
    return m_hMainWnd.load();
}

HWND CTvxApp::ViewHandle() const
{
    return m_hView.load();
}

void CTvxApp::NoteMainWnd(CWnd* pFrame)
{
    // A null frame also forgets m_pMainFrame, so it does not go on pointing to a frame that no
    // longer exists.
    m_hMainWnd.store(pFrame ? pFrame->GetSafeHwnd() : nullptr);
    if (!pFrame)
        m_pMainFrame = nullptr;
}

void CTvxApp::NoteView(CWnd* pView)
{
    m_hView.store(pView ? pView->GetSafeHwnd() : nullptr);
}

void CTvxApp::SetMainTitle(const CString& strTitle)
{
    if (m_pMainWnd)
        m_pMainWnd->SetWindowText(strTitle);
}

void CTvxApp::RefreshViews()
{
    if (CDocTemplate* pTemplate = GetFirstDocTemplate())
        if (CDocument* pDoc = pTemplate->GetFirstDoc())
            pDoc->UpdateAllViews(nullptr);
}

void CTvxApp::ShowReport(const CString& strText)
{
    if (CTvxView* pView = GetMainView())
        pView->ShowStatusReport(strText);
}

void CTvxApp::SetStatusText(const CString& sText)
{
    if (CMainFrame* pFrame = GetMainFrame())
        pFrame->SetStatusText(sText);
}

bool CTvxApp::IsTerminalOpen() const
{
    return CTestDpDlg::IsOpen();
}

void CTvxApp::SwitchWchnOn()
{
    // The view's monitoring command switches it.
    if (!g_bWchnOn)
        if (CTvxView* pView = GetMainView())
            pView->SendMessage(WM_COMMAND, ID_WCHN, 0);
}

bool CAppVrknHost::HasUserRight(int nRight) const
{
    return g_login.HasRight(nRight) != FALSE;
}

bool CAppVrknHost::IsWchnOn() const
{
    return m_app.g_bWchnOn != FALSE;
}

void CAppVrknHost::SwitchWchn()
{
    if (CTvxView* pView = m_app.GetMainView())
        pView->SendMessage(WM_COMMAND, ID_WCHN, 0);
}

void CTvxApp::AttachWchn()
{
    if (CTvxView* pView = GetMainView())
        pView->AttachWchn();
}

void CTvxApp::Repaint()
{
    if (CTvxView* pView = GetMainView())
        pView->Invalidate();
}

void CTvxApp::SetSyncBox(int nBits)
{
    if (CTvxView* pView = GetMainView())
        pView->SetSyncBox(nBits);
}

void CTvxApp::UpdateMldr(int nBus)
{
    if (CTvxView* pView = GetMainView())
        pView->m_stateCtrl.UpdateMldr(static_cast<WORD>(nBus));
}

void CTvxApp::AddWchnRow(const CWchnRow& row)
{
    if (CTvxView* pView = GetMainView())
        pView->AddWchnRow(row);
}

void CTvxApp::ShowWchnRows()
{
    if (CTvxView* pView = GetMainView())
        pView->ShowWchnRows();
}

void CTvxApp::BringToFront()
{
    CMainFrame* pFrame = GetMainFrame();
    QWidget* w = pFrame ? pFrame->GetWidget() : nullptr;
    if (!w)
        return;
    // A minimized main window is brought back maximized, then raised and activated.
    if (w->isMinimized())
        w->showMaximized();
    w->raise();
    w->activateWindow();
    w->update();
}

void CTvxApp::OnLogin()
{
    g_login.OnLogin();
    // The windows that hold the central unit answer to the user logged in now.
    CSimDlg::UserChanged();
}

void CTvxApp::OnUserAdmin()
{
    g_login.OnUserAdmin();
}

void CTvxApp::OnUpdateUserAdmin(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(g_login.CanUserAdmin());
}

void CTvxApp::OnUpdateProjectLoaded(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(IsProjectLoaded());
}

void CTvxApp::OnProjectNew()
{
    m_projectFiles.OnProjectNew();
}

void CTvxApp::OnProjectOpen()
{
    m_projectFiles.OnProjectOpen();
}

void CTvxApp::OnProjectCopy()
{
    m_projectFiles.OnProjectCopy();
}

void CTvxApp::OnProjectDelete()
{
    m_projectFiles.OnProjectDelete();
}

void CTvxApp::OnUpdateProjectChange(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_projectFiles.CanChangeProject());
}

void CTvxApp::OnUpdateOpenProjectChange(CCmdUI* pCmdUI)
{
    pCmdUI->Enable(m_projectFiles.CanChangeOpenProject());
}

void CTvxApp::OnTest3964()
{
    m_cmds.OnTest3964();
}

void CTvxApp::OnTestModbus()
{
    m_cmds.OnTestModbus();
}

void CTvxApp::OnTestPc()
{
    m_cmds.OnTestPc();
}

void CTvxApp::OnLogFile()
{
    m_cmds.OnLogFile();
}

void CTvxApp::OnBACnetRebuild()
{
    m_cmds.OnBACnetRebuild();
}

void CTvxApp::OnBACnetObjects()
{
    m_cmds.OnBACnetObjects();
}

void CTvxApp::OnAppAbout()
{
    CAboutDlg dlg(m_pMainWnd);
    dlg.DoModal();
}

void CTvxApp::OnUpdateCmd(CCmdUI* pCmdUI)
{
    // The same check that drives the menu and toolbar state. The second argument is false for
    // every command mapped in the constructor's loop.
    pCmdUI->Enable(m_cmds.IsEnabled(pCmdUI->m_nID, false));
}
