#include "framework/thread.h"

#include "framework/excp.h"
#include "framework/logfile.h"
#include "framework/osthread.h"
#include "framework/threadpool.h"

#include <atomic>
#include <chrono>
#include <exception>

namespace NAsb
{
namespace
{
constexpr int kCloseWaitMs = 2000;
constexpr int kStepWaitMs = 1000;

std::atomic<int> g_nUnnamedThreads{0};
} // namespace

CThread::CThread() = default;

CThread::~CThread()
{
    Close();
    std::shared_ptr<COsThread> os = GetOsThread();
    if (!os || os->IsCallingThread())
        return;
    // Close gave up waiting: the thread must not go on running a destroyed object.
    ForceStop();
    WaitForExit(WAIT_NO_LIMIT);
    os->Join();
}

bool CThread::Reinit()
{
    CLock lock(m_lock);
    m_bStopRequested = false;
    m_bClosed = false;
    m_bStopSent = false;
    return true;
}

bool CThread::Close()
{
    {
        CLock lock(m_lock);
        if (m_bClosed)
        {
            // Nothing more until Reinit, but no success while the thread still runs this object.
            lock.Unlock();
            return WaitForExit(0);
        }
        m_bClosed = true;
        if (m_nState == eThreadNew && !m_hThread)
            return true;
    }
    Stop(kCloseWaitMs);
    std::shared_ptr<COsThread> os = GetOsThread();
    if (!os)
        return true;
    if (os->IsCallingThread() || IsAutoDelete())
    {
        // Nothing to wait for: the thread ends by itself (and deletes an auto-delete object).
        if (!HasFlag(eThreadPooled))
        {
            CLock lock(m_lock);
            if (m_hThread == os)
                m_hThread.reset();
        }
        return true;
    }
    if (!WaitForExit(kCloseWaitMs))
        return false;
    os->Join();
    CLock lock(m_lock);
    if (m_hThread == os)
        m_hThread.reset();
    return true;
}

void CThread::Stop(int /*ms*/)
{
    {
        CLock lock(m_lock);
        if (m_bStopSent)
            return;
        m_bStopRequested = true;
        m_bStopSent = true;
    }
    if (IsSuspended())
        Resume();
    m_wake.Set();
}

void CThread::ForceStop()
{
    SetStopFlag(true);
    if (IsSuspended())
        Resume();
    m_wake.Set();
}

void CThread::OnPark()
{
}

void CThread::Run()
{
    // eThreadCom: there is no COM to initialise on Linux.
    OnStart();
    NLib::CStr strLastFailure;
    while (!IsStopRequested())
    {
        if (SuspendIfPauseRequested())
            continue;
        if (COsThread* pOs = COsThread::Current())
            pOs->PassGate(); // stops here while suspended from another thread
        // A failed turn does not end the thread; it is written to the log once per run of like
        // failures, and the loop waits a turn's time (or until woken) before it tries again.
        NLib::CStr strFailure;
        try
        {
            DoStep();
            strLastFailure.Empty();
            continue;
        }
        catch (const NLib::CExcp& e)
        {
            strFailure = e.GetText();
        }
        catch (const std::exception& e)
        {
            strFailure = e.what();
        }
        catch (...)
        {
            strFailure = "unbekannte Ausnahme";
        }
        if (strFailure != strLastFailure)
            LogFailure("DoStep", strFailure);
        strLastFailure = strFailure;
        WaitOrWake(kStepWaitMs);
    }
}

void CThread::LogFailure(const char* pszWhere, const NLib::CStr& strText) const
{
    NLib::CStr line;
    line.Format("Thread %s: Ausnahme in %s: %s", static_cast<const char*>(GetName()), pszWhere,
                static_cast<const char*>(strText));
    g_logErrorAct.Write(line);
}

void CThread::OnStart()
{
}

void CThread::DoStep()
{
    WaitOrWake(kStepWaitMs);
}

void CThread::Start(DWORD flags, const char* name, LONG /*unused1*/, LONG /*unused2*/)
{
    CLock lock(m_lock);
    m_dwFlags = flags;
    m_strName = name;
    if (m_hThread)
    {
        if (flags & eThreadRestart)
        {
            m_nState = eThreadStarting;
            m_changed.notify_all();
            lock.Unlock();
            Resume();
        }
        return;
    }
    if (m_strName.IsEmpty())
        m_strName = NLib::CStr("t") + NLib::CStr(++g_nUnnamedThreads, "%d");
    const bool suspended = (flags & eThreadSuspended) != 0;
    // The priority flags have no effect on Linux: every thread keeps the default priority.

    if (flags & eThreadPooled)
    {
        lock.Unlock();
        if (!g_threadPool.Reuse(this))
        {
            auto os = std::make_shared<COsThread>(this, true);
            lock.Lock();
            m_hThread = os;
            m_bSuspended = true;
            lock.Unlock();
            if (!os->Launch(&ThreadMain))
            {
                lock.Lock();
                m_hThread.reset();
                m_bSuspended = false;
                return;
            }
        }
        if (!suspended)
        {
            SetState(eThreadStarting);
            Resume();
        }
        return;
    }

    auto os = std::make_shared<COsThread>(this, suspended);
    m_hThread = os;
    m_bSuspended = suspended;
    m_nState = eThreadStarting;
    m_changed.notify_all();
    lock.Unlock();
    if (!os->Launch(&ThreadMain))
    {
        lock.Lock();
        if (m_hThread == os)
            m_hThread.reset();
        m_bSuspended = false;
    }
}

void CThread::ThreadMain(std::shared_ptr<COsThread> os)
{
    os->PassGate();
    CThread* pThread = os->GetCurrent();
    if (pThread)
        g_threadPool.Register(pThread);
    while (pThread && !g_threadPool.IsShuttingDown())
    {
        pThread->SetState(eThreadRunning);
        // An exception from OnStart ends the run like a normal end.
        try
        {
            pThread->Run();
        }
        catch (const NLib::CExcp& e)
        {
            pThread->LogFailure("Run", e.GetText());
        }
        catch (const std::exception& e)
        {
            pThread->LogFailure("Run", e.what());
        }
        catch (...)
        {
            pThread->LogFailure("Run", "unbekannte Ausnahme");
        }
        if (CThreadPool::HasEnded())
        {
            // The program has gone past the pool's end and gave this worker up.
            os->SetEnded();
            return;
        }
        if (!g_threadPool.HasThreadFlag(pThread, eThreadPooled) || !g_threadPool.Park(os.get()))
            break;
        os->PassGate(); // parked until the pool hands over the next worker or ends the thread
        pThread = os->GetCurrent();
    }
    if (pThread)
        EndOnThread(pThread);
    os->SetEnded();
}

void CThread::EndOnThread(CThread* pThread)
{
    // At shut-down the pool's passes take the registry entry (and delete an auto-delete object).
    if (!g_threadPool.IsShuttingDown())
    {
        DWORD flags = 0;
        if (g_threadPool.Unregister(pThread, &flags) && (flags & eThreadAutoDelete))
        {
            pThread->SetStopFlag(true);
            pThread->SetState(eThreadEnded);
            delete pThread;
            return;
        }
    }
    // The last touch: from here on the owner may delete the object.
    pThread->SetState(eThreadEnded);
}

void CThread::Pause(bool wait)
{
    {
        CLock lock(m_lock);
        if (m_bSuspended)
            return;
        m_bPauseRequested = true;
    }
    m_wake.Set();
    if (!wait)
        return;
    std::unique_lock<CCritSec> lock(m_lock);
    if (m_hThread && m_hThread->IsCallingThread())
        return;
    WaitLocked(m_changed, lock, WAIT_NO_LIMIT,
               [this] { return m_bSuspended || m_nState == eThreadEnded || !m_hThread; });
}

bool CThread::SuspendIfPauseRequested()
{
    std::shared_ptr<COsThread> os;
    {
        CLock lock(m_lock);
        if (!m_bPauseRequested || !m_hThread || !m_hThread->IsCallingThread())
            return false;
        // A stop that came after the loop's test wins: Stop resumes only a thread that has
        // suspended by the time it looks.
        if (m_bStopRequested)
            return true;
        os = m_hThread;
        m_bSuspended = true;
        os->Hold(); // under the lock, so a Resume in between cannot be lost
        m_changed.notify_all();
    }
    os->PassGate();
    return true;
}

void CThread::Resume()
{
    CLock lock(m_lock);
    m_bPauseRequested = false;
    if (m_bSuspended)
    {
        if (m_hThread)
            m_hThread->Release();
        m_bSuspended = false;
        m_changed.notify_all();
    }
}

void CThread::Suspend()
{
    std::shared_ptr<COsThread> os;
    {
        CLock lock(m_lock);
        if (m_bSuspended || !m_hThread)
            return;
        m_bSuspended = true;
        os = m_hThread;
        os->Hold();
        m_changed.notify_all();
    }
    if (os->IsCallingThread())
        os->PassGate();
}

bool CThread::WaitOrWake(int ms)
{
    if (ms == 0)
    {
        m_wake.Set();
        return true;
    }
    return !m_wake.Wait(ms);
}

bool CThread::WaitForExit(int ms)
{
    std::unique_lock<CCritSec> lock(m_lock);
    const std::shared_ptr<COsThread> os = m_hThread;
    if (!os)
        return true;
    if (os->IsCallingThread())
        return false;
    if (m_dwFlags & eThreadPooled)
    {
        // A pooled OS thread goes on after this worker: wait until it has let the worker go.
        return WaitLocked(m_changed, lock, ms, [&] { return m_hThread != os || m_nState == eThreadEnded; });
    }
    lock.unlock();
    return os->WaitEnded(ms);
}

void CThread::Terminate()
{
    Stop(0);
    ForceStop();
    WaitForExit(WAIT_NO_LIMIT);
}

bool CThread::IsRunning() const
{
    CLock lock(m_lock);
    return m_nState == eThreadRunning;
}

bool CThread::IsStopRequested() const
{
    CLock lock(m_lock);
    return m_bStopRequested;
}

bool CThread::SetStopFlag(bool on)
{
    CLock lock(m_lock);
    const bool changed = m_bStopRequested != on;
    m_bStopRequested = on;
    return changed;
}

void CThread::SetState(int state)
{
    CLock lock(m_lock);
    m_nState = state;
    m_changed.notify_all();
}

int CThread::GetState() const
{
    CLock lock(m_lock);
    return m_nState;
}

bool CThread::IsSuspended() const
{
    CLock lock(m_lock);
    return m_bSuspended;
}

bool CThread::IsPauseRequested() const
{
    CLock lock(m_lock);
    return m_bPauseRequested;
}

bool CThread::IsClosed() const
{
    CLock lock(m_lock);
    return m_bClosed;
}

DWORD CThread::GetFlags() const
{
    CLock lock(m_lock);
    return m_dwFlags;
}

bool CThread::HasFlag(DWORD mask) const
{
    return (GetFlags() & mask) != 0;
}

bool CThread::IsAutoDelete() const
{
    return HasFlag(eThreadAutoDelete);
}

void CThread::SetAutoDelete(bool on)
{
    CLock lock(m_lock);
    if (on)
        m_dwFlags |= eThreadAutoDelete;
    else
        m_dwFlags &= ~static_cast<DWORD>(eThreadAutoDelete);
}

NLib::CStr CThread::GetName() const
{
    CLock lock(m_lock);
    return m_strName;
}

void CThread::SetStopSent(bool on)
{
    CLock lock(m_lock);
    m_bStopSent = on;
}

void CThread::ResetWake()
{
    m_wake.Reset();
}

std::shared_ptr<COsThread> CThread::GetOsThread() const
{
    CLock lock(m_lock);
    return m_hThread;
}

void CThread::ReleaseOsThread()
{
    CLock lock(m_lock);
    m_hThread.reset();
    m_bSuspended = false;
    m_nState = eThreadEnded;
    m_changed.notify_all();
}

} // namespace NAsb
