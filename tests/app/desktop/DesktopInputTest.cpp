// The window's input rules, driven through SDL events as a player's devices
// would: where the mouse is captured, which clicks and moves reach the
// player, and that a click on the UI never fires the gun.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <string>

#include "app/desktop/DesktopGame.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/kx_Gun.h"
#include "fpskit/weapon/kx_GunManager.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/flow/LevelOutcome.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PauseManager.h"
#include "tests/app/desktop/DesktopGameTest.h"

namespace {

class DesktopInputTest : public fps::test::DesktopGameTest {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
    }
    // The window point over the centre of a UI element (found by path).
    SDL_Point WindowPointOf(const char* path) {
        const fps::SceneObject* o = game_->World().Find(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) return {0, 0};
        const fps::UiRect r = o->GetComponent<fps::RectTransform>()->WorldRect();
        int ww = 1, wh = 1;
        game_->Window().WindowSize(ww, wh);
        const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
        return {static_cast<int>(cx * ww / fps::Screen::Width()),
                static_cast<int>((fps::Screen::Height() - cy) * wh / fps::Screen::Height())};
    }
    static void Push(Uint32 type, SDL_Point at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = at.x;
        e.button.y = at.y;
        SDL_PushEvent(&e);
    }
    // A click: press in one frame, release in the next, then a frame for the effect.
    void Click(SDL_Point at) {
        Push(SDL_MOUSEBUTTONDOWN, at);
        Frames(1);
        Push(SDL_MOUSEBUTTONUP, at);
        Frames(2);
    }
    static void Key(SDL_Keycode key, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = key;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        SDL_PushEvent(&e);
    }
    void Tap(SDL_Keycode key) {
        Key(key, true);
        Frames(1);
        Key(key, false);
        Frames(1);
    }
    static void Turn(int dx, int dy) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = dx;
        e.motion.yrel = dy;
        e.motion.x = 640;
        e.motion.y = 360;
        SDL_PushEvent(&e);
    }
    kx_Gun* Gun() {
        auto* manager = game_->World().FindObjectOfType<kx_GunManager>();
        return manager ? manager->GetCurrentWeapon() : nullptr;
    }
    // Frames until the weapon in hand can fire (drawn) or a limit.
    kx_Gun* ReadyGun() {
        for (int i = 0; i < 120 && !HasFatalFailure(); ++i) {
            if (kx_Gun* g = Gun(); g && g->bulletsLeft() > 0 && i > 60) return g;
            Frames(1);
        }
        return Gun();
    }
    // |cos| of half the angle between two rotations: 1 for the same.
    static float Similar(fps::Quaternion a, fps::Quaternion b) {
        return std::abs(fps::Quaternion::Dot(a, b));
    }
    fps::Quaternion View() {
        const auto* player = game_->World().FindObjectOfType<kx_PlayerReferences>();
        return player ? player->GetTransform().Rotation() : fps::Quaternion::Identity();
    }
};

TEST_F(DesktopInputTest, TheMouseIsCapturedInPlayFromTheMenuOnAndFreeOnPanels) {
    options_.scene.clear();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Frames(3);
    EXPECT_FALSE(game_->Window().MouseCaptured()) << "in the main menu";
    // Picking Level 1 as its button does; no click in the level after it.
    auto* menu = game_->World().FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    menu->LoadLevel(0);
    for (int i = 0; i < 600 && game_->World().ActiveSceneName() != "Level1"; ++i)
        Frames(1);
    ASSERT_EQ(game_->World().ActiveSceneName(), "Level1");
    Frames(2);
    EXPECT_TRUE(game_->Window().MouseCaptured()) << "in play after the loading screen";

    auto* pause = game_->World().FindObjectOfType<PauseManager>();
    ASSERT_NE(pause, nullptr);
    Tap(SDLK_p);
    ASSERT_TRUE(pause->openMenuPause);
    EXPECT_FALSE(game_->Window().MouseCaptured()) << "on the pause menu";
    Click(WindowPointOf("PauseMenu/PausePanel/PauseSettingsButton"));
    EXPECT_TRUE(pause->settingsMenu->ActiveSelf());
    EXPECT_FALSE(pause->menuPause->ActiveSelf());
    EXPECT_FALSE(game_->Window().MouseCaptured()) << "on the settings";
    Tap(SDLK_p);
    EXPECT_FALSE(pause->openMenuPause);
    EXPECT_TRUE(game_->Window().MouseCaptured()) << "back in play";

    // Escape lets the mouse go; a click beside every button takes it back.
    Tap(SDLK_ESCAPE);
    EXPECT_FALSE(game_->Window().MouseCaptured());
    Click({640, 500});
    EXPECT_TRUE(game_->Window().MouseCaptured());

    auto* outcome = game_->World().FindObjectOfType<LevelOutcome>();
    ASSERT_NE(outcome, nullptr);
    outcome->ShowResults();
    Frames(2);
    EXPECT_FALSE(game_->Window().MouseCaptured()) << "on the result screen";
    // The pause button is gone, and P does nothing there.
    ASSERT_NE(pause->pauseButton.Get(), nullptr);
    EXPECT_FALSE(pause->pauseButton->ActiveInHierarchy());
    EXPECT_TRUE(outcome->Raised());
    Tap(SDLK_p);
    EXPECT_FALSE(pause->openMenuPause);
}

