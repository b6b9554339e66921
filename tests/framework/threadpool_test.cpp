/*
 * Tests the global thread pool g_threadPool and the pointer containers. The pool tests check that
 * a started CThread is registered with its start flags only while its thread runs. They also check
 * that a pooled worker leaves its OS thread parked for the next pooled start, and that process
 * exit stops and deletes auto-delete threads. A further test checks that destroying a pool waits
 * only a limited time for a worker that ignores its stop, and logs it. The container tests cover
 * ForEach visiting, an early stop, removal during a visit, first-wins map insertion, and deletion
 * of entries only by owning containers.
 */
#include "framework/lockedptrs.h"
#include "framework/logfile.h"
#include "framework/threadpool.h"
#include "tests/support/event_loop.h"

#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

using NAsb::CThread;

namespace
{

constexpr int kSafetyMs = 10000;

bool WaitUntil(const std::function<bool()>& cond)
{
    return NTest::PumpUntil(cond, kSafetyMs);
}

// A pooled worker that ends its own run after one turn and notes the OS thread it ran on.
class CPooledWorker : public CThread
{
  public:
    // Stops the thread before the members it writes are destroyed.
    ~CPooledWorker() override
    {
        Terminate();
    }
    // Setting the stop flag inside the first turn ends the run after exactly one DoStep. The
    // thread id is kept so a second worker can compare against it.
    void DoStep() override
    {
        m_osThread = std::this_thread::get_id();
        m_bStepped = true;
        SetStopFlag(true);
    }
    // The pool test expects one call for a worker started with eThreadRestart and none for a plain
    // pooled one.
    void OnPark() override
    {
        ++m_nParks;
    }

    // Written by the worker thread and read only after the test has seen the state reach
    // eThreadEnded.
    std::thread::id m_osThread;
    std::atomic<bool> m_bStepped{false};
    std::atomic<int> m_nParks{0};
};

// Says on stderr when the pool stops it and when it is deleted.
class CNoisyWorker : public CThread
{
  public:
    explicit CNoisyWorker(const char* name) : m_name(name)
    {
    }
    ~CNoisyWorker() override
    {
        Terminate();
        std::fprintf(stderr, "deleted %s\n", m_name.c_str());
    }
    // The exchange prints the message only on the first call, even if Stop is called again. The
    // base Stop still runs each time, so the thread does stop. The exit test matches stderr
    // exactly, so a repeated line would fail it.
    void Stop(int ms) override
    {
        if (!m_bStopSaid.exchange(true))
            std::fprintf(stderr, "stop %s\n", m_name.c_str());
        CThread::Stop(ms);
    }

  private:
    std::string m_name;
    std::atomic<bool> m_bStopSaid{false};
};

} // namespace

TEST(AsbThreadPool, RegistryHoldsAThreadOnlyWhileItsThreadRuns)
{
    // A plain CThread with no overrides, so its only turn behaviour is the base loop.
    CThread worker; // the base loop: waits on its wake event until stopped
    EXPECT_FALSE(g_threadPool.HasThreadFlag(&worker, NAsb::eThreadPrioNormal));
    worker.Start(NAsb::eThreadPrioNormal);
    ASSERT_TRUE(WaitUntil([&] { return worker.IsRunning(); }));
    EXPECT_TRUE(g_threadPool.HasThreadFlag(&worker, NAsb::eThreadPrioNormal));
    // The worker was started without eThreadAutoDelete, so the pool must not list it as one to
    // delete.
    EXPECT_FALSE(g_threadPool.IsAutoDeleteThread(&worker));

    EXPECT_TRUE(worker.Close());
    EXPECT_FALSE(g_threadPool.HasThreadFlag(&worker, NAsb::eThreadPrioNormal));
    // The object stays its owner's: deleting it here would show under ASan.
}

TEST(AsbThreadPool, PooledWorkerParksItsOsThreadForTheNextPooledStart)
{
    CPooledWorker first;
    // eThreadRestart together with eThreadPooled is the combination the test expects to call
    // OnPark once before the OS thread parks.
    first.Start(NAsb::eThreadPooled | NAsb::eThreadRestart);
    ASSERT_TRUE(WaitUntil([&] { return first.GetState() == NAsb::eThreadEnded; }));
    EXPECT_TRUE(first.m_bStepped);
    EXPECT_EQ(first.m_nParks, 1) << "OnPark of a restart worker before parking";
    EXPECT_FALSE(g_threadPool.HasThreadFlag(&first, NAsb::eThreadPooled));

    CPooledWorker second;
    second.Start(NAsb::eThreadPooled);
    ASSERT_TRUE(WaitUntil([&] { return second.GetState() == NAsb::eThreadEnded; }));
    // Equal thread ids show that the second pooled start ran on the parked OS thread.
    EXPECT_EQ(second.m_osThread, first.m_osThread) << "the parked OS thread was not reused";
    EXPECT_EQ(second.m_nParks, 0);

    EXPECT_TRUE(first.Close());
    EXPECT_TRUE(second.Close());
}

