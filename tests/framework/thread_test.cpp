/*
 * Tests the thread-loop base class CThread through a worker whose loop turn is a callable the test
 * supplies. Start runs OnStart once on the new thread and then calls DoStep turn after turn until
 * a stop request. Close requests a stop and waits, and Reinit lets the same object start again.
 * Pause, Suspend and Resume hold the loop between turns, and the tests check that a stop still
 * ends a paused or suspended thread. Other cases cover exceptions from OnStart and DoStep,
 * auto-delete, thread names and the wake event behind WaitOrWake.
 */
#include "framework/excp.h"
#include "framework/logfile.h"
#include "framework/thread.h"
#include "framework/threadpool.h"
#include "tests/support/event_loop.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using NAsb::CThread;

namespace
{

// A safety limit for waits that a correct thread ends long before.
constexpr int kSafetyMs = 10000;

// A worker whose loop turn is given by the test; it counts its starts and turns.
class CTestWorker : public CThread
{
  public:
    using Step = std::function<void(CTestWorker&)>;

    // With an empty step, DoStep blocks on the wake event. pDeleted, when given, lets a test see
    // that the destructor has run even after the object itself is gone.
    explicit CTestWorker(Step step = {}, std::atomic<bool>* pDeleted = nullptr)
        : m_step(std::move(step)), m_pDeleted(pDeleted)
    {
    }
    ~CTestWorker() override
    {
        // Terminate runs before the members of this class are destroyed, so the thread cannot call
        // DoStep on a half-destroyed worker. The destruction test expects this to block until a
        // step that ignores the stop has returned.
        Terminate();
        // Set only after Terminate has returned, so a true flag means the thread had ended before
        // the object went away.
        if (m_pDeleted)
            *m_pDeleted = true;
    }

    void OnStart() override
    {
        ++m_nStarts;
        // The start is counted before the throw, so a test can see that OnStart ran and that no
        // DoStep followed it.
        if (m_bThrowOnStart)
            throw std::runtime_error("start failed");
    }
    void DoStep() override
    {
        // Counted before the callback runs, so a callback that reads m_nSteps sees 1 on the first
        // turn.
        ++m_nSteps;
        // Without a callback each turn waits up to kSafetyMs. A Pause, Close or WaitOrWake(0) from
        // the test ends that wait long before the limit.
        if (m_step)
            m_step(*this);
        else
            WaitOrWake(kSafetyMs);
    }

    // Atomic because the worker thread writes these counters while the test thread polls them.
    std::atomic<int> m_nStarts{0};
    std::atomic<int> m_nSteps{0};
    // A plain bool, set by the test before Start and read later by the worker thread in OnStart.
    bool m_bThrowOnStart = false;

  private:
    Step m_step;
    std::atomic<bool>* m_pDeleted;
};

// The result is asserted at each call, so a condition that never comes true fails the test after
// kSafetyMs instead of hanging it.
bool WaitUntil(const std::function<bool()>& cond)
{
    return NTest::PumpUntil(cond, kSafetyMs);
}

} // namespace

TEST(AsbThread, RunCallsOnStartOnceThenDoStepUntilStopped)
{
    // From the third turn on the step blocks, so the count stays at 3 while the test checks
    // IsRunning and calls Close. A count of 4 would mean DoStep ran after the stop.
    CTestWorker worker([](CTestWorker& w) {
        if (w.m_nSteps >= 3)
            w.WaitOrWake(kSafetyMs); // until Close's stop wakes it
    });
    EXPECT_EQ(worker.GetState(), NAsb::eThreadNew);
    worker.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 3; }));
    EXPECT_TRUE(worker.IsRunning());

    EXPECT_TRUE(worker.Close());
    EXPECT_EQ(worker.m_nStarts, 1);
    EXPECT_EQ(worker.m_nSteps, 3) << "a turn ran after the stop request";
    EXPECT_FALSE(worker.IsRunning());
    EXPECT_EQ(worker.GetState(), NAsb::eThreadEnded);
    EXPECT_TRUE(worker.IsClosed());
}

