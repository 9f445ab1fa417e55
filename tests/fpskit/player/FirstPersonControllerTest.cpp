// The controller's states, speeds, crouch, slide, jumps, falls, ladders, drop and glide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/CoreTypes.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/animation/kx_WeaponBob.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/player/kx_Ladder.h"
#include "tests/fpskit/player/PlayerRig.h"
#include "tests/harness/AllocationCounter.h"

namespace fps::test {
namespace {

// Movement keys choose the direction and the modifier the pace. The speeds are the configured ones
// less the weight: 4.5 - 1 = 3.5 for walking and 8 - 1 = 7 for running.
TEST(FirstPersonControllerTest, KeysChooseWalkRunAndStealth) {
    struct Case {
        std::vector<KeyCode> keys;
        PlayerState state;
        float speed;  // the default weapon weight of 1 m/s comes off
    } cases[] = {
        {{KeyCode::W}, PlayerState::Walking, 3.5f},
        {{KeyCode::W, KeyCode::LeftShift}, PlayerState::Running, 7.0f},
        {{KeyCode::W, KeyCode::LeftAlt}, PlayerState::Stealth, 1.0f},
        {{KeyCode::D}, PlayerState::Walking, 3.5f},
        {{KeyCode::S, KeyCode::LeftShift}, PlayerState::Walking, 3.5f},  // no running backwards
        {{}, PlayerState::Idle, 0},
    };
    for (const Case& c : cases) {
        // A new player per case, so that no key or speed carries over.
        PlayerRig rig;
        for (KeyCode k : c.keys)
            rig.Hold(k);
        // Long enough for the speed to ease up to its final value before it is read.
        rig.Seconds(1.5);
        EXPECT_EQ(rig.fpc->State, c.state) << int(c.state);
        if (c.speed > 0) {
            EXPECT_NEAR(rig.fpc->GetCurrentSpeed(), c.speed, 0.05f) << int(c.state);
            // The distance really covered is checked beside the controller's own figure, with a
            // wider margin. A player blocked by something would pass the line above and fail here.
            EXPECT_NEAR(rig.Speed(), c.speed, 0.15f) << int(c.state);
        } else {
            // Standing still is judged by the motion alone; the controller's own speed figure is
            // not checked for this case.
            EXPECT_LT(rig.Speed(), 0.01f);
        }
    }
}

TEST(FirstPersonControllerTest, JoystickDeflectionPicksWalkOrRun) {
    // The push is scaled by 1.25 before it is judged: 0.7 gives 0.875 and walks, 0.9 gives 1.125
    // and runs, 0.1 gives 0.125 and is slow enough for stealth.
    struct Case {
        float push;
        PlayerState state;
        float speed;
    } cases[] = {
        {0.7f, PlayerState::Walking, 4.5f - 1},
        {0.9f, PlayerState::Running, 8.0f - 1},  // 0.9 × 1.25 is past 1
        {0.1f, PlayerState::Stealth, 1.0f},
    };
    for (const Case& c : cases) {
        PlayerRig rig;
        kx_GameInput::SetMobile(true);
        auto* stick = rig.world().CreateObject("Stick").AddComponent<kx_Joystick>();
        // Written straight into the stick, in place of a finger dragging it.
        stick->_inputVector = {0, 0, c.push};
        rig.Seconds(1.5);
        // The switch is static and outlives the rig, so it is put back for the tests that steer
        // with keys.
        kx_GameInput::SetMobile(false);
        EXPECT_EQ(rig.fpc->State, c.state) << c.push;
        EXPECT_NEAR(rig.fpc->GetCurrentSpeed(), c.speed, 0.05f) << c.push;
    }
}

TEST(FirstPersonControllerTest, CrouchChangesTheHeightOverTheTransitionTime) {
    PlayerRig rig;
    rig.Hold(KeyCode::C);
    // Two frames, so that the key is seen and the state has changed before it is read.
    rig.world().Step();
    rig.world().Step();
    EXPECT_EQ(rig.fpc->State, PlayerState::Crouching);
    rig.Seconds(0.125);
    // The capsule shrinks from 2.0 to 1.4, with its middle at 1.7. The window of 0.15 to either
    // side of that shows a gradual change: a jump to either end would fall outside it.
    EXPECT_GT(rig.mover->Height(), 1.55f) << "not there yet";
    EXPECT_LT(rig.mover->Height(), 1.85f);
    rig.Seconds(0.25);
    EXPECT_FLOAT_EQ(rig.mover->Height(), 1.4f);
    EXPECT_EQ(rig.mover->Center(), (Vector3{0, 0.6f, 0}));
    // The camera comes down by 0.4, from 1.6, while the capsule loses 0.6, so the two are set
    // separately and both need checking.
    EXPECT_FLOAT_EQ(rig.cameraRoot->LocalPosition().y, 1.2f);
    rig.Hold(KeyCode::W);
    rig.Seconds(1);
    EXPECT_EQ(rig.fpc->State, PlayerState::Crouching);
    // 2 - 1 would leave 1 m/s; the lower bound of 1.75 takes its place.
    EXPECT_NEAR(rig.fpc->GetCurrentSpeed(), 1.75f, 0.05f) << "2 m/s less the weight, floored";
    rig.Let(KeyCode::C);  // hold-to-crouch
    rig.Seconds(0.5);
    EXPECT_NE(rig.fpc->State, PlayerState::Crouching);
    EXPECT_FLOAT_EQ(rig.mover->Height(), 2.0f);
    EXPECT_FLOAT_EQ(rig.cameraRoot->LocalPosition().y, 1.6f);
}

TEST(FirstPersonControllerTest, StandingUpUnderALowCeilingWaitsUntilItIsClear) {
    PlayerRig rig;
    // The beam reaches from z = 2 to z = 4. A crouched capsule of 1.4 m passes below 1.6 m and a
    // standing one of 2.0 m does not.
    rig.Box("Beam", {0, 1.6f + 0.25f, 3}, {4, 0.5f, 2});  // underside at 1.6 m
    rig.Hold(KeyCode::C);
    // The crouch has to be complete before the player walks, or the still tall capsule would run
    // into the beam.
    rig.Seconds(0.5);
    rig.Hold(KeyCode::W);
    // z = 3 is the middle of the beam, with cover on both sides when the key is released.
    ASSERT_TRUE(rig.Until([&] { return rig.Position().z > 3; }, 5)) << "crawls under the beam";
    rig.Let(KeyCode::W);
    rig.Let(KeyCode::C);
    rig.Seconds(0.5);
    EXPECT_TRUE(rig.fpc->forcedCrouch);
    EXPECT_EQ(rig.fpc->State, PlayerState::Crouching) << "stays down under the beam";
    EXPECT_FLOAT_EQ(rig.mover->Height(), 1.4f);
    rig.Hold(KeyCode::W);
    ASSERT_TRUE(rig.Until([&] { return rig.fpc->State != PlayerState::Crouching; }, 5));
    // Crouch has been up all this time, so standing up comes from the controller's own check and
    // not from a new key press.
    EXPECT_GT(rig.Position().z, 3.5f) << "only once out from under it";
    // The wait ends when the state changes, so the frame count at this point tells in which frame
    // the ceiling was tested.
    EXPECT_EQ(rig.world().Clock().FrameCount() % 10, 0u) << "checked every tenth frame";
    EXPECT_FALSE(rig.fpc->forcedCrouch);
}

TEST(FirstPersonControllerTest, SlideLastsItsTimeAndCoolsDown) {
    PlayerRig rig;
    std::vector<std::pair<PlayerState, PlayerState>> changes;
    auto token =
        kx_EventHandler::onLocalPlayerStateChanged.Subscribe([&](PlayerState a, PlayerState b) {
            changes.push_back({a, b});
        });
    rig.Hold(KeyCode::W);
    rig.Hold(KeyCode::LeftShift);
    // A slide starts from running, so the player needs time to reach that state first.
    rig.Seconds(1.5);
    ASSERT_EQ(rig.fpc->State, PlayerState::Running);
    rig.Hold(KeyCode::C);
    rig.world().StepFrames(2);
    EXPECT_EQ(rig.fpc->State, PlayerState::Sliding);
    EXPECT_TRUE(rig.fpc->mouseLook.onlyCameraTransform);
    EXPECT_EQ(rig.fpc->mouseLook.tiltTarget, -22);
    // The key is released at once: the slide runs on its own clock and does not need the key held.
    rig.Let(KeyCode::C);
    // Two frames and half a second make about 0.53 s, inside the slide's 0.75 s. The further 0.35
    // s below brings it to about 0.88 s, past the end.
    rig.Seconds(0.5);
    EXPECT_EQ(rig.fpc->State, PlayerState::Sliding) << "0.75 s";
    EXPECT_LT(rig.mover->Height(), 1.9f) << "low while sliding";
    rig.Seconds(0.35);
    EXPECT_NE(rig.fpc->State, PlayerState::Sliding);
    EXPECT_FALSE(rig.fpc->mouseLook.onlyCameraTransform);
    EXPECT_EQ(rig.fpc->mouseLook.tiltTarget, 0);

    // Again within 0.9 s of the end: a plain crouch.
    rig.Seconds(0.3);
    // Running again is a condition of the test: without it the slide would be refused for that
    // reason and the cool-down would not be tested.
    ASSERT_EQ(rig.fpc->State, PlayerState::Running);
    // About 0.43 s after the slide ended, less than the 0.9 s of cool-down.
    rig.Hold(KeyCode::C);
    rig.world().StepFrames(2);
    EXPECT_EQ(rig.fpc->State, PlayerState::Crouching) << "refused during the cool-down";
    rig.Let(KeyCode::C);
    // By the next press about 1.5 s have gone by since the slide ended, so the cool-down is over.
    rig.Seconds(1.0);
    rig.Hold(KeyCode::C);
    rig.world().StepFrames(2);
    EXPECT_EQ(rig.fpc->State, PlayerState::Sliding) << "allowed after it";
    kx_EventHandler::onLocalPlayerStateChanged.Unsubscribe(token);
    ASSERT_FALSE(changes.empty());
    // W and Shift went down together, yet the first change leads to walking; running follows from
    // there.
    EXPECT_EQ(changes.front().second, PlayerState::Walking);
}

TEST(FirstPersonControllerTest, JumpRisesLandsAndReportsTheLanding) {
    PlayerRig rig;
    rig.Seconds(1);  // past the keyboard's jump rate since the start
    const float y0 = rig.Position().y;
    rig.Hold(KeyCode::Space);
    // Held for a few frames so that the press is noticed and the feet have left the ground, then
    // released so that it does not ask for a second jump.
    rig.world().StepFrames(3);
    rig.Let(KeyCode::Space);
    EXPECT_EQ(rig.fpc->State, PlayerState::Jumping);
    float top = y0;
    ASSERT_TRUE(rig.Until(
        [&] {
            // The peak is recorded inside the condition, which is asked while the wait runs,
            // because the fall is measured from it.
            top = std::max(top, rig.Position().y);
            // All three are needed: being on the ground is also true before take-off, and the
            // landing must have been reported too.
            return rig.fpc->haslanding && rig.mover->IsGrounded() && !rig.landings.empty();
        },
        3));
    EXPECT_GT(top - y0, 0.4f);
    EXPECT_EQ(rig.fpc->State, PlayerState::Idle);
    // The reported figure is the drop from the peak to the floor, not the length of the flight.
    EXPECT_NEAR(rig.landings.back(), top - rig.Position().y, 0.05f) << "the height fallen";
    EXPECT_TRUE(rig.damage->hits.empty());
    // The value the mover has on the ground must be in place again after the jump, or stairs would
    // stop the player.
    EXPECT_EQ(rig.mover->StepOffset(), 0.35f) << "the step offset is back";
}

TEST(FirstPersonControllerTest, AShortHopReportsAPlainLandingFirst) {
    PlayerRig rig;
    rig.fpc->jumpSpeed = 1.5f;  // about 0.15 s in the air
    rig.Seconds(1);
    rig.Hold(KeyCode::Space);
    rig.world().StepFrames(2);
    rig.Let(KeyCode::Space);
    // A hop this short yields two reports, so the wait is for the second one.
    ASSERT_TRUE(rig.Until([&] { return rig.landings.size() >= 2; }, 2));
    // The first report is the fixed 0.2 of a plain landing. The second is the measured fall: 1.5
    // m/s for 0.15 s rises about 0.06 m, well under 0.3.
    EXPECT_EQ(rig.landings[0], 0.2f);
    EXPECT_LT(rig.landings[1], 0.3f);
}

TEST(FirstPersonControllerTest, TouchJumpWhileCrouchedIsIgnored) {
    PlayerRig rig;
    // The call works as a toggle: this one crouches and the second one below stands the player up
    // again.
    rig.fpc->OnCrouch();
    ASSERT_EQ(rig.fpc->State, PlayerState::Crouching);
    // The event reaches the controller within the call, so the flag can be read without a step.
    kx_TouchHelper::OnJump.Raise();
    EXPECT_FALSE(rig.fpc->m_Jump);
    rig.fpc->OnCrouch();
    rig.world().Step();
    kx_TouchHelper::OnJump.Raise();
    EXPECT_TRUE(rig.fpc->m_Jump);
}

// Walks off a platform of the given height; returns the points of damage (-1 for none).
int FallFrom(float height, float* reported = nullptr) {
    // The rig's floor is the platform (its edge at z = 30); the yard lies below.
    PlayerRig rig(height, {0, 0, 27});
    // Its top lies at y = 0, so the platform's height is also the drop to the yard. It begins at z
    // = 30, where the platform ends.
    rig.Box("Ground", {0, -0.5f, 40}, {60, 1, 20});
    rig.Hold(KeyCode::W);
    // The position is part of the condition so that a landing reported while still on the platform
    // does not end the wait.
    EXPECT_TRUE(rig.Until([&] { return rig.Position().z > 31 && !rig.landings.empty(); }, 10))
        << height;
    if (reported && !rig.landings.empty()) *reported = rig.landings.back();
    // No hit at all is told apart from a hit of 0 points by the -1.
    return rig.damage->hits.empty() ? -1 : rig.damage->hits.back();
}

TEST(FirstPersonControllerTest, FallDamageFollowsTheFallenHeight) {
    // Rolling off the edge lowers the capsule by about a quarter metre
    // before it leaves the ground, so each platform stands that much higher
    // than the fall it is meant to give.
    struct Case {
        // The platform's height, the fall expected from it and the points. The points are the fall
        // as a share of 15 m, cut to a whole number: 10 / 15 of 100 is 66.67 and gives 66.
        float height;
        float fall;
        int points;
    } cases[] = {
        {3.2f, 2.96f, -1},     // within the safe 3 m
        {6.25f, 6.0f, 40},     // 6 / 15 of 100
        {10.25f, 10.0f, 66},   // between
        {15.25f, 15.0f, 100},  // deadly
    };
    for (const Case& c : cases) {
        float d = 0;
        const int points = FallFrom(c.height, &d);
        EXPECT_NEAR(d, c.fall, 0.05f) << c.height;
        EXPECT_EQ(points, c.points) << c.height << " m platform, " << d << " m fallen";
        if (points >= 0) {
            // Ties the damage to the height that was reported, so that the two cannot drift apart
            // within the tolerance allowed above. The harmless fall, marked -1, is left out.
            EXPECT_EQ(points, static_cast<int>(std::floor(d / 15 * 100)));
        }
    }
}

TEST(FirstPersonControllerTest, DropAndGlideOnlyInTheAir) {
    PlayerRig rig;
    // Refused on the ground: both calls leave the state alone and say why in the log.
    rig.fpc->DoDrop();
    rig.fpc->DoGliding();
    EXPECT_TRUE(rig.tw.log().Contains("Can't drop when player is in a surface"));
    EXPECT_TRUE(rig.tw.log().Contains("Can't gliding when player is in a surface"));
    EXPECT_EQ(rig.fpc->State, PlayerState::Idle);
    for (PlayerState mode : {PlayerState::Dropping, PlayerState::Gliding}) {
        rig.Seconds(1);
        rig.Hold(KeyCode::Space);
        rig.world().StepFrames(3);
        rig.Let(KeyCode::Space);
        // The mode may be entered once the feet are off the ground, so the test waits for that and
        // not for a fixed number of frames.
        ASSERT_TRUE(rig.Until([&] { return !rig.mover->IsGrounded(); }, 1));
        if (mode == PlayerState::Dropping)
            rig.fpc->DoDrop();
        else
            rig.fpc->DoGliding();
        // The state changes inside the call itself, before the next frame.
        EXPECT_EQ(rig.fpc->State, mode);
        // Kept while in the air (a drop falls fast: a short time).
        ASSERT_TRUE(rig.Until(
            [&] {
                // Checked just while airborne, because in the frame of landing the state may not
                // have been updated yet.
                if (!rig.mover->IsGrounded()) {
                    EXPECT_EQ(rig.fpc->State, mode);
                }
                return rig.mover->IsGrounded();
            },
            5));
        // One more frame lets the controller notice the ground and leave the mode.
        rig.world().Step();
        EXPECT_EQ(rig.fpc->State, PlayerState::Idle) << "landing ends it";
        // Lets the player settle, since the same rig is used for the second mode.
        rig.Seconds(1);
    }
}

TEST(FirstPersonControllerTest, SteepSlopePushIsTheSameAtAnyHeight) {
    float rise[2] = {0, 0};
    // The same scene far above and far below the origin. A push that took the world height into
    // account would differ between the two.
    const float heights[2] = {100, -100};
    for (int i = 0; i < 2; ++i) {
        PlayerRig rig(heights[i]);
        // A 60 degree ramp ahead, too steep to walk.
        auto& ramp = rig.Box("Ramp", {0, heights[i], 3}, {6, 0.5f, 8});
        ramp.Owner().GetTransform().SetRotation(Quaternion::Euler(-60, 0, 0));
        rig.Hold(KeyCode::W);
        // Time to walk up to the ramp and press against it. The rise is measured over the second
        // after that, without the approach.
        rig.Seconds(1.5);
        const float y0 = rig.Position().y;
        rig.Seconds(1);
        rise[i] = rig.Position().y - y0;
        // The margin is small against the ramp's size, so a player who was carried up would be
        // noticed.
        EXPECT_LT(rig.Position().y - heights[i], 1.0f) << "not lifted up the slope";
    }
    // The two rises are compared with each other and not with a fixed number, since what matters
    // is that height makes no difference.
    EXPECT_NEAR(rise[0], rise[1], 1e-3f);
}

TEST(FirstPersonControllerTest, LadderInAndOut) {
    PlayerRig rig;
    // A 4 m platform behind a ladder on its face at z = 5.
    rig.Box("Platform", {0, 2, 8}, {6, 4, 6});
    SceneObject& ladderObject = rig.world().CreateObject("Ladder");
    ladderObject.GetTransform().SetPosition({0, 0, 4.6f});
    // Turns the ladder's forward axis straight up, and its up axis towards the approaching player.
    // The climb direction checked below follows from this.
    ladderObject.GetTransform().SetRotation(Quaternion::LookRotation({0, 1, 0}, {0, 0, -1}));
    auto* ladder = ladderObject.AddComponent<kx_Ladder>();
    Transform* lt = &ladderObject.GetTransform();
    // The lower trigger covers y = 0 to 2 and the upper one y = 4 to 5.2; both span z = 3.9 to
    // 4.7, in front of the platform's face.
    rig.Box("BottomTrigger", {0, 1, 4.3f}, {1.5f, 2, 0.8f}, true, lt);
    rig.Box("TopTrigger", {0, 4.6f, 4.3f}, {1.5f, 1.2f, 0.8f}, true, lt);
    SceneObject& top = rig.world().CreateObject("TopPoint", lt);
    // Just above the platform's surface at y = 4 and well behind its edge at z = 5, so the player
    // is set down on firm ground.
    top.GetTransform().SetPosition({0, 4.05f, 6.5f});
    EXPECT_NEAR(ladder->ClimbDirection().y, 1, 1e-5f);

    rig.Hold(KeyCode::W);
    ASSERT_TRUE(rig.Until([&] { return rig.fpc->State == PlayerState::Climbing; }, 5));
    EXPECT_TRUE(rig.fpc->isClimbing);
    EXPECT_TRUE(rig.fpc->JumpInmune);
    ASSERT_TRUE(rig.Until([&] { return rig.Position().y > 1; }, 10)) << "climbs";
    // Climbing ends before the move onto the platform does, so the two are waited for one after
    // the other.
    ASSERT_TRUE(rig.Until([&] { return !rig.fpc->isClimbing; }, 10)) << "reaches the top";
    ASSERT_TRUE(rig.Until([&] { return !rig.fpc->MoveToStarted; }, 2));
    EXPECT_NEAR(rig.Position().y, 4.05f, 0.1f);
    EXPECT_GT(rig.Position().z, 6);
    // Arriving at the top is reported as a landing of exactly 0.5. Others may have been reported
    // as well, so the whole list is searched.
    EXPECT_NE(std::find(rig.landings.begin(), rig.landings.end(), 0.5f), rig.landings.end());
    rig.Seconds(0.2);
    // W is still held, so the player walks on as soon as the ladder lets go.
    EXPECT_EQ(rig.fpc->State, PlayerState::Walking);

    // Back down from the top, then off by jumping.
    rig.Let(KeyCode::W);
    // Walking backwards from the platform leads into the upper trigger.
    rig.Hold(KeyCode::S);
    ASSERT_TRUE(rig.Until([&] { return rig.fpc->isClimbing; }, 5)) << "mounts from the top";
    // The move onto the ladder must be finished, and y below 3 shows that the player is really
    // climbing down before the jump.
    ASSERT_TRUE(rig.Until([&] { return !rig.fpc->MoveToStarted && rig.Position().y < 3; }, 5));
    rig.Let(KeyCode::S);
    rig.Hold(KeyCode::Space);
    rig.world().StepFrames(3);
    EXPECT_FALSE(rig.fpc->isClimbing) << "jumped off";
    // The ladder must not keep anything open after being left by a jump, or the next climb would
    // start from an old state.
    EXPECT_FALSE(ladder->HasPending);
}

TEST(FirstPersonControllerTest, CatalogueWeightsLeaveEveryWeaponARunningSpeed) {
    // This test makes its own world without the player rig, so it registers the types itself.
    RegisterCoreTypes();
    RegisterFpskitTypes();
    TestWorld tw;
    kx_GameData* data = kx_GameData::Instance();
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(data->AllWeapons.empty());
    // Stands outside the world and is used just to read the default speeds.
    kx_FirstPersonController defaults;
    float knife = 0, slowest = 1e9f;
    for (const kx_GunInfo& gun : data->AllWeapons) {
        // The same formula that the player uses in motion, called without a player. For a weight
        // of 1 it gives 8 - 1 = 7.
        const float run =
            kx_FirstPersonController::SpeedWithWeight(defaults.runSpeed, gun.Weight, false);
        const float walk =
            kx_FirstPersonController::SpeedWithWeight(defaults.WalkSpeed, gun.Weight, false);
        EXPECT_GT(run, walk) << gun.Name;
        EXPECT_GT(run, defaults.WalkSpeed) << gun.Name << ": running beats walking unarmed";
        // The bound keeps the running speed at or above 8 - 3 = 5, still more than the unarmed
        // walk of 4.5.
        EXPECT_LT(gun.Weight, 3) << gun.Name;
        EXPECT_GE(gun.Weight, 0) << gun.Name;
        if (gun.Type == GunType::Knife) knife = run;
        slowest = std::min(slowest, run);
        // Compares the knife with the other weapons pair by pair, so a failure names the claim and
        // not just a wrong minimum.
        for (const kx_GunInfo& other : data->AllWeapons)
            if (gun.Type == GunType::Knife && other.Type != GunType::Knife) {
                EXPECT_LT(gun.Weight, other.Weight) << "the knife is the fastest";
            }
    }
    // Also fails when the catalogue holds no knife, since the figure then stays at its starting
    // value of 0.
    EXPECT_GT(knife, slowest);
}

TEST(FirstPersonControllerTest, APlayerWithoutControlStopsWhenTheInputIsReleased) {
    // Both ways of steering are tried, because each has its own source from which an old direction
    // could be kept.
    for (bool stick : {false, true}) {
        SCOPED_TRACE(stick ? "stick" : "keys");
        PlayerRig rig;
        kx_Joystick* joystick = nullptr;
        if (stick) {
            kx_GameInput::SetMobile(true);
            joystick = rig.world().CreateObject("Stick").AddComponent<kx_Joystick>();
            joystick->_inputVector = {0, 0, 0.7f};
        } else {
            rig.Hold(KeyCode::W);
        }
        rig.Seconds(1);
        EXPECT_EQ(rig.fpc->State, PlayerState::Walking);
        // Control is taken away while the player is moving, and the input is let go afterwards;
        // the release must still be noticed.
        rig.fpc->SetControlable(false);
        if (stick)
            joystick->_inputVector = {};
        else
            rig.Let(KeyCode::W);
        rig.Seconds(1);  // the applied motion eases out
        const Vector3 from = rig.Position();
        rig.Seconds(2);
        const Vector3 d = rig.Position() - from;
        // The height is left out, so that settling on the floor does not count as walking on.
        EXPECT_LT(Vector3(d.x, 0, d.z).Magnitude(), 0.01f);
        // Harmless after the keys and needed after the stick, since the setting is static.
        kx_GameInput::SetMobile(false);
    }
}

TEST(FirstPersonControllerTest, TheWeaponBobPitchesWithTheVerticalAndRollsWithTheSideMagnitude) {
    PlayerRig rig;
    // Two clearly different magnitudes, so that mixing them up could not go unnoticed.
    rig.fpc->headBobMagnitude = 0.9f;
    rig.fpc->headVerticalBobMagnitude = 0.4f;
    EXPECT_FLOAT_EQ(rig.fpc->GetHeadBobMagnitudes(true), 0.4f);
    EXPECT_FLOAT_EQ(rig.fpc->GetHeadBobMagnitudes(false), 0.9f);
    auto* bob = rig.world().CreateObject("Weapon", rig.head).AddComponent<kx_WeaponBob>();
    rig.Hold(KeyCode::W);
    rig.Seconds(1);
    // The camera's share of the bob over two seconds of walking, as a factor of
    // the weapon's own pitch and roll.
    float pitchLow = 1e9f, pitchHigh = -1e9f, rollLow = 1e9f, rollHigh = -1e9f;
    for (int i = 0; i < 120; ++i) {
        rig.world().Step();
        // Near the zero crossing of a wave the divisions below would magnify rounding errors, so
        // those frames are skipped.
        if (std::fabs(bob->waveslice) < 0.2f || std::fabs(bob->waveslice2) < 0.2f) continue;
        // The bob's own wave and angle are divided out of the result, which leaves the factor
        // taken from the controller: 0.4 for the pitch and, in the next line, 0.9 for the roll.
        const float pitch = bob->bobEuler.x / (bob->waveslice * bob->eulerX * 0.33f);
        const float roll = bob->bobEuler.z / (bob->waveslice2 * bob->eulerZ);
        pitchLow = std::min(pitchLow, pitch);
        pitchHigh = std::max(pitchHigh, pitch);
        rollLow = std::min(rollLow, roll);
        rollHigh = std::max(rollHigh, roll);
    }
    // Had all the frames been skipped, the low value would still be at its starting figure and the
    // comparisons below would be without meaning.
    ASSERT_LT(pitchLow, 1e9f) << "the bob never swung";
    // Lowest and highest are both held to the same number, so the factor is constant over the two
    // seconds and not merely right on average.
    EXPECT_NEAR(pitchLow, 0.4f, 1e-4f);
    EXPECT_NEAR(pitchHigh, 0.4f, 1e-4f);
    EXPECT_NEAR(rollLow, 0.9f, 1e-4f);
    EXPECT_NEAR(rollHigh, 0.9f, 1e-4f);
}

TEST(FirstPersonControllerTest, WalkingAndLookingAllocateNothing) {
    PlayerRig rig;
    rig.Hold(KeyCode::W);
    rig.Hold(KeyCode::LeftShift);
    // One second outside the count, in which the player reaches running speed and buffers grow to
    // their working size.
    for (int i = 0; i < 60; ++i) {
        rig.keys().MoveMouse({2, 0.5f});
        rig.world().Step();
    }
    long count = 0;
    {
        AllocationCounter allocations;
        for (int i = 0; i < 60; ++i) {
            // The mouse moves in each counted frame, so that turning the view is measured along
            // with walking.
            rig.keys().MoveMouse({2, 0.5f});
            rig.world().Step();
        }
        // Read while the counter is still in scope; the checks follow after the block, so that
        // what they allocate is not counted.
        count = allocations.Count();
    }
    // Confirms that the counted second was spent running, as a count of zero from a player
    // standing still would prove little.
    EXPECT_EQ(rig.fpc->State, PlayerState::Running);
    EXPECT_EQ(count, 0);
}

}  // namespace
}  // namespace fps::test
