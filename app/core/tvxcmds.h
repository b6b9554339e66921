// What the commands of the menus do, apart from the windows they open: the right and the
// project state each command needs (tested again inside the command, whatever the menu showed),
// the activity lock of the editors and the maintenance, the user-activity log, the
// confirmations, the central unit's factory reset and BACnet commands, the protocol test
// windows with the switch of monitoring and protocol around them. The main view and the
// application object map their command ids to these operations and update handlers.
#pragma once

#include "app/core/app_windows.h"
#include "link/prot_dp.h"
#include "platform/base/cstring.h"
#include "platform/base/msgtarget.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>

namespace NApp
{

// What the commands ask of the application and its main view.
class ICmdHost
{
  public:
    virtual ~ICmdHost() = default;

    // Owners of the boxes: the main window and the main view.
    virtual HWND MainWnd() const = 0;
    virtual HWND ViewWnd() const = 0;
    virtual bool IsProjectLoaded() const = 0;
    virtual CString ProjectName() const = 0;
    // Monitoring: whether it is on, the switch (command 32775 to the main view), and the bare
    // flag (the monitoring manager then ignores lines).
    virtual bool IsMonitoringOn() const = 0;
    virtual void SwitchMonitoring() = 0;
    virtual void SetMonitoringFlag(bool bOn) = 0;
    // While monitoring is on, the monitoring manager listens to the module manager for the
    // module editor's run.
    virtual void WchnListensToMldr(bool bListen) = 0;
    // The activity lock of the maintenance (one holder).
    virtual bool TryLockActivity() = 0;
    virtual void UnlockActivity() = 0;
    virtual bool IsWrtnDlgOpen() const = 0;
    virtual bool IsSimDlgOpen() const = 0;
    // The maintenance thread reloads its run table.
    virtual void ReloadMaintRuns() = 0;
    // After commissioning: the state display and the module slots anew, the view laid out
    // and repainted.
    virtual void AfterInbt() = 0;
    // After the options sheet ended with OK; bStateViewBefore: the setting Opt_StateView before.
    virtual void AfterSettings(bool bStateViewBefore) = 0;
    virtual void RepaintView() = 0;
};

// The scoped activity lock: taken when free, released at the end of the scope only when taken.
class CActivityLock
{
  public:
    explicit CActivityLock(ICmdHost& host) : m_host(host), m_bLocked(host.TryLockActivity())
    {
    }
    ~CActivityLock()
    {
        if (m_bLocked)
            m_host.UnlockActivity();
    }
    CActivityLock(const CActivityLock&) = delete;
    CActivityLock& operator=(const CActivityLock&) = delete;
    bool IsLocked() const
    {
        return m_bLocked;
    }

  private:
    ICmdHost& m_host;
    bool m_bLocked;
};

// The factory reset's command line on its way: tells the user that the central unit's data are
// deleted once the unit answered, or that it did not answer.
class CClearWatch : public CMsgTarget
{
  public:
    static constexpr int LIMIT_SECONDS = 60;

    CClearWatch(HWND hOwner, CProt_DP::CLineTicket ticket);
    ~CClearWatch() override;
    // Looks at the line once; true while it is still on its way. The box comes when it ends.
    bool Check();

  protected:
    void OnTimer(UINT_PTR nIDEvent) override;

  private:
    HWND m_hOwner;
    CProt_DP::CLineTicket m_ticket;
    std::int64_t m_tStart;
    bool m_bEnded = false;
};

class CTvxCommands
{
  public:
    CTvxCommands(ICmdHost& host, const CAppWindows& windows);
    ~CTvxCommands();
    CTvxCommands(const CTvxCommands&) = delete;
    CTvxCommands& operator=(const CTvxCommands&) = delete;

    // Whether the command is enabled: by the application's update rule (bView false) or by the
    // main view's, which takes precedence while the view is active.
    bool IsEnabled(UINT nID, bool bView) const;

    // --- the main view's commands ---
    void OnVrkn();
    void OnMldr();
    void OnMrkr();
    void OnInbt();
    void OnSettings();
    void OnProjectInfo();
    void OnFactoryReset();
    void OnWrtnGrp();
    void OnWrtnTmpl();
    void OnWrtnLogs();
    void OnWrtn();
    // Button 108: the restart the unit asks for, or its acknowledgement; true when something
    // was done (the view repaints).
    bool OnIpChange();

    // --- the application's commands ---
    void OnTest3964();
    void OnTestModbus();
    void OnTestPc();
    void OnLogFile();
    void OnBACnetRebuild();
    void OnBACnetObjects();
    // All pending BACnet alarms of the central unit reset (the BACnet dialog, the state display).
    void ResetBACnetAlarms();

    // The factory reset's line still on its way (null when none).
    CClearWatch* GetClearWatch() const
    {
        return m_pClearWatch.get();
    }

  private:
    // The tests a command repeats: a project is open (bProject), the right (0: none), the
    // window exists. A refusal says why.
    bool MayRun(bool bProject, int nRight, bool bWindow, HWND hOwner);
    // Maintenance: an open project, right 1, the windows.
    bool MayRunWrtn(bool bWindows);
    // Groups and templates: the search again after each chosen one is edited, until cancelled.
    void SearchAndEdit(const char* pszLog, const std::function<INT_PTR(HWND, int&)>& search,
                       const std::function<void(HWND, int)>& edit);
    // Runs an editor under the activity lock; the refusal text when it is held.
    void RunLocked(const char* pszLocked, const std::function<void()>& run);
    // A test window with monitoring switched off around it, under the activity lock.
    void RunTest(int nClass, const std::function<void()>& window, const std::function<void()>& before,
                 const std::function<void()>& after);
    // The PC protocol test window with its settings around it (under the activity lock).
    void RunTestPc();
    bool HasBACnet() const;
    int Box(HWND hOwner, const char* pszText, const char* pszCaption, UINT nFlags);

    ICmdHost& m_host;
    const CAppWindows& m_windows;
    std::unique_ptr<CClearWatch> m_pClearWatch;
};

// Runs a command's work; an exception is shown in a box with its text, never lost.
void RunGuarded(HWND hOwner, const std::function<void()>& work);

} // namespace NApp