TEST(AsbThread, UnnamedThreadsAreNumberedInStartOrder)
{
    CTestWorker first;
    CTestWorker second;
    CTestWorker named;
    first.Start(0);
    second.Start(0, nullptr);
    named.Start(0, "scheduler");

    const std::string firstName(first.GetName());
    // rfind('t', 0) == 0 checks that the name starts with 't'. The number after it only has to be
    // one less than the second thread's (for example t7 then t8), so the test needs no fixed start
    // value.
    ASSERT_EQ(firstName.rfind('t', 0), 0u);
    const int n = std::stoi(firstName.substr(1));
    EXPECT_EQ(std::string(second.GetName()), "t" + std::to_string(n + 1));
    EXPECT_EQ(std::string(named.GetName()), "scheduler");
}

TEST(AsbThread, CloseOnceUntilReinitThenTheObjectRunsAgain)
{
    CTestWorker worker;
    // Closing an object that was never started succeeds and leaves the state at eThreadNew.
    EXPECT_TRUE(worker.Close()) << "never started: nothing to do";
    EXPECT_EQ(worker.GetState(), NAsb::eThreadNew);
    worker.Reinit();

    worker.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 1; }));
    EXPECT_TRUE(worker.Close());
    EXPECT_TRUE(worker.IsStopRequested());

    // The stop flag stays set after Close. Reinit clears it, and the second Start runs OnStart
    // again, so m_nStarts reaches 2.
    EXPECT_TRUE(worker.Reinit());
    EXPECT_FALSE(worker.IsStopRequested());
    EXPECT_FALSE(worker.IsClosed());
    worker.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 2; }));
    EXPECT_EQ(worker.m_nStarts, 2);
    EXPECT_TRUE(worker.Close());
    EXPECT_FALSE(worker.IsRunning());
}

TEST(AsbThread, CloseOfThreadIgnoringStopFailsAndDestructionWaitsForIt)
{
    // The step waits on this future and ignores stop requests until set_value, which makes a
    // thread that Close cannot end in time.
    std::promise<void> letGo;
    std::shared_future<void> gate = letGo.get_future().share();
    std::atomic<bool> deleted{false};
    auto worker = std::make_unique<CTestWorker>([gate](CTestWorker&) { gate.wait(); }, &deleted);
    worker->Start(0);
    ASSERT_TRUE(WaitUntil([&] { return worker->m_nSteps == 1; }));

    // Close waits only a limited time and reports false while the step is still blocked on the
    // gate.
    EXPECT_FALSE(worker->Close()) << "the thread still runs after the wait";
    EXPECT_TRUE(worker->IsRunning());

    // The reset runs on another thread because the destructor's Terminate blocks. For 100 ms the
    // test checks that it has not finished, then opens the gate.
    auto destroy = std::async(std::launch::async, [&worker] { worker.reset(); });
    EXPECT_EQ(destroy.wait_for(100ms), std::future_status::timeout) << "destroyed under a running thread";
    EXPECT_FALSE(deleted);
    letGo.set_value();
    ASSERT_EQ(destroy.wait_for(std::chrono::milliseconds(kSafetyMs)), std::future_status::ready);
    EXPECT_TRUE(deleted);
}

TEST(AsbThread, PauseSuspendsAtTheNextTurnAndResumeGoesOn)
{
    CTestWorker worker;
    worker.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 1; }));

    worker.Pause(true); // wakes the waiting turn; returns once the loop has suspended itself
    EXPECT_TRUE(worker.IsSuspended());
    // The count stays at 1: the woken turn returns and the loop suspends before it starts another.
    EXPECT_EQ(worker.m_nSteps, 1);

    worker.Resume();
    EXPECT_FALSE(worker.IsPauseRequested());
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 2; }));

    // Paused again so that Close has to resume the thread before it can end.
    worker.Pause(true);
    EXPECT_TRUE(worker.Close()) << "a stop resumes a paused thread so that it can end";
    EXPECT_EQ(worker.m_nSteps, 2);
}

