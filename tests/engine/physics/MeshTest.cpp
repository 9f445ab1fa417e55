/*
 * Follows triangle meshes from OBJ text to collisions. The ObjTest cases cover the parser alone:
 * how corners become indices and how errors are worded. The MeshColliderTest cases put meshes on
 * objects, from a content file or built in code, then cast rays at them and let bodies come to
 * rest. The last test loads colliders, a body and a mover from a scene file and checks that their
 * fields took hold.
 */
#include <gtest/gtest.h>

#include "engine/core/Transform.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/TriangleMesh.h"
#include "tests/engine/physics/PhysicsFixture.h"

namespace fps::test {
namespace {

TEST(ObjTest, ReadsVerticesAndFacesAndSplitsPolygons) {
    TriangleMesh mesh;
    std::string error;
    ASSERT_TRUE(
        ParseObj("# a quad and a triangle\n"
                 "o thing\nv 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\nvn 0 1 0\n"
                 "f 1//1 4//1 3//1 2//1\n"
                 "v 5 0 0\nf -1 1/7 2\n",
                 "quad.obj", mesh, error))
        << error;
    EXPECT_EQ(mesh.vertices.size(), 5u);
    // Indices count from 0 here and from 1 in the file. The quad 1 4 3 2 becomes 0 3 2 1 and is
    // split as a fan from its first corner: 0 3 2, then 0 2 1. In the second face -1 means the
    // latest vertex, index 4, and the 7 after the slash is passed over.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 3, 2, 0, 2, 1, 4, 0, 1}));
}

TEST(ObjTest, BadFilesNameTheLine) {
    // Blank lines count towards the line number, as the last row shows, and a face reports its
    // first bad corner: in the third row index 1 is good and 2 is not.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"v 0 0 0\nv 1 0\n", "bad.obj:2: a vertex needs three numbers"},
        {"v 0 0 0\nv 1 0 0\nf 1 2\n", "bad.obj:3: a face needs at least three corners"},
        {"v 0 0 0\nf 1 2 3\n", "bad.obj:2: face index 2 names no vertex"},
        {"v 0 0 0\n\nf 1 x 1\n", "bad.obj:3: bad face index 'x'"},
    };
    for (const Case& c : cases) {
        TriangleMesh mesh;
        std::string error;
        EXPECT_FALSE(ParseObj(c.text, "bad.obj", mesh, error));
        EXPECT_EQ(error, c.message);
        // Vertices read before the bad line must not be left in the mesh.
        EXPECT_TRUE(mesh.Empty());
    }
    TriangleMesh mesh;
    std::string error;
    // A file that cannot be opened has no line to name, so the message carries the path alone.
    EXPECT_FALSE(LoadObj("/nonexistent/level.obj", mesh, error));
    EXPECT_EQ(error, "/nonexistent/level.obj: cannot be read");
}

TEST(MeshColliderTest, AMeshFromContentIsHitOnItsTriangles) {
    RegisterPhysicsTypes();
    auto tw = TestWorld::WithTempContent();
    // A 10 m square ground in two triangles and a tent-shaped ridge.
    tw->WriteContent("meshes/ground.obj",
                     "v -5 0 -5\nv 5 0 -5\nv 5 0 5\nv -5 0 5\n"
                     "v -1 0 0\nv 1 0 0\nv 0 1 -1\nv 0 1 1\n"
                     "f 1 4 3\nf 1 3 2\nf 5 8 7\nf 6 7 8\n");
    SceneObject& o = tw->world().CreateObject("Ground");
    o.GetTransform().SetPosition({0, 1, 0});
    auto* mc = o.AddComponent<MeshCollider>();
    mc->SetMeshPath("meshes/ground.obj");
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({3, 5, 3}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), mc);
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-4f);
    EXPECT_GT(hit.normal.y, 0.99f);
    // The point x = z = 3 lies on the diagonal that the two ground triangles share, so either may
    // answer.
    EXPECT_TRUE(hit.triangleIndex == 0 || hit.triangleIndex == 1);
    // From below, or from inside a closed shape, rays do not see faces.
    EXPECT_FALSE(Physics::Raycast({3, -5, 3}, {0, 1, 0}, hit));
    // The ridge's right face.
    ASSERT_TRUE(Physics::Raycast({0.5f, 5, 0}, {0, -1, 0}, hit));
    // Triangles are numbered from 0 in the order of the faces in the file, so the fourth face is
    // 3.
    EXPECT_EQ(hit.triangleIndex, 3);
    // The face climbs from 0 at x = 1 to 1 at x = 0, so it is 0.5 high here, plus the object's own
    // height of 1.
    EXPECT_NEAR(hit.point.y, 1.5f, 1e-3f);
    // Scaled with its object.
    o.GetTransform().SetLocalScale({1, 2, 1});
    tw->world().System<PhysicsWorld>().SyncTransforms();
    ASSERT_TRUE(Physics::Raycast({0.5f, 5, 0}, {0, -1, 0}, hit));
    // The scale doubles the local 0.5 to 1, and the object's height of 1 is added unscaled.
    EXPECT_NEAR(hit.point.y, 2.0f, 1e-3f);
    // A sphere rests on it.
    SceneObject& ball = tw->world().CreateObject("Ball");
    ball.GetTransform().SetPosition({3, 3, 3});
    ball.AddComponent<SphereCollider>()->SetRadius(0.25f);
    ball.AddComponent<RigidBody>();
    tw->StepPhysics(100);
    // The flat ground has local height 0, so the scale leaves it at y = 1; the sphere's radius of
    // 0.25 comes on top.
    EXPECT_NEAR(ball.GetTransform().Position().y, 1.25f, 0.02f);

    // A path that does not load is reported once and leaves no shape.
    SceneObject& broken = tw->world().CreateObject("Broken");
    broken.AddComponent<MeshCollider>()->SetMeshPath("meshes/missing.obj");
    SceneObject& again = tw->world().CreateObject("Again");
    again.AddComponent<MeshCollider>()->SetMeshPath("meshes/missing.obj");
    // Two colliders asked for the same missing path, yet the log holds one line for both.
    EXPECT_EQ(tw->log().Count("meshes/missing.obj: cannot be read"), 1);
    EXPECT_FALSE(Physics::Raycast({0, 5, 20}, {0, -1, 0}));
}

