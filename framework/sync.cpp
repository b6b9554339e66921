/*
 * Implements the framework's synchronisation objects over the standard library. The critical
 * section records its owner and depth for WaitLocked's nested-hold check, and CLock pairs Enter
 * with Leave through a flag. The semaphore counts posts atomically and uses an auto-reset event
 * only to wake waiters.
 */
#include "framework/sync.h"

#include "framework/logfile.h"

#include <chrono>
#include <thread>

namespace NAsb
{

void CCritSec::Enter()
{
    m_mutex.lock();
    // Only the first entry records the owner; nested entries just deepen the count HeldByCaller
    // reports.
    if (m_nDepth++ == 0)
        m_owner.store(std::this_thread::get_id());
}

void CCritSec::Leave()
{
    // The owner is cleared before the mutex is released, so the clearing cannot overwrite the id
    // of the next thread to enter.
    if (--m_nDepth == 0)
        m_owner.store(std::thread::id());
    m_mutex.unlock();
}

int CCritSec::HeldByCaller() const
{
    // The depth is read only when the caller is the owner, since other threads change it while
    // they hold the section.
    return m_owner.load() == std::this_thread::get_id() ? m_nDepth : 0;
}

void RefuseNestedWait()
{
    g_logErrorAct.Write("Warten unter einer mehrfach gehaltenen Sperre abgewiesen");
}

CLock::CLock(CCritSec& section) : m_pSection(&section)
{
    m_pSection->Enter();
}

CLock::~CLock()
{
    Unlock();
}

void CLock::Unlock()
{
    if (!m_bReleased)
    {
        m_pSection->Leave();
        m_bReleased = true;
    }
}

void CLock::Lock()
{
    if (m_bReleased)
    {
        m_pSection->Enter();
        m_bReleased = false;
    }
}

LONG CAtomicLong::Increment()
{
    return ++m_nValue;
}

LONG CAtomicLong::Decrement()
{
    return --m_nValue;
}

LONG CAtomicLong::Get() const
{
    return m_nValue.load();
}

void CEvent::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSignalled = true;
    m_cv.notify_one();
}

void CEvent::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSignalled = false;
}

bool CEvent::Wait(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto signalled = [this] { return m_bSignalled; };
    if (ms < 0)
        m_cv.wait(lock, signalled);
    else if (!m_cv.wait_for(lock, std::chrono::milliseconds(ms), signalled))
        return false;
    m_bSignalled = false;
    return true;
}

void CSemaphore::Post()
{
    m_count.Increment();
    m_event.Set();
}

bool CSemaphore::Wait(int ms)
{
    for (;;)
    {
        if (!m_event.Wait(ms))
            return false;
        // Two posts give a count of 2 but a single signal: the first waiter drops the count to 1
        // and signals again, and the second drops it to 0.
        const LONG left = m_count.Decrement();
        if (left > 0)
        {
            m_event.Set(); // more posts are there for the next waiter
            return true;
        }
        if (left == 0)
            return true;
        m_count.Increment(); // woken without a post: wait again
    }
}

LONG CSemaphore::GetCount() const
{
    return m_count.Get();
}

void SleepMs(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace NAsb
