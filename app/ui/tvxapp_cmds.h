// The application and its main view as the menu commands and the project files see them.
#pragma once

#include "app/core/projfiles.h"
#include "app/core/tvxcmds.h"

class CTvxApp;

// Implements both the command host and the project host over one application object, so the
// commands and the project files see the same state.
class CAppCmdHost : public NApp::ICmdHost, public NApp::IProjectHost
{
  public:
    // Keeps only a reference: the application must outlive the host, which CTvxApp holds as a
    // member.
    explicit CAppCmdHost(CTvxApp& app) : m_app(app)
    {
    }

    // --- ICmdHost ---
    HWND MainWnd() const override;
    // The main view's handle, or the main frame's when no view is active.
    HWND ViewWnd() const override;
    bool IsProjectLoaded() const override;
    CString ProjectName() const override;
    bool IsMonitoringOn() const override;
    void SwitchMonitoring() override;
    void SetMonitoringFlag(bool bOn) override;
    void WchnListensToMldr(bool bListen) override;
    bool TryLockActivity() override;
    void UnlockActivity() override;
    bool IsWrtnDlgOpen() const override;
    bool IsSimDlgOpen() const override;
    void ReloadMaintRuns() override;
    void AfterInbt() override;
    void AfterSettings(bool bStateViewBefore) override;
    void RepaintView() override;

    // --- IProjectHost ---
    CString OpenProjectName() const override;
    CString OpenProjectPath() const override;
    // Passes name, path and the create switch unchanged to the application's ProjectInit and
    // returns its result.
    NLib::CResult InitProject(const CString& strName, const CString& strPath, BOOL bCreate) override;
    void CloseOpenProject() override;
    HWND OwnerWnd() const override;
    void OnProjectOpened(bool bStartWchn) override;

  private:
    // Not owned.
    CTvxApp& m_app;
};
