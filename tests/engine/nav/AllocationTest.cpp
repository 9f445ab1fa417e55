// Agent updates and mesh queries allocate nothing once warm: counted by
// the harness's allocation counter.

#include <gtest/gtest.h>

#include "tests/engine/nav/NavFixture.h"
#include "tests/harness/AllocationCounter.h"

namespace fps::test {
namespace {

TEST_F(NavTest, AgentUpdatesAndQueriesAllocateNothingOnceWarm) {
    Build();
    std::vector<NavAgent*> agents;
    for (int i = 0; i < 8; ++i)
        agents.push_back(&Agent("Agent", {-10.0f + 2 * i, 0, -10}));
    NavPath path;
    NavMeshHit hit;
    int round = 0;
    auto work = [&] {
        ++round;
        for (std::size_t i = 0; i < agents.size(); ++i) {
            // In round 1 agent 0 heads for x = 8 and agent 1 for x = -8, and they swap each round;
            // z is -10 every third round, else 10.
            float side = (round + static_cast<int>(i)) % 2 ? 8.0f : -8.0f;
            agents[i]->SetDestination({side, 0, round % 3 ? 10.0f : -10.0f});
        }
        agents[0]->SetVelocity({1, 0, 0});
        for (int f = 0; f < 30; ++f) {
            nav().Update(1.0f / 60);
            agents[1]->RemainingDistance();
        }
        for (int i = 0; i < 10; ++i) {
            nav().Mesh()->CalculatePath({-5, 0, -10}, {5, 0, -10}, path);
            nav().Mesh()->SamplePosition({0, 1, -5}, 2, hit);
            nav().Mesh()->Raycast({-5, 0, -5}, {5, 0, -5}, hit);
        }
    };
    // Targets repeat every 6 rounds (2 sides by 3 steps of z), so the counted rounds 7 to 12 ask
    // for the same targets as these.
    for (int i = 0; i < 6; ++i)
        work();
    AllocationCounter counter;
    for (int i = 0; i < 6; ++i)
        work();
    EXPECT_EQ(counter.Count(), 0);
    // At least four corners shows the counted path query did real work.
    EXPECT_GE(path.corners.size(), 4u);
    AllocationCounter later;
    // Reserving past the capacity must allocate, which proves the counter sees allocations and the
    // zero above means something.
    path.corners.reserve(path.corners.capacity() + 1);
    EXPECT_GT(later.Count(), 0);
}

}  // namespace
}  // namespace fps::test