TEST(AsbThread, APauseRequestedJustBeforeCloseDoesNotKeepTheThreadFromEnding)
{
    // The loop tests the stop request and then the pause request; a stop arriving in between
    // must win, or the thread suspends itself after Close has looked for a suspended thread to
    // resume, and Close fails. The window is small: many busy workers make it show.
    constexpr int kWorkers = 8;
    int failedCloses = 0;
    for (int round = 0; round < 100; ++round)
    {
        std::vector<std::unique_ptr<CTestWorker>> workers;
        for (int i = 0; i < kWorkers; ++i)
        {
            // Yielding keeps each turn short, so the loop passes its stop and pause checks often.
            // That raises the chance that a Pause lands between the two checks.
            workers.push_back(std::make_unique<CTestWorker>([](CTestWorker&) { std::this_thread::yield(); }));
            workers.back()->Start(0);
        }
        for (auto& worker : workers)
            ASSERT_TRUE(WaitUntil([&] { return worker->m_nSteps > 0; }));
        for (auto& worker : workers)
        {
            // Unlike Pause(true), this call does not wait for the suspension, so Close follows it
            // at once.
            worker->Pause(false);
            if (!worker->Close())
                ++failedCloses;
        }
    }
    // Summed over 100 rounds of 8 workers, that is 800 closes.
    EXPECT_EQ(failedCloses, 0);
}

TEST(AsbThread, SuspendFromAnotherThreadHoldsTheWorkerBeforeItsNextTurn)
{
    CTestWorker worker;
    worker.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 1; }));

    worker.Suspend(); // from the test's thread: marks and returns
    worker.Suspend(); // already suspended: nothing
    EXPECT_TRUE(worker.IsSuspended());
    // Signals the wake event from the test thread and ends the first turn's wait, so the loop
    // reaches its suspend check. Over the next 100 ms no second turn may start.
    worker.WaitOrWake(0); // ends the waiting turn
    EXPECT_FALSE(NTest::PumpUntil([&] { return worker.m_nSteps > 1; }, 100)) << "a turn ran while suspended";

    worker.Resume();
    EXPECT_FALSE(worker.IsSuspended());
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 2; }));

    worker.Suspend();
    EXPECT_TRUE(worker.Close()) << "a stop resumes a suspended thread so that it can end";
    EXPECT_EQ(worker.GetState(), NAsb::eThreadEnded);
}

TEST(AsbThread, StartedSuspendedRunsOnlyWhenRestarted)
{
    CTestWorker worker;
    // The OS thread is created but held before OnStart, so the state stays eThreadStarting.
    worker.Start(NAsb::eThreadSuspended);
    EXPECT_TRUE(worker.IsSuspended());
    EXPECT_EQ(worker.GetState(), NAsb::eThreadStarting);

    worker.Start(0); // the OS thread exists: nothing without the restart flag
    EXPECT_TRUE(worker.IsSuspended());

    // eThreadRestart releases the held thread, which then runs OnStart once and its first turn.
    worker.Start(NAsb::eThreadRestart);
    EXPECT_FALSE(worker.IsSuspended());
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 1; }));
    EXPECT_EQ(worker.m_nStarts, 1);
    EXPECT_TRUE(worker.Close());
}

TEST(AsbThread, ClosingAThreadThatNeverLeftItsSuspendedStartEndsIt)
{
    CTestWorker worker;
    worker.Start(NAsb::eThreadSuspended);
    // Close ends the held thread without any DoStep running.
    EXPECT_TRUE(worker.Close());
    EXPECT_EQ(worker.GetState(), NAsb::eThreadEnded);
    EXPECT_EQ(worker.m_nSteps, 0);
}

