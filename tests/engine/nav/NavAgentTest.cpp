#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/Clock.h"
#include "tests/engine/nav/NavFixture.h"

namespace fps::test {
namespace {

TEST_F(NavTest, AnAgentWalksRoundTheWallAndArrives) {
    Build();
    NavAgent& agent = Agent("Soldier", {-5, 0, -10});
    agent.SetSpeed(4);
    agent.SetStoppingDistance(0.5f);
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
    ASSERT_TRUE(agent.SetDestination({5, 0.5f, -10}));
    // Projected onto the floor.
    EXPECT_NEAR(agent.Destination().y, 0.0f, 0.15f);
    EXPECT_TRUE(agent.PathPending());
    EXPECT_EQ(agent.RemainingDistance(), std::numeric_limits<float>::infinity());
    world().Step();
    EXPECT_FALSE(agent.PathPending());
    ASSERT_TRUE(agent.HasPath());
    EXPECT_EQ(agent.PathStatus(), NavPathStatus::Complete);
    float first = agent.RemainingDistance();
    EXPECT_GT(first, 2 * 19.0f);
    // Walks at its speed and the remaining distance shrinks as it goes.
    world().StepSeconds(2);
    EXPECT_NEAR(agent.Velocity().Magnitude(), 4.0f, 0.3f);
    EXPECT_NEAR(agent.DesiredVelocity().Magnitude(), 4.0f, 0.3f);
    EXPECT_LT(agent.RemainingDistance(), first - 6);
    EXPECT_GT(agent.GetTransform().Position().z, -6.0f);
    float maxZ = -100;
    for (int i = 0; i < 60 * 15 && agent.RemainingDistance() > agent.StoppingDistance(); ++i) {
        world().Step();
        Vector3 p = agent.GetTransform().Position();
        maxZ = std::max(maxZ, p.z);
        ASSERT_TRUE(OnMesh(p)) << "frame " << i;
        // Never through the wall.
        if (p.z < 9) {
            ASSERT_GT(std::fabs(p.x), 0.2f);
        }
    }
    EXPECT_GT(maxZ, 9.0f);
    EXPECT_LE(agent.RemainingDistance(), agent.StoppingDistance());
    EXPECT_FALSE(agent.PathPending());
    // It brakes and stands near the goal, facing the way it walked.
    world().StepSeconds(1);
    EXPECT_LT(agent.Velocity().Magnitude(), 0.05f);
    EXPECT_LT(Vector3::Distance(agent.GetTransform().Position(), agent.Destination()), 1.3f);
    EXPECT_GT(Vector3::Dot(agent.GetTransform().Forward(), {0, 0, -1}), 0.5f);
}

TEST_F(NavTest, AnAgentWithNoStoppingDistanceReachesThePoint) {
    Build();
    NavAgent& agent = Agent("Scout", {-5, 0, 5});
    agent.SetDestination({-2, 0, 7});
    world().StepSeconds(4);
    EXPECT_LT(agent.RemainingDistance(), 0.01f);
    Vector3 p = agent.GetTransform().Position();
    EXPECT_LT(Vector3::Distance(p, agent.Destination()), 0.01f);
    EXPECT_LT(Vector3::Distance({p.x, 0, p.z}, {-2, 0, 7}), 0.01f);
    EXPECT_TRUE(agent.HasPath());
    agent.ResetPath();
    EXPECT_FALSE(agent.HasPath());
    EXPECT_EQ(agent.RemainingDistance(), 0.0f);
}

TEST_F(NavTest, AnOwnerCanDriveTheAgentsVelocity) {
    // Root motion: the owner turns the agent itself and sets its velocity
    // each frame; the agent moves by it, on the mesh, and still plans.
    Build();
    NavAgent& agent = Agent("Walker", {-5, 0, -5});
    agent.SetUpdateRotation(false);
    agent.SetSpeed(1);
    agent.SetDestination({-5, 0, 5});
    Quaternion facing = agent.GetTransform().Rotation();
    world().Step();
    for (int i = 0; i < 60; ++i) {
        agent.SetVelocity({0, 0, 3});  // faster than its own speed
        world().Step();
    }
    Vector3 p = agent.GetTransform().Position();
    EXPECT_NEAR(p.z, -5 + 3.0f, 0.1f);
    EXPECT_NEAR(p.x, -5.0f, 0.05f);
    EXPECT_NEAR(agent.Velocity().z, 3.0f, 1e-3f);
    EXPECT_EQ(agent.GetTransform().Rotation(), facing);
    // Its desired velocity still points along its path.
    EXPECT_GT(agent.DesiredVelocity().z, 0.5f);
    // Driven into the wall it stops at the mesh edge instead of passing.
    for (int i = 0; i < 120; ++i) {
        agent.SetVelocity({4, 0, 0});
        world().Step();
        ASSERT_LT(agent.GetTransform().Position().x, -0.5f);
    }
    EXPECT_NEAR(agent.GetTransform().Position().x, -0.6f, 0.15f);
    // Without a drive it walks by itself again at its own speed.
    world().StepSeconds(1);
    EXPECT_LT(agent.Velocity().Magnitude(), 1.05f);
}

TEST_F(NavTest, StoppedAgentsStandAndKeepTheirPath) {
    Build();
    NavAgent& agent = Agent("Guard", {-5, 0, -10});
    agent.SetDestination({-5, 0, 10});
    world().StepSeconds(1);
    agent.SetStopped(true);
    world().StepSeconds(1);
    Vector3 held = agent.GetTransform().Position();
    EXPECT_LT(agent.Velocity().Magnitude(), 0.05f);
    world().StepSeconds(1);
    EXPECT_LT(Vector3::Distance(agent.GetTransform().Position(), held), 0.01f);
    EXPECT_TRUE(agent.HasPath());
    agent.SetStopped(false);
    world().StepSeconds(1);
    EXPECT_GT(agent.GetTransform().Position().z, held.z + 1);
}

TEST_F(NavTest, WarpsAndPositionsSetByCode) {
    Build();
    NavAgent& agent = Agent("Ghost", {-5, 0, -10});
    agent.SetDestination({-5, 0, 10});
    world().Step();
    ASSERT_TRUE(agent.Warp({8, 0.3f, -8}));
    EXPECT_FALSE(agent.HasPath());
    EXPECT_NEAR(agent.GetTransform().Position().x, 8.0f, 0.05f);
    EXPECT_NEAR(agent.GetTransform().Position().y, 0.0f, 0.15f);
    EXPECT_FALSE(agent.Warp({60, 0, 60}));
    // Moving the object by code moves the agent with it.
    agent.GetTransform().SetPosition({7, 0, -8});
    world().Step();
    EXPECT_NEAR(agent.NextPosition().x, 7.0f, 0.05f);
    // With updatePosition off the object stays and the agent walks on.
    agent.SetUpdatePosition(false);
    agent.SetDestination({7, 0, 0});
    world().StepSeconds(1);
    EXPECT_NEAR(agent.GetTransform().Position().z, -8.0f, 1e-4f);
    EXPECT_GT(agent.NextPosition().z, -7.0f);
}

TEST_F(NavTest, AgentsWaitForAMeshAndForTheMeshNearThem) {
    NavAgent& early = Agent("Early", {-5, 0, -10});
    // No mesh yet: the request waits.
    EXPECT_TRUE(early.SetDestination({-5, 0, 0}));
    EXPECT_TRUE(early.PathPending());
    NavAgent& lost = Agent("Lost", {0, 30, 0});
    Build();
    world().StepSeconds(1);
    EXPECT_GT(early.GetTransform().Position().z, -8.0f);
    EXPECT_FALSE(lost.IsOnNavMesh());
    EXPECT_TRUE(tw->log().Contains("'Lost' is not near the navigation mesh"));
    lost.GetTransform().SetPosition({-5, 0.2f, 5});
    world().Step();
    EXPECT_TRUE(lost.IsOnNavMesh());
    EXPECT_EQ(tw->log().Count("'Lost' is not near the navigation mesh"), 1);
    // Disabled agents leave the crowd.
    lost.SetEnabled(false);
    EXPECT_FALSE(lost.IsOnNavMesh());
    EXPECT_FALSE(lost.SetDestination({0, 0, 0}));
    EXPECT_TRUE(tw->log().Contains("not enabled"));
}

TEST_F(NavTest, NothingMovesWhileTimeStands) {
    Build();
    NavAgent& agent = Agent("Statue", {-5, 0, -10});
    agent.SetDestination({-5, 0, 10});
    world().StepSeconds(0.5);
    world().Clock().SetTimeScale(0);
    Vector3 p = agent.GetTransform().Position();
    world().StepFrames(30);
    EXPECT_EQ(agent.GetTransform().Position(), p);
}

TEST_F(NavTest, AgentsMakeRoomForEachOther) {
    Build();
    // Two agents walking head-on along the same line do not pass through
    // each other.
    NavAgent& a = Agent("A", {-10, 0, 12});
    NavAgent& b = Agent("B", {-2, 0, 12});
    a.SetDestination({-2, 0, 12});
    b.SetDestination({-10, 0, 12});
    float closest = 100;
    for (int i = 0; i < 300; ++i) {
        world().Step();
        closest = std::min(
            closest, Vector3::Distance(a.GetTransform().Position(), b.GetTransform().Position()));
    }
    EXPECT_GT(closest, 0.5f);
    EXPECT_LT(a.RemainingDistance(), 0.5f);
    EXPECT_LT(b.RemainingDistance(), 0.5f);
}

}  // namespace
}  // namespace fps::test
