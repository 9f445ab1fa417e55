// Steady-state queries and steps allocate nothing: counted by replacing the
// global allocation functions of this test program.

#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"
#include "tests/harness/AllocationCounter.h"

namespace fps::test {
namespace {

TEST_F(PhysicsTest, QueriesStepsAndMovesAllocateNothingOnceWarm) {
    Floor();
    for (int i = 0; i < 10; ++i)
        Box("Crate", {-10.0f + 2 * i, 0.5f, 5}, {1, 1, 1});
    Box("Zone", {0, 1, 0}, {4, 2, 4}, 0, true);
    RigidBody& ball = BoxBody("Ball", {3, 0.5f, 5}, {0.5f, 0.5f, 0.5f});
    RigidBody& cart = BoxBody("Cart", {-3, 0.5f, -5}, {1, 1, 1}, 1, true);
    CharacterMover& player = Mover({0, 0, -3});
    std::vector<RaycastHit> hits;
    std::vector<Collider*> found;
    float x = -1;
    auto work = [&] {
        RaycastHit hit;
        for (int i = 0; i < 20; ++i) {
            Physics::Raycast({-12.0f + i, 0.5f, 0}, {0, 0, 1}, hit);
            Physics::RaycastAll({-12, 0.5f, 5}, {1, 0, 0}, hits);
            Physics::SphereCast({-12.0f + i, 3, 5}, 0.3f, {0, -1, 0}, hit);
            Physics::BoxCast({-12.0f + i, 3, 5}, {0.2f, 0.2f, 0.2f}, {0, -1, 0}, hit);
            Physics::OverlapSphere({-5, 0.5f, 5}, 3, found);
            Physics::CheckSphere({0, 1, 0}, 1);
            Physics::Linecast({-12, 0.5f, 5}, {12, 0.5f, 5});
        }
        // Something moves every step: the player walks in and out of the zone,
        // the kinematic cart slides, the ball rolls.
        x = -x;
        for (int i = 0; i < 25; ++i) {
            player.Move({0.1f * x, -0.05f, 0});
            cart.GetTransform().SetPosition(cart.GetTransform().Position() + Vector3{0.01f, 0, 0});
            ball.AddForce({0.1f, 0, 0});
            physics().Simulate(0.02f);
            physics().AfterSimulate();
        }
    };
    // Warm: buffers grow, Bullet's pools fill, pairs appear.
    for (int i = 0; i < 4; ++i)
        work();
    AllocationCounter counter;
    for (int i = 0; i < 4; ++i)
        work();
    EXPECT_EQ(counter.Count(), 0);
    // The count does see allocations.
    AllocationCounter later;
    hits.reserve(hits.capacity() + 1);
    EXPECT_GT(later.Count(), 0);
    EXPECT_FALSE(found.empty());
    EXPECT_FALSE(hits.empty());
}

}  // namespace
}  // namespace fps::test
