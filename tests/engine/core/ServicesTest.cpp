/*
 * Tests two services used through static functions: the queue that brings work to the main thread,
 * and the random generator. Queued work runs only when a World steps, so the first test fills the
 * queue and then steps frame by frame. The second seeds the generator before its draws, since the
 * seed is shared state.
 */
#include <gtest/gtest.h>

#include <thread>

#include "engine/core/MainThreadQueue.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"

namespace fps::test {
namespace {

TEST(MainThreadQueueTest, WorkFromOtherThreadsRunsAtTheStartOfTheNextFrameInOrder) {
    RegisterTestTypes();
    World world;
    std::vector<int> ran;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            MainThreadQueue::Enqueue([&ran, i] { ran.push_back(i); });
    });
    // Joining first makes sure that all 100 items are queued before the step. None has run yet,
    // because queueing alone runs nothing.
    worker.join();
    EXPECT_TRUE(ran.empty());
    // Work queued while draining waits for the following frame.
    MainThreadQueue::Enqueue([&] { MainThreadQueue::Enqueue([&] { ran.push_back(-1); }); });
    world.Step();
    ASSERT_EQ(ran.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(ran[static_cast<std::size_t>(i)], i);
    world.Step();
    EXPECT_EQ(ran.back(), -1);
    EXPECT_EQ(MainThreadQueue::Pending(), 0u);
}

TEST(RandomTest, TheSameSeedGivesTheSameSequenceAndRangesHold) {
    auto draw = [](std::uint64_t seed) {
        Random::Seed(seed);
        std::vector<std::uint32_t> v;
        for (int i = 0; i < 8; ++i)
            v.push_back(Random::Next());
        return v;
    };
    EXPECT_EQ(draw(42), draw(42));
    EXPECT_NE(draw(42), draw(43));
    Random::Seed(7);
    bool sawMin = false, sawMax = false;
    for (int i = 0; i < 10000; ++i) {
        // The int range leaves out its upper end, so 5 is the highest draw. The float range below
        // may return both ends.
        int r = Random::Range(3, 6);
        ASSERT_GE(r, 3);
        ASSERT_LT(r, 6);
        sawMin |= r == 3;
        sawMax |= r == 5;
        float f = Random::Range(-1.5f, 2.5f);
        ASSERT_GE(f, -1.5f);
        ASSERT_LE(f, 2.5f);
    }
    EXPECT_TRUE(sawMin && sawMax);
    EXPECT_EQ(Random::Range(5, 5), 5);
}

}  // namespace
}  // namespace fps::test
