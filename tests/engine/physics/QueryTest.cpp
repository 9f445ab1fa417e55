/*
 * Pins down what physics queries report, using a few boxes and spheres whose distances can be
 * worked out by hand: rays, segments, sphere and box sweeps, overlaps and world bounds. The static
 * Physics calls answer from the fixture's world, the one physics() returns. A moved or rescaled
 * transform reaches them only through SyncTransforms or a world step, so the tests sync between a
 * move and a query unless the delay itself is being tested. Switching a collider off or destroying
 * its object shows at once, with no sync.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace fps::test {
namespace {

void ExpectNear(Vector3 a, Vector3 b, float tol = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A unit cube at the origin, seen from each side.
class UnitCubeTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        cube = &Box("Cube", {0, 0, 0}, {1, 1, 1});
    }
    // The world owns the cube through its object, so this pointer must not be used after a test
    // destroys that object.
    BoxCollider* cube = nullptr;
};

TEST_F(UnitCubeTest, RaysFromEachSideReportPointNormalAndDistance) {
    // Distances are in world units whatever the length of the direction: the third ray, with a
    // direction of length 2, goes from x = -3 to -0.5 and reports 2.5, not 1.25. The fourth covers
    // 1.5 on two axes, and 1.5 times the square root of 2 is 2.1213.
    struct Case {
        Vector3 origin, direction, point, normal;
        float distance;
    } cases[] = {
        {{0, 0, -5}, {0, 0, 1}, {0, 0, -0.5f}, {0, 0, -1}, 4.5f},
        {{0, 5, 0}, {0, -1, 0}, {0, 0.5f, 0}, {0, 1, 0}, 4.5f},
        {{-3, 0.25f, 0}, {2, 0, 0}, {-0.5f, 0.25f, 0}, {-1, 0, 0}, 2.5f},  // not normalised
        {{2, 2, 0}, {-1, -1, 0}, {0.5f, 0.5f, 0}, {0.7071f, 0.7071f, 0}, 2.1213f},  // the edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "from " << c.origin.x << "," << c.origin.y << "," << c.origin.z);
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast(c.origin, c.direction, hit));
        ExpectNear(hit.point, c.point);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
        // Loose because of the edge row, where either face may give the normal: (1, 0, 0) against
        // the diagonal makes 0.7071, just over the limit.
        EXPECT_GT(Vector3::Dot(hit.normal, c.normal), 0.7f);
        EXPECT_EQ(hit.collider.Get(), cube);
        // With no rigid body the hit names the collider's own transform; for a body it is the
        // body's, as a later test shows.
        EXPECT_EQ(hit.transform.Get(), &cube->GetTransform());
        EXPECT_EQ(hit.rigidBody.Get(), nullptr);
    }
}

TEST_F(UnitCubeTest, RaysThatMissOrStopShort) {
    RaycastHit hit;
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, -1}, hit));       // away from it
    EXPECT_FALSE(Physics::Raycast({0, 0.6f, -5}, {0, 0, 1}, hit));     // above it
    // The near face is at z = -0.5, 4.5 from the start, so 4.4 ends before it and 4.6 reaches it.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 4.4f));  // too short
    EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 4.6f));
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 0}, hit));  // no direction
    EXPECT_FALSE(Physics::Linecast({0, 0, -5}, {0, 0, -0.6f}));
    ASSERT_TRUE(Physics::Linecast({0, 0, -5}, {0, 0, 5}, hit));
    // A segment's distance is also in world units from its start, not a fraction of its length,
    // which would be 0.45 here.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
}

TEST_F(UnitCubeTest, SegmentsAnswerAsTheRayAlongThemOfTheirLength) {
    struct Case {
        Vector3 from, to;
        bool hits;
    } cases[] = {
        {{0, 0, -5}, {0, 0, 5}, true},
        {{0.2f, 0.3f, -3}, {-0.1f, 0.1f, 4}, true},  // oblique
        {{2, 2, 0}, {-2, -2, 0}, true},              // the edge
        {{0, 0, -5}, {0, 0, -0.6f}, false},          // ends before it
        {{0, 0, -0.5f}, {0, 0, -0.5f}, false},       // no length, on the face
        {{0, 0, -20000}, {0, 0, 20000}, true},       // beyond game lengths
        {{0, 0.6f, -5}, {0, 0.6f, 5}, false},        // passes above
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from z " << c.from.z << " to z " << c.to.z);
        RaycastHit line, ray;
        const Vector3 d = c.to - c.from;
        // The direction is passed unscaled, but the limit counts world units, so the ray ends just
        // where the segment does. For the segment of no length both the direction and the limit
        // are zero, and both calls must miss.
        const bool byRay = Physics::Raycast(c.from, d, ray, d.Magnitude());
        ASSERT_EQ(Physics::Linecast(c.from, c.to, line), c.hits);
        ASSERT_EQ(byRay, c.hits);
        if (!c.hits) continue;
        ExpectNear(line.point, ray.point, 1e-3f);
        // In the row that starts at z = -20000 the distance is 19999.5, where neighbouring floats
        // are about 0.002 apart, so this tolerance asks for the very same float.
        EXPECT_NEAR(line.distance, ray.distance, 1e-3f);
        EXPECT_NEAR(line.distance, (line.point - c.from).Magnitude(), 1e-3f);
        // The two answers are held to each other, so on the edge row both must settle on the same
        // normal.
        EXPECT_GT(Vector3::Dot(line.normal, ray.normal), 0.999f);
        EXPECT_EQ(line.collider.Get(), cube);
        EXPECT_EQ(line.transform.Get(), &cube->GetTransform());
    }
}

// Queries read the world as of its last sync and push nothing into it, so a
// query cannot change what the simulation does next. A move is seen once it
// is synced: by SyncTransforms or at the frame's next fixed point.
TEST_F(UnitCubeTest, EveryQuerySeesAMoveOnlyOnceItIsSynced) {
    // The lambdas capture nothing, so they fit a plain function pointer and get the cube as an
    // argument instead of reaching into the fixture.
    struct Query {
        const char* name;
        // Whether the query finds the cube where it started (the origin).
        bool (*findsAtOrigin)(Collider& cube);
    } queries[] = {
        {"Raycast",
         [](Collider& c) {
             RaycastHit hit;
             // The hit must also lie on the near face, at z = -0.5.
             return Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 20) && hit.collider.Get() == &c &&
                    std::fabs(hit.point.z + 0.5f) < 1e-3f;
         }},
        {"Linecast",
         [](Collider& c) {
             RaycastHit hit;
             return Physics::Linecast({0, 0, -5}, {0, 0, 5}, hit) && hit.collider.Get() == &c &&
                    std::fabs(hit.point.z + 0.5f) < 1e-3f;
         }},
        {"RaycastAll",
         [](Collider& c) {
             std::vector<RaycastHit> hits;
             return Physics::RaycastAll({0, 0, -5}, {0, 0, 1}, hits, 20) == 1 &&
                    hits[0].collider.Get() == &c && std::fabs(hits[0].point.z + 0.5f) < 1e-3f;
         }},
        {"SphereCast",
         [](Collider& c) {
             RaycastHit hit;
             // The centre starts 5 from the origin; less the cube's half depth of 0.5 and the
             // radius of 0.1, it can travel 4.4.
             return Physics::SphereCast({0, 0, -5}, 0.1f, {0, 0, 1}, hit, 20) &&
                    hit.collider.Get() == &c && std::fabs(hit.distance - 4.4f) < 1e-2f;
         }},
        {"BoxCast",
         [](Collider& c) {
             RaycastHit hit;
             // The second argument holds half extents, so 0.1 takes as much off the way as the
             // sphere's radius did: 4.4 again.
             return Physics::BoxCast({0, 0, -5}, {0.1f, 0.1f, 0.1f}, {0, 0, 1}, hit,
                                     Quaternion::Identity(), 20) &&
                    hit.collider.Get() == &c && std::fabs(hit.distance - 4.4f) < 1e-2f;
         }},
        {"OverlapSphere",
         [](Collider& c) {
             std::vector<Collider*> found;
             // The count is tested first, so found[0] is read only when there is an entry.
             return Physics::OverlapSphere({0, 0, 0}, 0.2f, found) == 1 && found[0] == &c;
         }},
        {"CheckSphere",
         [](Collider&) {
             return Physics::CheckSphere({0, 0, 0}, 0.2f);
         }},
        {"OverlapSphereAmong",
         [](Collider& c) {
             std::vector<Collider*> found;
             // The candidates are handed in by the caller, yet they too must be tested at their
             // last synced place.
             return Physics::OverlapSphereAmong({0, 0, 0}, 0.2f, {&c}, found) == 1 &&
                    found[0] == &c;
         }},
        {"WorldBounds",
         [](Collider& c) { return (c.WorldBounds().Center() - Vector3{}).Magnitude() < 1e-3f; }},
    };
    for (const Query& q : queries) {
        SCOPED_TRACE(q.name);
        cube->GetTransform().SetPosition({0, 0, 0});
        physics().SyncTransforms();
        // Fatal, because a query that cannot find a cube at rest would make the checks after it
        // meaningless.
        ASSERT_TRUE(q.findsAtOrigin(*cube));
        cube->GetTransform().SetPosition({0, 30, 0});
        EXPECT_TRUE(q.findsAtOrigin(*cube)) << "the query synced the move";
        // Asked a second time, because a query that answered first and synced afterwards would
        // pass the line above.
        EXPECT_TRUE(q.findsAtOrigin(*cube));
        physics().SyncTransforms();
        EXPECT_FALSE(q.findsAtOrigin(*cube));
        // Back at the origin: the next frame's fixed points sync it.
        cube->GetTransform().SetPosition({0, 0, 0});
        // The world still holds the cube at y = 30 from the last sync, so its return is not seen
        // yet.
        EXPECT_FALSE(q.findsAtOrigin(*cube));
        world().Step();
        EXPECT_TRUE(q.findsAtOrigin(*cube));
    }
}

TEST_F(UnitCubeTest, MovingOrScalingTheObjectMovesTheCollider) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    // Moved, scaled and synced between two queries of the same frame.
    cube->GetTransform().SetPosition({0, 0, 2});
    physics().SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    // The centre at 2 less half the depth of 1.
    EXPECT_NEAR(hit.point.z, 1.5f, 1e-3f);
    cube->GetTransform().SetLocalScale({1, 1, 4});
    physics().SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    // Four times as deep, the cube reaches 2 in front of its centre at z = 2. The face is then 5
    // from the ray's start, so the limit of 4.9 below falls short.
    EXPECT_NEAR(hit.point.z, 0.0f, 1e-3f);
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, 4.9f));
    // A child collider follows its parent.
    SceneObject& parent = Object("Parent", {10, 0, 0});
    SceneObject& child = world().CreateObject("Child", &parent.GetTransform());
    child.AddComponent<BoxCollider>();
    parent.GetTransform().SetPosition({20, 0, 0});
    physics().SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({20, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->Owner(), &child);
    // The place the child held before its parent moved must be empty.
    EXPECT_FALSE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, hit));
    // Centre and size changes rebuild the shape.
    // The centre is in the object's scaled space: 4 m back, 2 m deep.
    cube->SetCenter({0, 0, -1});
    physics().SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    // The centre of -1 is scaled by 4 and added to the position of 2, giving a middle of z = -2;
    // half the scaled depth of 4 puts the near face at -4.
    EXPECT_NEAR(hit.point.z, -4.0f, 1e-3f);
}

TEST_F(UnitCubeTest, DisabledCollidersAndInactiveObjectsAreNotInTheWorld) {
    cube->SetEnabled(false);
    EXPECT_FALSE(cube->InWorld());
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
    cube->SetEnabled(true);
    EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
    cube->Owner().SetActive(false);
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
    // Active again first, so that the misses below come from Destroy and not from the object being
    // inactive.
    cube->Owner().SetActive(true);
    world().Destroy(cube->Owner());
    // Destroyed objects leave the queries at once, before the world steps, and must not come back
    // with the step.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
    world().Step();
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
}

TEST_F(UnitCubeTest, WorldBoundsFollowTheObject) {
    Bounds b = cube->WorldBounds();
    ExpectNear(b.min, {-0.5f, -0.5f, -0.5f});
    ExpectNear(b.max, {0.5f, 0.5f, 0.5f});
    cube->GetTransform().SetPosition({3, 0, 0});
    cube->GetTransform().SetRotation(Quaternion::Euler(0, 45, 0));
    physics().SyncTransforms();
    b = cube->WorldBounds();
    ExpectNear(b.Center(), {3, 0, 0});
    // The box around a unit square turned by 45 degrees is as wide as the square's diagonal. The
    // turn is about y, so the height stays 1.
    EXPECT_NEAR(b.Size().x, std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(b.Size().y, 1.0f, 1e-3f);
    cube->SetEnabled(false);
    // A collider outside the world gives empty bounds, not its last known box.
    EXPECT_TRUE(cube->WorldBounds().Empty());
}

// Layers 0 to 3 hold one box each along the z axis; masks pick which count.
class LayerQueryTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        // The index is also the layer. The boxes stand at z = 0, 2, 4 and 6 with gaps of 1 between
        // them, so a ray along z meets them in layer order.
        for (int i = 0; i < 4; ++i)
            boxes[i] = &Box("Box" + std::to_string(i), {0, 0, 2.0f * i}, {1, 1, 1}, i);
        // On layer 0 like the first box but nearer to rays from z = -5, so which of the two is hit
        // tells whether triggers counted.
        trigger = &Box("Trigger", {0, 0, -2}, {1, 1, 1}, 0, true);
    }
    BoxCollider* boxes[4] = {};
    BoxCollider* trigger = nullptr;
};

TEST_F(LayerQueryTest, MasksChooseTheLayersQueriesSee) {
    struct Case {
        LayerMask mask;
        const char* first;  // nearest hit from z = -5 going +z, ignoring triggers
    } cases[] = {
        {kAllLayers, "Box0"},
        {LayerMask::Of(1) | LayerMask::Of(3), "Box1"},
        {LayerMask::Of(3), "Box3"},
        {kDefaultQueryLayers & ~LayerMask::Of(0) & ~LayerMask::Of(1), "Box3"},  // skips layer 2
        {LayerMask::Of(5), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask.bits);
        RaycastHit hit;
        bool found = Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, kInfiniteDistance, c.mask,
                                      QueryTriggers::Ignore);
        ASSERT_EQ(found, c.first != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->Owner().Name(), c.first);
        }
        // The same mask holds for segments, sweeps and overlaps.
        found = Physics::Linecast({0, 0, -5}, {0, 0, 10}, hit, c.mask, QueryTriggers::Ignore);
        ASSERT_EQ(found, c.first != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->Owner().Name(), c.first);
        }
        found = Physics::SphereCast({0, 0, -5}, 0.2f, {0, 0, 1}, hit, kInfiniteDistance, c.mask,
                                    QueryTriggers::Ignore);
        ASSERT_EQ(found, c.first != nullptr);
        if (found) {
            EXPECT_EQ(hit.collider->Owner().Name(), c.first);
        }
    }
    std::vector<Collider*> found;
    // The sphere spans z from 1.8 to 4.2 and so reaches into Box1, from 1.5 to 2.5, and Box2, from
    // 3.5 to 4.5.
    Physics::OverlapSphere({0, 0, 3}, 1.2f, found, LayerMask::Of(1) | LayerMask::Of(2));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0], boxes[1]);
    EXPECT_EQ(found[1], boxes[2]);
}

TEST_F(LayerQueryTest, TriggersAreHitOnlyWhenAskedFor) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, kInfiniteDistance, kAllLayers,
                                 QueryTriggers::Include));
    EXPECT_EQ(hit.collider.Get(), trigger);
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit, kInfiniteDistance, kAllLayers,
                                 QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider.Get(), boxes[0]);
    ASSERT_TRUE(Physics::Linecast({0, 0, -5}, {0, 0, 5}, hit, kAllLayers, QueryTriggers::Include));
    EXPECT_EQ(hit.collider.Get(), trigger);
    ASSERT_TRUE(Physics::Linecast({0, 0, -5}, {0, 0, 5}, hit, kAllLayers, QueryTriggers::Ignore));
    EXPECT_EQ(hit.collider.Get(), boxes[0]);
    // The world's default, on at first.
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.Get(), trigger);
    // The world's setting decides only for calls that do not say themselves how to treat triggers.
    physics().SetQueriesHitTriggers(false);
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider.Get(), boxes[0]);

    std::vector<Collider*> found;
    // The default is off by now, so finding the trigger shows that the call's own choice wins. The
    // sphere spans z from -1.7 to -0.3 and touches both the trigger, which ends at -1.5, and Box0,
    // which begins at -0.5.
    Physics::OverlapSphere({0, 0, -1}, 0.7f, found, kAllLayers, QueryTriggers::Include);
    EXPECT_EQ(found, (std::vector<Collider*>{boxes[0], trigger}));
    Physics::OverlapSphere({0, 0, -1}, 0.7f, found, kAllLayers, QueryTriggers::Ignore);
    EXPECT_EQ(found, (std::vector<Collider*>{boxes[0]}));
    EXPECT_TRUE(Physics::CheckSphere({0, 0, -2}, 0.1f, kAllLayers, QueryTriggers::Include));
    EXPECT_FALSE(Physics::CheckSphere({0, 0, -2}, 0.1f, kAllLayers, QueryTriggers::Ignore));
}

TEST_F(LayerQueryTest, RaycastAllReturnsEachColliderOnceByDistance) {
    std::vector<RaycastHit> hits;
    int n = Physics::RaycastAll({0, 0, -5}, {0, 0, 1}, hits, kInfiniteDistance, kAllLayers,
                                QueryTriggers::Include);
    // Fatal, because the loop below reads five entries.
    ASSERT_EQ(n, 5);
    const char* order[] = {"Trigger", "Box0", "Box1", "Box2", "Box3"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(hits[i].collider->Owner().Name(), order[i]);
        // The trigger's face at z = -2.5 is 2.5 from the start, and each box after it is 2 further
        // on.
        EXPECT_NEAR(hits[i].distance, 2.5f + 2.0f * i, 1e-3f);
    }
    // Limited by distance and mask; the vector is reused, not appended to.
    n = Physics::RaycastAll({0, 0, -5}, {0, 0, 1}, hits, 7.0f, kAllLayers, QueryTriggers::Ignore);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(hits[0].collider.Get(), boxes[0]);
    EXPECT_EQ(hits[1].collider.Get(), boxes[1]);
}

TEST_F(UnitCubeTest, ShapeCastsReportHowFarTheShapeTravelled) {
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, -5}, 0.5f, {0, 0, 1}, hit));
    // The distance is how far the centre moved: 5 less the radius and the cube's half depth. The
    // point is where the surfaces meet, on the cube, and not the sphere's centre, which is then at
    // z = -1.
    EXPECT_NEAR(hit.distance, 4.0f, 2e-3f);
    ExpectNear(hit.point, {0, 0, -0.5f}, 2e-3f);
    EXPECT_LT(hit.normal.z, -0.99f);
    // Grazing past the edge: a sphere of radius 0.5 at height 0.9 still touches.
    EXPECT_TRUE(Physics::SphereCast({0, 0.9f, -5}, 0.5f, {0, 0, 1}, hit));
    // At height 1.1 the sphere's lowest point is 0.6, clear of the cube's top at 0.5; at 0.9 it
    // was 0.4.
    EXPECT_FALSE(Physics::SphereCast({0, 1.1f, -5}, 0.5f, {0, 0, 1}, hit));
    EXPECT_FALSE(Physics::SphereCast({0, 0, -5}, 0.5f, {0, 0, 1}, hit, 3.9f));
    // A shape that starts inside or touching is not stopped by it.
    EXPECT_FALSE(Physics::SphereCast({0, 0, 0}, 0.2f, {0, 0, 1}, hit));
    // The sphere reaches to z = -0.3, inside the cube, and moves away from it.
    EXPECT_FALSE(Physics::SphereCast({0, 0, -0.8f}, 0.5f, {0, 0, -1}, hit));

    ASSERT_TRUE(Physics::BoxCast({0, 0, -5}, {0.25f, 0.25f, 0.25f}, {0, 0, 1}, hit));
    EXPECT_NEAR(hit.distance, 4.25f, 2e-3f);
    // Turned 45 degrees the box reaches further forward.
    ASSERT_TRUE(Physics::BoxCast({0, 0, -5}, {0.25f, 0.25f, 0.25f}, {0, 0, 1}, hit,
                                 Quaternion::Euler(0, 45, 0)));
    // A corner now leads, 0.25 times the square root of 2 ahead of the centre, about 0.354 in
    // place of 0.25, so the box travels about 4.146.
    EXPECT_NEAR(hit.distance, 4.5f - 0.25f * std::sqrt(2.0f), 2e-3f);
}

TEST_F(PhysicsTest, OverlapSphereListsTouchingCollidersInCreationOrder) {
    // Created in an order different from their positions.
    BoxCollider& c = Box("C", {2, 0, 0}, {1, 1, 1});
    BoxCollider& a = Box("A", {-2, 0, 0}, {1, 1, 1});
    SphereCollider& b = Sphere("B", {0, 2, 0}, 0.5f);
    Box("Far", {10, 0, 0}, {1, 1, 1});
    std::vector<Collider*> found;
    // Radius 1.6 reaches the faces at distance 1.5 of all three.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.6f, found), 3);
    // Neither sorted by place nor by name: C was made first. Callers can rely on this order being
    // the same from run to run.
    EXPECT_EQ(found, (std::vector<Collider*>{&c, &a, &b}));
    // 1.4 touches none of them.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.4f, found), 0);
    EXPECT_FALSE(Physics::CheckSphere({0, 0, 0}, 1.4f));
    EXPECT_TRUE(Physics::CheckSphere({0, 0, 0}, 1.6f));
    // The 1.4 query emptied the vector, which still held the three colliders from the first one.
    EXPECT_TRUE(found.empty());
}

TEST_F(PhysicsTest, HitsOnABodyNameTheChildColliderAndTheBodysTransform) {
    SceneObject& root = Object("Crate", {0, 5, 0});
    auto* rb = root.AddComponent<RigidBody>();
    rb->SetKinematic(true);
    root.AddComponent<BoxCollider>();  // the crate, 1 m
    SceneObject& lid = world().CreateObject("Lid", &root.GetTransform());
    lid.GetTransform().SetLocalPosition({3, 0, 0});
    auto* lidBox = lid.AddComponent<BoxCollider>();
    // The lid has no body of its own and belongs to the one on its parent.
    EXPECT_EQ(lidBox->AttachedRigidBody(), rb);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), lidBox);
    EXPECT_EQ(hit.rigidBody.Get(), rb);
    EXPECT_EQ(hit.transform.Get(), &root.GetTransform());
    // The lid sits at the parent's height of 5, and half its size of 1 comes on top.
    EXPECT_NEAR(hit.point.y, 5.5f, 1e-3f);
    ASSERT_TRUE(Physics::SphereCast({3, 10, 0}, 0.2f, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), lidBox);
    std::vector<Collider*> found;
    Physics::OverlapSphere({3, 5, 0}, 0.2f, found);
    // The crate of the same body ends at x = 0.5, far from this sphere: overlaps name the
    // colliders touched, not the whole body.
    EXPECT_EQ(found, (std::vector<Collider*>{lidBox}));
    // The other child of the same body.
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(&hit.collider->Owner(), &root);
    // Without the body both become static colliders and keep their places.
    rb->SetEnabled(false);
    EXPECT_EQ(lidBox->AttachedRigidBody(), nullptr);
    ASSERT_TRUE(Physics::Raycast({3, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), lidBox);
    EXPECT_EQ(hit.rigidBody.Get(), nullptr);
    // With the body off, the transform falls back to the lid's own instead of the root's.
    EXPECT_EQ(hit.transform.Get(), &lid.GetTransform());
}

TEST_F(PhysicsTest, GravityPointsDownByDefault) {
    EXPECT_EQ(Physics::Gravity(), (Vector3{0, -9.81f, 0}));
    Physics::SetGravity({0, -1, 0});
    // Set through the static call and read from the fixture's world, which shows that both speak
    // of the same one.
    EXPECT_EQ(physics().Gravity(), (Vector3{0, -1, 0}));
}

}  // namespace
}  // namespace fps::test