TEST(AsbThread, ExceptionFromDoStepKeepsTheLoopGoingOneFromOnStartEndsTheRun)
{
    // The first turn throws with the count at 1. The loop goes on, and the second turn blocks, so
    // the count holds at 2.
    CTestWorker stepper([](CTestWorker& w) {
        if (w.m_nSteps == 1)
            throw std::runtime_error("turn failed");
        w.WaitOrWake(kSafetyMs);
    });
    stepper.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return stepper.m_nSteps == 2; }));
    EXPECT_TRUE(stepper.IsRunning());
    EXPECT_TRUE(stepper.Close());

    CTestWorker starter;
    starter.m_bThrowOnStart = true;
    starter.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return starter.GetState() == NAsb::eThreadEnded; }));
    EXPECT_EQ(starter.m_nSteps, 0);
    // ~DWORD{0} sets every flag bit, so this checks that the pool keeps no entry for a thread
    // whose OnStart threw.
    EXPECT_FALSE(g_threadPool.HasThreadFlag(&starter, ~DWORD{0}));
    EXPECT_TRUE(starter.Close());
}

TEST(AsbThread, AStepThatAlwaysFailsIsLoggedOnceAndTriedAgainOnlyAfterAWait)
{
    QTemporaryDir dir;
    // Errors are logged into a temporary directory so the file can be read afterwards. The
    // directory is set back to empty before dir is removed.
    g_logErrorAct.SetDirectory(dir.path().toUtf8().constData());
    g_logErrorAct.SetName("ErrorAct");
    CTestWorker failing([](CTestWorker&) { throw NLib::CExcp("Tabelle fehlt"); });
    failing.Start(0, "wartung");
    ASSERT_TRUE(WaitUntil([&] { return failing.m_nSteps >= 1; }));
    // Within 300 ms there may be at most two turns, which shows that the loop waits after a failed
    // turn instead of retrying at once.
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(failing.m_nSteps, 2) << "the loop tried again at once";
    EXPECT_TRUE(failing.Close()) << "the wait after a failure gives way to the stop";
    g_logErrorAct.SetDirectory("");

    QFile log(dir.filePath("ErrorAct.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray text = log.readAll();
    // The message must appear exactly once, even though the same failure repeats.
    EXPECT_EQ(text.count("Thread wartung: Ausnahme in DoStep: Tabelle fehlt"), 1) << text.constData();
}

TEST(AsbThread, AutoDeleteObjectIsDeletedByItsThreadWhenItEnds)
{
    std::atomic<bool> deleted{false};
    // The step sets the stop flag, so the run ends after one turn. The thread then deletes the
    // object, and the flag set by the destructor is the only way left to observe that.
    auto* worker = new CTestWorker([](CTestWorker& w) { w.SetStopFlag(true); }, &deleted);
    worker->Start(NAsb::eThreadAutoDelete);
    EXPECT_TRUE(WaitUntil([&] { return deleted.load(); }));
}

TEST(AsbThread, WaitOrWakeWithZeroWakesTheNextWait)
{
    CTestWorker worker; // never started: the wake event works without a thread
    // A wait that runs out returns true, and a woken wait returns false. WaitOrWake(0) signals the
    // event, so the next long wait returns false at once. ResetWake clears a pending wake, so the
    // last 10 ms wait runs out again.
    EXPECT_TRUE(worker.WaitOrWake(10)) << "time ran out";
    EXPECT_TRUE(worker.WaitOrWake(0));
    EXPECT_FALSE(worker.WaitOrWake(kSafetyMs)) << "woken at once";
    worker.WaitOrWake(0);
    worker.ResetWake();
    EXPECT_TRUE(worker.WaitOrWake(10));
}

TEST(AsbThread, TerminateStopsTheThreadAndReturnsWhenItHasEnded)
{
    CTestWorker worker;
    worker.Start(0);
    ASSERT_TRUE(WaitUntil([&] { return worker.m_nSteps == 1; }));
    // The state is checked with no wait, because Terminate returns only after the thread has
    // ended.
    worker.Terminate();
    EXPECT_EQ(worker.GetState(), NAsb::eThreadEnded);
}
