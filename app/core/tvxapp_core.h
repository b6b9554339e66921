// The application without its windows: the settings record of the open project, the flags the
// editors and the maintenance keep, the activity lock, the opening and closing of projects
// with their managers, and the steps of start-up and shut-down that need no window. CTvxApp
// (app/ui) is this together with the windows; the window parts come through the virtual
// operations at the end.
#pragma once

#include "app/core/prop_hooks_app.h"
#include "editors/ask_flags.h"
#include "editors/zntr_editors.h"
#include "framework/values.h"
#include "link/link_supervisor.h"
#include "link/prot_hooks.h"
#include "link/wchn_hooks.h"
#include "link/zntr_hooks.h"
#include "link/zntr_trf_hooks.h"
#include "maintenance/maint_services.h"
#include "maintenance/wrtn_io_services.h"
#include "platform/base/cstring.h"
#include "project/prop_card.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class CProt_DP;

namespace NPlat
{
class ISerialPort;
}

class CTvxAppCore : public IZntrHost,
                    public IProtApp,
                    public IZntrView,
                    public ILinkDocHost,
                    public IWchnHost,
                    public NAsk::IAskFlags,
                    public NMaint::IMaintHost
{
  public:
    // m_bAsk: the editors' confirmation switches.
    enum EAsk
    {
        eAskSaveMldr = NAsk::eSaveMldr,
        eAskDeleteMldr = NAsk::eDeleteMldr,
        eAskDeleteMrkr = NAsk::eDeleteMrkr,
        eAskSaveVrkn = NAsk::eSaveVrkn,
        eAskDeleteVrkn = NAsk::eDeleteVrkn,
        eAskReserve = NAsk::eReserve,
        eAskDeleteWrtn = NAsk::eDeleteWrtn,
    };
    // The main window's title: this and the project name, or the text without a project.
    static constexpr const char* TITLE_PREFIX = "TVX4800-Projekt:  ";
    static constexpr const char* TITLE_NO_PROJECT = "TVX4800-Projekt: nicht geladen !";

    CTvxAppCore();
    ~CTvxAppCore() override;
    CTvxAppCore(const CTvxAppCore&) = delete;
    CTvxAppCore& operator=(const CTvxAppCore&) = delete;

    CPropCard m_propCard;
    BOOL g_bWchnOn = 0;      // monitoring is on
    BOOL m_bWrtnDlgOpen = 0; // a maintenance run dialog is open
    BOOL m_bSimDlgOpen = 0;  // the simulation window is open
    BOOL m_bAsk[NAsk::eCount] = {1, 1, 1, 1, 1, 1, 1};
    // The editors reach m_bAsk through this (installed while the application lives).
    BOOL& AskFlag(int nAsk) override;
    BOOL m_bVrknFlag = 0; // links changed since they were last sent (the link editor's)
    CString m_strProjectPath;
    CString m_strProjectName; // empty exactly when no project is open

    // Opens (or creates) the project database and builds the project's managers; 1, or -1 or
    // -7 after a box that tells why.
    NLib::CResult ProjectInit(const CString& strName, const CString& strPath, BOOL bCreate);
    // Closes the project; what the program set in the central unit goes back first (PutBackStep
    // until it is done, the events let in between).
    void CloseProject();

    // What the program set in the central unit goes back before the central-unit manager and
    // its owner of it go (the project closes, the program ends): the windows that hold some of
    // it close, what is still held is let go of, and while the unit may answer (UnitMayAnswer) its
    // confirmations are awaited as long as it answers or confirms something at least every
    // PUT_BACK_QUIET_MS, PUT_BACK_MS at most; what stays is named in a box and written to
    // "ErrorAct". One step: false while it waits (ask again after PUT_BACK_STEP_MS with the events
    // let in); true once done, until PutBackAgain or the project is closed.
    bool PutBackStep();
    // The close that put back did not happen: the next one puts back anew.
    void PutBackAgain();
    // From the first step of a put-back until its project is closed (or the close did not
    // happen): the program or its project is closing, no maintenance run opens.
    bool IsPuttingBack() const
    {
        return m_nPutBackSteps > 0;
    }
    static constexpr int PUT_BACK_QUIET_MS = 10000;
    static constexpr int PUT_BACK_MS = 60000;
    static constexpr int PUT_BACK_STEP_MS = 200;
    BOOL IsProjectLoaded() const
    {
        return m_strProjectName.IsEmpty() ? FALSE : TRUE;
    }

    // The one-holder lock of the maintenance activities; any thread.
    bool TryLockActivity() override;
    int UnlockActivity() override;
    // Posts to the main window or to its view (nothing before they exist); any thread.
    BOOL PostToMainWnd(UINT msg, WPARAM wParam, LPARAM lParam) override;
    void PostToView(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The maintenance's scheduler thread; the run dialog reaches the same services
    // (NMaint::SendToMaintThread).
    void SetMaintServices(NMaint::IMaintServices* pServices)
    {
        m_pMaint = pServices;
        NMaint::InstallMaintServices(pServices);
    }
    NMaint::IMaintServices* GetMaintServices() const
    {
        return m_pMaint;
    }
    void SendToMaintThread(const NMaint::CMaintMsg& msg);
    bool IsMaintThreadRunning() const;

    // --- start-up and shut-down (CTvxApp::InitInstance and ExitInstance run them in order) ---
    // The database owner with the schema, the working directory, the user manager on
    // "TVX.USR" (an empty file is made on the first start, so that the first account can be
    // made); the protocol engine on the port; the links' and the editors' services for the
    // project model and the central unit. FALSE after a box that tells why.
    BOOL CreateOwners(NPlat::ISerialPort* pPort);
    // The log writers in "LOG_Files" below the working directory.
    void SetupLogs();
    // The project of the last run: the registry, overridden by settings.ini; both kept again.
    // When neither names a project, the program starts here for the first time.
    void ChooseProject(CString& strName, CString& strPath);
    // The start banner and the project in "UserInfo".
    void WriteStartBanner(const CString& strPath);
    // A missing project file, or one of the program's own files, is replaced by "TVX.MDB" in the
    // working directory: reported for a project that has gone missing, silently at the first
    // start (the default project is made).
    void CheckProjectFile(CString& strName, CString& strPath);
    // The maintenance thread made ready and started; FALSE when it cannot be made ready.
    BOOL StartMaintThread();
    // Thread, project, user manager, database owner, protocol engine; then the exit banner.
    void ShutDown();

    // --- IProtApp, IZntrHost, IWchnHost ---
    void ShowStatusReport(const CString& sText) override;
    CString GetProjectName() const override;
    bool IsOptSynch() const override;
    void TakeSlotState(int nBus) override;
    // The state display repaints a module (the windows' part comes from CTvxApp).
    void UpdateMldr(int nBus) override;
    CString GetWorkDir() const override;
    void AddWchnRow(const CWchnRow& row) override;
    void ShowWchnRows() override;
    void BringToFront() override;

    // --- IZntrView and ILinkDocHost (the windows' part comes from CTvxApp) ---
    BOOL WritePropCard() override;
    bool IsWchnOn() const override;
    int GetComPort() const override;
    bool IsTerminalOpen() const override;
    void SetStatusText(const CString& sText) override;
    void SwitchWchnOn() override;
    void AttachWchn() override;
    void Repaint() override;
    void SetSyncBox(int nBits) override;
    void RefreshWaitCursor() override;

  protected:
    // The windows: the main window and its view (null before they exist), its title, the
    // refresh of the views of the first document, the status page's report.
    virtual HWND MainWndHandle() const;
    virtual HWND ViewHandle() const;
    virtual void SetMainTitle(const CString& strTitle);
    virtual void RefreshViews();
    virtual void ShowReport(const CString& strText);
    // Before the project's managers go: windows that work on them close (the put-back that
    // follows tells what they leave in the central unit).
    virtual void OnProjectClosing()
    {
    }
    // The unit may answer what is put back: the link is up, or its supervision brings it back.
    virtual bool UnitMayAnswer() const;
    // Lets the events in for a while (the view's timers send to the unit and take its answers);
    // the user's input waits.
    virtual void LetEventsIn(int nMs);

  private:
    // The settings row into m_propCard and the managers of the open project.
    void CreateProjectManagers(BOOL bCreated);
    // A running scheduler reads the runs of the project now open (none without one).
    void ReloadSchedulerRuns();
    void Report(const char* text, const char* caption);
    // Names in one box the rows of the open project whose identifiers are one without regard to
    // case and blanks, those whose identifiers hold characters no window shows, and the links
    // whose names are one without regard to case and blanks, and asks to rename them.
    void TellOddNames();
    // The rows or links the box of TellOddNames names, shared among the kinds it names.
    static constexpr std::size_t c_nOddNamesShown = 5;

    std::atomic<int> m_nActivity{0};
    NMaint::IMaintServices* m_pMaint = nullptr;
    CWrtnIoServices m_vrknServices; // the logic links and the maintenance-group links
    CZntrEditors m_zntrEditors;
    CAppPropHooks m_propHooks;
    CProt_DP* m_pProt = nullptr;      // the protocol engine made by CreateOwners
    bool m_bFirstStart = false;       // no project named yet (ChooseProject)
    bool m_bPutBack = false;          // what the program set in the unit has gone back or been told
    std::int64_t m_nPutBackSince = 0; // the put-back waits for the unit since (0: not yet)
    int m_nPutBackSteps = 0;          // steps of this put-back so far
    // The last sign that the unit takes the put-back: an answer, a confirmation.
    std::int64_t m_nPutBackHeardMs = 0;
    int m_nPutBackQuietSteps = 0;   // steps since then
    unsigned m_nPutBackAnswers = 0; // the protocol engine's answer count then
    std::size_t m_nPutBackOwed = 0; // what was still owed then
};
