#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace fps::test {
namespace {

// Moves the mover by a fixed amount in each physics step.
class MoverDriver : public Component {
    FPS_TYPE(MoverDriver, Component)

public:
    CharacterMover* m = nullptr;
    Vector3 velocity;

protected:
    void OnPhysicsStep() override {
        m->Move({0.04f, -0.01f, 0});
        velocity = m->Velocity();
    }
};
void MoverDriver::Reflect(TypeBuilder<MoverDriver>&) {}

// A floor at y = 0 with a wall across x = 5 (its face at 4.5), a 0.25 m step
// and a 0.6 m step further along z, and a low beam.
class MoverTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        Floor();
        wall = &Box("Wall", {5, 1.5f, 0}, {1, 3, 4});
        Box("LowStep", {0, 0.125f, 20}, {4, 0.25f, 4});  // face at z = 18
        Box("HighStep", {10, 0.3f, 20}, {4, 0.6f, 4});   // face at z = 18
        Box("Beam", {-10, 1.5f + 0.5f, 0}, {1, 1, 6});   // underside at 1.5
    }
    // Walks with gravity for `steps` physics steps of 0.02 s.
    void Walk(CharacterMover& m, Vector3 velocity, int steps) {
        for (int i = 0; i < steps; ++i) {
            m.Move((velocity + Vector3{0, -9.81f * 0.1f, 0}) * 0.02f);
            tw->StepPhysics(1);
        }
    }
    BoxCollider* wall = nullptr;
};

TEST_F(MoverTest, LandsOnTheFloorAndIsGrounded) {
    CharacterMover& m = Mover({0, 2, 0});
    EXPECT_FALSE(m.IsGrounded());
    for (int i = 0; i < 100 && !m.IsGrounded(); ++i)
        m.Move({0, -0.1f, 0});
    EXPECT_TRUE(m.IsGrounded());
    EXPECT_EQ(m.Flags(), CollisionFlags::Below);
    // Resting within the skin width of the floor.
    EXPECT_NEAR(Feet(m).y, 0.0f, m.SkinWidth() + 1e-3f);
    EXPECT_GE(Feet(m).y, 0.0f);
    // Moving up leaves the ground.
    m.Move({0, 0.5f, 0});
    EXPECT_FALSE(m.IsGrounded());
}

TEST_F(MoverTest, WallsStopItAndItSlidesAlongThem) {
    CharacterMover& m = Mover({0, 0, 0});
    Walk(m, {5, 0, 0}, 100);
    // Stopped by the wall face at 4.5, the radius and skin away.
    EXPECT_NEAR(m.WorldCenter().x, 4.5f - 0.5f - m.SkinWidth(), 0.01f);
    EXPECT_TRUE(Any(m.Flags() & CollisionFlags::Sides));
    EXPECT_TRUE(m.IsGrounded());
    // Into the wall at an angle: it keeps the motion along the wall.
    float z = m.WorldCenter().z;
    Walk(m, {3, 0, 3}, 20);
    EXPECT_NEAR(m.WorldCenter().z - z, 3 * 0.02f * 20, 0.05f);
    EXPECT_LT(m.WorldCenter().x, 4.5f - 0.5f + 1e-3f);
}

TEST_F(MoverTest, NeverPassesThroughAWallAtSpeed) {
    // 30 m/s with 0.02 s steps: 0.6 m per move, more than the radius, against
    // the thick wall and a thin one.
    Box("Thin", {-5, 1.5f, 10}, {0.05f, 3, 4});
    struct Case {
        Vector3 start, velocity;
        float limit;  // the centre must stay on this side of x
        bool below;   // limit is an upper bound
    } cases[] = {
        {{0, 0, 0}, {30, 0, 0}, 4.5f - 0.5f, true},
        {{0, 0, 0.7f}, {30, 0, 0.5f}, 4.5f - 0.5f, true},
        {{0, 0, 10}, {-30, 0, 0}, -5 + 0.025f + 0.5f, false},
    };
    for (const Case& c : cases) {
        CharacterMover& m = Mover(c.start);
        for (int i = 0; i < 60; ++i) {
            m.Move((c.velocity + Vector3{0, -2, 0}) * 0.02f);
            tw->StepPhysics(1);
            float x = m.WorldCenter().x;
            if (c.below)
                ASSERT_LE(x, c.limit + 1e-3f) << "move " << i;
            else
                ASSERT_GE(x, c.limit - 1e-3f) << "move " << i;
        }
        m.Owner().SetActive(false);
    }
}

TEST_F(MoverTest, ClimbsStepsUpToItsStepOffset) {
    CharacterMover& low = Mover({0, 0, 16});
    low.SetStepOffset(0.3f);
    Walk(low, {0, 0, 4}, 60);
    EXPECT_GT(low.WorldCenter().z, 19.0f);
    EXPECT_NEAR(Feet(low).y, 0.25f, low.SkinWidth() + 0.01f);
    EXPECT_TRUE(low.IsGrounded());

    CharacterMover& high = Mover({10, 0, 16});
    high.SetStepOffset(0.3f);
    Walk(high, {0, 0, 4}, 60);
    EXPECT_LT(high.WorldCenter().z, 18.0f - 0.5f + 1e-3f);
    EXPECT_NEAR(Feet(high).y, 0.0f, high.SkinWidth() + 0.01f);
}

