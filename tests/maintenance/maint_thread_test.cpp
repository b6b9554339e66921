// The maintenance scheduler thread on its own OS thread: it loads its runs by value from the
// user-interface side, starts a due run once under the activity lock, waits while another
// activity holds the lock, starts runs due in the same second one after the other, tells the
// run dialog to start and to close, and stops at once when asked.
#include "maintenance/maint_thread.h"
#include "platform/base/clock.h"
#include "platform/base/msgtarget.h"
#include "tests/support/event_loop.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

using namespace NMaint;

namespace
{

// The application as the thread sees it: the activity lock, and the posts to the main window and
// the view, kept for the test (the user-interface side) to take in order.
class CFakeHost : public IMaintHost
{
  public:
    struct CPost
    {
        UINT nCmd;
        LPARAM lParam;
    };

    bool TryLockActivity() override
    {
        if (m_nActivity.fetch_add(1) + 1 < 2)
            return true;
        m_nActivity.fetch_sub(1);
        return false;
    }
    int UnlockActivity() override
    {
        int n = m_nActivity.fetch_sub(1) - 1;
        if (n < 0)
            n = m_nActivity.fetch_add(1) + 1;
        return n;
    }
    BOOL PostToMainWnd(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Add(msg, wParam, lParam);
        return TRUE;
    }
    void PostToView(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        Add(msg, wParam, lParam);
    }

    // The next post of that command (others before it are dropped); false after ms.
    bool Next(UINT nCmd, CPost& out, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        for (;;)
        {
            while (!m_posts.empty())
            {
                const CPost p = m_posts.front();
                m_posts.pop_front();
                if (p.nCmd == nCmd)
                {
                    out = p;
                    return true;
                }
                m_seen.push_back(p);
            }
            if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout && m_posts.empty())
                return false;
        }
    }
    // The due runs posted so far and still waiting to be taken, and those passed over by Next.
    std::vector<LPARAM> DueRuns()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<LPARAM> out;
        for (const CPost& p : m_posts)
            if (p.nCmd == ID_WRTN_RUN_DUE)
                out.push_back(p.lParam);
        for (const CPost& p : m_seen)
            if (p.nCmd == ID_WRTN_RUN_DUE)
                out.push_back(p.lParam);
        return out;
    }

    std::atomic<int> m_nActivity{0};

  private:
    void Add(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        EXPECT_EQ(msg, static_cast<UINT>(WM_COMMAND));
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_posts.push_back({static_cast<UINT>(wParam), lParam});
        }
        m_changed.notify_all();
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<CPost> m_posts;
    std::vector<CPost> m_seen;
};

// The run dialog's window: the commands the thread posts to it.
class CDialogWnd : public CMsgTarget
{
  public:
    CDialogWnd()
    {
        RegisterHandle();
    }
    std::vector<WPARAM> m_cmds;

  protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg == WM_COMMAND)
            m_cmds.push_back(wParam);
        return CMsgTarget::WindowProc(msg, wParam, lParam);
    }
};

class MaintThread : public ::testing::Test
{
  protected:
    void TearDown() override
    {
        m_thread.Close();
    }

    static CWrtnAutoRun Row(int nId, std::int64_t nDate)
    {
        CWrtnAutoRun run;
        run.nRunId = nId;
        run.date = NLib::CDateTime(nDate);
        return run;
    }
    // Started, its first wait cut short, its runs handed over as the main window does, and its
    // first look for due runs made.
    void Start(const std::vector<CWrtnAutoRun>& rows)
    {
        ASSERT_TRUE(m_thread.Reset());
        m_thread.Start(0);
        m_thread.WaitOrWake(0);
        HandOver(rows);
        Kick();
    }
    void HandOver(const std::vector<CWrtnAutoRun>& rows)
    {
        CFakeHost::CPost load{};
        ASSERT_TRUE(m_host.Next(ID_WRTN_LOAD_RUNS, load));
        CWrtnAutoRunTable table;
        for (const CWrtnAutoRun& r : rows)
            table.emplace(r.date.GetTime(), r);
        m_thread.HandOverRuns(load.lParam, table);
        Send(eMaintMsgRunsLoaded);
    }
    void Send(int nType, int nId = 0, int nParam = 0, HWND hWnd = nullptr)
    {
        CMaintMsg msg;
        msg.nType = nType;
        msg.nId = nId;
        msg.nParam = nParam;
        msg.hWnd = hWnd;
        ASSERT_TRUE(m_thread.PutMsg(msg));
    }
    // Lets the thread look for due runs at once (a message it ignores) and waits until it has:
    // without an active run it reports the next date; with one, the dialog of that run gets the
    // start command for a message sent after.
    void Kick()
    {
        Send(0);
        CFakeHost::CPost next{};
        ASSERT_TRUE(m_host.Next(ID_WRTN_NEXT_DATE, next));
    }
    void KickWhileActive()
    {
        Send(0);
        const std::size_t n = m_probe.m_cmds.size();
        Send(eMaintMsgQueryDone, 0, 0, m_probe.GetSafeHwnd());
        ASSERT_TRUE(NTest::PumpUntil([&] { return m_probe.m_cmds.size() > n; }));
    }
    LPARAM NextDue()
    {
        CFakeHost::CPost due{};
        return m_host.Next(ID_WRTN_RUN_DUE, due) ? due.lParam : -1;
    }