TEST(AsbThreadPool, CloseOfRunningPooledWorkerWaitsUntilItIsLetGo)
{
    CThread worker;
    worker.Start(NAsb::eThreadPooled);
    ASSERT_TRUE(WaitUntil([&] { return worker.IsRunning(); }));
    EXPECT_TRUE(worker.Close());
    EXPECT_EQ(worker.GetState(), NAsb::eThreadEnded);
}

TEST(AsbThreadPool, ExitStopsAndDeletesAutoDeleteThreadsAndEndsParkedOnes)
{
    // The threadsafe style runs the death test in a fresh run of the test binary, so the child's
    // global pool starts empty.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The pattern requires "stop w1" and then "stop w2" before any deletion, with the two
    // deletions in either order. The child leaves through std::exit, so code run at process exit
    // has to stop and delete the workers.
    EXPECT_EXIT(
        {
            g_threadPool.Start(0, "pool");
            CPooledWorker parked;
            parked.Start(NAsb::eThreadPooled);
            WaitUntil([&] { return parked.GetState() == NAsb::eThreadEnded; });
            for (const char* name : {"w1", "w2"})
            {
                // Not deleted by the test: the auto-delete flag hands the object to its own
                // thread.
                auto* worker = new CNoisyWorker(name);
                worker->Start(NAsb::eThreadAutoDelete, name);
                // Waits until each worker is registered as auto-delete, so both are known to the
                // pool before exit.
                WaitUntil([&] { return g_threadPool.IsAutoDeleteThread(worker); });
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "stop w1\nstop w2\n(deleted w1\ndeleted w2|deleted w2\ndeleted w1)\n");
}

namespace
{
// A worker that does not heed a stop: its turn waits until the test lets it go.
class CStuckWorker : public CThread
{
  public:
    explicit CStuckWorker(std::atomic<bool>& release) : m_release(release)
    {
    }
    // Sleeps in 5 ms steps until the test releases it, ignoring any stop request. It then sets the
    // stop flag itself so the run ends.
    void DoStep() override
    {
        m_bInStep = true;
        while (!m_release)
            NAsb::SleepMs(5);
        SetStopFlag(true);
    }
    std::atomic<bool> m_bInStep{false};

  private:
    // The flag belongs to the test. The test keeps it alive until the worker's own thread has
    // deleted the worker.
    std::atomic<bool>& m_release;
};
} // namespace

TEST(AsbThreadPool, TheEndOfThePoolWaitsForAWorkerThatNeverEndsOnlyALimitedTime)
{
    QTemporaryDir dir;
    g_logErrorAct.SetDirectory(dir.path().toUtf8().constData());
    g_logErrorAct.SetName("ErrorAct");
    std::atomic<bool> release{false};
    auto* worker = new CStuckWorker(release); // deleted by its own thread when it ends
    worker->Start(NAsb::eThreadAutoDelete, "haenger");
    ASSERT_TRUE(WaitUntil([&] { return worker->m_bInStep.load(); }));

    // A separate pool, so that its destruction can be timed. Register adds the stuck worker to it.
    auto pool = std::make_unique<NAsb::CThreadPool>();
    pool->Register(worker);
    // The reset runs on another thread and is timed against kSafetyMs. release is set either way,
    // so the stuck step returns and ended.wait() cannot hang.
    auto ended = std::async(std::launch::async, [&pool] { pool.reset(); });
    const bool bEnded = ended.wait_for(std::chrono::milliseconds(kSafetyMs)) == std::future_status::ready;
    release = true;
    ended.wait();
    EXPECT_TRUE(bEnded) << "the pool waited on for the stuck worker";
    g_logErrorAct.SetDirectory("");

    QFile log(dir.filePath("ErrorAct.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        log.readAll().contains("Programmende: Thread haenger ist nicht beendet und wird nicht mehr abgewartet"));
    // The global pool lets the worker's own thread delete it (ASan and LSan see to that).
    EXPECT_TRUE(WaitUntil([&] { return !g_threadPool.IsAutoDeleteThread(worker); }));
}

namespace
{

// Takes out every entry it visits and keeps their order.
class CRemoveEach : public NAsb::CForEach<int>
{
  public:
    // Holds the vector being visited, so each visit can take its own entry out.
    explicit CRemoveEach(NAsb::CPtrVect<int>& vect) : m_vect(vect)
    {
    }
    // Removes the entry being visited with RemoveNoLock and deletes it, then returns true to go
    // on. The test expects each value once, in order, even though entries leave during the visit.
    bool operator()(int* p) override
    {
        m_visited.push_back(*p);
        EXPECT_TRUE(m_vect.RemoveNoLock(p));
        delete p;
        return true;
    }
    // The tests expect OnEnd to run only when ForEach got through every entry, and not after an
    // early stop.
    void OnEnd() override
    {
        m_bEnded = true;
    }

    std::vector<int> m_visited;
    bool m_bEnded = false;

  private:
    NAsb::CPtrVect<int>& m_vect;
};

// Stops at the entry with the given value.
class CStopAt : public NAsb::CForEach<int>
{
  public:
    explicit CStopAt(int value) : m_nValue(value)
    {
    }
    bool operator()(int* p) override
    {
        ++m_nVisits;
        // Returns false at the matching value, which ends the visit. With value 2 that means two
        // visits.
        return *p != m_nValue;
    }
    void OnEnd() override
    {
        m_bEnded = true;
    }

    int m_nValue;
    int m_nVisits = 0;
    bool m_bEnded = false;
};

} // namespace

TEST(AsbContainers, ForEachVisitsEachEntryOnceWhileTheVisitorRemovesIt)
{
    NAsb::CPtrVect<int> vect(true);
    for (int i = 1; i <= 4; ++i)
        vect.Add(new int(i));
    // The null entry is skipped by the visit but stays in the vector, which is why the count ends
    // at 1.
    vect.Add(nullptr); // skipped

    CRemoveEach removeEach(vect);
    EXPECT_TRUE(vect.ForEach(removeEach));
    EXPECT_EQ(removeEach.m_visited, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(removeEach.m_bEnded);
    EXPECT_EQ(vect.GetCount(), 1);
}

TEST(AsbContainers, ForEachStopsWhenTheVisitorSaysSo)
{
    NAsb::CPtrVect<int> vect(true); // owning: deletes what it still holds at the end
    std::vector<int*> items;
    for (int i = 1; i <= 4; ++i)
    {
        items.push_back(new int(i));
        vect.Add(items.back());
    }
    CStopAt stopAt(2);
    // ForEach returns false when the visitor stopped it.
    EXPECT_FALSE(vect.ForEach(stopAt));
    EXPECT_EQ(stopAt.m_nVisits, 2);
    EXPECT_FALSE(stopAt.m_bEnded);

    // Find gives the index of the third entry, 2, and -1 once it is gone. A second Remove returns
    // false. The test deletes the removed entry itself because the vector no longer holds it.
    // Three entries are left.
    EXPECT_EQ(vect.Find(items[2]), 2);
    EXPECT_TRUE(vect.Remove(items[2]));
    EXPECT_FALSE(vect.Remove(items[2]));
    EXPECT_EQ(vect.Find(items[2]), -1);
    delete items[2];
    EXPECT_EQ(vect.GetCount(), 3);
}

TEST(AsbContainers, MapKeepsTheFirstValueOfAKeyAndRemoveGivesItBack)
{
    NAsb::CShPtrMap<int, std::string> map(true);
    auto* first = new std::string("first");
    auto* second = new std::string("second");
    map.Insert(1, first);
    // A second insert under a key that is already present is not taken, so the caller still owns
    // that pointer.
    map.Insert(1, second);
    delete second; // not taken

    // Removing a missing key returns null. Removing key 1 hands back the first pointer, and the
    // test then deletes it.
    EXPECT_EQ(map.Remove(2), nullptr);
    std::string* removed = map.Remove(1);
    EXPECT_EQ(removed, first);
    EXPECT_EQ(map.Remove(1), nullptr);
    delete removed;

    map.Insert(3, new std::string("owned")); // an owning map deletes it at the end (LSan checks)
}

TEST(AsbContainers, AVectorThatDoesNotOwnItsEntriesLeavesThemAlone)
{
    int a = 1;
    int b = 2;
    {
        NAsb::CPtrVect<int> borrowed(false);
        borrowed.Add(&a);
        borrowed.Add(&b);
    } // deleting these would show under ASan
    EXPECT_EQ(a + b, 3);
}

TEST(AsbContainers, ListRemoveAllDeletesOnlyWhenOwning)
{
    int a = 1;
    int b = 2;
    NAsb::CShPtrList<int> borrowed(false);
    borrowed.PushBack(&a);
    borrowed.PushBack(&b);
    // PopFront returns the front pointer. Pushing &a again puts it behind &b.
    EXPECT_EQ(borrowed.PopFront(), &a);
    borrowed.PushBack(&a);
    borrowed.RemoveAll(); // deleting these would show under ASan
    // PopFront on an empty list returns nullptr.
    EXPECT_EQ(borrowed.PopFront(), nullptr);

    NAsb::CShPtrList<int> owning(true);
    owning.PushBack(new int(1));
    owning.PushBack(new int(2));
    owning.RemoveAll(); // a leak here would show under LSan
    EXPECT_EQ(owning.PopFront(), nullptr);
}
