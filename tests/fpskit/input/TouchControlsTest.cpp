// The on-screen controls: the look finger, the joystick, blockers, buttons and layers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_UpdateManager.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/input/kx_MobileButtonLayers.h"
#include "fpskit/input/kx_PersitentButton.h"
#include "fpskit/input/kx_TouchBloquer.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/input/kx_TouchPad.h"
#include "fpskit/mobile/kx_MobileWeaponSource.h"
#include "fpskit/mobile/kx_WeaponMobileSwitcher.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::Vector2;

// Screen: 1280 x 720. Joystick back image 200 x 200 centred at (200, 200);
// a fire button 100 x 100 centred at (1100, 200).
class TouchControlsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fps::RegisterCoreTypes();
        fps::RegisterUiTypes();
        RegisterFpskitTypes();
    }
    // The closing Step gives the new components one frame before a test puts a finger down. The
    // joystick's back image covers x and y from 100 to 300 and the fire button x from 1050 to
    // 1150, so a point such as (700, 400) is free screen for the tests.
    void SetUp() override {
        world().CreateObject("Updates").AddComponent<kx_UpdateManager>();
        canvas = &world().CreateObject("Controls");
        canvas->AddComponent<fps::Canvas>();
        fps::SceneObject& helperObject = world().CreateObject("Helper", &canvas->GetTransform());
        helper = helperObject.AddComponent<kx_TouchHelper>();
        pad = helperObject.AddComponent<kx_TouchPad>();

        fps::SceneObject& back = Rect("Joystick", {200, 200}, {200, 200});
        back.AddComponent<fps::Image>();
        fps::SceneObject& stick = Rect("Stick", {200, 200}, {80, 80}, &back);
        stick.AddComponent<fps::Image>();
        joystick = back.AddComponent<kx_Joystick>();
        joystick->StickRect.Reset(stick.GetComponent<fps::RectTransform>());
        joystick->PressColor = {0.5f, 0.5f, 0.5f, 1};
        // The blocker sits on the same object as the joystick, so one press both takes the stick
        // and puts the finger on the helper's ignore list.
        back.AddComponent<kx_TouchBloquer>();

        fire = &Rect("Fire", {1100, 200}, {100, 100});
        fire->AddComponent<kx_TouchBloquer>();
        world().Step();
    }
    // m_Touch is static and outlives the world. Without this reset the next test would begin with
    // the last look finger of this one; -1 stands for no finger.
    void TearDown() override { kx_TouchHelper::m_Touch = -1; }

    // The position is in screen space even for a child: Stick is given the same (200, 200) as its
    // parent and so rests in the middle of it, at local position zero.
    fps::SceneObject& Rect(const char* name, Vector2 centre, Vector2 size,
                           fps::SceneObject* parent = nullptr) {
        fps::SceneObject& o =
            world().CreateObject(name, parent ? &parent->GetTransform() : &canvas->GetTransform());
        auto* r = o.AddComponent<fps::RectTransform>();
        r->SetSize(size);
        r->SetPosition({centre.x, centre.y, 0});
        return o;
    }
    fps::World& world() { return tw.world(); }
    fps::ScriptedInput& script() { return world().System<fps::Input>().Scripted(); }
    void Step() { world().Step(); }

    // The world owns every object, and the pointers below only borrow from it. Once a test
    // destroys the Helper object, neither helper nor pad may be used again.
    fps::test::TestWorld tw;
    fps::SceneObject* canvas = nullptr;
    fps::SceneObject* fire = nullptr;
    kx_TouchHelper* helper = nullptr;
    kx_TouchPad* pad = nullptr;
    kx_Joystick* joystick = nullptr;
};