TEST(MeshColliderTest, ConvexMeshesGiveMovingBodiesTheirShape) {
    RegisterPhysicsTypes();
    TestWorld tw;
    auto pyramid = std::make_shared<TriangleMesh>();
    Vector3 a{-1, 0, -1}, b{1, 0, -1}, c{1, 0, 1}, d{-1, 0, 1}, top{0, 1, 0};
    // Only the four sloping sides are given. The pyramid can still stand on its base because a
    // convex collider takes the hull around the points, which closes the bottom.
    pyramid->AddTriangle(a, b, top);
    pyramid->AddTriangle(b, c, top);
    pyramid->AddTriangle(c, d, top);
    pyramid->AddTriangle(d, a, top);
    SceneObject& floor = tw.world().CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    SceneObject& o = tw.world().CreateObject("Pyramid");
    o.GetTransform().SetPosition({0, 3, 0});
    auto* mc = o.AddComponent<MeshCollider>();
    mc->SetMesh(pyramid);
    mc->SetConvex(true);
    o.AddComponent<RigidBody>();
    tw.StepPhysics(150);
    // Resting on its base, within the hull's thin margin.
    EXPECT_NEAR(o.GetTransform().Position().y, 0.0f, 0.03f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.collider.Get(), mc);
    EXPECT_NEAR(hit.point.y, 1.0f, 0.03f);
}

TEST(PhysicsContentTest, CollidersAndBodiesLoadFromScenes) {
    RegisterPhysicsTypes();
    auto tw = TestWorld::WithTempContent();
    tw->WriteContent("scenes/Yard.json", R"({"objects": [
        {"name": "Zone", "position": [0, 1, 0], "components": [
            {"type": "BoxCollider", "fields": {"size": [4, 2, 4], "isTrigger": true}}]},
        {"name": "Barrel", "position": [0, 5, 0], "layer": 3, "components": [
            {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 1.2, "direction": 1}},
            {"type": "RigidBody", "fields": {"mass": 20, "useGravity": false}}]},
        {"name": "Player", "position": [5, 1, 0], "components": [
            {"type": "CharacterMover",
             "fields": {"height": 1.8, "radius": 0.35, "stepOffset": 0.4}}]}]})");
    ASSERT_TRUE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/Yard.json", "Yard"));
    auto* zone = tw->world().Find("Zone")->GetComponent<BoxCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->IsTrigger());
    EXPECT_EQ(zone->Size(), (Vector3{4, 2, 4}));
    auto* barrel = tw->world().Find("Barrel")->GetComponent<RigidBody>();
    ASSERT_NE(barrel, nullptr);
    EXPECT_EQ(barrel->Mass(), 20.0f);
    auto* mover = tw->world().Find("Player")->GetComponent<CharacterMover>();
    EXPECT_EQ(mover->StepOffset(), 0.4f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit, kInfiniteDistance, LayerMask::Of(3)));
    // The capsule's height includes its round ends: half of 1.2 above the centre at 5.
    EXPECT_NEAR(hit.point.y, 5.6f, 1e-3f);
    EXPECT_EQ(hit.rigidBody.Get(), barrel);
    tw->StepPhysics(10);
    // Compared exactly: without gravity and with nothing touching it, the body must not drift even
    // by a rounding error.
    EXPECT_EQ(barrel->GetTransform().Position(), (Vector3{0, 5, 0}));
}

}  // namespace
}  // namespace fps::test
