/*
 * Checks how a camera maps world points to pixels and back, how it limits its field of view, and
 * how the main camera is found. The fixture supplies one untagged camera at the origin looking
 * along +Z, and the expected pixels follow from its screen size and field of view. The main camera
 * tests then change tags and the state of objects and ask Camera::Main again after the changes, so
 * they also cover that the answer is not stale.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterRenderTypes();
        // Puts the screen centre at (400, 300) and the aspect at 4:3, which the literal pixel
        // values in the tests rely on.
        Screen::SetSize(800, 600);
        tw = TestWorld::WithTempContent();
        SceneObject& o = tw->world().CreateObject("Eye");
        camera = o.AddComponent<Camera>();
        // Half of 90 degrees has a tangent of 1, so the view reaches as far up and down as the
        // point is deep.
        camera->SetFieldOfView(90);
    }
    // The screen size is shared by the whole process, so it is put back for the tests that run
    // afterwards.
    void TearDown() override { Screen::SetSize(1920, 1080); }

    std::unique_ptr<TestWorld> tw;
    // Belongs to the world in tw. It dangles once its object is destroyed, so a test that does so
    // must not use it again.
    Camera* camera = nullptr;
};

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraTest, ProjectsToPixelsFromTheBottomLeftWithDepth) {
    // Vertical 90 degrees: at depth 10 the screen spans y in [-10, 10] and,
    // with aspect 4:3, x in [-13.33, 13.33].
    struct Case {
        const char* what;
        Vector3 world;
        Vector3 screen;
    };
    // Half way up: 5 / 10 = 0.5 of the half height, so y = 300 + 0.5 * 300 = 450. Behind the
    // camera the depth is -10: y = 300 - 0.5 * 300 = 150, and x = 400 - 0.5 / (4/3) * 400 = 250.
    const Case cases[] = {
        {"straight ahead: the centre", {0, 0, 10}, {400, 300, 10}},
        {"top-right corner", {40.0f / 3, 10, 10}, {800, 600, 10}},
        {"bottom-left corner", {-40.0f / 3, -10, 10}, {0, 0, 10}},
        {"half way up", {0, 5, 10}, {400, 450, 10}},
        // Behind the camera the divide mirrors the point through the centre.
        {"behind, to the right and up", {5, 5, -10}, {400 - 150, 150, -10}},
    };
    for (const Case& c : cases) {
        // Names the case in a failure, which would otherwise point only at the shared helper.
        SCOPED_TRACE(c.what);
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen);
    }
}

TEST_F(CameraTest, FollowsItsTransformAndTheScreenSize) {
    Transform& t = camera->GetTransform();
    t.SetPosition({1, 2, 3});
    t.SetEulerAngles({0, 90, 0});  // now looking along +X
    // The camera stands at x = 1, so x = 11 is 10 units straight ahead.
    ExpectNear(camera->WorldToScreenPoint({11, 2, 3}), {400, 300, 10});
    // A point to the camera's right (world -Z when facing +X) lands right of centre.
    EXPECT_GT(camera->WorldToScreenPoint({11, 2, 0}).x, 400);

    // Only the screen changes here, not the camera: the next projection has to use the new size by
    // itself.
    Screen::SetSize(1000, 500);
    ExpectNear(camera->WorldToScreenPoint({11, 2, 3}), {500, 250, 10});
    // Projecting and unprojecting at the same depth returns the point.
    Vector3 p{12, 4, 1};
    // The screen point carries the depth in z, 11 for this p, which is what makes the way back
    // unique.
    ExpectNear(camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), p);
}

TEST_F(CameraTest, PointInTheCameraPlaneStaysFinite) {
    // The depth is 0 here, so a plain perspective divide would give infinity. Only finite x and y
    // are required, but z must be exactly 0.
    Vector3 s = camera->WorldToScreenPoint({1, 0, 0});
    EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
    EXPECT_EQ(s.z, 0);
}

TEST_F(CameraTest, FieldOfViewIsKeptInRange) {
    camera->SetFieldOfView(0);
    EXPECT_EQ(camera->FieldOfView(), 1);
    camera->SetFieldOfView(500);
    EXPECT_EQ(camera->FieldOfView(), 179);
    camera->SetFieldOfView(72.5f);
    EXPECT_EQ(camera->FieldOfView(), 72.5f);
}

TEST_F(CameraTest, ProjectionMatrixAgreesWithScreenProjection) {
    camera->GetTransform().SetPosition({2, 1, -4});
    camera->GetTransform().SetEulerAngles({10, 30, 0});
    Vector3 p{5, 3, 8};
    Vector3 cam = camera->WorldToCameraMatrix().MultiplyPoint(p);
    Vector4 clip = camera->ProjectionMatrix().Multiply({cam.x, cam.y, cam.z, 1});
    Vector3 s = camera->WorldToScreenPoint(p);
    // After the divide, clip coordinates run from -1 to 1. Adding 1 and multiplying by half the
    // screen, 400 by 300, gives pixels.
    EXPECT_NEAR((clip.x / clip.w + 1) * 400, s.x, 1e-2f);
    EXPECT_NEAR((clip.y / clip.w + 1) * 300, s.y, 1e-2f);
    // The clip w has to be the same depth that WorldToScreenPoint returns in z, sign included.
    EXPECT_NEAR(clip.w, s.z, 1e-3f);
}

TEST_F(CameraTest, MainCameraIsTheTaggedEnabledOne) {
    EXPECT_EQ(Camera::Main(), nullptr);  // not tagged
    SceneObject& other = tw->world().CreateObject("Main");
    other.SetTag(Camera::kMainCameraTag);
    Camera* main = other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), main);
    main->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    // Two cameras are tagged now, but the other one is disabled, so this one is the answer.
    camera->Owner().SetTag(Camera::kMainCameraTag);
    EXPECT_EQ(Camera::Main(), camera);
}

// Inactive, destroyed and later cameras are passed over; the first live one
// in creation order wins.
TEST_F(CameraTest, MainCameraSkipsInactiveAndDestroyedCameras) {
    World& world = tw->world();
    camera->Owner().SetTag(Camera::kMainCameraTag);
    SceneObject& second = world.CreateObject("Second");
    second.SetTag(Camera::kMainCameraTag);
    Camera* later = second.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), camera);
    camera->Owner().SetActive(false);
    EXPECT_EQ(Camera::Main(), later);
    // The first camera wins again after its return: what counts is creation order, not which
    // became active last.
    camera->Owner().SetActive(true);
    EXPECT_EQ(Camera::Main(), camera);
    world.DestroyImmediate(camera->Owner());
    EXPECT_EQ(Camera::Main(), later);
}

TEST_F(CameraTest, MainCameraLookupDoesNotAllocate) {
    World& world = tw->world();
    // With the fixture's own camera, 51 untagged cameras come before the tagged one, so the lookup
    // is tested on a crowded world.
    for (int i = 0; i < 50; ++i)
        world.CreateObject("Crate").AddComponent<Camera>();
    SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(Camera::kMainCameraTag);
    Camera* main = eye.AddComponent<Camera>();
    // Created after the scene is built, so that only the lookups are counted.
    AllocationCounter allocations;
    Camera* found = nullptr;
    for (int i = 0; i < 100; ++i)
        found = Camera::Main();
    EXPECT_EQ(allocations.Count(), 0);
    EXPECT_EQ(found, main);
}

}  // namespace
}  // namespace fps::test