// Finger 0 lands on a blocker and finger 1 on nothing, so only finger 1 may turn the view. The
// test then follows the look role as it stays with its finger, and moves on when that finger
// lifts.
TEST_F(TouchControlsTest, TheFreeFingerLooksAndTheBlockedOneNeverDoes) {
    script().FingerDown(0, {250, 200});  // on the joystick
    script().FingerDown(1, {700, 400});  // free screen
    Step();
    EXPECT_EQ(helper->ActiveIgnoreTouches, (std::vector<int>{0}));
    EXPECT_EQ(helper->GetUsableTouch(), 1);
    // Finger 0 goes to the right edge: (300 - 200) / 100 is a full deflection of 1. Finger 1 moves
    // from (700, 400) to (712, 395), which the pad must report as 12 and -5, unmixed with the
    // stick's movement.
    script().DragFinger(0, {300, 200});
    script().DragFinger(1, {712, 395});
    Step();
    EXPECT_EQ(pad->Horizontal, 12);
    EXPECT_EQ(pad->Vertical, -5);
    EXPECT_FLOAT_EQ(joystick->Horizontal(), 1);
    EXPECT_EQ(kx_TouchHelper::m_Touch, 1);

    // A still look finger: zero delta for that frame.
    Step();
    EXPECT_EQ(pad->Horizontal, 0);
    EXPECT_EQ(pad->Vertical, 0);
    // The sensitivity of 3 makes no difference here, since it multiplies a delta of zero.
    const Vector2 look = pad->GetInput(3);
    EXPECT_EQ(look.x, 0);

    // The look finger lifts while another free finger stays: the other takes over.
    script().FingerDown(2, {900, 500});
    Step();
    EXPECT_EQ(kx_TouchHelper::m_Touch, 1) << "the look finger stays while it is down";
    script().LiftFinger(1);
    // Two frames pass before the next drag, so the lift and the change of look finger are over
    // when finger 2 moves. The delta is then 903 - 900 = 3 and holds nothing of the distance
    // between the two fingers.
    Step();
    Step();
    script().DragFinger(2, {903, 500});
    Step();
    EXPECT_EQ(kx_TouchHelper::m_Touch, 2);
    EXPECT_EQ(pad->Horizontal, 3);
    EXPECT_EQ(helper->ActiveIgnoreTouches, (std::vector<int>{0})) << "the stick finger stays out";
}

TEST_F(TouchControlsTest, LookDeltaScalesBySensitivityAndFrameTime) {
    script().FingerDown(4, {700, 400});
    Step();
    script().DragFinger(4, {710, 404});
    // The delta lasts for one frame only, so GetInput has to be read straight after the frame that
    // saw the drag.
    Step();
    const Vector2 v = pad->GetInput(2);
    // The drag is (10, 4) pixels and the sensitivity 2. At 60 frames a second that gives 20 / 60,
    // about 0.33, across and 8 / 60, about 0.13, up.
    EXPECT_FLOAT_EQ(v.x, 10 * 2 * world().FrameTime());
    EXPECT_FLOAT_EQ(v.y, 4 * 2 * world().FrameTime());
}

// Deflection is the finger's offset from the centre divided by half the back image, which is 100.
// A finger at (200, 130) gives (130 - 200) / 100 = -0.7 vertically, and one at (150, 250) gives
// (-0.5, 0.5), short enough to pass unclamped.
TEST_F(TouchControlsTest, JoystickDeflection) {
    struct Case {
        Vector2 finger;
        float h, v;
        const char* what;
    } cases[] = {
        {{200, 200}, 0, 0, "centre"},
        {{300, 200}, 1, 0, "right edge"},
        {{200, 130}, 0, -0.7f, "pulled back to 0.7"},
        {{150, 250}, -0.5f, 0.5f, "half up-left"},
    };
    for (const Case& c : cases) {
        // Each case presses at the centre, where the deflection is zero, so the values checked
        // come from the drag alone.
        script().FingerDown(3, {200, 200});
        Step();
        script().DragFinger(3, c.finger);
        Step();
        EXPECT_NEAR(joystick->Horizontal(), c.h, 1e-5f) << c.what;
        EXPECT_NEAR(joystick->Vertical(), c.v, 1e-5f) << c.what;
        // The stick image travels with the deflection, scaled by half the back image's width of
        // 200: a pull of -0.7 puts it at local y -70.
        const fps::Vector3 stick = joystick->StickRect->LocalPosition();
        EXPECT_NEAR(stick.x, c.h * 200 * 0.5f, 1e-3f) << c.what;
        EXPECT_NEAR(stick.y, c.v * 200 * 0.5f, 1e-3f) << c.what;
        script().LiftFinger(3);
        Step();
        EXPECT_EQ(joystick->InputVector(), fps::Vector3{}) << c.what;
        EXPECT_EQ(joystick->lastId, kx_Joystick::kFree) << c.what;
        // One more frame runs before the next case puts the same finger id down again.
        Step();
    }

    // Dragged far outside its back image: a deflection of length exactly 1.
    script().FingerDown(3, {200, 200});
    Step();
    // The offset is (1000, 700), or (10, 7) in half widths. Scaled to length 1 it is about (0.82,
    // 0.57), which keeps the direction. Clamping each axis by itself would give (1, 1), which
    // fails both checks below.
    script().DragFinger(3, {1200, 900});
    Step();
    EXPECT_NEAR(joystick->InputVector().Magnitude(), 1.0f, 1e-6f);
    EXPECT_GT(joystick->Horizontal(), joystick->Vertical());
    // This is not the finger's id, which is 3; the only finger down has place 0.
    EXPECT_EQ(joystick->GetTouchID(), 0);
}

