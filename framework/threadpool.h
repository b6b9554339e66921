// The one global pool of the thread framework. It keeps a registry of every CThread whose OS
// thread runs it, parks the OS thread of a pooled worker (eThreadPooled) when its Run ends and
// hands it to the next pooled Start, and at program exit brings every registered thread to an
// orderly end: auto-delete workers are stopped and deleted, parked OS threads are ended, other
// workers are left to their owners. The registry owns nothing: an auto-delete worker is deleted
// by its own thread, or at exit by the pool once it has ended; any other worker by its owner.
// The exit waits a limited time: a worker that does not end by then is written to the
// "ErrorAct" log and left running.
#pragma once

#include "framework/lockedptrs.h"
#include "framework/msgring.h"
#include "framework/sync.h"
#include "framework/thread.h"
#include "platform/base/wintypes.h"

#include <atomic>
#include <map>
#include <memory>

namespace NAsb
{

class COsThread;

class CThreadPool : public CThread
{
  public:
    struct CMsg
    {
        LONG nCode = 0;
        void* pData = nullptr;
    };
    // Message codes of the pool's loop.
    static constexpr LONG MSG_PARK = 1; // pData: the COsThread to park

    // A pooled OS thread, parked or handed over to a worker.
    struct CThreadPoolRec
    {
        std::shared_ptr<COsThread> hThread;
    };

    CThreadPool();
    // The shut-down: StopAll, WaitRegistryEmpty, then the pool's own thread is stopped and closed.
    ~CThreadPool() override;

    // Sets the stop request and closes the ring (once), then the base Stop.
    void Stop(int ms) override;
    // The pool's loop (after Start on the pool): parks the threads asked for by MSG_PARK.
    void Run() override;

    void Register(CThread* pThread);
    // True when the thread was registered; pFlags receives the flags it was registered with.
    bool Unregister(CThread* pThread, DWORD* pFlags = nullptr);
    // Unregisters, and deletes the object when it was registered with eThreadAutoDelete.
    void UnregisterAndDelete(CThread* pThread);
    // On the flags the thread was registered with; false for a thread not registered.
    bool HasThreadFlag(CThread* pThread, DWORD mask) const;
    bool IsAutoDeleteThread(CThread* pThread) const;
    bool IsShuttingDown() const;

    void PutMsg(LONG code, void* pData);
    // Hands a parked OS thread to the (pooled) worker; false when none is parked.
    bool Reuse(CThread* pThread);
    // Parks the OS thread whose worker's Run has ended: the worker is unregistered and released
    // (ended, without OS thread; an auto-delete worker is deleted), and the OS thread stops at its
    // gate until Reuse hands it the next worker. Called on that OS thread itself, or by the loop.
    // False at shut-down: the OS thread then ends instead.
    bool Park(COsThread* pOs);

    // Steps of the shut-down.
    void StopAll();
    void WaitRegistryEmpty();

    // True once the pool's shut-down is complete: a thread still ending then touches it no more.
    static bool HasEnded();

  private:
    class CStop;
    class CDelete;
    class CGiveUp;

    // CDelete passes over the registry until every entry is handled, at most about ms; what is
    // left then is logged and taken out of the registry without being deleted.
    void DeletePasses(int ms);

    CMsgRing<CMsg> m_ring;
    std::atomic<bool> m_bShuttingDown{false};
    CCritSec m_poolLock; // held while setting the shut-down flag and while parking
    CPtrVect<CThread> m_registry;
    std::map<const CThread*, DWORD> m_regFlags; // guarded by the registry's lock
    CShPtrList<CThreadPoolRec> m_parked;
    CShPtrMap<COsThread*, CThreadPoolRec> m_handedOver;
};

} // namespace NAsb

extern NAsb::CThreadPool g_threadPool;
