/*
 * Loads a Camera from JSON scenes and checks what happens to values the component does not accept.
 * Clip planes that make no sense fail at the field to blame, a field of view out of range is
 * pulled back with one warning, and usable planes load with an empty log. The render types are
 * registered before any content is read.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "tests/harness/RefusedField.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

std::string CameraScene(const std::string& fields) {
    return SceneWithComponent("Camera", fields);
}

TEST(CameraContentTest, ClipPlanesThatTheSetterWouldRefuseAreLoadErrors) {
    RegisterRenderTypes();
    // Equal planes are refused too, so far must lie strictly beyond near. The case with
    // farClipPlane alone is judged against the near plane the component already has.
    const RefusedField cases[] = {
        {"Camera", R"({"nearClipPlane": 5, "farClipPlane": 5})", "farClipPlane",
         "beyond the near one"},
        {"Camera", R"({"nearClipPlane": 10, "farClipPlane": 1})", "farClipPlane",
         "beyond the near one"},
        {"Camera", R"({"farClipPlane": 0.01})", "farClipPlane", "beyond the near one"},
        {"Camera", R"({"nearClipPlane": 0})", "nearClipPlane", "beyond 0"},
        {"Camera", R"({"nearClipPlane": -1, "farClipPlane": 100})", "nearClipPlane", "beyond 0"},
    };
    for (const RefusedField& c : cases)
        ExpectRefusedAtTheField(c);
}

TEST(CameraContentTest, FieldOfViewIsClampedWithAWarning) {
    RegisterRenderTypes();
    for (float fov : {0.0f, 200.0f}) {
        auto tw = TestWorld::WithTempContent();
        tw->WriteContent("scenes/Eye.json",
                         CameraScene(R"({"fieldOfView": )" + std::to_string(fov) + "}"));
        ASSERT_TRUE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/Eye.json", "Eye"));
        auto warnings = tw->log().Texts(LogLevel::Warning);
        // An ASSERT, because warnings[0] below must exist.
        ASSERT_EQ(warnings.size(), 1u) << fov;
        EXPECT_NE(warnings[0].find("fields/fieldOfView: "), std::string::npos) << warnings[0];
        Camera* camera = tw->world().FindObjectOfType<Camera>();
        ASSERT_NE(camera, nullptr);
        // 0 is raised to 1 and 200 is lowered to 179.
        EXPECT_EQ(camera->FieldOfView(), fov < 1 ? 1.0f : 179.0f);
    }
}

TEST(CameraContentTest, SoundPlanesLoadSilently) {
    RegisterRenderTypes();
    auto tw = TestWorld::WithTempContent();
    // The planes are only 0.01 apart: a thin range is still a valid one.
    tw->WriteContent("scenes/Eye.json",
                     CameraScene(R"({"nearClipPlane": 0.05, "farClipPlane": 0.06})"));
    ASSERT_TRUE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/Eye.json", "Eye"));
    EXPECT_TRUE(tw->log().Lines().empty());
}

}  // namespace
}  // namespace fps::test