// The first finger owns the stick until it lifts. Finger 1 at x = 150 would give -0.5 if it were
// heard, so the steady 0.5 from finger 0 at x = 250 shows that neither its press nor its release
// gets through.
TEST_F(TouchControlsTest, ASecondFingerOnTheJoystickIsIgnored) {
    script().FingerDown(0, {250, 200});
    Step();
    script().FingerDown(1, {150, 200});
    Step();
    EXPECT_EQ(joystick->lastId, 0);
    EXPECT_FLOAT_EQ(joystick->Horizontal(), 0.5f);
    script().LiftFinger(1);
    Step();
    EXPECT_EQ(joystick->lastId, 0) << "the other finger's release does not free the stick";
    EXPECT_FLOAT_EQ(joystick->Horizontal(), 0.5f);
}

TEST_F(TouchControlsTest, JoystickTintFadesOnPressAndRelease) {
    auto* image = joystick->GetComponent<fps::Image>();
    // With no finger down the tint must not drift, so a few idle frames run before the first
    // check.
    world().StepFrames(10);
    EXPECT_EQ(image->GetColor(), joystick->NormalColor);
    script().FingerDown(0, {200, 200});
    Step();
    // With the frame of the press this makes 30 frames, or half a second. Red is then halfway from
    // 1 to the 0.5 of PressColor, which is 0.75; the tolerance allows for a frame more or less.
    world().StepFrames(29);  // half of the one-second fade
    EXPECT_NEAR(image->GetColor().r, 0.75f, 0.02f);
    // By now 70 frames have passed, more than the 60 of the fade. The comparison is exact, so the
    // fade has to end on PressColor itself and not merely close to it.
    world().StepFrames(40);
    EXPECT_EQ(image->GetColor(), joystick->PressColor);
}

TEST_F(TouchControlsTest, PausingMidPressReleasesTheStickAndTheBlockedFinger) {
    script().FingerDown(0, {280, 200});
    Step();
    ASSERT_EQ(joystick->lastId, 0);
    // The finger is still down when the pause comes, so no release event can do the clearing.
    // Pausing itself has to free the stick and empty the ignore list.
    kx_EventHandler::onGamePause.Raise(true);
    Step();
    EXPECT_EQ(joystick->lastId, kx_Joystick::kFree);
    EXPECT_EQ(joystick->InputVector(), fps::Vector3{});
    EXPECT_TRUE(helper->ActiveIgnoreTouches.empty());
    // The finger lifts during the pause; afterwards the same id looks freely
    // and a new press takes the stick.
    script().LiftFinger(0);
    world().StepFrames(2);
    kx_EventHandler::onGamePause.Raise(false);
    // Id 0 comes back on free screen. Were it still on the ignore list from before the pause,
    // GetUsableTouch could not return it.
    script().FingerDown(0, {700, 400});
    script().FingerDown(1, {220, 200});
    Step();
    EXPECT_EQ(helper->GetUsableTouch(), 0);
    EXPECT_EQ(joystick->lastId, 1);
}

TEST_F(TouchControlsTest, HidingTheJoystickMidPressResetsIt) {
    script().FingerDown(0, {280, 200});
    Step();
    auto* layers = world().CreateObject("Layers").AddComponent<kx_MobileButtonLayers>();
    layers->movementJoystick.Reset(&joystick->Owner());
    // No frame runs between this call and the checks below, so the stick and the ignore list must
    // be reset within HideLayers itself, while finger 0 is still down.
    layers->HideLayers(MovementJoystick);
    EXPECT_EQ(joystick->lastId, kx_Joystick::kFree);
    EXPECT_EQ(joystick->InputVector(), fps::Vector3{});
    EXPECT_TRUE(helper->ActiveIgnoreTouches.empty()) << "the blocker gave its finger back";
    layers->ShowLayers(MovementJoystick);
    // Finger 0 never lifted, and now moves over the joystick that is shown again. A drag without a
    // new press must not take the stick; only the press of finger 5 further down does.
    script().DragFinger(0, {300, 200});
    Step();
    EXPECT_EQ(joystick->InputVector(), fps::Vector3{}) << "the old finger has no stick any more";
    EXPECT_EQ(helper->GetUsableTouch(), 0) << "and it may look";
    script().FingerDown(5, {150, 200});
    Step();
    EXPECT_EQ(joystick->lastId, 5);
}

