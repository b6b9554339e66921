#include "framework/threadpool.h"

#include "framework/logfile.h"
#include "framework/osthread.h"

NAsb::CThreadPool g_threadPool;

namespace
{
// Constant-initialised and without a destructor: readable while the program's objects go.
std::atomic<bool> g_bPoolEnded{false};
} // namespace

namespace NAsb
{
namespace
{
constexpr int kRingCapacity = 100;
constexpr int kParkedEndWaitMs = 2000;
constexpr int kDeletePassWaitMs = 10;
constexpr int kDeletePassesMs = 2000;
constexpr int kRegistryWaitRounds = 50;
constexpr int kRegistryWaitMs = 100;
constexpr int kStopAllWaitMs = 1000;
constexpr int kCloseWaitMs = 2000;
} // namespace

// Stops every auto-delete worker; the others are left to their owners.
class CThreadPool::CStop : public CForEach<CThread>
{
  public:
    explicit CStop(CThreadPool& pool) : m_pool(pool)
    {
    }
    bool operator()(CThread* pThread) override
    {
        if (m_pool.IsAutoDeleteThread(pThread))
            pThread->Stop(kStopAllWaitMs);
        return true;
    }

  private:
    CThreadPool& m_pool;
};

// Takes every entry out of the registry: an auto-delete worker once it has ended (and deletes
// it), any other worker at once (its owner deletes it).
class CThreadPool::CDelete : public CForEach<CThread>
{
  public:
    explicit CDelete(CThreadPool& pool) : m_pool(pool)
    {
    }
    bool operator()(CThread* pThread) override
    {
        const bool autoDelete = m_pool.IsAutoDeleteThread(pThread);
        if (autoDelete && pThread->GetState() != eThreadEnded)
        {
            m_bAllHandled = false;
            return true;
        }
        m_pool.m_registry.RemoveNoLock(pThread);
        m_pool.m_regFlags.erase(pThread);
        if (autoDelete)
            delete pThread;
        return true;
    }
    bool AllHandled() const
    {
        return m_bAllHandled;
    }

  private:
    CThreadPool& m_pool;
    bool m_bAllHandled = true;
};

// Takes the workers that did not end in time out of the registry and logs them; they are not
// deleted, their threads may still use them.
class CThreadPool::CGiveUp : public CForEach<CThread>
{
  public:
    explicit CGiveUp(CThreadPool& pool) : m_pool(pool)
    {
    }
    bool operator()(CThread* pThread) override
    {
        NLib::CStr line;
        line.Format("Programmende: Thread %s ist nicht beendet und wird nicht mehr abgewartet",
                    static_cast<const char*>(pThread->GetName()));
        g_logErrorAct.Write(line);
        m_pool.m_registry.RemoveNoLock(pThread);
        m_pool.m_regFlags.erase(pThread);
        return true;
    }

