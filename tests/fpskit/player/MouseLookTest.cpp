// The look: clamps, the camera-only mode, aiming sensitivity, touch input and smoothing.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_GameDataSettings.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/input/kx_TouchPad.h"
#include "fpskit/player/MouseLook.h"
#include "fpskit/player/kx_MathUtility.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::Quaternion;
using fps::Vector3;

// Euler angles come back in 0 to 360, so the upper half is shifted down: 350 becomes -10. In these
// tests a negative pitch looks up and a positive one looks down.
float Pitch(const fps::Transform& t) {
    float x = t.LocalRotation().EulerAngles().x;
    return x > 180 ? x - 360 : x;
}
// Left unshifted, so a turn to the left of zero reads just below 360, which the horizontal clamp
// test relies on.
float Yaw(const fps::Quaternion& q) {
    return q.EulerAngles().y;
}

// The head is a child of the body: yaw normally goes to the body and pitch to the head's local
// rotation. Both start unrotated, and each Move call is handed the same two transforms that Init
// received.
class MouseLookTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fps::RegisterCoreTypes();
        fps::RegisterRenderTypes();
        RegisterFpskitTypes();
    }
    void SetUp() override {
        body = &world().CreateObject("Body").GetTransform();
        head = &world().CreateObject("Head", body).GetTransform();
        look.Init(*body, *head);
        look.lookSettings = &settings;
    }
    // The mobile switch is static and outlives the fixture. Without this reset the touch test
    // would leave later tests reading touch input.
    void TearDown() override { kx_GameInput::SetMobile(false); }
    fps::World& world() { return tw.world(); }
    fps::test::TestWorld tw;
    fps::Transform* body = nullptr;
    fps::Transform* head = nullptr;
    kx_MouseLookSettings settings;
    MouseLook look;
};

TEST_F(MouseLookTest, PitchStopsExactlyAtTheLimits) {
    for (int i = 0; i < 50; ++i)
        look.Move(*body, *head, nullptr, 0, 10);  // 30 degrees a step, upwards
    // Fifty steps of 30 degrees ask for 1500 degrees, far past the limit, so the pitch must stop
    // at -90 without flipping over. The hundred steps back then have to reach the opposite limit.
    EXPECT_NEAR(Pitch(*head), -90, 1e-3f);
    for (int i = 0; i < 100; ++i)
        look.Move(*body, *head, nullptr, 0, -10);
    EXPECT_NEAR(Pitch(*head), 90, 1e-3f);
    look.SetVerticalClamp(false, 45);
    // The new limit takes hold at the next Move: the pitch is at 90 and the input asks for 3
    // degrees more, yet it comes back to 45.
    look.Move(*body, *head, nullptr, 0, -1);
    EXPECT_NEAR(Pitch(*head), 45, 1e-3f);
}

TEST_F(MouseLookTest, YawTurnsTheBodyByTheScaledInput) {
    look.Move(*body, *head, nullptr, 5, 0);
    // An input of 5 times the sensitivity of 3 gives 15 degrees. The same input inverted then
    // takes exactly those 15 degrees away.
    EXPECT_NEAR(Yaw(body->LocalRotation()), 15, 1e-3f);
    look.InvertHorizontal = true;
    look.Move(*body, *head, nullptr, 5, 0);
    EXPECT_NEAR(Yaw(body->LocalRotation()), 0, 1e-3f);
}

TEST(MathUtilityTest, Clamp360WrapsThroughZero) {
    // When min is greater than max the allowed range runs through zero: 300 to 60 leaves a gap
    // from 60 to 300. An angle of 200 is 100 from 300 and 140 from 60, so it goes to 300; 180 is
    // 120 from both.
    struct Case {
        float angle, min, max, want;
    } cases[] = {
        {200, 300, 60, 300},                      // nearer the lower end of the gap
        {100, 300, 60, 60},  {180, 300, 60, 60},  // a tie goes to max
        {330, 300, 60, 330}, {30, 300, 60, 30},  {90, 10, 80, 80},  // plain range
        {5, 10, 80, 10},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kx_MathUtility::Clamp360Angle(c.angle, c.min, c.max), c.want)
            << c.angle << " in (" << c.min << ", " << c.max << ")";
}

