// The maintenance scheduler's messages: what the application and the run dialog send to the
// scheduler thread, the commands the thread posts to the windows, and what the thread asks of
// the application (the activity lock and the posts to the main window and its view).
#pragma once

#include "platform/base/wintypes.h"

namespace NMaint
{

// The message types the scheduler thread takes.
enum EMaintMsg
{
    eMaintMsgQueryDone = 1,  // the run dialog (hWnd) has read the plant's states once
    eMaintMsgRunIdle = 2,    // the run dialog's run went idle (nId the run, hWnd, nParam 1, or
                             // MAINT_RUN_UNREACHED)
    eMaintMsgRunClosed = 3,  // the main window's run dialog closed (nId, nParam 2 aborted, else 1,
                             // or MAINT_RUN_WAITS)
    eMaintMsgReload = 4,     // the runs were changed: load them again
    eMaintMsgRunsLoaded = 5, // the main window handed the runs over (answer to ID_WRTN_LOAD_RUNS)
    eMaintMsgStop = 6,       // end the thread
    eMaintMsgLink = 7,       // the link to the central unit went up (nParam 1) or down (0)
};

// nParam of eMaintMsgRunIdle: the run could not reach the central unit (its login failed); the
// scheduler tries it again once the link is up.
inline constexpr int MAINT_RUN_UNREACHED = 3;
// nParam of eMaintMsgRunClosed: the run was not opened (another holder holds the central unit,
// or the program or its project is closing); it waits and is tried again.
inline constexpr int MAINT_RUN_WAITS = 4;

struct CMaintMsg
{
    int nType = 0;
    int nId = 0;
    HWND hWnd = nullptr;
    int nParam = 0;
};

// WM_COMMAND identifiers the scheduler thread posts: a run is due (lParam its id, to the main
// frame); load the runs (lParam the load request, to the main frame; the rows go back by value
// through CMaintServices::LoadAutoStartRuns); the next planned date (lParam seconds since 1970,
// 0 none, to the main view); and to the run dialog (hWnd of the message, lParam 0): start the
// run ("S&tart"), close the dialog ("&Beenden").
inline constexpr UINT ID_WRTN_RUN_DUE = 110;
inline constexpr UINT ID_WRTN_LOAD_RUNS = 112;
inline constexpr UINT ID_WRTN_NEXT_DATE = 113;
inline constexpr UINT IDC_WRTN_CLOSE = 1142;
inline constexpr UINT IDC_WRTN_START = 1143;

// What the scheduler thread uses of the application; called from that thread.
class IMaintHost
{
  public:
    virtual ~IMaintHost() = default;
    // The one-holder activity lock: true when it was free and is now held.
    virtual bool TryLockActivity() = 0;
    virtual int UnlockActivity() = 0;
    // Posts to the main window, or to its view (nothing when there is none).
    virtual BOOL PostToMainWnd(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
    virtual void PostToView(UINT msg, WPARAM wParam, LPARAM lParam) = 0;
};

} // namespace NMaint