TEST_F(TouchControlsTest, IdsNoLongerOnScreenAreDroppedFromTheBlockList) {
    // The list is filled by hand, without any blocker. Finger 7 is never on screen and must go,
    // while finger 8 is put down on free screen and stays blocked only because the list names it.
    helper->ActiveIgnoreTouches = {7, 8};
    script().FingerDown(8, {700, 400});
    Step();
    EXPECT_EQ(helper->GetUsableTouch(), -1) << "finger 8 is blocked";
    EXPECT_EQ(helper->ActiveIgnoreTouches, (std::vector<int>{8}));
    script().LiftFinger(8);
    world().StepFrames(2);
    EXPECT_EQ(helper->GetUsableTouch(), -1);
    EXPECT_TRUE(helper->ActiveIgnoreTouches.empty());
}

// The handlers are called directly with an id that no scripted finger has. No frame runs in
// between, since ids that are not on screen get dropped from the list and the repeat would then go
// unnoticed.
TEST_F(TouchControlsTest, BlockerLogsAndWarnsAboutRepeatedIds) {
    auto* blocker = fire->GetComponent<kx_TouchBloquer>();
    blocker->OnPointerDown({4, {}, {}, {}});
    blocker->OnPointerDown({4, {}, {}, {}});
    EXPECT_EQ(tw.log().Count("kx_TouchBloquer OnPointerDown"), 2);
    EXPECT_TRUE(tw.log().Contains("Touch 4 is already in the list of active touches to ignore!"));
    // The first release already empties the list, although the id was pressed twice: a repeated
    // press warns and adds no second entry. That is why the second release finds nothing and warns
    // as well.
    blocker->OnPointerUp({4, {}, {}, {}});
    blocker->OnPointerUp({4, {}, {}, {}});
    EXPECT_TRUE(tw.log().Contains("Touch 4 is not in the list of active touches to ignore!"));
    EXPECT_TRUE(helper->ActiveIgnoreTouches.empty());
}

TEST_F(TouchControlsTest, ButtonOperationsRaiseTheirListsThenTheGeneralOne) {
    std::vector<std::string> heard;
    struct Case {
        void (*op)(kx_TouchHelper&);
        // The lists are static members, so their addresses are plain pointers and need no helper
        // object.
        fps::CallbackList<>* list;
        FPSMobileButton button;
    } cases[] = {
        {[](kx_TouchHelper& h) { h.OnFireClicked(); }, &kx_TouchHelper::OnFireClick,
         FPSMobileButton::Fire},
        {[](kx_TouchHelper& h) { h.OnReloadClicked(); }, &kx_TouchHelper::OnReload,
         FPSMobileButton::Reload},
        {[](kx_TouchHelper& h) { h.OnCrouchClicked(); }, &kx_TouchHelper::OnCrouch,
         FPSMobileButton::Crouch},
        {[](kx_TouchHelper& h) { h.OnJumpClicked(); }, &kx_TouchHelper::OnJump,
         FPSMobileButton::Jump},
        {[](kx_TouchHelper& h) { h.OnKitClicked(); }, &kx_TouchHelper::OnKit, FPSMobileButton::Kit},
        {[](kx_TouchHelper& h) { h.OnPauseClick(); }, &kx_TouchHelper::OnPause,
         FPSMobileButton::Pause},
    };
    // This subscription stays for the whole test and captures the local vector by reference. The
    // list is static, so the subscription has to be removed before the test returns.
    auto general = kx_TouchHelper::onMobileButton.Subscribe(
        [&](FPSMobileButton b) { heard.push_back("general " + std::to_string(int(b))); });
    for (const Case& c : cases) {
        heard.clear();
        // The specific listener is removed again after each operation, so an entry can only come
        // from the list of the case at hand. The order in heard then proves that the specific list
        // is raised before the general one.
        auto token = c.list->Subscribe([&] { heard.push_back("specific"); });
        c.op(*helper);
        c.list->Unsubscribe(token);
        EXPECT_EQ(heard, (std::vector<std::string>{"specific",
                                                   "general " + std::to_string(int(c.button))}));
    }
    // From here on only the general list writes to heard. SetAim reports the same value, 5, for on
    // and off; pressing fire, releasing it and EnableMicro add 2, 3 and 13, which makes the five
    // entries compared at the end.
    heard.clear();
    helper->SetAim();
    EXPECT_TRUE(helper->isAim);
    helper->SetAim();
    EXPECT_FALSE(helper->isAim);
    helper->OnFirePressed();
    EXPECT_TRUE(helper->FireDown);
    helper->OnFireReleased();
    EXPECT_FALSE(helper->FireDown);
    bool transmitted = false;
    auto t = kx_TouchHelper::OnTransmit.Subscribe([&](bool on) { transmitted = on; });
    helper->EnableMicro(true);
    kx_TouchHelper::OnTransmit.Unsubscribe(t);
    EXPECT_TRUE(transmitted);
    kx_TouchHelper::onMobileButton.Unsubscribe(general);
    EXPECT_EQ(heard, (std::vector<std::string>{"general 5", "general 5", "general 2", "general 3",
                                               "general 13"}));
}