TEST_F(MouseLookTest, HorizontalClampKeepsTheBodyYawInItsRange) {
    // Each step turns 9 degrees, so six steps reach 54 and the seventh would reach 63 but is held
    // at 60. Unclamped, forty steps would make a full circle of 360.
    look.ClampHorizontalRotation(300, 60);
    for (int i = 0; i < 40; ++i) {
        look.Move(*body, *head, nullptr, 3, 0);
        const float yaw = Yaw(body->LocalRotation());
        EXPECT_TRUE(yaw >= 299.99f || yaw <= 60.01f) << yaw;
    }
    EXPECT_NEAR(Yaw(body->LocalRotation()), 60, 1e-2f);
    look.UnClampHorizontal();
    look.Move(*body, *head, nullptr, 3, 0);
    // One step of 9 from 60 gives 69. This also shows that the turns refused while clamped were
    // dropped, not stored up and released later.
    EXPECT_NEAR(Yaw(body->LocalRotation()), 69, 1e-2f);
}

TEST_F(MouseLookTest, CameraOnlyModeAndPortingBackToTheBody) {
    look.Move(*body, *head, nullptr, 0, -5);  // look down 15
    look.UseOnlyCameraRotation();
    const Quaternion bodyBefore = body->LocalRotation();
    look.Move(*body, *head, nullptr, 10, 0);  // 30 to the right
    EXPECT_EQ(body->LocalRotation(), bodyBefore) << "the body does not turn";
    // Turned in the pitched head's own frame: about 30 to the right.
    const float headYaw = head->Rotation().EulerAngles().y;
    // Turning 30 degrees about an axis tilted by 15 gives a world yaw of about 30.9, which is why
    // the tolerance is as wide as 1.5.
    EXPECT_NEAR(headYaw, 30, 1.5f) << "the head does";
    // The yaw moves from the head to the body, so the view direction is kept while the head's
    // local yaw and roll return to zero.
    look.PortBodyOrientationToCamera();
    EXPECT_FALSE(look.onlyCameraTransform);
    EXPECT_NEAR(Yaw(body->Rotation()), headYaw, 1e-3f) << "the body faces where the head looked";
    EXPECT_NEAR(head->LocalRotation().EulerAngles().y, 0, 1e-3f);
    EXPECT_NEAR(head->LocalRotation().EulerAngles().z, 0, 1e-3f);
    EXPECT_GT(Pitch(*head), 10) << "the head keeps only its pitch";
    // The stored target must match the new body rotation, or the next Move would carry on from the
    // old heading and turn the body back.
    EXPECT_EQ(look.m_CharacterTargetRot, body->LocalRotation());
}

TEST_F(MouseLookTest, RelativeAimingFollowsTheZoom) {
    fps::SceneObject& cam = world().CreateObject("Cam");
    auto* camera = cam.AddComponent<fps::Camera>();
    camera->SetFieldOfView(60);
    auto* refs = body->Owner().AddComponent<kx_PlayerReferences>();
    refs->playerCamera.Reset(camera);
    look.playerReferences.Reset(refs);
    // This call also fixes the default field of view at 60. It has to come before the zoom to 30,
    // because the value is read once and then kept.
    EXPECT_EQ(refs->DefaultCameraFOV(), 60);
    look.sensitivity = 3;
    look.aimSensitivity = 1;
    camera->SetFieldOfView(30);
    look.OnAimChange(true);
    // Sensitivity 3 times aim factor 1 times the zoom ratio 30 / 60 gives 1.5.
    EXPECT_FLOAT_EQ(look.CurrentSensitivity, 1.5f);
    look.OnAimChange(false);
    EXPECT_FLOAT_EQ(look.CurrentSensitivity, 3);
    settings.aimSensitivityAdjust = kx_MouseLookSettings::AimSensitivityAdjust::Fixed;
    look.aimSensitivity = 0.5f;
    look.OnAimChange(true);
    // In Fixed mode the zoom is ignored: 3 times 0.5 is 1.5. The camera is still at 30, so the
    // relative rule would have given 0.75 here.
    EXPECT_FLOAT_EQ(look.CurrentSensitivity, 1.5f);
}

