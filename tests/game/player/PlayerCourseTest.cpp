// The player from the shipped template, driven only by scripted keys and mouse moves over a
// small course: a crate to jump onto, a low beam to crouch under, a slide, a ladder up a 10 m
// tower, and the fall from it that costs the health the fall rule gives.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "fpskit/player/kx_Ladder.h"
#include "game/GameTypes.h"
#include "game/combat/PlayerHeartManager.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::KeyCode;

class PlayerCourseTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        fps::RegisterNavTypes();
        RegisterFpskitTypes();
        RegisterGameTypes();
        ASSERT_TRUE(world().LoadSceneFile(
            fps::test::FixturePath(FPS_TEST_SOURCE_DIR, "player/PlayerCourse.json"),
            "PlayerCourse"))
            << tw.log().Texts().back();
        fps::SceneObject* p = world().Find("Player");
        ASSERT_NE(p, nullptr);
        player = p;
        fpc = p->GetComponent<kx_FirstPersonController>();
        health = p->GetComponent<PlayerHeartManager>();
        ASSERT_NE(fpc, nullptr);
        ASSERT_NE(health, nullptr);
        token = kx_EventHandler::onPlayerLand.Subscribe([this](float d) { lastLanding = d; });
        world().StepSeconds(1);
    }
    void TearDown() override { kx_EventHandler::onPlayerLand.Unsubscribe(token); }
    fps::World& world() { return tw.world(); }
    fps::ScriptedInput& keys() { return world().System<fps::Input>().Scripted(); }
    fps::Vector3 At() const { return player->GetTransform().Position(); }
    template <class F>
    bool Until(F done, double seconds) {
        const double end = world().Clock().Time() + seconds;
        while (world().Clock().Time() < end) {
            world().Step();
            if (done()) return true;
        }
        return false;
    }

    fps::test::TestWorld tw;
    fps::SceneObject* player = nullptr;
    kx_FirstPersonController* fpc = nullptr;
    PlayerHeartManager* health = nullptr;
    fps::CallbackToken token = 0;
    float lastLanding = -1;
};

TEST_F(PlayerCourseTest, JumpCrouchSlideClimbAndFall) {
    // A quarter turn to the right and back with the mouse: the body follows.
    keys().MoveMouse({300, 0});  // 30 degrees at sensitivity 3 and 0.1 per pixel
    world().StepFrames(2);
    EXPECT_NEAR(player->GetTransform().EulerAngles().y, 90, 0.5f);
    keys().MoveMouse({-300, 0});
    world().StepFrames(2);
    EXPECT_NEAR(std::fmod(player->GetTransform().EulerAngles().y + 180, 360) - 180, 0, 0.5f);

    // Walk to the crate: it is higher than a step, so the player stops at it.
    keys().PressKey(KeyCode::W);
    world().StepSeconds(2);
    EXPECT_LT(At().z, 4.0f);
    EXPECT_LT(At().y, 0.1f);
    // Jump onto it.
    keys().PressKey(KeyCode::Space);
    world().StepFrames(2);
    keys().ReleaseKey(KeyCode::Space);
    float top = 0;
    ASSERT_TRUE(Until(
        [&] {
            top = std::max(top, At().y);
            return At().y > 0.45f && fpc->isGrounded();
        },
        2))
        << "on the crate; highest " << top << " at z " << At().z << " state " << int(fpc->State);
    EXPECT_EQ(health->GetHealth(), 100);

    // Down the other side to the beam; standing, the player cannot pass.
    ASSERT_TRUE(Until([&] { return At().z > 9.5f && fpc->isGrounded() && At().y < 0.1f; }, 4));
    world().StepSeconds(2);
    EXPECT_LT(At().z, 13.2f) << "blocked by the beam";
    keys().PressKey(KeyCode::C);
    ASSERT_TRUE(Until([&] { return At().z > 15; }, 5)) << "crouched under it";
    EXPECT_EQ(fpc->State, PlayerState::Crouching);
    keys().ReleaseKey(KeyCode::C);
    world().StepSeconds(0.5);
    EXPECT_NE(fpc->State, PlayerState::Crouching);

    // Run and slide.
    keys().PressKey(KeyCode::LeftShift);
    ASSERT_TRUE(Until(
        [&] { return fpc->State == PlayerState::Running && fpc->VelocityMagnitude() > 5; }, 3));
    keys().PressKey(KeyCode::C);
    world().StepFrames(2);
    EXPECT_EQ(fpc->State, PlayerState::Sliding);
    keys().ReleaseKey(KeyCode::C);
    keys().ReleaseKey(KeyCode::LeftShift);
    ASSERT_TRUE(Until([&] { return fpc->State != PlayerState::Sliding; }, 2));

    // Up the ladder to the top of the tower.
    ASSERT_TRUE(Until([&] { return fpc->isClimbing; }, 10)) << "at the ladder";
    ASSERT_TRUE(Until([&] { return At().y > 5; }, 15)) << "climbing";
    ASSERT_TRUE(Until([&] { return !fpc->isClimbing && !fpc->MoveToStarted; }, 10));
    EXPECT_NEAR(At().y, 10.3f, 0.15f) << "on the tower";
    world().StepSeconds(0.5);
    EXPECT_EQ(health->GetHealth(), 100) << "getting off the ladder does not hurt";

    // Walk off the far edge: a fall of 10 m.
    lastLanding = -1;
    ASSERT_TRUE(Until([&] { return At().y < 1 && fpc->isGrounded() && lastLanding > 0; }, 10));
    EXPECT_NEAR(lastLanding, 10.0f, 0.1f);
    const int lost = static_cast<int>(std::floor(lastLanding / 15 * 100));
    EXPECT_EQ(health->GetHealth(), 100 - lost);
    EXPECT_EQ(lost, 66);
}

}  // namespace