TEST_F(TouchControlsTest, HubEventsShowAndHideTheCanvas) {
    auto* c = canvas->GetComponent<fps::Canvas>();
    kx_EventHandler::onRoundEnd.Raise();
    EXPECT_FALSE(c->Enabled());
    // Set by hand so that the spawn has something to clear. VehicleInput is given a value before
    // the pause for the same reason.
    helper->isAim = true;
    kx_EventHandler::onLocalPlayerSpawn.Raise();
    EXPECT_TRUE(c->Enabled());
    EXPECT_FALSE(helper->isAim);
    helper->VehicleInput = {1, 0};
    kx_EventHandler::onGamePause.Raise(true);
    EXPECT_FALSE(c->Enabled());
    EXPECT_EQ(helper->VehicleInput, (Vector2{}));
    kx_EventHandler::onGamePause.Raise(false);
    EXPECT_TRUE(c->Enabled());
    // Only the helper's own object goes. The canvas is its parent and stays, so c is still valid
    // and shows whether the helper reacts to the next round end, the event that hid the canvas at
    // the start.
    world().Destroy(helper->Owner());
    Step();
    kx_EventHandler::onRoundEnd.Raise();
    EXPECT_TRUE(c->Enabled()) << "a destroyed helper listens no more";
}

TEST_F(TouchControlsTest, ButtonLayersAndGroups) {
    auto* layers = world().CreateObject("Layers").AddComponent<kx_MobileButtonLayers>();
    // The first seven objects stand for one layer each, in the order of the names below. The
    // eighth belongs to no layer and serves only as a button group, which is why the loops over
    // the expected values stop at 7.
    fps::SceneObject* parts[8];
    const char* names[] = {"Stick", "Chat", "Voice", "Kits", "Selector", "Move", "Weapon", "G1"};
    for (int i = 0; i < 8; ++i)
        parts[i] = &world().CreateObject(names[i]);
    layers->movementJoystick.Reset(parts[0]);
    layers->chatButton.Reset(parts[1]);
    layers->voiceButton.Reset(parts[2]);
    layers->kitsButton.Reset(parts[3]);
    layers->weaponSelector.Reset(parts[4]);
    layers->movementButtons = {fps::Ref<fps::SceneObject>(parts[5])};
    layers->weaponButtons = {fps::Ref<fps::SceneObject>(parts[6])};
    layers->HideLayers(Chat | Voice | WeaponButtons);
    const bool expected[] = {true, false, false, true, true, true, false};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(parts[i]->ActiveSelf(), expected[i]) << names[i];
    layers->ShowLayers(Chat | Voice | WeaponButtons);
    // These four are exactly the layers left alone the first time, so between the two calls each
    // layer is hidden once.
    layers->HideLayers(MovementJoystick | MovementButtons | Kits | WeaponSelector);
    const bool expected2[] = {false, true, true, false, false, false, true};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(parts[i]->ActiveSelf(), expected2[i]) << names[i];

    layers->buttonGroups = {fps::Ref<fps::SceneObject>(parts[7]),
                            fps::Ref<fps::SceneObject>(parts[5])};
    layers->SetActiveButtonGroup(0);
    EXPECT_TRUE(parts[7]->ActiveSelf());
    EXPECT_FALSE(parts[5]->ActiveSelf());
    // No group has index 9. Such an index hides every group and must not reach past the end of the
    // list.
    layers->SetActiveButtonGroup(9);
    EXPECT_FALSE(parts[7]->ActiveSelf());
}