TEST_F(MouseLookTest, SmoothingStopsWhenTheInputStops) {
    settings.useSmoothing = true;
    for (float frames : {1.0f, 2.0f, 5.0f}) {
        settings.framesOfSmoothing = frames;
        // Samples, average, body and target are all cleared, so each window length starts from
        // rest and nothing carries over from the round before.
        look.rotArrayX.clear();
        look.rotAverageX = 0;
        body->SetLocalRotation({});
        look.m_CharacterTargetRot = {};
        for (int i = 0; i < 10; ++i)
            look.Move(*body, *head, nullptr, 2, 0);
        // The scaled input is 2 times 3 = 6 degrees. Ten moves more than fill the longest window
        // of 5 frames, so the average must have settled.
        EXPECT_NEAR(look.rotAverageX, 6, 1e-4f) << frames << " frames: a steady input";
        for (int i = 0; i < 10; ++i)
            look.Move(*body, *head, nullptr, 0, 0);
        // Exactly zero is expected: ten still frames push the last non-zero sample out of every
        // window tested. Any remainder would keep the view turning with no input.
        EXPECT_EQ(look.rotAverageX, 0) << frames << " frames: the view stops";
        const float stopped = Yaw(body->LocalRotation());
        EXPECT_TRUE(std::isfinite(stopped)) << frames;
        for (int i = 0; i < 5; ++i)
            look.Move(*body, *head, nullptr, 0, 0);
        EXPECT_EQ(Yaw(body->LocalRotation()), stopped) << frames << " frames: no spinning on";
    }
}

TEST_F(MouseLookTest, TouchInputAppliesTheSensitivityOnce) {
    world().CreateObject("Updates").AddComponent<kx_UpdateManager>();
    fps::SceneObject& controls = world().CreateObject("Controls");
    controls.AddComponent<kx_TouchHelper>();
    controls.AddComponent<kx_TouchPad>();
    kx_GameInput::SetMobile(true);
    auto& script = world().System<fps::Input>().Scripted();
    // The finger goes down in one frame and moves in the next, so the drag is measured from a
    // known start: 520 - 500 = 20 pixels.
    script.FingerDown(0, {500, 300});
    world().Step();
    script.DragFinger(0, {520, 300});
    world().Step();
    // Both values are set to 3, so applying the sensitivity twice would show up as a turn three
    // times too large.
    look.sensitivity = look.CurrentSensitivity = 3;
    look.UpdateLook(*body, *head, nullptr);
    // 20 pixels × sensitivity 3 × 1/60 s = 1 degree (not 3: the square of the sensitivity).
    EXPECT_NEAR(Yaw(body->LocalRotation()), 20 * 3 * world().FrameTime(), 1e-3f);
    // A still finger leaves the view as it is.
    world().Step();
    const Quaternion before = body->LocalRotation();
    const Quaternion headBefore = head->LocalRotation();
    look.UpdateLook(*body, *head, nullptr);
    // Exact equality holds only if the drag of the earlier frame is not applied a second time.
    EXPECT_EQ(body->LocalRotation(), before);
    EXPECT_EQ(head->LocalRotation(), headBefore);
}

TEST_F(MouseLookTest, TiltAndRecoilOffset) {
    look.SetTiltAngle(-22);
    // The tilt eases towards its target, so it needs time: 120 frames of 1/60 s are two seconds,
    // enough to come within 0.01 of -22.
    for (int i = 0; i < 120; ++i) {
        world().Step();
        look.Update();
    }
    EXPECT_NEAR(look.tiltValue, -22, 0.01f);
    look.Move(*body, *head, nullptr, 0, 0);
    EXPECT_NEAR(head->LocalRotation().EulerAngles().z, 360 - 22, 0.1f) << "the roll shows";

    // A recoil kick without tilt: shown at once, then kept in the aim.
    look.SetTiltAngle(0);
    // Setting the value directly skips the easing back to level, so no leftover roll disturbs the
    // pitch readings below.
    look.tiltValue = 0;
    look.Update();
    look.SetVerticalOffset(-5);
    look.Move(*body, *head, nullptr, 0, 0);
    EXPECT_NEAR(Pitch(*head), -5, 0.2f);
    // The offset is folded into the aim and cleared in one go. Cleared alone, the pitch would fall
    // back to 0; folded in but not cleared, the next Move would show about -10.
    look.CombineVerticalOffset();
    EXPECT_EQ(look.verticalOffset, 0);
    look.Move(*body, *head, nullptr, 0, 0);
    EXPECT_NEAR(Pitch(*head), -5, 0.2f) << "the kick stays in the aim";
}

}  // namespace
