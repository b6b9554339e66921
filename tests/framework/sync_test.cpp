/*
 * Tests the locking primitives. CLock's Unlock and Lock each act only once over a CCritSec, CEvent
 * resets after a successful wait, and CSemaphore gives one pass per Post and wakes every waiter
 * that has one. WaitLocked refuses to wait when the caller holds the section twice. Whether the
 * section is free is probed from another thread with EnterElsewhere, and short wait_for timeouts
 * show whether that thread is blocked.
 */
#include "framework/sync.h"

#include <condition_variable>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

using namespace std::chrono_literals;

namespace
{

// Enters and leaves the section on another thread; ready once it got in.
std::future<void> EnterElsewhere(NAsb::CCritSec& section)
{
    // The future becomes ready only after Enter succeeds, so a ready future means the section was
    // free.
    return std::async(std::launch::async, [&section] {
        section.Enter();
        section.Leave();
    });
}

} // namespace

TEST(AsbSync, ScopedLockUnlocksAndRelocks)
{
    NAsb::CCritSec section;
    std::future<void> blocked;
    {
        NAsb::CLock lock(section);
        lock.Unlock();
        // A second Unlock must do nothing more than the first.
        lock.Unlock();
        EXPECT_EQ(EnterElsewhere(section).wait_for(5s), std::future_status::ready) << "Unlock left the section";

        lock.Lock();
        lock.Lock(); // entered once only: the destructor's single leave must free the section
        blocked = EnterElsewhere(section);
        // Still pending after 50 ms shows the other thread is blocked, so the lock really holds
        // the section again.
        EXPECT_EQ(blocked.wait_for(50ms), std::future_status::timeout) << "Lock re-entered the section";
    }
    EXPECT_EQ(blocked.wait_for(5s), std::future_status::ready) << "the destructor left the section";
}

TEST(AsbSync, EventIsAutoReset)
{
    NAsb::CEvent event;
    EXPECT_FALSE(event.Wait(0));
    event.Set();
    EXPECT_TRUE(event.Wait(0));
    EXPECT_FALSE(event.Wait(0)) << "a successful wait resets the event";
    event.Set();
    // Reset clears a Set that no wait has consumed yet.
    event.Reset();
    EXPECT_FALSE(event.Wait(0));
}

TEST(AsbSync, SemaphoreHandsOutOnePassPerPost)
{
    NAsb::CSemaphore semaphore;
    semaphore.Post();
    semaphore.Post();
    // GetCount reports the posts not yet taken.
    EXPECT_EQ(semaphore.GetCount(), 2);
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_TRUE(semaphore.Wait(0));
    EXPECT_FALSE(semaphore.Wait(0));
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(AsbSync, SemaphoreReleasesEveryWaiterThatHasAPost)
{
    // Two posts close together set the event once; the first waiter must pass it on.
    NAsb::CSemaphore semaphore;
    auto wait = [&semaphore] { return semaphore.Wait(NAsb::WAIT_NO_LIMIT); };
    auto first = std::async(std::launch::async, wait);
    auto second = std::async(std::launch::async, wait);
    semaphore.Post();
    semaphore.Post();
    ASSERT_EQ(first.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(second.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(first.get());
    EXPECT_TRUE(second.get());
    EXPECT_EQ(semaphore.GetCount(), 0);
}

TEST(AsbSync, AWaitUnderASectionHeldTwiceIsRefusedOneHeldOnceLetsOthersIn)
{
    NAsb::CCritSec section;
    std::condition_variable_any changed;
    bool bSet = false;

    section.Enter();
    {
        std::unique_lock<NAsb::CCritSec> lock(section);
        // The explicit Enter and the unique_lock make two entries by this thread.
        EXPECT_EQ(section.HeldByCaller(), 2);
        // Waiting here would keep the section from the thread that could set the flag.
        EXPECT_FALSE(NAsb::WaitLocked(changed, lock, NAsb::WAIT_NO_LIMIT, [&] { return bSet; }));
    }
    section.Leave();
    // Both entries are undone, so the section is free for the next part.
    EXPECT_EQ(section.HeldByCaller(), 0);

    // The section is held once, so WaitLocked can release it while waiting and let the setter's
    // CLock in.
    std::unique_lock<NAsb::CCritSec> lock(section);
    auto setter = std::async(std::launch::async, [&] {
        NAsb::CLock inner(section);
        bSet = true;
        changed.notify_all();
    });
    EXPECT_TRUE(NAsb::WaitLocked(changed, lock, 10000, [&] { return bSet; }));
    lock.unlock();
    // Waiting for the setter keeps its references to the section and the flag valid until it has
    // finished.
    setter.wait();
}
