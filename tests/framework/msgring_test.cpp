/*
 * Tests a bounded ring of strings passed between threads. It checks that messages arrive in order
 * as the slots are reused, that Put on a full ring waits until Get frees a slot, and that one Wake
 * ends one waiting Get. It also checks that Close ends waiting Put and Get calls, refuses later
 * calls, and hands out only whole messages while traffic is flowing. Each test builds its own ring
 * and runs the other side on a thread or an async task. Every wait has a time limit, so a hang
 * shows up as a failed check.
 */
#include "framework/msgring.h"
#include "tests/support/event_loop.h"

#include <atomic>
#include <future>
#include <gtest/gtest.h>
#include <string>
#include <thread>

using namespace std::chrono_literals;

namespace
{

constexpr int kCapacity = 100;

using CTextRing = NAsb::CMsgRing<std::string>;

std::string Text(int i)
{
    // Longer than the small-string buffer, so a copy from a freed slot shows under ASan.
    return "message number " + std::to_string(i) + " of the ring test";
}

} // namespace

TEST(AsbMsgRing, DeliversEveryMessageInOrderAcrossWrapAround)
{
    CTextRing ring(kCapacity);
    // Sending 1000 messages through 100 slots reuses each slot ten times, so the check covers
    // order across every wrap-around.
    constexpr int kCount = 1000;
    std::thread producer([&ring] {
        for (int i = 0; i < kCount; ++i)
            ring.Put(Text(i));
    });
    for (int i = 0; i < kCount; ++i)
    {
        std::string msg;
        // The 5000 limit keeps a lost message from stalling the test, and streaming i names the
        // message that failed.
        ASSERT_TRUE(ring.Get(msg, 5000)) << i;
        ASSERT_EQ(msg, Text(i));
    }
    producer.join();
    std::string msg;
    // Once every message is taken, a Get with limit 0 on the empty ring returns FALSE at once.
    EXPECT_FALSE(ring.Get(msg, 0));
}

TEST(AsbMsgRing, PutIntoFullRingWaitsUntilGetFreesSlot)
{
    CTextRing ring(kCapacity);
    // Fills every slot with messages 1 to 100, so the next Put finds no room.
    for (int i = 1; i <= kCapacity; ++i)
        ASSERT_TRUE(ring.Put(Text(i)));

    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    auto put = std::async(std::launch::async, [&] {
        started = true;
        const bool ok = ring.Put(Text(kCapacity + 1));
        done = true;
        return ok;
    });
    // Spinning until started means the 100 ms check measures a Put that is already running, not a
    // thread that has not begun yet.
    while (!started)
        std::this_thread::yield();
    EXPECT_NE(put.wait_for(100ms), std::future_status::ready) << "the 101st Put did not wait";
    EXPECT_FALSE(done);

    std::string msg;
    // Taking message 1 frees exactly one slot, which must let the waiting Put of message 101
    // finish.
    ASSERT_TRUE(ring.Get(msg, 0));
    EXPECT_EQ(msg, Text(1));
    ASSERT_EQ(put.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(put.get());
    // The ring should now hold 2 to 100 and then 101, which the waiting Put added.
    for (int i = 2; i <= kCapacity + 1; ++i)
    {
        ASSERT_TRUE(ring.Get(msg, 0)) << i;
        EXPECT_EQ(msg, Text(i));
    }
    EXPECT_FALSE(ring.Get(msg, 0));
}

TEST(AsbMsgRing, WakeEndsWaitingGetOnceThenRingGoesOn)
{
    CTextRing ring(kCapacity);
    auto get = std::async(std::launch::async, [&ring] {
        std::string msg;
        return ring.Get(msg, NAsb::WAIT_NO_LIMIT);
    });
    // Wake is not synchronised with the Get starting, so the test counts on the wake-up being kept
    // until one Get consumes it, whichever call comes first.
    ring.Wake();
    ASSERT_EQ(get.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(get.get());

    std::string msg;
    // The short Get times out because the single wake-up was used by the first Get.
    EXPECT_FALSE(ring.Get(msg, 10)) << "the wake-up counts once";
    ASSERT_TRUE(ring.Put(Text(7)));
    ASSERT_TRUE(ring.Get(msg, 5000));
    EXPECT_EQ(msg, Text(7));
}

TEST(AsbMsgRing, CloseEndsWaitingGetAndRefusesFromThenOn)
{
    CTextRing ring(kCapacity);
    auto get = std::async(std::launch::async, [&ring] {
        std::string msg;
        return ring.Get(msg, NAsb::WAIT_NO_LIMIT);
    });
    ring.Close();
    ASSERT_EQ(get.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(get.get());

    EXPECT_FALSE(ring.Put(Text(1)));
    std::string msg;
    // Get runs on another thread, so a closed ring that did wait fails the 5 s check instead of
    // hanging the test.
    auto again = std::async(std::launch::async, [&ring, &msg] { return ring.Get(msg, NAsb::WAIT_NO_LIMIT); });
    ASSERT_EQ(again.wait_for(5s), std::future_status::ready) << "Get on a closed ring must not wait";
    EXPECT_FALSE(again.get());
    ring.Close(); // a second Close does nothing
}

TEST(AsbMsgRing, CloseEndsPutWaitingOnFullRing)
{
    CTextRing ring(kCapacity);
    for (int i = 0; i < kCapacity; ++i)
        ASSERT_TRUE(ring.Put(Text(i)));
    // This 101st Put blocks on the full ring until Close releases it with FALSE.
    auto put = std::async(std::launch::async, [&ring] { return ring.Put(Text(kCapacity)); });
    ring.Close();
    ASSERT_EQ(put.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(put.get());
}

TEST(AsbMsgRing, CloseWhileConsumerTakesMessagesHandsOutOnlyWholeMessages)
{
    CTextRing ring(kCapacity);
    std::atomic<int> received{0};
    auto consumer = std::async(std::launch::async, [&] {
        std::string msg;
        // The loop ends only when Get returns FALSE, which happens after Close.
        while (ring.Get(msg, NAsb::WAIT_NO_LIMIT))
        {
            // Each message must equal the next expected index, so a damaged, skipped or repeated
            // message ends the consumer with false.
            if (msg != Text(received))
                return false;
            ++received;
        }
        return true;
    });
    auto producer = std::async(std::launch::async, [&ring] {
        // The producer runs until Put is refused after Close; with 100 slots it spends most of its
        // time waiting for room.
        for (int i = 0; ring.Put(Text(i)); ++i)
        {
        }
    });
    // Close comes before the ASSERT so that both threads end even when the pump fails; the futures
    // from std::async would otherwise block on destruction.
    const bool flowing = NTest::PumpUntil([&] { return received >= 500; });
    ring.Close();
    ASSERT_TRUE(flowing);
    ASSERT_EQ(consumer.wait_for(5s), std::future_status::ready);
    ASSERT_EQ(producer.wait_for(5s), std::future_status::ready);
    EXPECT_TRUE(consumer.get()) << "a message came out damaged or out of order";
}
