// The worker thread base of the thread framework. A derived worker overrides OnStart and DoStep
// (usually Reinit and Stop too); Start runs it on its own OS thread, whose run loop calls OnStart
// once and then DoStep until a stop is requested. Every running worker is registered with the
// global pool (threadpool.h), which can also park and reuse OS threads of pooled workers.
//
// On Linux the priority flags and the COM flag are accepted and change nothing.
//
// A derived worker whose loop uses its own members calls Terminate (stop and wait for the end) in
// its own destructor: by the time the base destructor ends the thread, those members are gone.
#pragma once

#include "framework/str.h"
#include "framework/sync.h"
#include "platform/base/wintypes.h"

#include <condition_variable>
#include <memory>

namespace NAsb
{

class COsThread;
class CThreadPool;

// Start flags; several may be combined.
enum EThreadFlag : DWORD
{
    eThreadPrioNormal = 0x01,
    eThreadSuspended = 0x02,  // the caller resumes the thread later (Resume, or Start with eThreadRestart)
    eThreadAutoDelete = 0x04, // the thread deletes the object when it ends; Close does not wait
    eThreadPrioHighest = 0x08,
    eThreadPrioAboveNormal = 0x10,
    eThreadPrioBelowNormal = 0x20,
    eThreadPrioIdle = 0x40,
    eThreadPooled = 0x80,   // take a parked OS thread from the pool; park it when Run ends
    eThreadRestart = 0x100, // Start on an object that still has its OS thread resumes it
    eThreadCom = 0x200,
};

enum EThreadState : int
{
    eThreadNew = 0,
    eThreadStarting = 2,
    eThreadRunning = 3,
    eThreadEnded = 4,
};

class CThread
{
  public:
    CThread();
    // Closes; a thread still running this object after that is stopped and waited for.
    virtual ~CThread();
    CThread(const CThread&) = delete;
    CThread& operator=(const CThread&) = delete;

    // Clears the stop request and the closed and stop-sent flags so the object can start again.
    virtual bool Reinit();
    // Once until Reinit: requests the stop (Stop(2000)) and waits up to 2000 ms for the thread to
    // be done with the object. False when it still runs then (also from a repeated Close); the
    // destructor then waits for it.
    virtual bool Close();
    // Requests the stop, resumes a suspended thread and signals the wake event; does not wait.
    virtual void Stop(int ms);
    // Called before the pool parks the OS thread of an object started with eThreadRestart.
    virtual void OnPark();
    // OnStart, then DoStep until the stop request; pauses at each turn when asked. A DoStep that
    // throws is logged ("ErrorAct", once while it keeps failing alike) and tried again after a
    // turn's wait (1000 ms, shorter when woken); an exception from OnStart ends the run.
    virtual void Run();
    virtual void OnStart();
    // One loop turn; the base waits up to 1000 ms on the wake event.
    virtual void DoStep();

    // Starts the OS thread (or resumes it, see eThreadRestart). Without a name the thread is
    // named "t" and a program-wide number. The last two numbers are accepted and not used.
    void Start(DWORD flags, const char* name = nullptr, LONG unused1 = 0, LONG unused2 = 0);
    // Asks the thread to suspend itself at its next loop turn; with wait, returns once it has.
    void Pause(bool wait);
    // Clears the pause request and lets a suspended thread go on.
    void Resume();
    // Suspends the thread at its next gate; called on the thread itself, returns after Resume.
    void Suspend();

    // ms > 0: waits on the wake event, true when the time ran out, false when woken.
    // ms = 0: signals the wake event, true. ms < 0: waits without limit, false when woken.
    bool WaitOrWake(int ms);
    // True when the thread is done with this object (it has ended, or a pooled thread has
    // parked) or is done within ms; true when there is no thread.
    bool WaitForExit(int ms);
    // There is no safe way to kill a thread (Win32's TerminateThread leaves locks held and data
    // half-written): this requests the stop and waits until the thread has ended.
    void Terminate();

    bool IsRunning() const;
    bool IsStopRequested() const;
    // True when the flag changed.
    bool SetStopFlag(bool on);
    void SetState(int state);
    int GetState() const;
    bool IsSuspended() const;
    bool IsPauseRequested() const;
    bool IsClosed() const;
    DWORD GetFlags() const;
    bool HasFlag(DWORD mask) const;
    bool IsAutoDelete() const;
    void SetAutoDelete(bool on);
    NLib::CStr GetName() const;
    void SetStopSent(bool on);
    void ResetWake();

  private:
    friend class CThreadPool;

    // The routine every OS thread of the framework runs.
    static void ThreadMain(std::shared_ptr<COsThread> os);
    // End of the routine for the object it ran last.
    static void EndOnThread(CThread* pThread);

    std::shared_ptr<COsThread> GetOsThread() const;
    // Under the lock: suspends when a pause is requested, unless a stop is requested too;
    // true when the loop is to test the stop request again.
    bool SuspendIfPauseRequested();
    // Stop that cannot be skipped: stop request on, resume, wake.
    void ForceStop();
    // A pooled thread is done with this object: no thread, ended. Last touch by that thread.
    void ReleaseOsThread();
    // Writes an exception that left OnStart or DoStep to the "ErrorAct" log.
    void LogFailure(const char* pszWhere, const NLib::CStr& strText) const;

    std::shared_ptr<COsThread> m_hThread; // the OS thread; null while there is none
    NLib::CStr m_strName;
    int m_nState = eThreadNew;
    DWORD m_dwFlags = 0;
    bool m_bStopRequested = false;
    bool m_bClosed = false;
    bool m_bStopSent = false;
    bool m_bSuspended = false;
    bool m_bPauseRequested = false;
    CEvent m_wake;
    mutable CCritSec m_lock;                       // guards every member above but the wake event
    mutable std::condition_variable_any m_changed; // state, suspended flag or OS thread changed
};

} // namespace NAsb