// Clicking the pause button and then Settings, with the mouse let go, fires
// nothing; nor does the click that takes the mouse back.
TEST_F(DesktopInputTest, ClicksOnTheUiAndTheCapturingClickFireNoShot) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    kx_Gun* gun = ReadyGun();
    ASSERT_NE(gun, nullptr);
    const int bullets = gun->bulletsLeft();
    Tap(SDLK_ESCAPE);
    Click(WindowPointOf("PauseMenu/PauseButton"));
    auto* pause = game_->World().FindObjectOfType<PauseManager>();
    ASSERT_TRUE(pause->openMenuPause);
    Click(WindowPointOf("PauseMenu/PausePanel/PauseSettingsButton"));
    ASSERT_TRUE(pause->settingsMenu->ActiveSelf());
    Click(WindowPointOf("PauseMenu/SettingsPanel/SettingsBackButton"));
    Click(WindowPointOf("PauseMenu/PausePanel/ResumeButton"));
    ASSERT_FALSE(pause->openMenuPause);
    Frames(10);
    EXPECT_EQ(gun->bulletsLeft(), bullets) << "shots from clicks on the UI";
    Tap(SDLK_ESCAPE);
    Click({640, 500});
    Frames(10);
    EXPECT_TRUE(game_->Window().MouseCaptured());
    EXPECT_EQ(gun->bulletsLeft(), bullets) << "a shot from the capturing click";
    // Captured, a click is a shot.
    Click({640, 360});
    Frames(10);
    EXPECT_LT(gun->bulletsLeft(), bullets);
}

// Behind the pause menu and the settings, mouse moves turn nothing.
TEST_F(DesktopInputTest, LookInputIsIgnoredBehindPanels) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Frames(5);
    const fps::Quaternion start = View();
    Turn(200, 0);
    Frames(2);
    EXPECT_LT(Similar(start, View()), 0.999f) << "the mouse turns the player in play";
    auto* pause = game_->World().FindObjectOfType<PauseManager>();
    Tap(SDLK_p);
    ASSERT_TRUE(pause->openMenuPause);
    for (bool settings : {false, true}) {
        if (settings) pause->OnSettings();
        const fps::Quaternion before = View();
        for (int i = 0; i < 5; ++i) {
            Turn(150, 80);
            Frames(1);
        }
        EXPECT_GT(Similar(before, View()), 0.99999f) << "settings " << settings;
    }
    pause->CloseMenuPause();
    // Closing the panel gives no turn from the moves made behind it.
    const fps::Quaternion resumed = View();
    Frames(3);
    EXPECT_GT(Similar(resumed, View()), 0.99999f);
}

// A player who dies while holding the trigger stops firing behind the
// failed screen, and clicks there fire nothing.
TEST_F(DesktopInputTest, ADeadPlayerCannotFire) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    kx_Gun* gun = ReadyGun();
    ASSERT_NE(gun, nullptr);
    Push(SDL_MOUSEBUTTONDOWN, {640, 360});
    Frames(10);
    const int firing = gun->bulletsLeft();
    auto* heart = game_->World().FindObjectOfType<PlayerHeartManager>();
    ASSERT_NE(heart, nullptr);
    heart->TakeDamage(100000.0f);
    Frames(2);
    ASSERT_TRUE(heart->dead);
    ASSERT_NE(game_->World().Find("ResultScreen/FailedPanel"), nullptr);
    const int dead = gun->bulletsLeft();
    EXPECT_LE(dead, firing);
    Frames(30);
    EXPECT_EQ(gun->bulletsLeft(), dead) << "shots while dead, trigger held";
    Push(SDL_MOUSEBUTTONUP, {640, 360});
    Frames(1);
    Click({640, 360});
    Click({100, 100});
    EXPECT_EQ(gun->bulletsLeft(), dead) << "shots from clicks on the failed screen";
    EXPECT_FALSE(game_->Window().MouseCaptured());
}

// --touch from the main menu: the level it loads has the on-screen controls.
TEST_F(DesktopInputTest, TouchFromTheMainMenuPlaysTheLevelWithTheOnScreenControls) {
    options_.scene.clear();
    options_.mobile = true;
    struct MouseAgain {
        ~MouseAgain() { fps::Application::SetMobile(false); }
    } mouseAgain;
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Frames(2);
    EXPECT_EQ(game_->World().FindObjectOfType<kx_TouchHelper>(true), nullptr)
        << "no controls on the menu";
    game_->World().FindObjectOfType<MainMenu>()->LoadLevel(0);
    for (int i = 0; i < 600 && game_->World().ActiveSceneName() != "Level1"; ++i)
        Frames(1);
    ASSERT_EQ(game_->World().ActiveSceneName(), "Level1");
    Frames(2);
    EXPECT_NE(game_->World().FindObjectOfType<kx_TouchHelper>(), nullptr);
    EXPECT_NE(game_->World().Find("OnScreenControls/Fire"), nullptr);
    EXPECT_FALSE(game_->Window().MouseCaptured());
    // Loaded again (a restart), the level gets its own controls again.
    game_->World().LoadScene("Level1");
    Frames(2);
    EXPECT_NE(game_->World().FindObjectOfType<kx_TouchHelper>(), nullptr);
}

}  // namespace
