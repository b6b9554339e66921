// Synchronisation objects of the thread framework: a critical section with its scoped lock, an
// interlocked counter, an auto-reset event and a counting semaphore built on that event.
#pragma once

#include "platform/base/wintypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace NAsb
{

// Waits take milliseconds; a negative time waits without limit.
constexpr int WAIT_NO_LIMIT = -1;

// Writes the refusal of a wait under a section held more than once.
void RefuseNestedWait();

// A critical section, re-entrant for the thread that holds it. lock()/unlock() let it serve
// std::unique_lock; condition variables wait on it through WaitLocked.
class CCritSec
{
  public:
    CCritSec() = default;
    CCritSec(const CCritSec&) = delete;
    CCritSec& operator=(const CCritSec&) = delete;

    void Enter();
    void Leave();

    void lock()
    {
        Enter();
    }
    void unlock()
    {
        Leave();
    }

    // How many times the calling thread holds the section (0: not at all).
    int HeldByCaller() const;

  private:
    std::recursive_mutex m_mutex;
    std::atomic<std::thread::id> m_owner{};
    int m_nDepth = 0; // changed only by the holder
};

// Waits on cv until pred() holds or ms pass (WAIT_NO_LIMIT: no limit); true when pred() holds.
// The caller holds the section once, through lock. A wait by a caller who holds it more than
// once could never let the section go to the thread it waits for: it is refused (written to the
// "ErrorAct" log) and answers pred() at once.
template <class Pred>
bool WaitLocked(std::condition_variable_any& cv, std::unique_lock<CCritSec>& lock, int ms, Pred pred)
{
    if (lock.mutex()->HeldByCaller() > 1)
    {
        RefuseNestedWait();
        return pred();
    }
    if (ms < 0)
    {
        cv.wait(lock, pred);
        return true;
    }
    return cv.wait_for(lock, std::chrono::milliseconds(ms), pred);
}

// Enters the section on construction and leaves it on destruction; Unlock and Lock in between
// leave and re-enter it, each at most once in a row.
class CLock
{
  public:
    explicit CLock(CCritSec& section);
    ~CLock();
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

    void Unlock();
    void Lock();

  private:
    CCritSec* m_pSection;
    bool m_bReleased = false;
};

class CAtomicLong
{
  public:
    // Both give the new value.
    LONG Increment();
    LONG Decrement();
    LONG Get() const;

  private:
    std::atomic<LONG> m_nValue{0};
};

// Auto-reset event, created non-signalled: a successful Wait resets it.
class CEvent
{
  public:
    CEvent() = default;
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Set();
    void Reset();
    // True only when the event was signalled within ms.
    bool Wait(int ms);

  private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bSignalled = false;
};

// Counts posts; Wait takes one. The event only wakes waiters, the count decides.
class CSemaphore
{
  public:
    void Post();
    // True when a post was taken within ms (a wake-up without a post waits the full time again).
    bool Wait(int ms);
    LONG GetCount() const;

  private:
    CEvent m_event;
    CAtomicLong m_count;
};

// Sleeps the calling thread (real time).
void SleepMs(int ms);

} // namespace NAsb
