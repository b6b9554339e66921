// What the application shell asks of the maintenance: the scheduler thread with its message
// ring, the run dialog for a run that is due, and the runs that start by themselves. The
// maintenance implements it (CMaintServices) and the application installs it
// (CTvxAppCore::SetMaintServices); without it there is no scheduler thread and no run starts by
// itself.
#pragma once

#include "maintenance/maint_msg.h"
#include "maintenance/maint_thread.h"

#include <functional>

namespace NMaint
{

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
    // and whether that run ended with the status 3 "abgebrochen". False when the run was not
    // opened because another holder holds the central unit (the simulation window): it waits.
    virtual bool RunDueRun(int nRunId, HWND hOwner, int& nClosedRunId, bool& bAborted) = 0;
    // On ID_WRTN_LOAD_RUNS (lParam the thread's load request): reads the runs marked for
    // automatic start and hands them to the thread by value; the number of rows.
    virtual int LoadAutoStartRuns(LPARAM nRequest) = 0;
};

// The maintenance's own services over a CMaintThread.
class CMaintServices : public IMaintServices
{
  public:
    // The run dialog for a due run, modal over hOwner; it gives back the id and the status of
    // the run it held when it closed. The maintenance windows install it.
    using FRunDlg = std::function<void(HWND hOwner, int nRunId, int& nHeldRunId, int& nHeldStatus)>;

    explicit CMaintServices(IMaintHost* pHost = nullptr) : m_thread(pHost)
    {
    }
    void SetHost(IMaintHost* pHost)
    {
        m_thread.SetHost(pHost);
    }
    void SetRunDlg(FRunDlg runDlg)
    {
        m_runDlg = std::move(runDlg);
    }
    CMaintThread& Thread()
    {
        return m_thread;
    }

    BOOL ResetThread() override;
    void StartThread() override;
    void CloseThread() override;
    bool IsThreadRunning() const override;
    void PutMsg(const CMaintMsg& msg) override;
    // Without a run dialog nothing runs: the run counts as closed, not aborted.
    bool RunDueRun(int nRunId, HWND hOwner, int& nClosedRunId, bool& bAborted) override;
    // Without an open project, or when reading fails (written to "ErrorAct"), no rows.
    int LoadAutoStartRuns(LPARAM nRequest) override;

  private:
    CMaintThread m_thread;
    FRunDlg m_runDlg;
};

// The services the program installed (the application does so with
// CTvxAppCore::SetMaintServices); the run dialog sends its messages through them.
void InstallMaintServices(IMaintServices* pServices);
IMaintServices* GetMaintServices();
// Puts the message into the installed scheduler's ring (from the user-interface thread);
// nothing without one.
void SendToMaintThread(const CMaintMsg& msg);

} // namespace NMaint
