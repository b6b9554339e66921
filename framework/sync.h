// Synchronisation objects of the thread framework: a critical section with its scoped lock, an
// interlocked counter, an auto-reset event and a counting semaphore built on that event.
#pragma once

#include "platform/base/wintypes.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace NAsb
{

// Waits take milliseconds; a negative time waits without limit.
constexpr int WAIT_NO_LIMIT = -1;

// A critical section, re-entrant for the thread that holds it. lock()/unlock() let it serve
// std::unique_lock and std::condition_variable_any.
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

  private:
    std::recursive_mutex m_mutex;
};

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
