// The maintenance scheduler thread: it keeps a table of the runs that start by themselves,
// wakes at least once a second and, when a run is due and the application's activity lock is
// free, takes the lock and asks the main window to open the run dialog. It only keeps its table
// and exchanges messages: it posts WM_COMMAND messages to the windows and takes small messages
// from a ring of 100. The database and the central unit stay on the user-interface thread: the
// runs come from there by value (HandOverRuns), never as a table both threads touch.
#pragma once

#include "framework/msgring.h"
#include "framework/sync.h"
#include "framework/thread.h"
#include "maintenance/maint_msg.h"
#include "maintenance/wrtn_mngr.h"

class CMaintThread : public NAsb::CThread
{
  public:
    // An entry of the table: its state, due date and run id.
    using CRun = CWrtnAutoRun;
    enum ERunState
    {
        eRunWaiting = 0,
        eRunOpened = 1,  // the run dialog was asked for
        eRunStarted = 2, // the dialog was told to start the run
        eRunDone = 3,
        eRunFailed = 4,    // aborted or failed
        eRunUnreached = 5, // its run could not reach the unit: tried again once the link is up
    };
    static constexpr int RING_SIZE = 100;
    static constexpr int STEP_WAIT_MS = 1000;
    static constexpr int START_WAIT_MS = 3000;
    static constexpr int LOAD_WAITS = 5;

    // pHost: the application's side (set before Start).
    explicit CMaintThread(NMaint::IMaintHost* pHost = nullptr);
    ~CMaintThread() override;

    void SetHost(NMaint::IMaintHost* pHost)
    {
        m_pHost = pHost;
    }
    // Ready to start (again): an empty table, no run active. TRUE.
    BOOL Reset();
    bool Reinit() override;
    // Requests the stop and wakes every wait of the thread; does not wait.
    void Stop(int ms) override;
    // Waits up to 3 s (a stop ends the wait), then loads the runs.
    void OnStart() override;
    // Takes at most one message (waiting at most 1 s), then looks for a due run.
    void DoStep() override;

    // Any thread: puts the message into the ring, waiting in 20 ms steps while it is full;
    // false when the ring is closed.
    bool PutMsg(const NMaint::CMaintMsg& msg);
    // The user-interface thread, on ID_WRTN_LOAD_RUNS: the rows for that load request (its
    // lParam). The thread takes them when eMaintMsgRunsLoaded arrives; rows of an older request
    // are dropped.
    void HandOverRuns(LPARAM nRequest, CWrtnAutoRunTable rows);

  private:
    void LoadRuns();
    // Takes the rows handed over for the current load request; false when there are none.
    bool TakeHandedOver();
    // One message; true when it asks for the runs to be loaded again.
    bool Dispatch(const NMaint::CMaintMsg& msg);
    void Schedule();
    void OnQueryDone(const NMaint::CMaintMsg& msg);
    void OnRunIdle(const NMaint::CMaintMsg& msg);
    void OnRunClosed(const NMaint::CMaintMsg& msg);
    // The entry of the active run; nullptr when none is active.
    CRun* ActiveRun();

    // Whether an entry may be opened now.
    bool IsReady(const CRun& run) const;

    NMaint::IMaintHost* m_pHost = nullptr;
    bool m_bLinkUp = false; // as the application last told
    // The thread's own: the table, the active run (0 none), whether it holds the activity lock,
    // the number of the last load request.
    CWrtnAutoRunTable m_runs;
    int m_nActive = 0;
    bool m_bLocked = false;
    LPARAM m_nLoadRequest = 0;
    NAsb::CMsgRing<NMaint::CMaintMsg> m_ring{RING_SIZE};
    // Rows handed over by the user-interface thread, guarded by m_handLock.
    NAsb::CCritSec m_handLock;
    LPARAM m_nHandRequest = 0;
    CWrtnAutoRunTable m_handed;
    bool m_bHanded = false;
};