  private:
    CThreadPool& m_pool;
};

CThreadPool::CThreadPool() : m_ring(kRingCapacity), m_registry(false), m_parked(true), m_handedOver(true)
{
}

CThreadPool::~CThreadPool()
{
    StopAll();
    WaitRegistryEmpty();
    Stop(kCloseWaitMs);
    // The pool's own thread (when it was started) uses the members: end it before they go.
    Close();
    // Workers that registered during the shut-down.
    DeletePasses(kDeletePassWaitMs);
    if (this == &g_threadPool)
        g_bPoolEnded = true;
}

bool CThreadPool::HasEnded()
{
    return g_bPoolEnded;
}

void CThreadPool::Stop(int ms)
{
    if (SetStopFlag(true))
        m_ring.Close();
    CThread::Stop(ms);
}

void CThreadPool::Run()
{
    while (!IsStopRequested())
    {
        CMsg msg;
        if (!m_ring.Get(msg, WAIT_NO_LIMIT))
            continue;
        if (msg.nCode == MSG_PARK && msg.pData)
            Park(static_cast<COsThread*>(msg.pData));
    }
}

void CThreadPool::Register(CThread* pThread)
{
    CLock lock(m_registry.GetLock());
    m_registry.Add(pThread);
    m_regFlags[pThread] = pThread->GetFlags();
}

bool CThreadPool::Unregister(CThread* pThread, DWORD* pFlags)
{
    CLock lock(m_registry.GetLock());
    if (!m_registry.Remove(pThread))
        return false;
    const auto it = m_regFlags.find(pThread);
    if (it != m_regFlags.end())
    {
        if (pFlags)
            *pFlags = it->second;
        m_regFlags.erase(it);
    }
    return true;
}

void CThreadPool::UnregisterAndDelete(CThread* pThread)
{
    DWORD flags = 0;
    if (Unregister(pThread, &flags) && (flags & eThreadAutoDelete))
        delete pThread;
}

bool CThreadPool::HasThreadFlag(CThread* pThread, DWORD mask) const
{
    CLock lock(m_registry.GetLock());
    const auto it = m_regFlags.find(pThread);
    return it != m_regFlags.end() && (it->second & mask) != 0;
}

bool CThreadPool::IsAutoDeleteThread(CThread* pThread) const
{
    return HasThreadFlag(pThread, eThreadAutoDelete);
}

bool CThreadPool::IsShuttingDown() const
{
    return m_bShuttingDown;
}

void CThreadPool::PutMsg(LONG code, void* pData)
{
    m_ring.Put(CMsg{code, pData});
}

bool CThreadPool::Reuse(CThread* pThread)
{
    if (IsShuttingDown())
        return false;
    CThreadPoolRec* pRec = m_parked.PopFront();
    if (!pRec)
        return false;
    Register(pThread);
    {
        CLock lock(pThread->m_lock);
        pThread->m_hThread = pRec->hThread;
        pThread->m_bSuspended = true; // the OS thread waits at its gate for the Resume of Start
        pThread->m_changed.notify_all();
    }
    pRec->hThread->SetCurrent(pThread);
    m_handedOver.Insert(pRec->hThread.get(), pRec);
    return true;
}

bool CThreadPool::Park(COsThread* pOs)
{
    CLock poolLock(m_poolLock);
    if (IsShuttingDown())
        return false;
    CThread* pDone = pOs->GetCurrent();
    if (!pDone)
        return false;
    // Held once; the OS thread stops at its gate when it comes there, unless Reuse and the
    // Resume of the next Start have released it by then.
    pOs->Hold();
    if (pDone->HasFlag(eThreadRestart))
        pDone->OnPark();
    pOs->SetCurrent(nullptr);
    DWORD flags = 0;
    const bool registered = Unregister(pDone, &flags);
    CThreadPoolRec* pRec = m_handedOver.Remove(pOs);
    if (!pRec)
        pRec = new CThreadPoolRec{pOs->shared_from_this()};
    m_parked.PushBack(pRec);
    // The last touch of a worker that its owner may delete from here on.
    pDone->ReleaseOsThread();
    if (registered && (flags & eThreadAutoDelete))
        delete pDone;
    return true;
}

void CThreadPool::StopAll()
{
    {
        CLock lock(m_poolLock);
        m_bShuttingDown = true;
    }
    CStop stop(*this);
    m_registry.ForEach(stop);
    while (CThreadPoolRec* pRec = m_parked.PopFront())
    {
        // A parked OS thread resumed without a worker ends at once.
        std::shared_ptr<COsThread> os = pRec->hThread;
        delete pRec;
        os->SetCurrent(nullptr);
        os->Release();
        if (os->WaitEnded(kParkedEndWaitMs))
            os->Join();
        else
            os->Detach();
    }
    DeletePasses(kDeletePassesMs);
}

void CThreadPool::DeletePasses(int ms)
{
    for (int waited = 0;; waited += kDeletePassWaitMs)
    {
        CDelete pass(*this);
        m_registry.ForEach(pass);
        if (pass.AllHandled())
            return;
        if (waited >= ms)
            break;
        WaitOrWake(kDeletePassWaitMs);
    }
    CGiveUp giveUp(*this);
    m_registry.ForEach(giveUp);
}

void CThreadPool::WaitRegistryEmpty()
{
    for (int i = 0; i < kRegistryWaitRounds && m_registry.GetCount() > 0; ++i)
        WaitOrWake(kRegistryWaitMs);
}

} // namespace NAsb
