/*
 * Builds small physics scenes, advances them by a counted number of fixed steps and compares the
 * resulting positions and speeds with values worked out by hand. Bodies come from the fixture's
 * BoxBody, or from colliders and a RigidBody attached to an object when a test needs compound
 * shapes or joints. Pushes are given between steps and their speeds are read after the next
 * StepPhysics, so the order of push, step and check matters. Gravity is switched off wherever it
 * would blur the expected number.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Joints.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace fps::test {
namespace {

TEST_F(PhysicsTest, ABodyFallsAndComesToRestOnTheFloor) {
    Floor();
    RigidBody& crate = BoxBody("Crate", {0, 3, 0}, {1, 1, 1});
    tw->StepPhysics(1);
    float y1 = crate.GetTransform().Position().y;
    EXPECT_LT(y1, 3.0f);
    // After one step of 0.02 s the speed is g times the step.
    EXPECT_NEAR(crate.Velocity().y, -9.81f * 0.02f, 1e-3f);
    // 150 steps are 3 s. The drop of 2.5 m takes about 0.7 s, so the rest is time to settle. A
    // unit box at rest has its centre half a metre above the floor.
    tw->StepPhysics(150);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f);
    EXPECT_NEAR(crate.Velocity().Magnitude(), 0.0f, 0.05f);
    // Without gravity a body keeps its height.
    RigidBody& floating = BoxBody("Balloon", {5, 3, 0}, {1, 1, 1});
    floating.SetUseGravity(false);
    // In this one second a body under gravity would already have reached the floor.
    tw->StepPhysics(50);
    EXPECT_NEAR(floating.GetTransform().Position().y, 3.0f, 1e-4f);
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByTheirRules) {
    // Mass 2, no gravity: each mode applied once, then one step.
    struct Case {
        ForceMode mode;
        float expectedSpeed;
    } cases[] = {
        {ForceMode::Force, 10.0f / 2 * 0.02f},     // F / m over one step
        {ForceMode::Acceleration, 10.0f * 0.02f},  // a over one step
        {ForceMode::Impulse, 10.0f / 2},           // J / m at once
        {ForceMode::VelocityChange, 10.0f},        // as given
    };
    // Bodies stand 5 m apart because earlier ones keep drifting while later cases are stepped, the
    // fastest by about 0.4 m.
    float x = 0;
    for (const Case& c : cases) {
        RigidBody& rb = BoxBody("Body", {x, 10, 0}, {1, 1, 1}, 2);
        x += 5;
        rb.SetUseGravity(false);
        rb.AddForce({10, 0, 0}, c.mode);
        tw->StepPhysics(1);
        EXPECT_NEAR(rb.Velocity().x, c.expectedSpeed, 1e-3f) << static_cast<int>(c.mode);
        // A force lasts one step only.
        tw->StepPhysics(1);
        // Had the push carried over, the Force case would read 0.2 here instead of 0.1.
        EXPECT_NEAR(rb.Velocity().x, c.expectedSpeed, 1e-3f) << static_cast<int>(c.mode);
    }
}

TEST_F(PhysicsTest, AKinematicBodyTurnedPhysicalFallsAndTakesPushes) {
    Floor();
    RigidBody& limb = BoxBody("Limb", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, 1, true);
    limb.AddForce({0, 0, 100}, ForceMode::Impulse);  // ignored while kinematic
    tw->StepPhysics(20);
    // Compared exactly, since the simulation must not touch a kinematic pose at all, neither by
    // gravity nor by the impulse.
    EXPECT_EQ(limb.GetTransform().Position(), (Vector3{0, 2, 0}));
    // Its transform moves it.
    limb.GetTransform().SetPosition({0, 3, 0});
    tw->StepPhysics(1);
    EXPECT_EQ(limb.GetTransform().Position(), (Vector3{0, 3, 0}));

    limb.SetKinematic(false);
    // Starting from rest makes the next checks depend on gravity and the new push alone.
    limb.SetVelocity({});
    tw->StepPhysics(1);
    EXPECT_LT(limb.GetTransform().Position().y, 3.0f);
    limb.AddForce({0, 0, 4}, ForceMode::Impulse);
    tw->StepPhysics(1);
    // Impulse 4 on mass 1 gives 4 m/s. An impulse of 100 kept from the kinematic phase would show
    // up here too.
    EXPECT_NEAR(limb.Velocity().z, 4.0f, 0.05f);
    tw->StepPhysics(100);
    EXPECT_GT(limb.GetTransform().Position().z, 1.0f);
    EXPECT_NEAR(limb.GetTransform().Position().y, 0.25f, 0.05f);
}

TEST_F(PhysicsTest, AMovingKinematicBodyPushesADynamicOne) {
    Floor();
    RigidBody& pusher = BoxBody("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, 1, true);
    RigidBody& crate = BoxBody("Crate", {0, 0.5f, 0}, {1, 1, 1});
    tw->StepPhysics(5);
    for (int i = 0; i < 50; ++i) {
        // Each target builds on the position the previous step reached, so the moves add up only
        // if every step carries its target out: 50 times 0.04 m takes the pusher from -2 to 0.
        pusher.MovePosition(pusher.GetTransform().Position() + Vector3{0.04f, 0, 0});
        tw->StepPhysics(1);
    }
    EXPECT_NEAR(pusher.GetTransform().Position().x, 0.0f, 1e-3f);
    // The pusher's front face ends at x = 0.5, so the crate's centre belongs near 1.0. The bound
    // leaves room for slight overlap.
    EXPECT_GT(crate.GetTransform().Position().x, 0.8f);
}

TEST_F(PhysicsTest, ExplosionsPushAwayWithFalloffAndLift) {
    struct Case {
        Vector3 position;
        float upwards;
        bool pushed;
    } cases[] = {
        {{3, 0, 0}, 0, true},    // near
        {{6, 0, 0}, 0, true},    // farther, weaker
        {{12, 0, 0}, 0, false},  // beyond the radius
        {{0, 0, 3}, 2, true},    // lifted
    };
    std::vector<RigidBody*> bodies;
    for (const Case& c : cases) {
        RigidBody& rb = BoxBody("Body", c.position, {1, 1, 1});
        rb.SetUseGravity(false);
        rb.AddExplosionForce(50, {0, 0, 0}, 10, c.upwards, ForceMode::Impulse);
        bodies.push_back(&rb);
    }
    tw->StepPhysics(1);
    Vector3 v0 = bodies[0]->Velocity(), v1 = bodies[1]->Velocity();
    EXPECT_GT(v0.x, 0);
    EXPECT_NEAR(v0.y, 0, 1e-4f);
    EXPECT_GT(v1.x, 0);
    EXPECT_LT(v1.x, v0.x);
    // Nearest face at 2.5 and 5.5 of 10: pushes of 0.75 and 0.45 of the force.
    EXPECT_NEAR(v0.x, 50 * 0.75f, 0.1f);
    EXPECT_NEAR(v1.x, 50 * 0.45f, 0.1f);
    // Its nearest face is 11.5 from the blast, past the radius of 10, so not even a small push is
    // allowed.
    EXPECT_EQ(bodies[2]->Velocity(), Vector3{});
    EXPECT_GT(bodies[3]->Velocity().z, 0);
    // The body is level with the blast and has no gravity, so vertical speed can only come from
    // the upwards value.
    EXPECT_GT(bodies[3]->Velocity().y, 0);
}

TEST_F(PhysicsTest, ForceAtAnOffsetSpinsTheBody) {
    RigidBody& rb = BoxBody("Wheel", {0, 5, 0}, {1, 1, 1});
    rb.SetUseGravity(false);
    // The point is in world space: the middle of the +x face, which gives a lever arm of 0.5 m.
    rb.AddForceAtPosition({0, 0, 1}, {0.5f, 5, 0}, ForceMode::Impulse);
    tw->StepPhysics(1);
    EXPECT_NEAR(rb.Velocity().z, 1.0f, 1e-3f);
    // Pushing +z at +x turns it about -y: 0.5 N·s·m over the cube's 1/6 kg·m².
    EXPECT_NEAR(rb.AngularVelocity().y, -3.0f, 0.01f);
    // VelocityChange skips the inertia and adds directly: -3 + 5 = 2 rad/s.
    rb.AddTorque({0, 5, 0}, ForceMode::VelocityChange);
    tw->StepPhysics(1);
    EXPECT_NEAR(rb.AngularVelocity().y, 2.0f, 0.01f);
    // Impulse is divided by the inertia: 1/6 over 1/6 adds 1 rad/s, giving 3.
    rb.AddTorque({0, 1.0f / 6, 0}, ForceMode::Impulse);
    tw->StepPhysics(1);
    EXPECT_NEAR(rb.AngularVelocity().y, 3.0f, 0.01f);
}

TEST_F(PhysicsTest, BodiesAtRestFallAsleepAndWakeWhenPushed) {
    Floor();
    RigidBody& crate = BoxBody("Crate", {0, 0.5f, 0}, {1, 1, 1});
    tw->StepPhysics(200);
    EXPECT_TRUE(crate.IsSleeping());
    crate.AddForce({0, 3, 0}, ForceMode::VelocityChange);
    // Checked before any step, because the push itself must wake the body.
    EXPECT_FALSE(crate.IsSleeping());
    tw->StepPhysics(1);
    EXPECT_GT(crate.GetTransform().Position().y, 0.5f);
    // The crate is still rising here, so an explicit Sleep must work on a moving body as well.
    crate.Sleep();
    EXPECT_TRUE(crate.IsSleeping());
    crate.WakeUp();
    EXPECT_FALSE(crate.IsSleeping());
}

TEST_F(PhysicsTest, PushingABodyOutOfTheWorldIsReported) {
    RigidBody& rb = BoxBody("Crate", {0, 0, 0}, {1, 1, 1});
    rb.SetEnabled(false);
    rb.AddForce({1, 0, 0});
    EXPECT_TRUE(tw->log().Contains("not in the world"));
}

TEST_F(PhysicsTest, ACompoundBodyTurnsAboutItsCentreOfMass) {
    // Two equal boxes 2 m apart on one body, pivot at the first: the centre of
    // mass lies halfway, so a pure spin leaves that point in place.
    SceneObject& root = Object("Dumbbell", {0, 5, 0});
    root.AddComponent<BoxCollider>();
    SceneObject& other = world().CreateObject("End", &root.GetTransform());
    other.GetTransform().SetLocalPosition({2, 0, 0});
    other.AddComponent<BoxCollider>();
    auto* rb = root.AddComponent<RigidBody>();
    rb->SetUseGravity(false);
    // Drag would slow the spin and leave it short of the half turn expected below.
    rb->SetAngularDrag(0);
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1.0f, 1e-4f);
    rb->SetAngularVelocity({0, kPi, 0});
    tw->StepPhysics(50);  // a half turn
    EXPECT_NEAR(rb->WorldCenterOfMass().x, 1.0f, 1e-3f);
    // The pivot is not the centre of mass, so it must be carried around it: half a turn about x =
    // 1 takes 0 to 2, and the other box from 2 to 0.
    EXPECT_NEAR(root.GetTransform().Position().x, 2.0f, 0.02f);
    EXPECT_NEAR(other.GetTransform().Position().x, 0.0f, 0.02f);
}

TEST_F(PhysicsTest, AHingedLimbSwingsAboutItsAnchor) {
    // A bar hanging from a fixed point of the world by a hinge about z.
    SceneObject& bar = Object("Bar", {1, 5, 0});
    bar.AddComponent<BoxCollider>()->SetSize({2, 0.2f, 0.2f});
    bar.AddComponent<RigidBody>()->SetAngularDrag(0.8f);
    auto* hinge = bar.AddComponent<HingeJoint>();
    // The anchor is in the bar's own space: -1 from a centre at x = 1 is the world point (0, 5,
    // 0). With no connected body set, the hinge holds to the world.
    hinge->SetAnchor({-1, 0, 0});
    hinge->SetAxis({0, 0, 1});
    Vector3 anchor{0, 5, 0};
    // Six seconds let the drag calm the swing. Hanging straight down, the centre would be 1 m
    // below the anchor, at y = 4.
    for (int i = 0; i < 300; ++i) {
        tw->StepPhysics(1);
        Vector3 end = bar.GetTransform().TransformPoint({-1, 0, 0});
        ASSERT_LT(Vector3::Distance(end, anchor), 0.02f) << "step " << i;
    }
    // It swung down, settles below the anchor and stays in the hinge plane.
    EXPECT_LT(bar.GetTransform().Position().y, 4.2f);
    EXPECT_NEAR(bar.GetTransform().Position().z, 0.0f, 1e-3f);

    // A limited hinge stops at its limit.
    SceneObject& flap = Object("Flap", {11, 5, 0});
    flap.AddComponent<BoxCollider>()->SetSize({2, 0.2f, 0.2f});
    flap.AddComponent<RigidBody>();
    auto* limited = flap.AddComponent<HingeJoint>();
    limited->SetAnchor({-1, 0, 0});
    limited->SetAxis({0, 0, 1});
    limited->SetLimits(true, -30, 30);
    tw->StepPhysics(100);
    Vector3 dir = (flap.GetTransform().Position() - Vector3{10, 5, 0}).Normalized();
    // The sine of the droop is the drop over the arm's length: at the limit the centre is 0.5
    // below the anchor on a 1 m arm, and asin(0.5) is 30 degrees.
    float angle = std::asin(-dir.y) * kRad2Deg;
    EXPECT_NEAR(angle, 30.0f, 3.0f);
}

TEST_F(PhysicsTest, ARagdollChainHoldsTogetherWhenItGoesLimp) {
    // Upper and lower arm, kinematic, then physical: the elbow stays joined.
    Floor();
    RigidBody& upper = BoxBody("Upper", {0, 3, 0}, {0.2f, 1, 0.2f}, 2, true);
    SceneObject& lowerObj = world().CreateObject("Lower", &upper.GetTransform());
    lowerObj.GetTransform().SetLocalPosition({0, -1, 0});
    auto* forearm = lowerObj.AddComponent<CapsuleCollider>();
    forearm->SetHeight(1);
    forearm->SetRadius(0.1f);
    auto* lower = lowerObj.AddComponent<RigidBody>();
    lower->SetKinematic(true);
    auto* elbow = lowerObj.AddComponent<ConeTwistJoint>();
    elbow->SetConnectedBody(&upper);
    // Local +0.5 on the forearm, whose centre is at y = 2, meets local -0.5 on the upper arm at y
    // = 3: both are the world height 2.5.
    elbow->SetAnchor({0, 0.5f, 0});
    elbow->SetAxis({0, 1, 0});
    elbow->SetSwingAxis({1, 0, 0});
    elbow->SetSpans(60, 60, 10);
    tw->StepPhysics(5);
    EXPECT_EQ(lowerObj.GetTransform().Position(), (Vector3{0, 2, 0}));
    // Both parts turn physical before the next step, so neither hangs from a part that is still
    // kinematic.
    upper.SetKinematic(false);
    lower->SetKinematic(false);
    // Only the upper arm is kicked, so the joint has to drag the forearm along.
    upper.AddForce({2, 0, 0}, ForceMode::VelocityChange);
    for (int i = 0; i < 150; ++i) {
        tw->StepPhysics(1);
        // The elbow is computed once from each side, and the distance between the two points is
        // how far the joint has come apart.
        Vector3 a = upper.GetTransform().TransformPoint({0, -0.5f, 0});
        Vector3 b = lowerObj.GetTransform().TransformPoint({0, 0.5f, 0});
        ASSERT_LT(Vector3::Distance(a, b), 0.05f) << "step " << i;
    }
    EXPECT_LT(upper.GetTransform().Position().y, 1.0f);
}

}  // namespace
}  // namespace fps::test