TEST_F(TouchControlsTest, PersistentButtonFollowsTheFingerWithinItsAreaAndReturns) {
    fps::SceneObject& b = Rect("Drag", {600, 300}, {60, 40});
    auto* rect = b.GetComponent<fps::RectTransform>();
    // With the pivot in the lower left corner the button covers x from 600 to 660 and y from 300
    // to 340, so the press at (610, 310) hits it.
    rect->SetPivot({0, 0});
    auto* button = b.AddComponent<kx_PersitentButton>();
    Step();
    ASSERT_TRUE(button->init);
    script().FingerDown(2, {610, 310});
    Step();
    script().DragFinger(2, {620, 330});
    Step();
    // (x + half width × pivot.x, y − half height × (1 + pivot.y)).
    EXPECT_EQ(rect->Position(), (fps::Vector3{620, 310, 0}));
    // The target would now be (1000, 310), about 400 from home. The button is held to a distance
    // of 100, and on release it goes back to where it started.
    script().DragFinger(2, {1000, 330});
    Step();
    EXPECT_NEAR((rect->Position() - fps::Vector3{600, 300, 0}).Magnitude(), 100, 1e-3f);
    script().LiftFinger(2);
    Step();
    EXPECT_EQ(rect->Position(), (fps::Vector3{600, 300, 0}));
}

// A weapon manager stand-in with three weapons.
class StandInGuns : public fps::Component, public kx_MobileWeaponSource {
    FPS_TYPE(StandInGuns, fps::Component)

public:
    // This is an index into ids, not a gun id. The two differ: index 1 holds gun 3.
    int current = 0;
    int ids[3] = {0, 3, 5};
    int SwitchNext() override { return current = (current + 1) % 3; }
    // Adding 2 modulo 3 steps back by one without going negative: from 0 it gives 2.
    int SwitchPrevious() override { return current = (current + 2) % 3; }
    int EquippedGunID(int index) const override {
        return index >= 0 && index < 3 ? ids[index] : -1;
    }
    int CurrentGunID() const override { return ids[current]; }
};
void StandInGuns::Reflect(fps::TypeBuilder<StandInGuns>&) {}

TEST_F(TouchControlsTest, WeaponArrowsSwitchAndShowTheIcon) {
    auto* switcher = world().CreateObject("Arrows").AddComponent<kx_WeaponMobileSwitcher>();
    switcher->ChangeWeapon(true);
    EXPECT_FALSE(switcher->manualChanged) << "no weapon manager: nothing";
    auto* guns = world().CreateObject("Guns").AddComponent<StandInGuns>();
    switcher->SetGunManager(guns);
    std::vector<FPSMobileButton> heard;
    auto token =
        kx_TouchHelper::onMobileButton.Subscribe([&](FPSMobileButton b) { heard.push_back(b); });
    // The index goes from 0 to 1, and the icon belongs to gun 3 at that index. The call also sets
    // manualChanged, so that the switcher can tell its own change from one made elsewhere.
    switcher->ChangeWeapon(true);
    EXPECT_EQ(guns->current, 1);
    EXPECT_EQ(switcher->shownIcon, "icons/remington870");
    kx_EventHandler::ChangeWeaponEvent(3);
    EXPECT_FALSE(switcher->manualChanged) << "the change it caused is swallowed once";
    switcher->ChangeWeapon(false);
    EXPECT_EQ(switcher->shownIcon, "icons/m4a1");
    kx_TouchHelper::onMobileButton.Unsubscribe(token);
    EXPECT_EQ(heard, (std::vector<FPSMobileButton>{FPSMobileButton::WeaponRight,
                                                   FPSMobileButton::WeaponLeft}));
    // A change from elsewhere shows the weapon in hand.
    switcher->manualChanged = false;
    fps::SceneObject& content = world().CreateObject("Content");
    switcher->content.Reset(&content);
    guns->current = 2;
    kx_EventHandler::ChangeWeaponEvent(5);
    EXPECT_EQ(switcher->shownIcon, "icons/knife");
    EXPECT_TRUE(content.ActiveSelf());
}

}  // namespace
