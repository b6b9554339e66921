// A bounded ring of messages from any number of producer threads to one consumer thread.
#pragma once

#include "framework/sync.h"

#include <atomic>
#include <vector>

namespace NAsb
{

template <class TMsg> class CMsgRing
{
  public:
    // Holds up to capacity messages; the second number is accepted and not used.
    explicit CMsgRing(int capacity, int unused = 0);
    ~CMsgRing();
    CMsgRing(const CMsgRing&) = delete;
    CMsgRing& operator=(const CMsgRing&) = delete;

    // Appends a copy. While the ring is full the caller sleeps in 20 ms steps outside the lock.
    // False when the ring is closed, before or while waiting; the message is dropped then.
    bool Put(const TMsg& msg, int unused = 0);
    // Takes the oldest message, waiting up to ms (WAIT_NO_LIMIT: without limit). False on a
    // time-out, after Wake (once) and at once on a closed ring.
    bool Get(TMsg& out, int ms);
    // The waiting Get, or else the next one, returns false at once.
    void Wake();
    // Put and Get return false from now on; a waiting Get returns at once. Also run by the destructor.
    void Close();

  private:
    int Next(int index) const
    {
        return (index + 1) % m_nSlots;
    }

    std::atomic<bool> m_bWoken{false};
    std::atomic<bool> m_bClosed{false};
    int m_nWrite = 0;          // slot of the newest message
    int m_nRead = 0;           // slot before the oldest message; equal to m_nWrite when empty
    std::vector<TMsg> m_slots; // capacity + 1: one slot always stays free
    CSemaphore m_posted;
    CCritSec m_lock; // guards the indexes, the slots and the slot count
    int m_nSlots;
};

template <class TMsg>
CMsgRing<TMsg>::CMsgRing(int capacity, int /*unused*/)
    : m_slots(static_cast<std::size_t>(capacity > 0 ? capacity + 1 : 2)), m_nSlots(capacity > 0 ? capacity + 1 : 2)
{
}

template <class TMsg> CMsgRing<TMsg>::~CMsgRing()
{
    Close();
}

template <class TMsg> bool CMsgRing<TMsg>::Put(const TMsg& msg, int /*unused*/)
{
    CLock lock(m_lock);
    if (m_bClosed)
        return false;
    int next = Next(m_nWrite);
    while (next == m_nRead)
    {
        lock.Unlock();
        SleepMs(20);
        lock.Lock();
        if (m_bClosed)
            return false;
        next = Next(m_nWrite);
    }
    m_slots[static_cast<std::size_t>(next)] = msg;
    m_nWrite = next;
    lock.Unlock();
    m_posted.Post();
    return true;
}

template <class TMsg> bool CMsgRing<TMsg>::Get(TMsg& out, int ms)
{
    if (m_bClosed)
        return false;
    for (;;)
    {
        if (!m_posted.Wait(ms))
            return false;
        if (m_bClosed || m_bWoken)
        {
            m_bWoken = false;
            return false;
        }
        CLock lock(m_lock);
        if (m_bClosed)
            return false;
        if (m_nRead == m_nWrite)
            continue; // a post without a message: wait again
        // Copied under the lock, so Close cannot free the slots underneath.
        m_nRead = Next(m_nRead);
        out = m_slots[static_cast<std::size_t>(m_nRead)];
        const bool more = m_nRead != m_nWrite;
        lock.Unlock();
        if (more)
            m_posted.Post();
        return true;
    }
}

template <class TMsg> void CMsgRing<TMsg>::Wake()
{
    m_bWoken = true;
    m_posted.Post();
}

template <class TMsg> void CMsgRing<TMsg>::Close()
{
    if (m_bClosed.exchange(true))
        return;
    m_posted.Post();
    CLock lock(m_lock);
    std::vector<TMsg>().swap(m_slots);
    m_nSlots = 0;
}

} // namespace NAsb
