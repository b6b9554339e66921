/*
 * Tests CMsgTarget: SendMessage dispatches on the caller at once, while PostMessage from any
 * thread is queued and handed out in order on the user-interface thread. Timers call OnTimer with
 * their id until killed. A target without a handle takes neither posts nor timers, and the handle
 * of a destroyed target takes no more posts and is not given to the next target. CRecorder records
 * what reaches DefWindowProc, OnCommand and OnTimer.
 */
#include "platform/base/msgtarget.h"
#include "tests/support/event_loop.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
class CRecorder : public CMsgTarget
{
  public:
    CRecorder()
    {
        // Without RegisterHandle a target has no handle, as CBare shows.
        RegisterHandle();
    }
    struct Msg
    {
        UINT msg;
        WPARAM w;
        LPARAM l;
        bool onUiThread;
    };
    // A new handle, as a window made again.
    void Renew()
    {
        // The old handle is given up first, so posts still addressed to it go nowhere.
        UnregisterHandle();
        RegisterHandle();
    }
    std::vector<Msg> m_msgs;
    std::vector<UINT_PTR> m_timers;
    std::vector<std::pair<WPARAM, LPARAM>> m_commands;
    UINT_PTR m_killOnTick = 0;

  protected:
    LRESULT DefWindowProc(UINT msg, WPARAM w, LPARAM l) override
    {
        // Records whether delivery came on the application's main thread; 7 lets a test tell the
        // handler's result.
        m_msgs.push_back({msg, w, l, QThread::currentThread() == QCoreApplication::instance()->thread()});
        return 7;
    }
    BOOL OnCommand(WPARAM w, LPARAM l) override
    {
        m_commands.emplace_back(w, l);
        // TRUE marks the command as handled, which ::SendMessage returns as 1.
        return TRUE;
    }
    void OnTimer(UINT_PTR id) override
    {
        m_timers.push_back(id);
        // Killing the timer from inside its own tick must stop further ticks.
        if (id == m_killOnTick)
            KillTimer(id);
    }
};
} // namespace

TEST(MsgTarget, SendDispatchesAtOnce)
{
    CRecorder r;
    EXPECT_EQ(r.SendMessage(WM_USER + 1, 2, 3), 7);
    ASSERT_EQ(r.m_msgs.size(), 1u);
    EXPECT_EQ(r.m_msgs[0].w, 2u);
    // A WM_COMMAND goes to OnCommand, not to DefWindowProc.
    EXPECT_EQ(::SendMessage(r.GetSafeHwnd(), WM_COMMAND, 0x0C00, 99), 1);
    ASSERT_EQ(r.m_commands.size(), 1u);
    EXPECT_EQ(r.m_commands[0].second, 99);
}

TEST(MsgTarget, PostsFromThreadsArriveInOrderOnUiThread)
{
    CRecorder r;
    const HWND h = r.GetSafeHwnd();
    std::thread worker([h] {
        for (int i = 0; i < 500; ++i)
            ::PostMessage(h, WM_USER, static_cast<WPARAM>(i), 0);
    });
    // Joining before pumping queues all 500 first, so the order received is the order posted.
    worker.join();
    ASSERT_TRUE(NTest::PumpUntil([&] { return r.m_msgs.size() == 500; }));
    for (int i = 0; i < 500; ++i)
    {
        EXPECT_EQ(r.m_msgs[static_cast<std::size_t>(i)].w, static_cast<WPARAM>(i));
        EXPECT_TRUE(r.m_msgs[static_cast<std::size_t>(i)].onUiThread);
    }
}