TEST_F(MoverTest, WalksUpSlopesWithinItsLimitOnly) {
    // Ramps rising along +x from x = 20, as tilted boxes.
    struct Case {
        float degrees;
        bool climbs;
    } cases[] = {{20, true}, {35, true}, {60, false}};
    float z = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        BoxCollider& ramp = Box("Ramp", {0, 0, z}, {20, 1, 4});
        float a = c.degrees * kDeg2Rad;
        // Turned about z so that it rises towards +x; its top face passes
        // through (20, 0) on the floor.
        ramp.GetTransform().SetRotation(Quaternion::Euler(0, 0, c.degrees));
        ramp.GetTransform().SetPosition(
            {20 + 10 * std::cos(a) + 0.5f * std::sin(a), 10 * std::sin(a) - 0.5f * std::cos(a), z});
        CharacterMover& m = Mover({17, 0, z});
        m.SetSlopeLimit(45);
        m.SetStepOffset(0.3f);
        Walk(m, {3, 0, 0}, 150);
        float height = Feet(m).y;
        if (c.climbs) {
            // Walked up: its feet sit on the ramp surface.
            float surface = (m.WorldCenter().x - 20) * std::tan(a);
            EXPECT_GT(height, 1.0f);
            EXPECT_NEAR(height, surface, 0.35f);
            EXPECT_TRUE(m.IsGrounded());
        } else {
            EXPECT_LT(height, 0.4f);
        }
        z += 10;
    }
}

TEST_F(MoverTest, ReportsCeilingsAndCanCrouchUnderALowBeam) {
    CharacterMover& m = Mover({-14, 0, 0}, 2, 0.4f);
    Walk(m, {4, 0, 0}, 5);
    // Standing, the beam's underside at 1.5 stops the two metre capsule.
    Walk(m, {4, 0, 0}, 60);
    EXPECT_LT(m.WorldCenter().x, -10.5f - 0.4f + 1e-3f);
    // Crouched to 1.2 m with the centre lowered to keep the feet down.
    m.SetHeight(1.2f);
    m.SetCenter({0, -0.4f, 0});
    Walk(m, {4, 0, 0}, 100);
    EXPECT_GT(m.WorldCenter().x, -9.0f);
    // Jumping straight up under the beam reports it above.
    CharacterMover& jumper = Mover({-10, 0, 0}, 1.2f, 0.4f);
    jumper.Owner().GetTransform().SetPosition({-10, 0.6f + 0.05f, 2});
    EXPECT_TRUE(Any(jumper.Move({0, 1, 0}) & CollisionFlags::Above));
    EXPECT_LT(jumper.WorldCenter().y + 0.6f, 1.5f + 1e-3f);
}

TEST_F(MoverTest, VelocityIsTheDistanceMovedOverTheStep) {
    CharacterMover& m = Mover({0, 0, 0});
    Walk(m, {0, 0, 0}, 3);
    tw->StepPhysics(1);
    // Inside a physics step the frame time reads as the step.
    auto* driver = m.Owner().AddComponent<MoverDriver>();
    driver->m = &m;
    tw->StepPhysics(3);
    EXPECT_NEAR(driver->velocity.x, 2.0f, 1e-3f);
    EXPECT_NEAR(driver->velocity.y, 0.0f, 1e-3f);  // grounded: the fall was stopped
    // Against the wall the velocity drops to nothing.
    m.GetTransform().SetPosition({3.9f, 1, 0});
    tw->StepPhysics(5);
    EXPECT_NEAR(driver->velocity.x, 0.0f, 1e-3f);
}

TEST_F(MoverTest, IsAColliderForQueriesAndCanIgnoreChosenColliders) {
    CharacterMover& m = Mover({0, 0, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({-5, 1, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), &m);
    EXPECT_NEAR(hit.point.x, -0.5f, 3e-3f);
    // Probes that start inside the capsule (a ground check, a head check)
    // find what lies beyond it.
    ASSERT_TRUE(Physics::SphereCast(m.WorldCenter(), 0.05f, {0, -1, 0}, hit, 2));
    EXPECT_EQ(&hit.collider->Owner(), world().Find("Floor"));
    EXPECT_NEAR(hit.point.y, 0.0f, 2e-3f);
    EXPECT_FALSE(Physics::Raycast(m.WorldCenter() + Vector3{0, 1, 0}, {0, 1, 0}, hit, 0.5f));
    // Passing through one chosen wall, not through others.
    physics().IgnoreCollision(m, *wall);
    Walk(m, {5, 0, 0}, 100);
    EXPECT_GT(m.WorldCenter().x, 6.0f);
    physics().IgnoreCollision(m, *wall, false);
    // Moving the object by code teleports the capsule with it.
    m.GetTransform().SetPosition({20, 1, -20});
    physics().SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({20, 1, -25}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.Get(), &m);
}

TEST_F(MoverTest, PushesOutOfShapesItWasPlacedInto) {
    CharacterMover& m = Mover({0, 0, 0});
    // Half a radius into the wall.
    m.GetTransform().SetPosition({4.25f, 1, 0});
    m.Move({0, -0.01f, 0});
    EXPECT_LE(m.WorldCenter().x, 4.0f + 1e-3f);
}

}  // namespace
}  // namespace fps::test
