// One OS thread of the thread framework, shared by the CThread object it runs and, while it is
// parked, by the pool. It carries the gate at which the thread stops while it is suspended, the
// object it runs (the pool hands a parked thread its next object here) and its end.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace NAsb
{

class CThread;

class COsThread : public std::enable_shared_from_this<COsThread>
{
  public:
    using StartRoutine = void (*)(std::shared_ptr<COsThread>);

    // A thread for pCurrent, not yet running; with hold it stops at its first gate.
    COsThread(CThread* pCurrent, bool hold);
    // Joins the std::thread, or detaches it when the last owner is the thread itself.
    ~COsThread();
    COsThread(const COsThread&) = delete;
    COsThread& operator=(const COsThread&) = delete;

    // Starts the std::thread running routine(this); false when it cannot be created.
    bool Launch(StartRoutine routine);

    // The gate: Hold makes the thread stop at its next PassGate until Release.
    void Hold();
    void Release();
    void PassGate();

    CThread* GetCurrent();
    void SetCurrent(CThread* pThread);

    void SetEnded();
    bool IsEnded();
    // True when the routine has ended or ends within ms.
    bool WaitEnded(int ms);
    // Joins an ended thread (never the calling thread itself); Detach gives it up.
    void Join();
    void Detach();

    // The OS thread object of the calling thread, null outside framework threads.
    static COsThread* Current();
    bool IsCallingThread() const
    {
        return Current() == this;
    }

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bHold;
    bool m_bEnded = false;
    CThread* m_pCurrent;
    std::thread m_thread;
};

} // namespace NAsb
