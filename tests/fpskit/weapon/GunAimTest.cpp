// Aiming, spread and the recoil kick.
#include "tests/fpskit/weapon/GunFixture.h"

namespace fps::test {
namespace {

TEST_F(GunTest, SpreadGrowsWhileFiringAndShrinksAtRest) {
    kx_Gun* g = MakeGun(kRifle, [](kx_Gun& gun) { gun.bulletsPerClip = 100; });
    Steps(5);
    EXPECT_FLOAT_EQ(g->spread, 1);
    Press(KeyCode::Mouse0);
    std::vector<float> seen;
    for (int i = 0; i < 5; ++i) {
        world().Step();
        seen.push_back(g->spread);
    }
    Release(KeyCode::Mouse0);
    for (int i = 0; i < 3; ++i) {
        world().Step();
        seen.push_back(g->spread);
    }
    std::vector<float> expected = {1.2f, 1.4f, 1.6f, 1.8f, 2.0f, 1.5f, 1.0f, 1.0f};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_NEAR(seen[i], expected[i], 1e-4f) << "frame " << i;
}

TEST_F(GunTest, AimingHalvesTheSpreadBoundsAndNarrowsTheView) {
    kx_Gun* g = MakeGun(kRifle, [](kx_Gun& gun) { gun.bulletsPerClip = 500; });
    camera->SetFieldOfView(60);
    std::vector<bool> aimEvents;
    kx_EventHandler::onLocalAimChanged.Subscribe([&](bool a) { aimEvents.push_back(a); });
    Press(fps::MouseButton(1));
    Press(KeyCode::Mouse0);
    // Both start values lie outside the expected range of 0.5 to 1.5, so the first sample replaces
    // them.
    float lo = 100, hi = 0;
    for (int i = 0; i < 60; ++i) {
        world().Step();
        lo = std::min(lo, g->spread);
        hi = std::max(hi, g->spread);
    }
    EXPECT_TRUE(g->isAiming);
    EXPECT_GE(lo, 0.5f - 1e-4f);
    EXPECT_NEAR(hi, 1.5f, 1e-4f);
    // The view and the pose are checked while the button is still held, since the release below
    // starts the way back to 60 degrees.
    EXPECT_NEAR(camera->FieldOfView(), g->Zoom(), 0.5f);
    EXPECT_LT(Vector3::Distance(g->GetTransform().LocalPosition(), g->AimPosition), 0.01f);
    Release(fps::MouseButton(1));
    Release(KeyCode::Mouse0);
    // A release is noticed when a frame runs: isAiming drops in this first one, while the field of
    // view gets 60 more to ease back.
    world().Step();
    EXPECT_FALSE(g->isAiming);
    Steps(60);
    EXPECT_EQ(aimEvents, (std::vector<bool>{true, false})) << "one event per change";
    EXPECT_NEAR(camera->FieldOfView(), 60, 0.5f);
}

// Measures one frame of aiming. At 1/30 s a frame and an AimSmooth of 3 the step is 0.1: smooth
// mode covers a tenth of the whole distance, the other mode a fixed length of 0.1, or the whole
// distance if that is shorter.
TEST_F(GunTest, AimMovementSmoothOrAtConstantSpeed) {
    for (bool smooth : {true, false}) {
        kx_Gun* g = MakeGun(kRifle, [smooth](kx_Gun& gun) {
            gun.useSmooth = smooth;
            gun.AimSmooth = 3;
            gun.AimPosition = {0, -0.1f, 0.4f};
        });
        // Taken before the button goes down, so both distances below start from the unaimed pose.
        Vector3 start = g->GetTransform().LocalPosition();
        Press(fps::MouseButton(1));
        world().Step();
        Release(fps::MouseButton(1));
        float step = 3.0f / 30;
        float moved = Vector3::Distance(start, g->GetTransform().LocalPosition());
        float whole = Vector3::Distance(start, g->AimPosition);
        EXPECT_NEAR(moved, smooth ? whole * step : std::min(step, whole), 1e-4f)
            << (smooth ? "smooth" : "constant speed");
        // This frame lets the release take effect. Switching the gun off afterwards leaves the
        // next pass with a single active gun to answer the button.
        world().Step();
        g->Owner().SetActive(false);
    }
}

// Puts a kx_Recoil on the camera object, which the base fixture has to provide first, and links it
// with refs in both directions before a frame runs.
class RecoilTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        recoil = camera->Owner().AddComponent<kx_Recoil>();
        recoil->playerReferences.Reset(refs);
        refs->recoil.Reset(recoil);
        world().Step();
        // Fatal on purpose: PivotPitch follows m_Transform without a check of its own.
        ASSERT_TRUE(recoil->m_Transform);
    }
    // The pitch as a signed angle with up as positive. An Euler x of 355 degrees differs from zero
    // by -5, so the result is 5.
    float PivotPitch() { return -mathf::DeltaAngle(0, recoil->m_Transform->LocalEulerAngles().x); }
    kx_Recoil* recoil = nullptr;
};

// Three kicks of 5 ask for 15 in total and leave 5. No frame runs between them, so nothing has
// time to come back down.
TEST_F(RecoilTest, KicksAreCappedAtTheMaximum) {
    for (int i = 0; i < 3; ++i)
        recoil->SetRecoil({5, 2});
    EXPECT_EQ(recoil->Recoil, 5);
}

