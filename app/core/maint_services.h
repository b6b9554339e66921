// What the application shell asks of the maintenance: the scheduler thread with its message
// ring, the run dialog for a run that is due, and the table of runs that start by themselves.
// The maintenance implements it and the application installs it (CTvxAppCore::SetMaintServices);
// without it there is no scheduler thread and no run starts by itself.
#pragma once

#include "platform/base/wintypes.h"

namespace NMaint
{

// The messages the application sends to the scheduler thread.
enum EMaintMsg
{
    eMaintMsgRunClosed = 3, // nId the run, nParam 2 when it was aborted, else 1
    eMaintMsgReload = 4,    // the runs were changed
    eMaintMsgRunsLoaded = 5,
    eMaintMsgStop = 6, // the main window is closing
};

struct CMaintMsg
{
    int nType = 0;
    int nId = 0;
    HWND hWnd = nullptr;
    int nParam = 0;
};

// The commands the scheduler thread posts: a run is due (lParam its id, to the main frame),
// fill the thread's run table (lParam the table, to the main frame), the next planned date
// (lParam seconds since 1970, 0 none, to the main view).
inline constexpr UINT ID_WRTN_RUN_DUE = 110;
inline constexpr UINT ID_WRTN_LOAD_RUNS = 112;
inline constexpr UINT ID_WRTN_NEXT_DATE = 113;

class IMaintServices
{
  public:
    virtual ~IMaintServices() = default;

    // The scheduler thread: made ready (FALSE fails the start-up), started, closed (stop
    // request, then a wait of up to 2 s), and whether it still runs.
    virtual BOOL ResetThread() = 0;
    virtual void StartThread() = 0;
    virtual void CloseThread() = 0;
    virtual bool IsThreadRunning() const = 0;
    // Puts the message into the thread's ring; waits while the ring is full.
    virtual void PutMsg(const CMaintMsg& msg) = 0;

    // The run dialog in run mode for a due run, modal over hOwner; the id of the run it held
    // and whether that run ended with the status 3 "abgebrochen".
    virtual void RunDueRun(int nRunId, HWND hOwner, int& nClosedRunId, bool& bAborted) = 0;
    // Fills the thread's run table (lParam of ID_WRTN_LOAD_RUNS) with the runs marked for
    // automatic start; the number of rows.
    virtual int LoadAutoStartRuns(LPARAM table) = 0;
};

} // namespace NMaint
