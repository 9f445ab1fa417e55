// Who has the player's input: panels that take the focus, and mouse presses
// that a UI element took.
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/input/kx_FocusPanel.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_InputData.h"
#include "tests/harness/TestWorld.h"

namespace {

// The shipped key map (Fire on mouse 0, Jump on space), a 200 x 100 button
// centred at (300, 300) and a hidden panel that takes the focus when shown.
class InputFocusTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fps::RegisterCoreTypes();
        fps::RegisterUiTypes();
        RegisterFpskitTypes();
    }
    void SetUp() override {
        ASSERT_NE(kx_InputData::Instance(), nullptr);
        kx_InputData::Instance()->Initialize();
        fps::SceneObject& hud = world().CreateObject("Hud");
        hud.AddComponent<fps::Canvas>();
        fps::SceneObject& button = world().CreateObject("Button", &hud.GetTransform());
        auto* rect = button.AddComponent<fps::RectTransform>();
        rect->SetSize({200, 100});
        rect->SetPosition({300, 300, 0});
        button.AddComponent<fps::Image>();
        button.AddComponent<fps::Button>();
        panel = &world().CreateObject("Panel", &hud.GetTransform());
        panel->SetActive(false);
        panel->AddComponent<kx_FocusPanel>();
        world().Step();
    }
    fps::World& world() { return tw.world(); }
    fps::ScriptedInput& keys() { return world().System<fps::Input>().Scripted(); }
    fps::test::TestWorld tw;
    fps::SceneObject* panel = nullptr;
};

// While a focus panel is shown no action answers and the look reads 0; Pause
// still answers; hiding or destroying the panel gives the input back.
TEST_F(InputFocusTest, AShownFocusPanelBlocksActionsAndLookButNotPause) {
    const int before = kx_FocusPanel::Shown();
    panel->SetActive(true);
    EXPECT_EQ(kx_FocusPanel::Shown(), before + 1);
    EXPECT_TRUE(kx_GameInput::IsBlocked());
    keys().PressKey(fps::MouseButton(0));
    keys().PressKey(fps::KeyCode::Space);
    keys().PressKey(fps::KeyCode::Escape);
    keys().MoveMouse({40, -20});
    world().Step();
    EXPECT_FALSE(kx_GameInput::Fire(GameInputType::Down));
    EXPECT_FALSE(kx_GameInput::Fire(GameInputType::Hold));
    EXPECT_FALSE(kx_GameInput::Jump(GameInputType::Down));
    EXPECT_EQ(kx_GameInput::MouseX(), 0);
    EXPECT_EQ(kx_GameInput::MouseY(), 0);
    EXPECT_FALSE(kx_GameInput::PlayerHasFocus());
    EXPECT_TRUE(kx_GameInput::Pause(GameInputType::Down));

    panel->SetActive(false);
    keys().MoveMouse({40, -20});
    world().Step();
    EXPECT_FALSE(kx_GameInput::IsBlocked());
    EXPECT_TRUE(kx_GameInput::Fire(GameInputType::Hold));
    EXPECT_FLOAT_EQ(kx_GameInput::MouseX(), 4);

    panel->SetActive(true);
    world().Destroy(*panel);
    world().Step();
    EXPECT_EQ(kx_FocusPanel::Shown(), before);
    EXPECT_FALSE(kx_GameInput::IsBlocked());
}

TEST_F(InputFocusTest, ThePanelsOfAWorldThatGoesGiveTheFocusBack) {
    const int before = kx_FocusPanel::Shown();
    {
        fps::test::TestWorld other;
        other.world().CreateObject("Shown").AddComponent<kx_FocusPanel>();
        EXPECT_EQ(kx_FocusPanel::Shown(), before + 1);
    }
    EXPECT_EQ(kx_FocusPanel::Shown(), before);
}

// With the mouse as a pointer, a press that a button takes is no shot,
// held or not; the same press beside the button is one.
TEST_F(InputFocusTest, AMousePressOnAButtonIsNeverFire) {
    world().System<fps::Input>().SetMouseAsTouch(true);
    struct Case {
        fps::Vector2 at;
        bool onButton;
    };
    for (const Case c : {Case{{300, 300}, true}, Case{{700, 500}, false}}) {
        keys().SetMousePosition(c.at);
        keys().PressKey(fps::MouseButton(0));
        world().Step();
        EXPECT_EQ(kx_GameInput::PointerOnUi(), c.onButton);
        EXPECT_EQ(kx_GameInput::Fire(GameInputType::Down), !c.onButton);
        world().Step();
        EXPECT_EQ(kx_GameInput::Fire(GameInputType::Hold), !c.onButton);
        keys().ReleaseKey(fps::MouseButton(0));
        world().Step();
        EXPECT_FALSE(kx_GameInput::PointerOnUi());
    }
    // With the mouse captured (not a pointer) a press is a shot wherever it is.
    world().System<fps::Input>().SetMouseAsTouch(false);
    keys().SetMousePosition({300, 300});
    keys().PressKey(fps::MouseButton(0));
    world().Step();
    EXPECT_TRUE(kx_GameInput::Fire(GameInputType::Down));
    keys().ReleaseKey(fps::MouseButton(0));
    world().Step();
}

}  // namespace
