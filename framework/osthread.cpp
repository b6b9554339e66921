/*
 * COsThread wraps std::thread with one mutex and one condition variable, which wakes both the gate
 * and whoever waits for the end. The new thread holds a shared_ptr to its object for the whole
 * routine and records the object for Current. The routine has to call SetEnded itself, because
 * WaitEnded and Join go by that flag and not by the thread's exit.
 */
#include "framework/osthread.h"

#include <chrono>
#include <system_error>

namespace NAsb
{
namespace
{
// Set by the launched thread itself, so each framework thread sees its own object and any other
// thread sees null.
thread_local COsThread* t_pCurrentOsThread = nullptr;
} // namespace

COsThread::COsThread(CThread* pCurrent, bool hold) : m_bHold(hold), m_pCurrent(pCurrent)
{
}

COsThread::~COsThread()
{
    if (!m_thread.joinable())
        return;
    // Joining from the thread itself would fail with a deadlock error, so the thread is detached
    // instead.
    if (m_thread.get_id() == std::this_thread::get_id())
        m_thread.detach();
    else
        m_thread.join();
}

bool COsThread::Launch(StartRoutine routine)
{
    // shared_from_this needs the object to be held by a shared_ptr already.
    std::shared_ptr<COsThread> self = shared_from_this();
    std::lock_guard<std::mutex> lock(m_mutex);
    try
    {
        m_thread = std::thread([self, routine] {
            t_pCurrentOsThread = self.get();
            routine(self);
        });
    }
    catch (const std::system_error&)
    {
        return false;
    }
    return true;
}

void COsThread::Hold()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bHold = true;
}

void COsThread::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bHold = false;
    m_cv.notify_all();
}

void COsThread::PassGate()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked again after every wake-up, so the notify sent by SetEnded does not
    // open the gate.
    m_cv.wait(lock, [this] { return !m_bHold; });
}

CThread* COsThread::GetCurrent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pCurrent;
}

void COsThread::SetCurrent(CThread* pThread)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pCurrent = pThread;
}

void COsThread::SetEnded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bEnded = true;
    m_cv.notify_all();
}

bool COsThread::IsEnded()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bEnded;
}

bool COsThread::WaitEnded(int ms)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const auto ended = [this] { return m_bEnded; };
    // A negative ms waits without limit. wait_for returns the predicate's value, so an end that
    // comes right at the time-out still gives true.
    if (ms < 0)
    {
        m_cv.wait(lock, ended);
        return true;
    }
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), ended);
}

void COsThread::Join()
{
    std::thread thread;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bEnded || !m_thread.joinable() || m_thread.get_id() == std::this_thread::get_id())
            return;
        // The thread is joined outside the lock, so other calls on this object are not held up
        // meanwhile, and a second Join finds nothing left to join.
        thread = std::move(m_thread);
    }
    thread.join();
}

void COsThread::Detach()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_thread.joinable())
        m_thread.detach();
}

COsThread* COsThread::Current()
{
    return t_pCurrentOsThread;
}

} // namespace NAsb