// Follows the recoil through its whole course: one second of fire to climb, three frames to catch
// it on the way down, another kick on top of the rest, then four seconds to settle at zero.
TEST_F(RecoilTest, KickWhileFiringAndComeBackAfter) {
    kx_Gun* g = MakeGun(kRifle, [](kx_Gun& gun) {
        gun.bulletsPerClip = 500;
        gun.RecoilAmount = 1;
        gun.RecoilSpeed = 6;
    });
    (void)g;
    Press(KeyCode::Mouse0);
    Steps(30);
    float raised = PivotPitch();
    EXPECT_GT(raised, 3) << "the view climbs toward the capped recoil";
    EXPECT_LE(raised, recoil->MaxRecoil + 1e-3f);
    Release(KeyCode::Mouse0);
    Steps(3);
    float partly = recoil->Recoil;
    EXPECT_GT(partly, 0);
    EXPECT_LT(partly, raised) << "read back signed: a raised view is a small positive recoil";
    recoil->SetRecoil({1, 6});
    EXPECT_NEAR(recoil->Recoil, partly + 1, 1e-4f) << "not clamped to the maximum at once";
    Steps(120);
    EXPECT_NEAR(PivotPitch(), 0, 0.05f);
    EXPECT_NEAR(recoil->Recoil, 0, 0.05f);
}

// With the automatic return off, the climb goes into verticalOffset as a negative value and the
// pivot does not turn. Two frames after the trigger is let go, both the offset and Recoil are
// exactly zero.
TEST_F(RecoilTest, OffsetThroughTheLookWhenNotComingBack) {
    recoil->AutomaticallyComeBack = false;
    MakeGun(kRifle, [](kx_Gun& gun) {
        gun.bulletsPerClip = 500;
        gun.RecoilAmount = 1;
        gun.RecoilSpeed = 6;
    });
    Press(KeyCode::Mouse0);
    Steps(30);
    EXPECT_LT(recoil->verticalOffset, -1);
    EXPECT_NEAR(PivotPitch(), 0, 1e-4f) << "the pivot stays put";
    Release(KeyCode::Mouse0);
    Steps(2);
    EXPECT_EQ(recoil->verticalOffset, 0);
    EXPECT_EQ(recoil->Recoil, 0);
}

}  // namespace
}  // namespace fps::test

namespace fps::test {
namespace {

// A controller that only reports the state the test sets.
class StateController : public kx_FirstPersonControllerBase {
    // Velocity and speed stay zero even while a test sets State to Running, so the tests below
    // depend on State and runToAim and not on real movement.
    FPS_TYPE(StateController, kx_FirstPersonControllerBase)
public:
    PlayerRunToAimBehave runToAim = PlayerRunToAimBehave::BlockAim;
    Vector3 Velocity() const override { return {}; }
    void SetVelocity(Vector3) override {}
    float VelocityMagnitude() const override { return 0; }
    void SetVelocityMagnitude(float) override {}
    bool isControlable() const override { return true; }
    void SetControlable(bool) override {}
    bool isGrounded() const override { return true; }
    void DoJump() override {}
    void DoSlide() override {}
    void DoDrop() override {}
    void DoGliding() override {}
    void PlatformJump(float) override {}
    void UpdateMouseLook() override {}
    void PlayFootStepSound() override {}
    MouseLook* GetMouseLook() override { return nullptr; }
    kx_Footstep* GetFootStep() override { return nullptr; }
    float GetSpeedOnState(PlayerState, bool) override { return 0; }
    float GetCurrentSpeed() override { return 0; }
    PlayerRunToAimBehave GetRunToAimBehave() override { return runToAim; }
    float GetHeadBobMagnitudes(bool) override { return 0; }
    float GetSprintFov() override { return 0; }
};
void StateController::Reflect(TypeBuilder<StateController>&) {}

class MovingGunTest : public GunTest {
protected:
    void SetUp() override {
        GunTest::SetUp();
        controller = player->AddComponent<StateController>();
        refs->firstPersonController.Reset(controller);
    }
    StateController* controller = nullptr;
};

// Crouching halves both numbers: the base is 0.5 instead of 1 and the growth 0.1 instead of 0.2 a
// frame, so two firing frames give 0.5 + 2 x 0.1 = 0.7.
TEST_F(MovingGunTest, CrouchingHalvesTheBaseSpreadAndItsGrowth) {
    kx_Gun* g = MakeGun(kRifle, [](kx_Gun& gun) { gun.bulletsPerClip = 100; });
    controller->State = PlayerState::Crouching;
    Steps(5);
    EXPECT_FLOAT_EQ(g->spread, 0.5f);
    Press(KeyCode::Mouse0);
    Steps(2);
    EXPECT_NEAR(g->spread, 0.7f, 1e-4f);
    Release(KeyCode::Mouse0);
}

// Both buttons stay down while only the controller changes. Running blocks both actions,
// AimWhileRunning frees the aim alone, and Walking frees the trigger as well, without a new press.
TEST_F(MovingGunTest, SprintingNeitherFiresNorAims) {
    kx_Gun* g = MakeGun(kRifle);
    controller->State = PlayerState::Running;
    Steps(5);
    Press(KeyCode::Mouse0);
    Press(fps::MouseButton(1));
    Steps(5);
    EXPECT_EQ(shots, 0);
    EXPECT_FALSE(g->isAiming) << "run-to-aim blocks aiming";
    EXPECT_EQ(g->FPState, PlayerFPState::Running);
    controller->runToAim = PlayerRunToAimBehave::AimWhileRunning;
    Steps(1);
    EXPECT_TRUE(g->isAiming);
    EXPECT_EQ(shots, 0) << "still no firing while sprinting";
    controller->State = PlayerState::Walking;
    Steps(3);
    EXPECT_GT(shots, 0);
    EXPECT_EQ(g->FPState, PlayerFPState::FireAiming);
    Release(KeyCode::Mouse0);
    Release(fps::MouseButton(1));
}

}  // namespace
}  // namespace fps::test