TEST(MsgTarget, PostsFromAThreadWhileTheTargetTakesNewHandles)
{
    CRecorder r;
    std::atomic<bool> bStop{false};
    std::atomic<int> nPosted{0};
    std::thread poster([&] {
        // Posts race the 200 handle changes below; only the posts that were accepted are counted.
        while (!bStop)
            if (r.PostMessage(WM_USER + 5))
                ++nPosted;
    });
    for (int i = 0; i < 200; ++i)
        r.Renew();
    // Pumping until one post is accepted makes sure the race actually happened.
    NTest::PumpUntil([&] { return nPosted > 0; });
    bStop = true;
    poster.join();
    // Posts to a handle given up in between are dropped; the others arrive on the UI thread.
    NTest::PumpFor(50);
    // Posts to a handle given up are dropped, so fewer may arrive than were accepted.
    EXPECT_LE(static_cast<int>(r.m_msgs.size()), nPosted.load());
    for (const CRecorder::Msg& m : r.m_msgs)
        EXPECT_TRUE(m.onUiThread);
    const std::size_t before = r.m_msgs.size();
    // After all the changes, the current handle still takes posts.
    EXPECT_TRUE(r.PostMessage(WM_USER + 6));
    ASSERT_TRUE(NTest::PumpUntil([&] { return r.m_msgs.size() == before + 1; }));
    EXPECT_EQ(r.m_msgs.back().msg, UINT{WM_USER + 6});
}

TEST(MsgTarget, PostToDestroyedTargetIsDropped)
{
    HWND h = nullptr;
    {
        auto r = std::make_unique<CRecorder>();
        h = r->GetSafeHwnd();
        EXPECT_TRUE(::PostMessage(h, WM_USER, 1, 0));
    } // destroyed with the post still queued
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(::PostMessage(h, WM_USER, 2, 0));
    CRecorder other; // a new target never gets the old handle
    EXPECT_NE(other.GetSafeHwnd(), h);
    NTest::PumpFor(50);
    // The post still queued for the destroyed target reaches no one.
    EXPECT_TRUE(other.m_msgs.empty());
}

TEST(MsgTarget, TimersFireWithTheirIdAndStopWhenKilled)
{
    CRecorder r;
    r.m_killOnTick = 2;
    // On success SetTimer returns the id it was given.
    EXPECT_EQ(r.SetTimer(1, 10), 1u);
    EXPECT_EQ(r.SetTimer(2, 10), 2u);
    // By the time timer 1 has fired three times, timer 2 has had its tick.
    ASSERT_TRUE(NTest::PumpUntil([&] { return std::count(r.m_timers.begin(), r.m_timers.end(), 1u) >= 3; }));
    EXPECT_EQ(std::count(r.m_timers.begin(), r.m_timers.end(), 2u), 1); // killed in its own handler
    EXPECT_TRUE(r.KillTimer(1));
    // A second kill fails because the timer is already gone.
    EXPECT_FALSE(r.KillTimer(1));
    const std::size_t n = r.m_timers.size();
    NTest::PumpFor(60);
    // With both timers killed, no ticks come after that.
    EXPECT_EQ(r.m_timers.size(), n);
}

TEST(MsgTarget, TargetWithoutHandleCannotBePosted)
{
    class CBare : public CMsgTarget
    {
    } bare;
    EXPECT_EQ(bare.GetSafeHwnd(), nullptr);
    EXPECT_FALSE(bare.PostMessage(WM_USER));
    // Without a handle SetTimer gives 0.
    EXPECT_EQ(bare.SetTimer(1, 10), 0u);
}

// What a thread wrote before it posted is there when the post arrives, while the user-interface
// thread takes posts at the same time: each post carries a record the receiver reads and frees.
TEST(MsgTarget, ARecordWrittenBeforeThePostIsSeenOnArrival)
{
    class CReceiver : public CMsgTarget
    {
      public:
        CReceiver()
        {
            RegisterHandle();
        }
        std::vector<int> m_values;

      protected:
        LRESULT DefWindowProc(UINT, WPARAM, LPARAM l) override
        {
            // The handler owns each posted int and frees it after reading.
            const std::unique_ptr<int> pValue(reinterpret_cast<int*>(l));
            m_values.push_back(*pValue);
            return 0;
        }
    } r;
    constexpr int N = 3000;
    const HWND h = r.GetSafeHwnd();
    std::thread poster([h] {
        for (int i = 0; i < N; ++i)
            EXPECT_TRUE(::PostMessage(h, WM_USER, 0, reinterpret_cast<LPARAM>(new int(i))));
    });
    // The poster is still sending while the pump takes posts, so posting and delivery overlap.
    const bool bAll = NTest::PumpUntil([&] { return r.m_values.size() == N; }, 60000);
    // The join comes before the ASSERT, because a joinable std::thread destroyed on an early
    // return would end the program.
    poster.join();
    ASSERT_TRUE(bAll);
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(r.m_values[static_cast<std::size_t>(i)], i);
}
