#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "engine/nav/Navigation.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/TriangleMesh.h"
#include "tests/engine/nav/NavFixture.h"

namespace fps::test {
namespace {

TEST_F(NavTest, BuildsFromTheStaticCollidersOfTheScene) {
    // Neither a trigger volume nor a moving body is level geometry.
    Box("Zone", {-8, 1, -8}, {6, 2, 6}).SetTrigger(true);
    BoxCollider& crate = Box("Crate", {8, 0.5f, -8}, {3, 1, 3});
    crate.Owner().AddComponent<RigidBody>()->SetKinematic(true);
    TriangleMesh geometry;
    CollectStaticGeometry(world(), geometry);
    EXPECT_EQ(geometry.TriangleCount(), 3u * 12u);
    Build();
    NavMesh& mesh = *nav().Mesh();
    EXPECT_GT(mesh.PolygonCount(), 0);
    Bounds b = mesh.GetBounds();
    // Eroded by the agent radius from the floor's edges.
    EXPECT_NEAR(b.min.x, -15 + 0.4f, 0.15f);
    EXPECT_NEAR(b.max.z, 15 - 0.4f, 0.15f);
    EXPECT_TRUE(OnMesh({-8, 0, -8}));
    EXPECT_TRUE(OnMesh({8, 0, -8}));
    // The wall and its surroundings within the radius are not walkable.
    EXPECT_FALSE(OnMesh({0, 0, -5}, 0.05f));
    EXPECT_FALSE(OnMesh({0.45f, 0, -5}, 0.05f));
    EXPECT_TRUE(OnMesh({0.7f, 0, -5}));
    // Only the given layers count.
    world().Find("Platform")->SetLayer(5);
    TriangleMesh floorOnly;
    CollectStaticGeometry(world(), floorOnly, ~LayerMask::Of(5));
    EXPECT_EQ(floorOnly.TriangleCount(), 2u * 12u);
}

TEST_F(NavTest, NearestPointWithinADistance) {
    Build();
    struct Case {
        Vector3 from;
        float maxDistance;
        bool found;
        Vector3 nearest;
    } cases[] = {
        {{-5, 1.0f, 5}, 2, true, {-5, 0, 5}},    // above the floor
        {{-5, -0.5f, 5}, 2, true, {-5, 0, 5}},   // under it
        {{0, 0, -5}, 2, true, {0.6f, 0, -5}},    // in the wall: beside it, either side
        {{-5, 4, 5}, 2, false, {}},              // too high above
        {{40, 0, 0}, 5, false, {}},              // far outside
        {{10, 1.2f, 10}, 1, true, {10, 1, 10}},  // on the platform
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z);
        NavMeshHit hit;
        ASSERT_EQ(nav().Mesh()->SamplePosition(c.from, c.maxDistance, hit), c.found);
        if (!c.found) continue;
        EXPECT_NEAR(std::fabs(hit.position.x), std::fabs(c.nearest.x), 0.15f);
        EXPECT_NEAR(hit.position.y, c.nearest.y, 0.15f);
        EXPECT_NEAR(hit.position.z, c.nearest.z, 0.15f);
        EXPECT_NEAR(hit.distance, Vector3::Distance(c.from, hit.position), 1e-4f);
        EXPECT_LE(hit.distance, c.maxDistance);
    }
    // The facade reaches the current world's mesh.
    NavMeshHit hit;
    EXPECT_TRUE(Navigation::SamplePosition({-5, 1, 5}, 2, hit));
}

TEST(NavigationTest, QueriesWithoutAMeshFindNothingAndSaySo) {
    TestWorld tw;
    NavMeshHit hit;
    NavPath path;
    EXPECT_FALSE(Navigation::SamplePosition({0, 0, 0}, 2, hit));
    EXPECT_EQ(Navigation::CalculatePath({0, 0, 0}, {1, 0, 0}, path), NavPathStatus::Invalid);
    EXPECT_TRUE(Navigation::Raycast({0, 0, 0}, {1, 0, 0}, hit));
    EXPECT_EQ(tw.log().Count("the world has no navigation mesh"), 1);
}

TEST_F(NavTest, PathsGoRoundTheWallAndStayOnTheMesh) {
    Build();
    NavPath path;
    Vector3 from{-5, 0, -10}, to{5, 0, -10};
    ASSERT_EQ(nav().Mesh()->CalculatePath(from, to, path), NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 4u);
    EXPECT_NEAR(Vector3::Distance(path.corners.front(), from), 0, 0.15f);
    EXPECT_NEAR(Vector3::Distance(path.corners.back(), to), 0, 0.15f);
    // Round the wall's end at z = 9, with the radius to spare.
    float furthest = -100;
    for (Vector3 c : path.corners) {
        EXPECT_TRUE(OnMesh(c)) << c.x << "," << c.y << "," << c.z;
        furthest = std::max(furthest, c.z);
    }
    EXPECT_GT(furthest, 9.0f + 0.3f);
    EXPECT_GT(path.Length(), 2 * 19.0f);
    // Straight across open floor: just the two ends.
    ASSERT_EQ(nav().Mesh()->CalculatePath({-5, 0, 12}, {5, 0, 12}, path), NavPathStatus::Complete);
    EXPECT_EQ(path.corners.size(), 2u);
    EXPECT_NEAR(path.Length(), 10.0f, 0.05f);
    // The output vector is reused.
    auto capacity = path.corners.capacity();
    nav().Mesh()->CalculatePath({-5, 0, 12}, {-6, 0, 12}, path);
    EXPECT_EQ(path.corners.capacity(), capacity);
}

TEST_F(NavTest, UnreachableGoalsGivePartialPathsAndFarOnesNone) {
    Build();
    NavPath path;
    // The platform is 1 m up with no way onto it.
    ASSERT_EQ(nav().Mesh()->CalculatePath({5, 0, 2}, {10, 1, 10}, path), NavPathStatus::Partial);
    Vector3 end = path.corners.back();
    EXPECT_NEAR(end.y, 0.0f, 0.15f);
    // It ends beside the platform, as near as the floor gets to the goal.
    EXPECT_LT(Vector3::Distance({end.x, 0, end.z}, {10, 0, 10}), 2.0f + 0.4f + 0.5f);
    EXPECT_GT(Vector3::Distance({end.x, 0, end.z}, {10, 0, 10}), 2.0f);
    // Neither end near the mesh: no path.
    EXPECT_EQ(nav().Mesh()->CalculatePath({5, 0, 2}, {60, 0, 60}, path), NavPathStatus::Invalid);
    EXPECT_TRUE(path.corners.empty());
}

TEST_F(NavTest, RaysAlongTheMeshStopAtItsEdges) {
    Build();
    NavMeshHit hit;
    // Into the wall: stopped at the edge the radius leaves in front of it.
    ASSERT_TRUE(nav().Mesh()->Raycast({-5, 0, -5}, {5, 0, -5}, hit));
    EXPECT_NEAR(hit.position.x, -0.2f - 0.4f, 0.15f);
    EXPECT_NEAR(hit.distance, 5 - 0.6f, 0.15f);
    EXPECT_LT(hit.normal.x, -0.9f);
    // Across open floor: nothing in the way, ends at the target.
    EXPECT_FALSE(nav().Mesh()->Raycast({-5, 0, 12}, {5, 0, 12}, hit));
    EXPECT_NEAR(hit.position.x, 5.0f, 1e-3f);
    EXPECT_NEAR(hit.position.y, 0.0f, 0.15f);
}

TEST_F(NavTest, StepsWithinTheClimbJoinTheFloor) {
    Box("Low", {-10, 0.15f, 0}, {3, 0.3f, 3});
    Box("High", {-10, 0.3f, 8}, {3, 0.6f, 3});
    Build();
    NavPath path;
    EXPECT_EQ(nav().Mesh()->CalculatePath({-5, 0, 0}, {-10, 0.3f, 0}, path),
              NavPathStatus::Complete);
    EXPECT_EQ(nav().Mesh()->CalculatePath({-5, 0, 8}, {-10, 0.6f, 8}, path),
              NavPathStatus::Partial);
}

TEST_F(NavTest, BakedMeshesLoadBackTheSame) {
    Build();
    std::string dir = MakeTempDir();
    std::string file = dir + "/level.navmesh";
    std::string error;
    ASSERT_TRUE(nav().Mesh()->Save(file, error)) << error;
    NavPath before, after;
    nav().Mesh()->CalculatePath({-5, 0, -10}, {5, 0, -10}, before);
    int polygons = nav().Mesh()->PolygonCount();
    ASSERT_TRUE(nav().LoadBaked(file));
    EXPECT_EQ(nav().Mesh()->PolygonCount(), polygons);
    EXPECT_EQ(nav().Mesh()->Settings().agentRadius, 0.4f);
    nav().Mesh()->CalculatePath({-5, 0, -10}, {5, 0, -10}, after);
    ASSERT_EQ(after.corners.size(), before.corners.size());
    for (std::size_t i = 0; i < before.corners.size(); ++i)
        EXPECT_EQ(after.corners[i], before.corners[i]);

    // Damaged files are refused with a reason and leave the mesh in place.
    std::ofstream(dir + "/junk.navmesh") << "not a mesh";
    EXPECT_FALSE(nav().LoadBaked(dir + "/junk.navmesh"));
    EXPECT_TRUE(tw->log().Contains("junk.navmesh: not a baked navigation mesh"));
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::ofstream(dir + "/cut.navmesh", std::ios::binary) << text.substr(0, text.size() / 2);
    EXPECT_FALSE(nav().LoadBaked(dir + "/cut.navmesh"));
    EXPECT_TRUE(tw->log().Contains("cut.navmesh: damaged"));
    EXPECT_EQ(nav().Mesh()->PolygonCount(), polygons);
    RemoveTree(dir);
}

TEST_F(NavTest, BuildFailuresSayWhy) {
    TriangleMesh empty;
    std::string error;
    EXPECT_EQ(BuildNavMesh(empty, settings, error), nullptr);
    EXPECT_NE(error.find("no geometry"), std::string::npos);
    // A ledge too narrow for the agent.
    TriangleMesh ledge;
    ledge.AddTriangle({0, 0, 0}, {0, 0, 0.3f}, {5, 0, 0.3f});
    ledge.AddTriangle({0, 0, 0}, {5, 0, 0.3f}, {5, 0, 0});
    EXPECT_EQ(BuildNavMesh(ledge, settings, error), nullptr);
    EXPECT_NE(error.find("nothing is walkable"), std::string::npos);
    // A scene build failing keeps the old mesh and logs the reason.
    Build();
    NavMesh* old = nav().Mesh();
    settings.cellSize = 0;
    EXPECT_FALSE(nav().BuildFromScene(settings));
    EXPECT_EQ(nav().Mesh(), old);
    EXPECT_TRUE(tw->log().Contains("cell sizes and agent height must be above 0"));
}

}  // namespace
}  // namespace fps::test
