/*
 * Checks how camera shake, camera tilt, the landing dip, weapon bob, weapon sway and the run pose
 * respond to scripted input. A test builds scene objects in a TestWorld, stimulates a component
 * through kx_EventHandler or a direct call, then steps the world or calls the component's tick by
 * hand. Results are read back from transforms and public fields, with FakeMotor and PoseGun in
 * place of the player controller and the gun. The fixtures register the component types before
 * they create the world. The last test loads named presets and settings instead of building its
 * own.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/ShakerPresent.h"
#include "fpskit/animation/kx_CameraMotion.h"
#include "fpskit/animation/kx_CameraShaker.h"
#include "fpskit/animation/kx_WeaponBob.h"
#include "fpskit/animation/kx_WeaponMovements.h"
#include "fpskit/animation/kx_WeaponSway.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_WeaponAnimationLinks.h"
#include "tests/harness/AllocationCounter.h"
#include "tests/harness/TestWorld.h"

namespace {

using namespace fps;

// A first-person controller reduced to what the bob reads.
class FakeMotor : public kx_FirstPersonControllerBase {
    FPS_TYPE(FakeMotor, kx_FirstPersonControllerBase)

public:
    // Two separate readings: VelocityMagnitude() returns speed and GetCurrentSpeed() returns
    // currentSpeed. SetVelocityMagnitude() changes just the first, so a test that wants both to
    // agree has to set both.
    float speed = 0, currentSpeed = 0;
    bool grounded = true;
    int footsteps = 0;
    Vector3 Velocity() const override { return {}; }
    void SetVelocity(Vector3) override {}
    float VelocityMagnitude() const override { return speed; }
    void SetVelocityMagnitude(float m) override { speed = m; }
    bool isControlable() const override { return true; }
    void SetControlable(bool) override {}
    bool isGrounded() const override { return grounded; }
    void DoJump() override {}
    void DoSlide() override {}
    void DoDrop() override {}
    void DoGliding() override {}
    void PlatformJump(float) override {}
    void UpdateMouseLook() override {}
    void PlayFootStepSound() override { ++footsteps; }
    MouseLook* GetMouseLook() override { return nullptr; }
    kx_Footstep* GetFootStep() override { return nullptr; }
    float GetSpeedOnState(PlayerState, bool) override { return 6; }
    float GetCurrentSpeed() override { return currentSpeed; }
    PlayerRunToAimBehave GetRunToAimBehave() override { return PlayerRunToAimBehave::BlockAim; }
    float GetHeadBobMagnitudes(bool) override { return 1; }
    float GetSprintFov() override { return 70; }
};
void FakeMotor::Reflect(TypeBuilder<FakeMotor>&) {}

// A weapon that only reports its state, for the run pose.
class PoseGun : public Component, public kx_WeaponAnimationGun {
    FPS_TYPE(PoseGun, Component)

public:
    bool firing = false, aiming = false, reloading = false;
    // Not owned, and null until a test points it at a motor; AnimationController() hands it out as
    // it is.
    kx_FirstPersonControllerBase* motor = nullptr;
    GunType AnimationGunType() const override { return GunType::Machinegun; }
    float AnimationReloadTime() const override { return 1; }
    bool ReloadsPerBullet() const override { return false; }
    bool SoundReloadByAnim() const override { return false; }
    PlayerFPState AnimationFPState() const override { return PlayerFPState::Idle; }
    void PlayReloadAudio(int) override {}
    void AddBullet(int) override {}
    void FinishReload() override {}
    void ThrowGrenade(bool, bool) override {}
    bool AnimationIsFiring() const override { return firing; }
    bool AnimationIsAiming() const override { return aiming; }
    bool AnimationIsReloading() const override { return reloading; }
    kx_FirstPersonControllerBase* AnimationController() const override { return motor; }
};
void PoseGun::Reflect(TypeBuilder<PoseGun>&) {}

// Gives the signed angle nearest zero, so that a wrapped Euler reading such as 354 compares as -6.
float Angle(float a) {
    return mathf::DeltaAngle(0, a);
}

class MotionTest : public ::testing::Test {
protected:
    // The two fakes are registered next to the kit's own types, because the tests attach them with
    // AddComponent just like real components.
    void SetUp() override {
        RegisterFpskitTypes();
        Register<FakeMotor>();
        Register<PoseGun>();
        tw = test::TestWorld::WithTempContent();
    }
    // Builds a default T and moves its ownership into the world's asset database under the given
    // path. The raw pointer that comes back is for changing settings in place; callers must not
    // delete it or use it once tw is gone.
    template <class T>
    T* Asset(const char* path) {
        return static_cast<T*>(tw->world().Assets().Adopt(path, std::make_unique<T>()));
    }
    std::unique_ptr<test::TestWorld> tw;
};

TEST_F(MotionTest, AShakeDecaysToRestAndStopsWithTheLastOffset) {
    SceneObject& cam = tw->world().CreateObject("Camera");
    cam.GetTransform().SetLocalEulerAngles({10, 0, 0});
    auto* shaker = cam.AddComponent<kx_CameraShaker>();
    // OrigiPosition holds Euler angles here, not a position. It is already 10 right after
    // AddComponent, which is why the camera is rotated before the shaker is added.
    EXPECT_NEAR(shaker->OrigiPosition.x, 10, 1e-3f);
    auto* preset = Asset<ShakerPresent>("shake/default");
    kx_EventHandler::DoPlayerCameraShake(preset, "fire", 1);
    ASSERT_TRUE(shaker->IsShaking());
    tw->world().Step();
    // Strength starts at 1 and loses frame time over duration: 1 - 0.01667 / 0.32 = 0.9479 after
    // one frame of 1/60 s.
    EXPECT_NEAR(preset->currentTime, 1 - (1.0f / 60) / 0.32f, 1e-5f);
    // Together with the first step this makes about 0.267 s, still inside the 0.32 s; the 0.1 s
    // that follows brings it to about 0.367 s and past the end.
    tw->world().StepSeconds(0.25);
    EXPECT_TRUE(shaker->IsShaking()) << "not yet: 0.32 s with the default preset";
    tw->world().StepSeconds(0.1);
    EXPECT_FALSE(shaker->IsShaking());
    EXPECT_TRUE(shaker->shakersRunning.empty());
    Vector3 rest = cam.GetTransform().LocalEulerAngles();
    // The last offset was made at a strength near zero.
    EXPECT_NEAR(Angle(rest.x), 10 + shaker->tempVector.x, 1e-3f);
    EXPECT_LT(std::fabs(shaker->tempVector.x) + std::fabs(shaker->tempVector.y), 0.5f);
    // Once the last shake has gone the shaker leaves the transform alone: five more frames must
    // not move it, not even back to the exact 10 degrees.
    tw->world().StepFrames(5);
    EXPECT_NEAR(Angle(cam.GetTransform().LocalEulerAngles().x), Angle(rest.x), 1e-5f);
}

TEST_F(MotionTest, ShakeKeysRestartSumAndShareTheirPreset) {
    SceneObject& cam = tw->world().CreateObject("Camera");
    auto* shaker = cam.AddComponent<kx_CameraShaker>();
    auto* a = Asset<ShakerPresent>("shake/a");
    auto* b = Asset<ShakerPresent>("shake/b");
    shaker->AddShake(a, "a", 1);
    tw->world().StepFrames(10);
    // Ten frames take off 0.1667 / 0.32 = 0.52, leaving about 0.48. Without this check the return
    // to 1 below could pass on a shake that had not decayed.
    EXPECT_LT(a->currentTime, 0.6f);
    {
        // Every shot shakes under the weapon's key: restarting it allocates nothing.
        const std::string key = "a";
        // The key is built before counting starts, so a string allocation cannot be charged to
        // AddShake.
        test::AllocationCounter allocations;
        shaker->AddShake(a, key, 1);
        EXPECT_EQ(allocations.Count(), 0);
    }
    EXPECT_FLOAT_EQ(a->currentTime, 1) << "the same key starts again at full strength";

    // Two keys sum: at full strength both add the same noise offset.
    shaker->Stop();
    // Looping holds both presets at strength 1 over the three frames; a decaying strength would
    // spoil the exact factor of two checked below.
    a->Loop = b->Loop = true;
    shaker->AddShake(a, "a", 1);
    shaker->AddShake(b, "b", 1);
    tw->world().StepFrames(3);
    Vector3 sum = cam.GetTransform().LocalEulerAngles();
    // Samples the noise at the same clock time as the last frame, since the world is not stepped
    // in between. The camera's rest angles are zero, so its Euler angles are the summed offset
    // itself.
    Vector3 one = shaker->NoiseShake(1, 0.98f, 2, 0.2f, 20, 0.5f, 2, 1);
    // Rules out a sample near zero, where twice the offset and the offset itself would be
    // indistinguishable within the tolerance.
    ASSERT_GT(std::fabs(one.x) + std::fabs(one.y), 1e-3f);
    EXPECT_NEAR(Angle(sum.x), 2 * one.x, 1e-3f);
    EXPECT_NEAR(Angle(sum.y), 2 * one.y, 1e-3f);
    a->Loop = b->Loop = false;

    // One preset under two keys decays once per key each frame: gone in half the time.
    shaker->Stop();
    shaker->AddShake(a, "x", 1);
    shaker->AddShake(a, "y", 1);
    // Two keys take off 2 * 0.01667 / 0.32 = 0.104 a frame, so the shared strength runs out after
    // about 0.16 s. The checks at 0.13 s and 0.2 s lie on either side of that.
    tw->world().StepSeconds(0.13);
    EXPECT_TRUE(shaker->IsShaking());
    tw->world().StepSeconds(0.07);  // 0.2 s, well short of the 0.32 s of one key
    EXPECT_FALSE(shaker->IsShaking());

    auto* loop = Asset<ShakerPresent>("shake/loop");
    loop->Loop = true;
    shaker->AddShake(loop, "loop", 1);
    // Two seconds is over six times the 0.32 s a shake without Loop lasts, yet the strength must
    // still be exactly 1. A looping shake therefore has to be ended through RemoveShake.
    tw->world().StepSeconds(2);
    EXPECT_TRUE(shaker->IsShaking());
    EXPECT_FLOAT_EQ(loop->currentTime, 1);
    shaker->RemoveShake("loop");
    tw->world().StepFrames(2);
    EXPECT_FALSE(shaker->IsShaking());
}

TEST_F(MotionTest, FractalNoiseTakesEveryOctaveAtItsOwnFrequency) {
    SceneObject& cam = tw->world().CreateObject("Camera");
    auto* shaker = cam.AddComponent<kx_CameraShaker>();
    // Moves the clock off zero; at time zero every octave would sample the same noise point and
    // their frequencies could not be told apart.
    tw->world().StepSeconds(3.7);
    const float T = static_cast<float>(Time::Now());
    // Octave k samples the noise at T / (1 - f l^k) / 10; past a frequency of 1
    // the divisor is negative and the sample runs backwards through the noise.
    auto expected = [T](float a, float f, int n, float p, float l, float b, float c, float i) {
        float vx = 0, vy = 0, amp = 1, freq = f, total = 0;
        // One noise value, read on the diagonal, scales the whole offset. With b = 0.5 both
        // coordinates are T / 0.5, or about 7.4 at 3.7 s.
        const float burst = kx_CameraShaker::Noise2(T / (1 - b), T / (1 - b));
        for (int k = 0; k < n; ++k) {
            const float x = T / (1 - freq) / 10;
            // Doubling and subtracting 1 turns a sample in 0..1 into a signed push, with a small
            // shift that differs between x and y. The axes also swap the noise coordinates, so
            // they do not move in step.
            vx += ((kx_CameraShaker::Noise2(x, 0.5f) + 0.0352f) * 2 - 1) * amp;
            vy += ((kx_CameraShaker::Noise2(0.5f, x) + 0.0345f) * 2 - 1) * amp;
            // Collects the octave weights so the sum can be normalised. The default preset has
            // weights 1 and 0.2, hence a total of 1.2.
            total += amp;
            amp *= p;
            freq *= l;
        }
        const float g = std::pow(burst, c);
        return Vector2{vx * g / total * a * 10 * i, vy * g / total * a * 10 * i};
    };
    // The members follow NoiseShake's parameter order, because the cases are filled in by
    // position. In the default preset the frequencies are 0.98 and 19.6, giving divisors of 0.02
    // and -18.6, so its second octave already runs backwards.
    struct Case {
        const char* name;
        float a, f;
        int n;
        float p, l, b, c, i;
    } cases[] = {
        {"default preset", 1, 0.98f, 2, 0.2f, 20, 0.5f, 2, 1},
        {"first octave above 1", 0.5f, 1.5f, 1, 0.2f, 20, 0.5f, 2, 1},
        {"three octaves", 2, 0.3f, 3, 0.5f, 4, 0.25f, 1, 0.5f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Vector3 got = shaker->NoiseShake(k.a, k.f, k.n, k.p, k.l, k.b, k.c, k.i);
        const Vector2 want = expected(k.a, k.f, k.n, k.p, k.l, k.b, k.c, k.i);
        EXPECT_NEAR(got.x, want.x, 1e-4f);
        EXPECT_NEAR(got.y, want.y, 1e-4f);
        // NoiseShake also leaves its result in tempVector, which the decay test relies on to find
        // the last offset.
        EXPECT_FLOAT_EQ(shaker->tempVector.x, got.x);
    }
    // A frequency of exactly 1 (here the second octave) still gives a finite offset.
    const Vector3 one = shaker->NoiseShake(1, 0.5f, 3, 0.5f, 2, 0.5f, 2, 1);
    EXPECT_TRUE(std::isfinite(one.x) && std::isfinite(one.y));
    // With noise and burst within 0..1 the largest push is (1 + 0.0352) * 2 - 1 = 1.0704, times 10
    // = 10.704, just under this limit.
    EXPECT_LE(std::fabs(one.x), 10.8f);
    EXPECT_LE(std::fabs(one.y), 10.8f);
}

TEST_F(MotionTest, CameraTiltFollowsLookAndIsHalvedWhileAiming) {
    auto* settings = Asset<kx_CameraMotionSettings>("motion/camera");
    // Takes side movement out of the roll so that the look input alone decides the angle.
    settings->sideMoveEffector = 0;
    for (bool aim : {false, true}) {
        SceneObject& cam = tw->world().CreateObject("Camera");
        // The component is added while the object is inactive, so its settings are in place by the
        // time it is activated.
        cam.SetActive(false);
        auto* m = cam.AddComponent<kx_CameraMotion>();
        m->motionSettings.Reset(settings);
        cam.SetActive(true);
        kx_MotionInput in;
        in.mouseX = -1;  // looking left tilts the camera by +tiltAngle
        in.aim = aim;
        // Ten simulated seconds of ticks, enough for the roll to come within 0.01 degrees of its
        // target: 6 normally, 3 while aiming. Each pass uses a new camera, so no tilt carries
        // over.
        for (int i = 0; i < 600; ++i)
            m->Tick(in, 1.0f / 60);
        EXPECT_NEAR(Angle(cam.GetTransform().LocalEulerAngles().z), aim ? 3 : 6, 1e-2f);
    }
}

TEST_F(MotionTest, LandingDipsTheCameraAlongItsCurveForItsDuration) {
    SceneObject& cam = tw->world().CreateObject("Camera");
    auto* m = cam.AddComponent<kx_CameraMotion>();
    // The event is the sole link to the component here: the test never calls m to start the dip.
    kx_EventHandler::DispatchPlayerLandEvent(2);
    EXPECT_TRUE(m->IsDipping());
    tw->world().StepSeconds(0.5);  // the default curve is 0 at its middle
    EXPECT_NEAR(Angle(cam.GetTransform().LocalEulerAngles().x), 0, 0.2f);
    tw->world().StepSeconds(0.45);
    EXPECT_GT(Angle(cam.GetTransform().LocalEulerAngles().x), 6) << "back toward 8 degrees";
    // Brings the total to 1.05 s. The dip was still near its far end at 0.95 s, so it has to
    // finish between those two times.
    tw->world().StepSeconds(0.1);
    EXPECT_FALSE(m->IsDipping());
}

// Puts a weapon with a bob under a player whose references lead to a FakeMotor. The motor is
// linked and the weapon placed before the bob is added. Tests then change the motor's state and
// speeds and call Run().
class BobTest : public MotionTest {
protected:
    void SetUp() override {
        MotionTest::SetUp();
        SceneObject& player = tw->world().CreateObject("Player");
        refs = player.AddComponent<kx_PlayerReferences>();
        motor = player.AddComponent<FakeMotor>();
        refs->firstPersonController.Reset(motor);
        SceneObject& weapon = tw->world().CreateObject("Weapon", &player.GetTransform());
        weapon.GetTransform().SetLocalPosition({0.2f, -0.2f, 0.5f});
        bob = weapon.AddComponent<kx_WeaponBob>();
    }
    // Peak bob offsets and footsteps over `steps` frames with a physics step each.
    Vector2 Run(int steps) {
        Vector2 peak;
        for (int i = 0; i < steps; ++i) {
            // Both ticks are called directly in this order, so the world clock stands still during
            // Run() and results depend on the number of steps alone.
            bob->OnFrameTick();
            bob->OnPhysicsTick();
            // Offsets are taken as absolute distances from midpoint, so a swing to either side
            // counts towards the peak.
            peak.x = std::max(peak.x, std::fabs(bob->currentPosition.x - bob->midpoint.x));
            peak.y = std::max(peak.y, std::fabs(bob->currentPosition.y - bob->midpoint.y));
        }
        return peak;
    }
    kx_PlayerReferences* refs = nullptr;
    FakeMotor* motor = nullptr;
    kx_WeaponBob* bob = nullptr;
};

TEST_F(BobTest, WalkAndRunBobAtTheirAmplitudesWithAFootstepPerHalfCycle) {
    struct Case {
        PlayerState state;
        float speed;
        float amplitude;
    };
    const Case cases[] = {{PlayerState::Walking, 3, 0.04f}, {PlayerState::Running, 6, 0.1f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        motor->State = c.state;
        motor->speed = motor->currentSpeed = c.speed;
        motor->footsteps = 0;
        // Restarts the phase, so that the running case does not continue from where walking
        // stopped.
        bob->timer = 0;
        Run(2);  // the speeds are read on the first physics step
        Vector2 peak = Run(400);
        EXPECT_NEAR(peak.y, c.amplitude, c.amplitude * 0.05f);
        EXPECT_NEAR(peak.x, c.amplitude, c.amplitude * 0.05f);
        // One step per half cycle of the phase, which advances speed × factor per step.
        float perStep = c.speed * (c.state == PlayerState::Running ? 0.03f : 0.06f);
        // Both cases advance 0.18 per step (3 * 0.06 and 6 * 0.03), so 400 steps cover 72 radians,
        // or about 22.9 half cycles. The tolerance of 1.5 also absorbs the two warm-up steps,
        // whose footsteps are counted too.
        float halfCycles = 400 * perStep / kPi;
        EXPECT_NEAR(motor->footsteps, halfCycles, 1.5f);
    }
}

TEST_F(BobTest, StandingStillOrWithoutIdleSpeedMakesNoSteps) {
    motor->State = PlayerState::Idle;
    motor->speed = 0;
    Run(300);
    EXPECT_EQ(motor->footsteps, 0);
    // A tenth of the walking amplitude of 0.04 is 0.004; the limit leaves a small margin for
    // rounding.
    EXPECT_LT(std::fabs(bob->currentPosition.y - bob->midpoint.y), 0.0041f) << "idle: a tenth";

    auto* still = Asset<kx_WeaponBobSettings>("motion/still");
    // With an idle speed of zero the phase must stand still even while the motor reports walking
    // at speed 3.
    still->idleBobbingSpeed = 0;
    bob->settings.Reset(still);
    motor->State = PlayerState::Walking;
    motor->speed = motor->currentSpeed = 3;
    // A few steps let the bob take in the new state before the phase is recorded; the 200 after
    // them must not change it.
    Run(3);
    float phase = bob->timer;
    Run(200);
    EXPECT_FLOAT_EQ(bob->timer, phase);
    EXPECT_EQ(motor->footsteps, 0);
}

TEST_F(BobTest, AimingCutsTheBobAndTheSwayPush) {
    kx_EventHandler::DispatchLocalAimEvent(true);
    EXPECT_FLOAT_EQ(bob->Intensitity, 0.01f);
    kx_EventHandler::DispatchLocalAimEvent(false);
    EXPECT_FLOAT_EQ(bob->Intensitity, 1);

    // Created after aiming was released, so the sway starts unaimed and has to learn of the next
    // aim through its own handling of the event.
    SceneObject& holder = tw->world().CreateObject("Sway");
    auto* sway = holder.AddComponent<kx_WeaponSway>();
    kx_MotionInput in;
    in.vertical = 1;
    sway->Tick(in, 1.0f / 60);
    EXPECT_FLOAT_EQ(sway->factorZ, -0.2f);
    kx_EventHandler::DispatchLocalAimEvent(true);
    sway->Tick(in, 1.0f / 60);
    // The same forward input pushes a tenth as far while aiming: -0.02 instead of -0.2.
    EXPECT_FLOAT_EQ(sway->factorZ, -0.02f);
    // Changing weapon must clear the aim flag by itself, as no aim release is sent here.
    kx_EventHandler::ChangeWeaponEvent(1);
    EXPECT_FALSE(sway->isAiming);
}

TEST_F(MotionTest, SprintingCarriesTheWeaponUnlessItFiresOrAims) {
    SceneObject& player = tw->world().CreateObject("Player");
    auto* motor = player.AddComponent<FakeMotor>();
    SceneObject& weapon = tw->world().CreateObject("Weapon", &player.GetTransform());
    auto* gun = weapon.AddComponent<PoseGun>();
    gun->motor = motor;
    SceneObject& pose = tw->world().CreateObject("Pose", &weapon.GetTransform());
    // Inactive while the targets below are filled in, so the pose is not activated with default
    // values.
    pose.SetActive(false);
    auto* run = pose.AddComponent<kx_WeaponMovements>();
    run->moveTo = {0.1f, -0.1f, 0};
    run->rotateTo = {10, -30, 0};
    run->moveToReload = {0, -0.3f, 0};
    run->rotateToReload = {40, 0, 0};
    pose.SetActive(true);
    motor->State = PlayerState::Running;
    motor->speed = 6;
    struct Case {
        const char* what;
        bool firing, aiming, reloading;
        Vector3 pos;
    };
    // The cases share one pose object and their order matters: firing starts from the sprint pose
    // left by the first case, so it proves that the weapon really returns to zero.
    const Case cases[] = {
        {"sprinting", false, false, false, {0.1f, -0.1f, 0}},
        {"sprinting while firing", true, false, false, {0, 0, 0}},
        {"sprinting while aiming", false, true, false, {0, 0, 0}},
        {"sprinting during a reload", false, false, true, {0, -0.3f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gun->firing = c.firing;
        gun->aiming = c.aiming;
        gun->reloading = c.reloading;
        tw->world().StepFrames(1);
        // Repeated late ticks let the pose settle within 0.001 of its target, while the world
        // stays at the frame just stepped.
        for (int i = 0; i < 120; ++i)
            run->OnLateTick();
        Vector3 p = pose.GetTransform().LocalPosition();
        EXPECT_NEAR(p.x, c.pos.x, 1e-3f);
        EXPECT_NEAR(p.y, c.pos.y, 1e-3f);
    }
}

TEST_F(MotionTest, AHighLandingGivesTheFullWeaponKick) {
    SceneObject& holder = tw->world().CreateObject("Sway");
    auto* sway = holder.AddComponent<kx_WeaponSway>();
    // Heights above, at and below the full-kick height of 3.3. Height 5 is capped at a factor of
    // 1, and 1.65 gives one half: a pitch of 6.5 and a yaw of at most 6 degrees.
    for (float height : {5.0f, 3.3f, 1.65f}) {
        SCOPED_TRACE(height);
        // Clears what the previous kick left behind, so kickTarget can be read as an angle from
        // rest.
        holder.GetTransform().SetLocalRotation({});
        sway->OnPlayerLand(height);
        Vector3 e = sway->kickTarget.EulerAngles();
        float k = std::min(height / 3.3f, 1.0f);
        EXPECT_NEAR(Angle(e.x), 13 * k, 1e-2f);
        // Only a limit is checked for yaw, in either direction, while the pitch above has an exact
        // value.
        EXPECT_LE(std::fabs(Angle(e.y)), 12 * k + 1e-3f);
        EXPECT_TRUE(sway->IsKicking());
        tw->world().StepSeconds(0.25);
        EXPECT_FALSE(sway->IsKicking()) << "over after m_time";
    }
}

}  // namespace

namespace {

TEST(MotionContentTest, ShippedPresetsAndSettingsLoad) {
    RegisterFpskitTypes();
    fps::test::TestWorld tw;
    for (const char* p : {"shakes/Fire", "shakes/SniperFire", "shakes/Explosion", "shakes/Hit"})
        EXPECT_NE(tw.world().Assets().Load<ShakerPresent>(p), nullptr) << p;
    auto* cam = tw.world().Assets().Load<kx_CameraMotionSettings>("motion/CameraMotion");
    // An assertion rather than an expectation, because the next lines dereference the pointer.
    ASSERT_NE(cam, nullptr);
    // Zero at the middle and 1 at the end is the shape the landing test depends on: level at half
    // time, then back towards the full dip.
    EXPECT_FLOAT_EQ(cam->downPitchMovement.Evaluate(0.5f), 0);
    EXPECT_FLOAT_EQ(cam->downPitchMovement.Evaluate(1), 1);
    auto* bob = tw.world().Assets().Load<kx_WeaponBobSettings>("motion/WeaponBob");
    ASSERT_NE(bob, nullptr);
    EXPECT_FLOAT_EQ(bob->RunOscillationAmount, 0.1f);
    // Ease in and out: flat at both ends, half way at the middle.
    EXPECT_FLOAT_EQ(bob->pitchCurve.Evaluate(0.5f), 0.5f);
    // A straight line would also pass through one half at the middle but give 0.1 here, so this
    // check tells an eased curve from a linear one.
    EXPECT_LT(bob->pitchCurve.Evaluate(0.1f), 0.1f);
}

}  // namespace
