// The on-screen controls from the shipped template drive the shipped player: a finger on the
// joystick walks it, a finger dragging across the free screen turns it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/nav/NavRegistration.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "game/GameTypes.h"
#include "tests/harness/TestWorld.h"

namespace {

// Each test starts from a freshly loaded course scene with the on-screen controls added, then
// scripts raw fingers by id and steps frames. The cached pointers belong to objects in the world
// held by tw, so they are valid only while that world keeps those objects.
class TouchCourseTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::RegisterCoreTypes();
        fps::RegisterPhysicsTypes();
        fps::RegisterNavTypes();
        fps::RegisterUiTypes();
        RegisterFpskitTypes();
        RegisterGameTypes();
        // Mobile mode is static state shared by the whole test program, so TearDown switches it
        // back off for tests that run later.
        kx_GameInput::SetMobile(true);
        ASSERT_TRUE(world().LoadSceneFile(
            fps::test::FixturePath(FPS_TEST_SOURCE_DIR, "player/PlayerCourse.json"),
            "PlayerCourse"));
        fps::SceneObject* controls = world().Templates().Get("OnScreenControls");
        ASSERT_NE(controls, nullptr);
        // The controls come from a template, not from the scene file, so they must be instantiated
        // before the joystick can be looked up below.
        world().Instantiate(*controls);
        player = world().Find("Player");
        ASSERT_NE(player, nullptr);
        fpc = player->GetComponent<kx_FirstPersonController>();
        stick = world().FindObjectOfType<kx_Joystick>();
        ASSERT_NE(stick, nullptr);
        const fps::UiRect r = stick->GetComponent<fps::RectTransform>()->WorldRect();
        // The joystick's place is read from its laid-out rectangle, so the tests follow the
        // template if it moves. A rectangle at y 100 with height 200 gives a centre y of 200 and a
        // half of 100.
        centre = {r.x + r.width / 2, r.y + r.height / 2};
        half = r.height / 2;
        world().StepSeconds(1);
    }
    void TearDown() override { kx_GameInput::SetMobile(false); }
    fps::World& world() { return tw.world(); }
    fps::ScriptedInput& fingers() { return world().System<fps::Input>().Scripted(); }
    fps::Vector3 At() const { return player->GetTransform().Position(); }
    float Yaw() const {
        const float y = player->GetTransform().EulerAngles().y;
        // Folds 0..360 into -180..180 so that a turn across zero subtracts correctly: from 350 to
        // 80 reads as -10 to 80, a difference of 90.
        return y > 180 ? y - 360 : y;
    }

    fps::test::TestWorld tw;
    fps::SceneObject* player = nullptr;
    kx_FirstPersonController* fpc = nullptr;
    kx_Joystick* stick = nullptr;
    fps::Vector2 centre;
    float half = 0;
};

TEST_F(TouchCourseTest, TheLookPadTurnsAndTheJoystickWalks) {
    // A finger drags right across the free screen: the player turns right by
    // pixels × sensitivity (3) × frame time: 1800 pixels make a quarter turn.
    fingers().FingerDown(2, {700, 500});
    world().Step();
    const float yaw0 = Yaw();
    float dragged = 0;
    for (int i = 0; i < 30; ++i) {
        // DragFinger takes an absolute position, so the offset accumulates. Thirty frames of 60
        // pixels make 1800, and 1800 × 3 × 1/60 gives the 90 degrees expected below.
        dragged += 60;
        fingers().DragFinger(2, {700 + dragged, 500});
        world().Step();
    }
    world().Step();
    EXPECT_NEAR(Yaw() - yaw0, 90, 0.5f);
    EXPECT_EQ(kx_TouchHelper::m_Touch, 2);

    // Push the stick 70 % forward, the look finger still down: walking to the right (+x).
    fingers().FingerDown(1, centre);
    // The press gets a frame of its own at the centre, so the drag that follows is a separate
    // movement of a finger already down.
    world().Step();
    // Screen y grows upwards here: adding 0.7 of the half height pushes the stick forward and
    // should read as Vertical() 0.7.
    fingers().DragFinger(1, {centre.x, centre.y + 0.7f * half});
    const fps::Vector3 start = At();
    const float yaw1 = Yaw();
    world().StepSeconds(1.5);
    EXPECT_NEAR(stick->Vertical(), 0.7f, 1e-3f);
    EXPECT_EQ(fpc->State, PlayerState::Walking);
    // More than 3 units in 1.5 seconds needs an average above 2 units per second. The tight z
    // bound below also fails if the walk is not square to the original axis.
    EXPECT_GT(At().x - start.x, 3.0f) << "walked where it faces";
    EXPECT_NEAR(At().z, start.z, 0.05f);
    // Finger 1 is on the ignore list because the stick holds it, which leaves finger 2 as the look
    // touch.
    EXPECT_EQ(kx_TouchHelper::Instance()->ActiveIgnoreTouches, (std::vector<int>{1}));
    EXPECT_EQ(Yaw(), yaw1) << "the stick finger never turns the view";
    EXPECT_EQ(kx_TouchHelper::m_Touch, 2);

    // Letting go stops the player.
    fingers().LiftFinger(1);
    fingers().LiftFinger(2);
    // The player gets a second to come to rest before the reference position is taken; the next
    // half second then checks for drift.
    world().StepSeconds(1);
    EXPECT_EQ(stick->InputVector(), fps::Vector3{});
    EXPECT_EQ(fpc->State, PlayerState::Idle);
    const fps::Vector3 still = At();
    world().StepSeconds(0.5);
    EXPECT_LT(fps::Vector3::Distance(At(), still), 0.01f);
}

TEST_F(TouchCourseTest, TheJumpAndCrouchButtonsActOnThePlayer) {
    fps::SceneObject* crouch = world().Find("OnScreenControls/Crouch");
    ASSERT_NE(crouch, nullptr);
    const fps::Vector3 c = crouch->GetTransform().Position();
    // The button's transform position serves directly as the screen point to touch, with z
    // dropped.
    fingers().FingerDown(3, {c.x, c.y});
    world().Step();
    fingers().LiftFinger(3);
    world().StepFrames(3);
    EXPECT_EQ(fpc->State, PlayerState::Crouching);
    // Jump is ignored while crouched.
    fps::SceneObject* jump = world().Find("OnScreenControls/Jump");
    ASSERT_NE(jump, nullptr);
    const fps::Vector3 j = jump->GetTransform().Position();
    fingers().FingerDown(4, {j.x, j.y});
    world().Step();
    EXPECT_FALSE(fpc->m_Jump);
    fingers().LiftFinger(4);
    // Stand up and jump.
    fingers().FingerDown(3, {c.x, c.y});
    // Crouch acts as a toggle, so a second press stands the player up. The half second after it
    // passes before the jump is tried.
    world().StepFrames(2);
    fingers().LiftFinger(3);
    world().StepSeconds(0.5);
    fingers().FingerDown(4, {j.x, j.y});
    world().Step();
    fingers().LiftFinger(4);
    // Five frames are about 0.08 seconds, short enough to catch the player still in the air. The
    // height checked is measured from world zero, not from the take-off point.
    world().StepFrames(5);
    EXPECT_EQ(fpc->State, PlayerState::Jumping);
    EXPECT_GT(At().y, 0.1f);
}

}  // namespace