    NPlat::CFakeClock m_clock;
    CDialogWnd m_probe;
    CFakeHost m_host;
    CMaintThread m_thread{&m_host};
};

// A due run is posted once, under the activity lock, which is released when its dialog closed;
// it is not started again. A run still to come is not started; 113 reports the first date.
TEST_F(MaintThread, DueRunStartsOnceUnderTheLock)
{
    const std::int64_t now = NPlat::Now();
    Start({Row(7, now - 10), Row(8, now + 3600)});
    EXPECT_EQ(NextDue(), 7);
    EXPECT_EQ(m_host.m_nActivity, 1) << "the thread holds the lock";
    KickWhileActive();
    KickWhileActive();
    EXPECT_TRUE(m_host.DueRuns().empty()) << "not while its dialog is open";
    Send(eMaintMsgRunClosed, 7, 1);
    CFakeHost::CPost next{};
    ASSERT_TRUE(m_host.Next(ID_WRTN_NEXT_DATE, next));
    EXPECT_EQ(next.lParam, now - 10) << "the first entry's date";
    EXPECT_EQ(m_host.m_nActivity, 0);
    Kick();
    EXPECT_TRUE(m_host.DueRuns().empty()) << "never twice";
}

// Two runs due in the same second both start, the second when the first one's dialog closed; a
// run that comes due while another activity holds the lock waits for it.
TEST_F(MaintThread, RunsStartInTurnAndWaitForTheLock)
{
    const std::int64_t now = NPlat::Now();
    ASSERT_TRUE(m_host.TryLockActivity()); // an editor is open
    Start({Row(4, now), Row(3, now), Row(5, now + 60)});
    Kick();
    Kick();
    EXPECT_TRUE(m_host.DueRuns().empty()) << "waits for the editor";
    m_host.UnlockActivity();
    EXPECT_EQ(NextDue(), 4);
    KickWhileActive();
    EXPECT_TRUE(m_host.DueRuns().empty()) << "one at a time";
    Send(eMaintMsgRunClosed, 4, 2);
    EXPECT_EQ(NextDue(), 3);
    Send(eMaintMsgRunClosed, 3, 1);
    Kick();
    EXPECT_TRUE(m_host.DueRuns().empty());
    m_clock.Advance(60);
    EXPECT_EQ(NextDue(), 5) << "due now";
    Send(eMaintMsgRunClosed, 5, 1);
    Kick();
    EXPECT_EQ(m_host.m_nActivity, 0);
}

// The run dialog of the due run is told to start its run once it read the plant, and to close
// when its run went idle; a dialog of no automatic run gets nothing.
TEST_F(MaintThread, DialogIsToldToStartAndToClose)
{
    CDialogWnd dlg;
    Start({Row(2, NPlat::Now() - 1)});
    EXPECT_EQ(NextDue(), 2);
    Send(eMaintMsgQueryDone, 0, 0, dlg.GetSafeHwnd());
    Send(eMaintMsgRunIdle, 2, 1, dlg.GetSafeHwnd());
    ASSERT_TRUE(NTest::PumpUntil([&] { return dlg.m_cmds.size() == 2; }));
    EXPECT_EQ(dlg.m_cmds, (std::vector<WPARAM>{IDC_WRTN_START, IDC_WRTN_CLOSE}));
    Send(eMaintMsgRunClosed, 2, 1);
    Kick();
    Send(eMaintMsgQueryDone, 0, 0, dlg.GetSafeHwnd());
    Send(eMaintMsgRunIdle, 9, 1, dlg.GetSafeHwnd());
    Kick();
    NTest::PumpFor(50);
    EXPECT_EQ(dlg.m_cmds.size(), 2u) << "no automatic run is open";
}

// Runs handed over for an older load request are not taken: a reload asks again and takes only
// its own answer.
TEST_F(MaintThread, RowsOfAnOlderLoadAreDropped)
{
    const std::int64_t now = NPlat::Now();
    Start({});
    Send(eMaintMsgReload);
    CFakeHost::CPost load{};
    ASSERT_TRUE(m_host.Next(ID_WRTN_LOAD_RUNS, load));
    CWrtnAutoRunTable stale;
    stale.emplace(now, Row(6, now));
    m_thread.HandOverRuns(load.lParam - 1, stale);
    Send(eMaintMsgRunsLoaded);
    CWrtnAutoRunTable fresh;
    fresh.emplace(now, Row(9, now));
    m_thread.HandOverRuns(load.lParam, fresh);
    Send(eMaintMsgRunsLoaded);
    EXPECT_EQ(NextDue(), 9);
    EXPECT_TRUE(m_host.DueRuns().empty()) << "run 6 never came";
    Send(eMaintMsgRunClosed, 9, 1);
}

// Closing stops the thread within a step, also while it waits for its runs; the stop message
// of the closing main window ends it alike.
TEST_F(MaintThread, StopsAtOnce)
{
    ASSERT_TRUE(m_thread.Reset());
    m_thread.Start(0);
    m_thread.WaitOrWake(0);
    CFakeHost::CPost load{};
    ASSERT_TRUE(m_host.Next(ID_WRTN_LOAD_RUNS, load)); // no answer: it waits for the rows
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(m_thread.Close());
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_FALSE(m_thread.IsRunning());

    Start({});
    Send(eMaintMsgStop);
    ASSERT_TRUE(NTest::PumpUntil([&] { return !m_thread.IsRunning(); }, 2000));
}

} // namespace
