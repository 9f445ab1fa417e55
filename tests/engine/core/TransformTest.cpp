/*
 * Pins down the rotation conventions and the transform tree with small cases that can be worked
 * out by hand. The math tests turn the forward and up axes and compare where they end up. The tree
 * test builds Root, Arm and Hand, gives the root a position, a turn and a scale, and then checks
 * poses, conversions, path lookups and re-parenting in turn, each part building on the poses left
 * by the one before.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "tests/engine/core/TestComponents.h"

namespace fps::test {
namespace {

// Compares each axis with a tolerance of 1e-4, since rotated values carry rounding errors. The
// text tells which check failed.
void ExpectNear(Vector3 a, Vector3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

TEST(MathTest, EulerConventionAndRoundTrip) {
    struct Row {
        Vector3 euler;
        Vector3 forward;  // where +Z ends up
    };
    const Row rows[] = {
        {{0, 90, 0}, {1, 0, 0}},    // yaw right
        {{0, -90, 0}, {-1, 0, 0}},  // yaw left
        {{90, 0, 0}, {0, -1, 0}},   // pitch down
        {{-45, 0, 0}, {0, 0.70710678f, 0.70710678f}},
        {{0, 180, 0}, {0, 0, -1}},
    };
    for (const Row& r : rows) {
        Quaternion q = Quaternion::Euler(r.euler);
        ExpectNear(q * Vector3::Forward(), r.forward, "forward");
        Quaternion back = Quaternion::Euler(q.EulerAngles());
        // Compares the rotations and not the angles, because different Euler angles can describe
        // the same rotation.
        EXPECT_LT(Quaternion::Angle(q, back), 0.05f);
    }
    Vector3 e = Quaternion::Euler(30, 200, 10).EulerAngles();
    ExpectNear(Quaternion::Euler(e) * Vector3::Up(), Quaternion::Euler(30, 200, 10) * Vector3::Up(),
               "up after round trip");
    // Pitch of exactly 90 folds the roll into the yaw but keeps the rotation.
    Quaternion locked = Quaternion::Euler(90, 30, 20);
    EXPECT_LT(Quaternion::Angle(Quaternion::Euler(locked.EulerAngles()), locked), 0.05f);
}

TEST(MathTest, LookRotationPointsForwardAndKeepsUp) {
    Quaternion q = Quaternion::LookRotation({3, 0, 3});
    ExpectNear(q * Vector3::Forward(), Vector3{3, 0, 3}.Normalized(), "forward");
    ExpectNear(q * Vector3::Up(), Vector3::Up(), "up");
    // Straight up has no unique answer but must still point there.
    ExpectNear(Quaternion::LookRotation({0, 5, 0}) * Vector3::Forward(), {0, 1, 0}, "up look");
    // A zero vector gives no direction to look in, so the result is exactly the identity.
    EXPECT_EQ(Quaternion::LookRotation({}), Quaternion::Identity());
    // The shortest signed turn: 10 - 350 is -340, which wraps to 20. Swapping the arguments flips
    // the sign.
    EXPECT_FLOAT_EQ(mathf::DeltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(mathf::DeltaAngle(10, 350), -20);
}

TEST(TransformTest, TreePosesPointsAndPaths) {
    RegisterTestTypes();
    World world;
    SceneObject& root = world.CreateObject("Root");
    SceneObject& arm = world.CreateObject("Arm", &root.GetTransform());
    SceneObject& hand = world.CreateObject("Hand", &arm.GetTransform());
    Transform& r = root.GetTransform();
    r.SetLocalPosition({10, 0, 0});
    r.SetLocalRotation(Quaternion::Euler(0, 90, 0));
    r.SetLocalScale({2, 2, 2});
    arm.GetTransform().SetLocalPosition({0, 0, 1});
    hand.GetTransform().SetLocalPosition({0, 1, 0});

    // The arm's (0, 0, 1) is scaled to (0, 0, 2), turned by the yaw to (2, 0, 0) and moved by (10,
    // 0, 0), giving (12, 0, 0).
    ExpectNear(arm.GetTransform().Position(), {12, 0, 0}, "arm");
    ExpectNear(hand.GetTransform().Position(), {12, 2, 0}, "hand");
    ExpectNear(r.TransformPoint({0, 0, 1}), {12, 0, 0}, "point");
    ExpectNear(r.InverseTransformPoint({12, 0, 0}), {0, 0, 1}, "inverse point");
    ExpectNear(r.TransformDirection({0, 0, 1}), {1, 0, 0}, "direction");
    ExpectNear(r.InverseTransformDirection({1, 0, 0}), {0, 0, 1}, "inverse direction");
    // The same input shows three rules: a point takes scale, turn and position (12), a vector
    // scale and turn (2), a direction the turn alone (1).
    ExpectNear(r.TransformVector({0, 0, 1}), {2, 0, 0}, "vector");
    ExpectNear(r.LocalToWorld().MultiplyPoint({0, 0, 1}), {12, 0, 0}, "matrix");
    ExpectNear(arm.GetTransform().WorldToLocal().MultiplyPoint({12, 2, 0}), {0, 1, 0},
               "inverse matrix");

    // A path given to an object starts at its children, while one given to the world starts with
    // the root's own name.
    EXPECT_EQ(root.Find("Arm/Hand"), &hand);
    EXPECT_EQ(root.Find("Arm/Nope"), nullptr);
    EXPECT_EQ(world.Find("Root/Arm/Hand"), &hand);
    // The search begins at the object itself, so hand finds its own transform and not the arm's.
    EXPECT_EQ(hand.GetComponentInParent<Transform>(), &hand.GetTransform());

    // Re-parenting keeps the world pose unless told otherwise; cycles are refused.
    hand.GetTransform().SetParent(nullptr);
    ExpectNear(hand.GetTransform().Position(), {12, 2, 0}, "kept pose");
    // Arm is a child of root, so this would close a loop. The call returns false.
    EXPECT_FALSE(r.SetParent(&arm.GetTransform()));
    hand.GetTransform().SetPosition({1, 2, 3});
    hand.GetTransform().SetParent(&arm.GetTransform());
    ExpectNear(hand.GetTransform().Position(), {1, 2, 3}, "world pose under a parent");
    hand.GetTransform().LookAt({1, 2, 10});
    // From (1, 2, 3) the target lies straight along +Z. The world direction must come out right
    // even though the root above is yawed by 90 degrees.
    ExpectNear(hand.GetTransform().Forward(), {0, 0, 1}, "look at");
}

}  // namespace
}  // namespace fps::test
