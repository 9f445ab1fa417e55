/*
 * Builds navigation meshes from real level files and checks them in three ways: that they build
 * within the level's bounds, that a list of path queries read from a text file is answered
 * completely, and that a character mover can walk those paths. LevelTest loads a level into a new
 * world and builds its mesh; NavTestLevel adds the query list. The level data is optional, so the
 * tests skip when its files are not found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/physics/CharacterMover.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TriangleMesh.h"
#include "tests/engine/nav/NavFixture.h"

namespace fps::test {
namespace {

// The level meshes made for Recast's own demo, kept beside the project.
std::string LevelFile(const std::string& name) {
    // The tests take an empty result as a missing file and skip.
    return SharedDataPath("levels/" + name);
}

// The demo's agent: the query list was made with it.
NavMeshSettings DemoSettings() {
    NavMeshSettings s;
    s.agentRadius = 0.6f;
    s.agentHeight = 2.0f;
    s.agentClimb = 0.9f;
    s.agentMaxSlope = 45;
    s.cellSize = 0.3f;
    s.cellHeight = 0.2f;
    return s;
}

// A world whose only scene object is the level mesh as a static collider,
// with its navigation mesh built from the scene.
class LevelTest : public ::testing::Test {
protected:
    void Load(const std::string& file) {
        RegisterPhysicsTypes();
        RegisterNavTypes();
        tw = std::make_unique<TestWorld>();
        auto mesh = std::make_shared<TriangleMesh>();
        std::string error;
        ASSERT_TRUE(LoadObj(file, *mesh, error)) << error;
        triangles = mesh->TriangleCount();
        SceneObject& level = tw->world().CreateObject("Level");
        level.AddComponent<MeshCollider>()->SetMesh(mesh);
        ASSERT_TRUE(nav().BuildFromScene(DemoSettings()));
    }
    // Needs Load to have run, since that creates the world.
    NavSystem& nav() { return tw->world().System<NavSystem>(); }
    std::unique_ptr<TestWorld> tw;
    std::size_t triangles = 0;
};

class LevelBuildTest : public LevelTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(LevelBuildTest, TheNavigationMeshBuilds) {
    std::string path = LevelFile(GetParam());
    if (path.empty())
        GTEST_SKIP() << "the shared level meshes are not beside the project (levels/" << GetParam()
                     << " under FPS_SHARED_DATA_DIR)";
    Load(path);
    NavMesh& mesh = *nav().Mesh();
    EXPECT_GT(mesh.PolygonCount(), 20);
    // Its polygons lie within the level.
    TriangleMesh geometry;
    std::string error;
    // Read a second time because Load hands its own copy to the collider and keeps only the
    // triangle count.
    ASSERT_TRUE(LoadObj(path, geometry, error));
    Bounds level = geometry.ComputeBounds(), polys = mesh.GetBounds();
    EXPECT_GE(polys.min.x, level.min.x - 0.01f);
    EXPECT_LE(polys.max.x, level.max.x + 0.01f);
    EXPECT_GE(polys.min.z, level.min.z - 0.01f);
    EXPECT_LE(polys.max.z, level.max.z + 0.01f);
    // Some point of the floor is on it.
    NavMeshHit hit;
    // The search distance is the whole diagonal of the bounds, twice what is needed to get from
    // the centre to a corner, so it covers every polygon.
    EXPECT_TRUE(mesh.SamplePosition(polys.Center(), polys.Size().Magnitude(), hit));
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelBuildTest,
                         ::testing::Values("dungeon.obj", "nav_test.obj", "undulating.obj"));

struct Query {
    Vector3 start, end;
    NavQueryFilter filter;
};

std::vector<Query> ReadQueries(const std::string& file) {
    // Lines "pf sx sy sz ex ey ez include exclude", flags in hex.
    std::vector<Query> out;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream s(line);
        std::string kind, include, exclude;
        Query q;
        // Blank lines and lines of another kind are passed over.
        if (!(s >> kind) || kind != "pf") continue;
        s >> q.start.x >> q.start.y >> q.start.z >> q.end.x >> q.end.y >> q.end.z >> include >>
            exclude;
        // The flags are read as text first because they are hex: "10" becomes 16. A line that ends
        // before its flags makes stoul throw.
        q.filter.includeFlags = static_cast<std::uint16_t>(std::stoul(include, nullptr, 16));
        q.filter.excludeFlags = static_cast<std::uint16_t>(std::stoul(exclude, nullptr, 16));
        out.push_back(q);
    }
    return out;
}

class NavTestLevel : public LevelTest {
protected:
    // A skip or failed assertion here keeps the test body from running, so the tests can rely on a
    // non-empty list.
    void SetUp() override {
        std::string level = LevelFile("nav_test.obj"), list = LevelFile("nav_test_queries.txt");
        if (level.empty() || list.empty())
            GTEST_SKIP()
                << "the shared level meshes are not beside the project (levels/nav_test.obj "
                   "and levels/nav_test_queries.txt under FPS_SHARED_DATA_DIR)";
        Load(level);
        queries = ReadQueries(list);
        ASSERT_FALSE(queries.empty());
    }
    // Horizontal distance from `p` to the mesh, and the mesh height there.
    bool MeshUnder(Vector3 p, float& across, float& height) {
        NavMeshHit hit;
        // The outputs are left as they were when no mesh point lies within 2 m.
        if (!nav().Mesh()->SamplePosition(p, 2.0f, hit)) return false;
        // Both heights are zeroed so that only the sideways gap counts: for p = (3, 1, 4) and a
        // hit at (3, 0.8, 4.03), across is 0.03 and height 0.8.
        across = Vector3::Distance({p.x, 0, p.z}, {hit.position.x, 0, hit.position.z});
        height = hit.position.y;
        return true;
    }
    std::vector<Query> queries;
};

TEST_F(NavTestLevel, EveryListedQueryFindsAPathOnTheMesh) {
    NavPath path;
    for (std::size_t i = 0; i < queries.size(); ++i) {
        const Query& q = queries[i];
        SCOPED_TRACE(testing::Message() << "query " << i);
        ASSERT_EQ(nav().Mesh()->CalculatePath(q.start, q.end, path, q.filter),
                  NavPathStatus::Complete);
        ASSERT_GE(path.corners.size(), 2u);
        EXPECT_LT(Vector3::Distance(path.corners.front(), q.start), 0.5f);
        EXPECT_LT(Vector3::Distance(path.corners.back(), q.end), 0.5f);
        for (Vector3 c : path.corners) {
            float across = 0, height = 0;
            ASSERT_TRUE(MeshUnder(c, across, height));
            EXPECT_LT(across, 0.05f);
            // Corners sit on the polygons; the surface is the detail mesh.
            EXPECT_NEAR(c.y, height, 0.45f);
        }
        // No shorter than the straight line, and never absurdly longer.
        float straight = Vector3::Distance(q.start, q.end);
        // For ends 20 m apart the length must be at least 19.5 m and under 90 m.
        EXPECT_GE(path.Length(), straight - 0.5f);
        EXPECT_LT(path.Length(), straight * 4 + 10);
    }
}

TEST_F(NavTestLevel, AMoverWalkingThePathsStaysOnTheFloorAndTheMesh) {
    constexpr float kHeight = 2.0f, kRadius = 0.5f, kStep = 0.02f, kSpeed = 4.0f;
    SceneObject& player = tw->world().CreateObject("Player");
    // The floor ray below looks at layer 0 only, so on layer 8 the player's own capsule cannot be
    // hit.
    player.SetLayer(8);
    auto* mover = player.AddComponent<CharacterMover>();
    mover->SetHeight(kHeight);
    mover->SetRadius(kRadius);
    mover->SetStepOffset(DemoSettings().agentClimb);
    // Above the 45 degrees the mesh was built with, so slopes the mesh counts as walkable stay
    // within the mover's limit.
    mover->SetSlopeLimit(50);
    const LayerMask level = LayerMask::Of(0);
    NavPath path;
    float worstSink = 0, worstAway = 0;
    for (std::size_t qi = 0; qi < queries.size(); ++qi) {
        SCOPED_TRACE(testing::Message() << "query " << qi);
        ASSERT_EQ(nav().Mesh()->CalculatePath(queries[qi].start, queries[qi].end, path),
                  NavPathStatus::Complete);
        // The transform is set to the capsule's middle: for a corner at y = 0 it goes to 1.05,
        // leaving the feet 0.05 m above the floor.
        player.GetTransform().SetPosition(path.corners[0] + Vector3{0, kHeight / 2 + 0.05f, 0});
        float fall = 0;
        int steps = 0;
        for (std::size_t ci = 1; ci < path.corners.size(); ++ci) {
            Vector3 corner = path.corners[ci];
            for (;;) {
                Vector3 feet = mover->WorldCenter() - Vector3{0, kHeight / 2, 0};
                Vector3 flat{corner.x - feet.x, 0, corner.z - feet.z};
                float d = flat.Magnitude();
                // Only horizontal distance counts as arrival. Leaving here below 0.1 also keeps d
                // above zero for the division further down.
                if (d < 0.1f) break;
                // The budget is shared by all corners of one query; at 0.08 m a step, 20000 steps
                // would be 1600 m of walking.
                ASSERT_LT(++steps, 20000)
                    << "stuck near " << feet.x << "," << feet.y << "," << feet.z;
                // On the ground a steady 1 m/s downward keeps the mover pressed to the floor on
                // slopes and steps. In the air the speed grows by 9.81 * 0.02, so 1 becomes about
                // 1.196 after one step.
                fall = mover->IsGrounded() ? 1.0f : fall + 9.81f * kStep;
                Vector3 move =
                    flat * (std::min(kSpeed * kStep, d) / d) + Vector3{0, -fall * kStep, 0};
                mover->Move(move);
                // Taken again because Move has changed the position.
                feet = mover->WorldCenter() - Vector3{0, kHeight / 2, 0};
                // Not into the floor: the level under the capsule's middle is
                // not above its feet.
                RaycastHit floor;
                // The ray starts 1 m above the feet and is 2 m long, so it finds a floor up to 1 m
                // above or below them. Only a floor above the feet raises worstSink, which starts
                // at zero.
                if (Physics::Raycast(mover->WorldCenter(), {0, -1, 0}, floor, kHeight, level))
                    worstSink = std::max(worstSink, floor.point.y - feet.y);
                // Not off the mesh by more than its radius, nor under it.
                float across = 0, height = 0;
                ASSERT_TRUE(MeshUnder(feet, across, height))
                    << "no mesh near " << feet.x << "," << feet.y << "," << feet.z;
                worstAway = std::max(worstAway, across);
                ASSERT_GT(feet.y, height - 0.45f) << "under the mesh at step " << steps;
            }
        }
        Vector3 feet = mover->WorldCenter() - Vector3{0, kHeight / 2, 0};
        // The walk ends within 0.1 m horizontally, so most of the 0.6 m is room for the height
        // between the corner and the surface walked on.
        EXPECT_LT(Vector3::Distance(feet, path.corners.back()), 0.6f);
    }
    // Both worst values run over all queries, so they are judged once at the end.
    EXPECT_LT(worstSink, 0.01f);
    EXPECT_LE(worstAway, kRadius);
    std::printf("worst sink %.4f m, worst distance off the mesh %.3f m\n", worstSink, worstAway);
}

}  // namespace
}  // namespace fps::test
