#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/desktop/DesktopGame.h"
#include "app/desktop/Screenshot.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/TriangleMesh.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/GlSceneDrawer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "fpskit/decals/kx_BulletDecalBase.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/flow/LevelOutcome.h"
#include "game/flow/MainMenu.h"
#include "game/flow/PauseManager.h"
#include "game/flow/ResultCounter.h"
#include "game/localization/I18n.h"
#include "game/localization/Localizator.h"
#include "game/localization/LocalizedText.h"
#include "game/missions/ui/MissionViewItem.h"
#include "game/missions/ui/SubmissionViewItem.h"
#include "tests/app/desktop/DesktopGameTest.h"
#include "tests/app/desktop/XvfbDisplay.h"
#include "tests/harness/TestWorld.h"

// Mesa, X11 and the GL dispatch keep some of their start-up allocations for
// the life of the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libGLX_mesa\nleak:libGLX\nleak:swrast_dri\nleak:libLLVM\nleak:libX11\n"
           "leak:libxcb\nleak:libdbus\nleak:libSDL2\nleak:libasound\nleak:libopenal\n";
}

namespace {

constexpr int kWidth = fps::test::DesktopGameTest::kWidth;
constexpr int kHeight = fps::test::DesktopGameTest::kHeight;

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Luma() const { return (r * 3 + g * 6 + b) / 10; }
};

struct Frame {
    std::vector<std::uint8_t> rgb;
    int width = 0, height = 0;
    Rgb At(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
};

class DesktopScreenshotTest : public fps::test::DesktopGameTest {
protected:
    // Runs `frames` frames and reads the last one back, keeping it as `png`.
    void Capture(int frames, const std::string& png) {
        for (int i = 0; i < frames; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0, i + 1 < frames));
        ASSERT_TRUE(game_->Window().ReadPixels(frame_.rgb, frame_.width, frame_.height));
        game_->Present();
        ASSERT_EQ(frame_.width, kWidth);
        ASSERT_EQ(frame_.height, kHeight);
        EXPECT_TRUE(WritePng(ArtifactPath(png), frame_.rgb, frame_.width, frame_.height));
    }

    // Where a world point lands in the read-back frame (rows from the top).
    bool Project(fps::Vector3 world, int& x, int& y) const {
        const fps::Camera* cam = fps::Camera::Main();
        if (!cam) return false;
        const fps::Vector3 s = cam->WorldToScreenPoint(world);
        x = static_cast<int>(s.x * frame_.width / fps::Screen::Width());
        y = frame_.height - 1 - static_cast<int>(s.y * frame_.height / fps::Screen::Height());
        return s.z > 0 && x >= 0 && x < frame_.width && y >= 0 && y < frame_.height;
    }

    bool IsSky(Rgb c) const {
        const fps::Color sky = game_->Renderer().Scene().Lighting().sky;
        return std::abs(c.r - static_cast<int>(sky.r * 255)) < 16 &&
               std::abs(c.g - static_cast<int>(sky.g * 255)) < 16 &&
               std::abs(c.b - static_cast<int>(sky.b * 255)) < 16;
    }

    // Pixels of a canvas rectangle (canvas units) brighter than anything in the level.
    int TextPixels(fps::UiRect r) const {
        const float k = static_cast<float>(frame_.height) / fps::Screen::Height();
        int count = 0;
        for (int y = static_cast<int>((fps::Screen::Height() - r.YMax()) * k);
             y < static_cast<int>((fps::Screen::Height() - r.y) * k); ++y)
            for (int x = static_cast<int>(r.x * k); x < static_cast<int>(r.XMax() * k); ++x) {
                if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) continue;
                const Rgb c = frame_.At(x, y);
                if (c.r > 235 && c.g > 235 && c.b > 235) ++count;
            }
        return count;
    }

    static float CanvasScale() { return static_cast<float>(kHeight) / fps::Screen::Height(); }

    // Pixels of a canvas rectangle within a few steps of a colour.
    int ColourPixels(fps::UiRect r, fps::Color colour) const {
        const float k = CanvasScale();
        const Rgb want{static_cast<int>(colour.r * 255), static_cast<int>(colour.g * 255),
                       static_cast<int>(colour.b * 255)};
        int count = 0;
        for (int y = static_cast<int>((fps::Screen::Height() - r.YMax()) * k);
             y < static_cast<int>((fps::Screen::Height() - r.y) * k); ++y)
            for (int x = static_cast<int>(r.x * k); x < static_cast<int>(r.XMax() * k); ++x) {
                if (x < 0 || y < 0 || x >= frame_.width || y >= frame_.height) continue;
                const Rgb c = frame_.At(x, y);
                if (std::abs(c.r - want.r) < 24 && std::abs(c.g - want.g) < 24 &&
                    std::abs(c.b - want.b) < 24)
                    ++count;
            }
        return count;
    }

    // The mission title widget of the HUD (the first text with content under "Hud").
    // The first text with words on the level's mission HUD (the weapon HUD
    // and the result screen carry texts of their own).
    const fps::Text* MissionTitle() const {
        const fps::SceneObject* hud = game_->World().Find("Hud");
        if (!hud) return nullptr;
        std::vector<fps::Text*> texts;
        game_->World().FindObjectsOfType(texts);
        for (const fps::Text* t : texts)
            if (!t->GetText().empty() && t->GetComponent<fps::RectTransform>() &&
                t->GetTransform().IsChildOf(hud->GetTransform()))
                return t;
        return nullptr;
    }

    Frame frame_;
};

TEST_F(DesktopScreenshotTest, FirstLevelFromThePlayersStartShowsSkyWallsFloorAndHud) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Capture(8, "level1.png");
    fps::World& world = game_->World();
    ASSERT_NE(fps::Camera::Main(), nullptr);
    EXPECT_EQ(game_->Window().Title(), "fpsgame - Level1");

    // Not blank: the frame holds many colours.
    std::vector<bool> seen(4096);
    int distinct = 0;
    for (std::size_t i = 0; i + 2 < frame_.rgb.size(); i += 3) {
        const int key =
            (frame_.rgb[i] >> 4) << 8 | (frame_.rgb[i + 1] >> 4) << 4 | frame_.rgb[i + 2] >> 4;
        if (!seen[static_cast<std::size_t>(key)]) {
            seen[static_cast<std::size_t>(key)] = true;
            ++distinct;
        }
    }
    EXPECT_GT(distinct, 20);

    const fps::Vector3 eye = fps::Camera::Main()->GetTransform().Position();
    int x = 0, y = 0;
    // Sky high above the far wall.
    ASSERT_TRUE(Project(eye + fps::Vector3(0, 20, 40), x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y))) << "sky at " << x << "," << y;
    EXPECT_TRUE(IsSky(frame_.At(kWidth / 2, 2)));

    // The floor a few metres ahead: lit sand, not sky (nor the missing
    // texture's magenta, nor the untextured grey).
    ASSERT_TRUE(Project({eye.x, 0, eye.z + 5}, x, y));
    const Rgb floor = frame_.At(x, y);
    EXPECT_FALSE(IsSky(floor));
    EXPECT_GT(floor.Luma(), 60);
    EXPECT_GT(floor.r, floor.b + 40) << floor.r << "," << floor.g << "," << floor.b;
    EXPECT_GE(floor.g, floor.b);

    // The north wall, halfway up, right of the low wall in the middle.
    const fps::SceneObject* wall = world.Find("Yard/WallNorth");
    ASSERT_NE(wall, nullptr);
    const fps::Vector3 w = wall->GetTransform().Position();
    ASSERT_TRUE(Project({eye.x + 6, w.y + 0.6f, w.z - 0.5f}, x, y));
    const Rgb wallColour = frame_.At(x, y);
    EXPECT_FALSE(IsSky(wallColour)) << "wall at " << x << "," << y;
    EXPECT_GT(wallColour.Luma(), 25);
    // Lit from above, walls are darker than the floor.
    EXPECT_LT(wallColour.Luma() + 10, floor.Luma());

    // A target to destroy is dark with a red and amber band at each metre,
    // so it stands out from the grey walls behind it.
    const fps::SceneObject* mast = world.Find("RadioMast");
    ASSERT_NE(mast, nullptr);
    const fps::Vector3 base = mast->GetTransform().Position();
    ASSERT_TRUE(Project({base.x, base.y + 2, base.z - 0.5f}, x, y));
    const Rgb band = frame_.At(x, y);
    EXPECT_GT(band.r, band.b + 60) << "band " << band.r << "," << band.g << "," << band.b;
    ASSERT_TRUE(Project({base.x, base.y + 1.5f, base.z - 0.5f}, x, y));
    const Rgb plate = frame_.At(x, y);
    EXPECT_LT(std::abs(plate.r - plate.b), 30)
        << "plate " << plate.r << "," << plate.g << "," << plate.b;
    EXPECT_LT(plate.Luma() + 10, wallColour.Luma());

    // The mission title is drawn where its widget is.
    const fps::Text* title = MissionTitle();
    ASSERT_NE(title, nullptr);
    EXPECT_GT(TextPixels(title->GetComponent<fps::RectTransform>()->WorldRect()), 40)
        << "title '" << title->GetText() << "'";
    // The mission row stacks its title over its stage rows: the first stage's
    // title is drawn on its own line below, next to its open marker.
    const auto* row = world.FindObjectOfType<MissionViewItem>();
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->TitleText(), title);
    ASSERT_FALSE(row->Rows().empty());
    const SubmissionViewItem* stage = row->Rows().front();
    ASSERT_NE(stage->TitleText(), nullptr);
    ASSERT_NE(stage->NotCompliteMarker(), nullptr);
    const fps::UiRect titleRect = title->GetComponent<fps::RectTransform>()->WorldRect();
    const auto* stageTitleRect = stage->TitleText()->GetComponent<fps::RectTransform>();
    const auto* markerRect = stage->NotCompliteMarker()->GetComponent<fps::RectTransform>();
    ASSERT_NE(stageTitleRect, nullptr);
    ASSERT_NE(markerRect, nullptr);
    const fps::UiRect stageLine = stageTitleRect->WorldRect();
    EXPECT_LE(stageLine.YMax(), titleRect.y)
        << "stage line top " << stageLine.YMax() << ", title bottom " << titleRect.y;
    EXPECT_GT(TextPixels(stageLine), 20) << "stage '" << stage->TitleText()->GetText() << "'";
    const fps::Color open = stage->NotCompliteMarker()->GetColor();
    const fps::UiRect m = markerRect->WorldRect();
    ASSERT_GT(m.width, 0);
    ASSERT_GT(m.height, 0);
    EXPECT_LT(m.XMax(), stageLine.x + 1) << "the marker sits left of the stage title";
    // A hollow ring of its colour: a good part of its box, but not its middle.
    EXPECT_GT(ColourPixels(m, open),
              static_cast<int>(m.width * m.height * CanvasScale() * CanvasScale() / 6))
        << "open marker at " << m.x << "," << m.y;
    const fps::UiRect middle{m.x + m.width * 0.4f, m.y + m.height * 0.4f, m.width * 0.2f,
                             m.height * 0.2f};
    EXPECT_EQ(ColourPixels(middle, open), 0) << "the open marker is hollow";
    // The target pointer shows its icon's amber, not the missing-texture checker.
    const fps::SceneObject* pointer = world.Find("Hud/Pointer");
    ASSERT_NE(pointer, nullptr);
    const fps::UiRect p = pointer->GetComponent<fps::RectTransform>()->WorldRect();
    EXPECT_GT(ColourPixels(p, {1, 196 / 255.0f, 40 / 255.0f, 1}), 40)
        << "pointer at " << p.x << "," << p.y;
    EXPECT_EQ(ColourPixels(p, {1, 0, 1, 1}), 0);
    // The crosshair's arms left and right of the middle, the middle itself open.
    const int k10 = 10 * kHeight / 1080;
    for (int dx : {-k10, k10}) {
        const Rgb arm = frame_.At(kWidth / 2 + dx, kHeight / 2);
        EXPECT_GT(arm.Luma(), 200) << dx;
    }
    EXPECT_LT(frame_.At(kWidth / 2, kHeight / 2).Luma(), 200);
    const fps::RenderStats& stats = game_->Renderer().LastFrame();
    EXPECT_GT(stats.glyphs, 10);
    EXPECT_EQ(stats.missingGlyphs, 0);
    EXPECT_GE(stats.instances, 8);
    EXPECT_GE(stats.shadowInstances, 10);
}

TEST_F(DesktopScreenshotTest, TheLevelHudShowsThePlayersHealthAndAHitFlashesTheScreenRed) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Capture(8, "level1_health.png");
    auto* heart = game_->World().FindObjectOfType<PlayerHeartManager>();
    ASSERT_NE(heart, nullptr);
    ASSERT_TRUE(heart->_healthText);
    ASSERT_TRUE(heart->healthBar);
    ASSERT_TRUE(heart->vignetteRed);
    const auto* textRect = heart->_healthText->GetComponent<fps::RectTransform>();
    const auto* barRect = heart->healthBar->GetComponent<fps::RectTransform>();
    ASSERT_NE(textRect, nullptr);
    ASSERT_NE(barRect, nullptr);
    EXPECT_EQ(heart->_healthText->GetText(), "100");
    EXPECT_GT(TextPixels(textRect->WorldRect()), 30) << "the health figure is drawn";
    const fps::Color red = heart->healthBar->GetColor();
    const fps::UiRect bar = barRect->WorldRect();
    // The bar's right quarter: full at full health, empty after losing half.
    const fps::UiRect rightEnd{bar.x + bar.width * 0.75f, bar.y, bar.width * 0.25f, bar.height};
    const int full = ColourPixels(rightEnd, red);
    EXPECT_GT(full, static_cast<int>(rightEnd.width * rightEnd.height * CanvasScale() *
                                     CanvasScale() / 2));
    EXPECT_FALSE(heart->vignetteRed->ActiveSelf());
    const Rgb skyBefore = frame_.At(kWidth / 2, 2);

    heart->TakeDamage(50.0f);
    Capture(2, "level1_hurt.png");
    EXPECT_EQ(heart->_healthText->GetText(), "50");
    EXPECT_TRUE(heart->vignetteRed->ActiveInHierarchy());
    EXPECT_LT(ColourPixels(rightEnd, red), full / 10) << "the bar shrinks with the health";
    // The red overlay tints the sky at the top of the view.
    const Rgb sky = frame_.At(kWidth / 2, 2);
    EXPECT_GT(sky.r - sky.b, skyBefore.r - skyBefore.b + 30)
        << sky.r << "," << sky.g << "," << sky.b << " after " << skyBefore.r << "," << skyBefore.g
        << "," << skyBefore.b;
    // Two seconds after the hit the overlay is gone; the figure stays.
    Capture(130, "level1_after_hit.png");
    EXPECT_FALSE(heart->vignetteRed->ActiveSelf());
    EXPECT_GT(TextPixels(textRect->WorldRect()), 30);
}

SDL_Event KeyEvent(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

TEST_F(DesktopScreenshotTest, SdlKeyAndMouseEventsReachTheInputLayer) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    fps::Input* input = game_->World().FindSystem<fps::Input>();
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(game_->Window().MouseCaptured());

    SDL_Event down = KeyEvent(SDL_KEYDOWN, SDLK_w);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 12;
    motion.motion.yrel = 4;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    EXPECT_TRUE(input->GetKeyDown(fps::KeyCode::W));
    EXPECT_EQ(input->GetAxisRaw("Vertical"), 1);
    EXPECT_GT(input->GetAxis("Vertical"), 0);
    EXPECT_EQ(input->MouseDelta().x, 12);
    EXPECT_EQ(input->MouseDelta().y, -4);
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse X"), 1.2f);

    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    EXPECT_TRUE(input->GetKey(fps::KeyCode::W));
    EXPECT_FALSE(input->GetKeyDown(fps::KeyCode::W));
    EXPECT_EQ(input->MouseDelta().x, 0);

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    wheel.wheel.preciseY = 1;
    ASSERT_EQ(SDL_PushEvent(&wheel), 1);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    EXPECT_FLOAT_EQ(input->GetAxis("Mouse ScrollWheel"), 0.1f);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    EXPECT_EQ(input->GetAxis("Mouse ScrollWheel"), 0);

    SDL_Event up = KeyEvent(SDL_KEYUP, SDLK_w);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    SDL_Event escape = KeyEvent(SDL_KEYDOWN, SDLK_ESCAPE);
    ASSERT_EQ(SDL_PushEvent(&escape), 1);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    EXPECT_TRUE(input->GetKeyUp(fps::KeyCode::W));
    EXPECT_FALSE(input->GetKey(fps::KeyCode::W));
    // Escape frees the mouse and still reaches the game.
    EXPECT_TRUE(input->GetKeyDown(fps::KeyCode::Escape));
    EXPECT_FALSE(game_->Window().MouseCaptured());

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_FALSE(game_->Frame(1.0 / 60.0));
}

// The window's key and mouse events, through the input layer, walk the
// player forward and turn the view.
TEST_F(DesktopScreenshotTest, SdlKeysAndMouseMoveAndTurnThePlayer) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    auto* refs = game_->World().FindObjectOfType<kx_PlayerReferences>();
    ASSERT_NE(refs, nullptr);
    const fps::Transform& body = refs->Owner().GetTransform();
    const fps::Vector3 start = body.Position();
    const fps::Vector3 startForward = fps::Camera::Main()->GetTransform().Forward();

    SDL_Event down = KeyEvent(SDL_KEYDOWN, SDLK_w);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    SDL_Event up = KeyEvent(SDL_KEYUP, SDLK_w);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    const fps::Vector3 walked = body.Position() - start;
    // A second of walking forward (+Z at the start) takes the player a few metres.
    EXPECT_GT(walked.z, 1.0f) << walked.x << "," << walked.y << "," << walked.z;
    EXPECT_LT(std::fabs(walked.x), 0.5f);

    for (int i = 0; i < 10; ++i) {
        SDL_Event motion{};
        motion.type = SDL_MOUSEMOTION;
        motion.motion.xrel = 20;
        ASSERT_EQ(SDL_PushEvent(&motion), 1);
        ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    }
    const fps::Vector3 forward = fps::Camera::Main()->GetTransform().Forward();
    // Mouse to the right turns the view to the right (towards +X).
    EXPECT_GT(forward.x, startForward.x + 0.1f) << forward.x;
}

TEST_F(DesktopScreenshotTest, WithTouchTheMouseIsAFingerAndStaysFree) {
    options_.mobile = true;
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(game_->Window().MouseCaptured());
    // The on-screen controls are in the level and drawn: the joystick's pad
    // lightens the floor under it.
    const fps::SceneObject* stick = game_->World().Find("OnScreenControls/Joystick");
    ASSERT_NE(stick, nullptr);
    Capture(2, "level1-touch.png");
    const fps::Vector3 at = stick->GetTransform().Position();
    const int sx = static_cast<int>(at.x * kHeight / 1080.0f);
    const int sy = kHeight - 1 - static_cast<int>(at.y * kHeight / 1080.0f);
    const int pad = 100 * kHeight / 1080;
    EXPECT_GT(frame_.At(sx + pad, sy).Luma(), frame_.At(sx + 3 * pad, sy).Luma() + 15);
    fps::Input* input = game_->World().FindSystem<fps::Input>();
    ASSERT_NE(input, nullptr);
    // The server's own pointer events (entering the new window) come first.
    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = kWidth / 4;
    press.button.y = kHeight / 2;
    ASSERT_EQ(SDL_PushEvent(&press), 1);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    ASSERT_EQ(input->TouchCount(), 1);
    EXPECT_EQ(input->Touches()[0].fingerId, fps::Input::kMouseFinger);
    EXPECT_EQ(input->Touches()[0].phase, fps::TouchPhase::Began);
    EXPECT_NEAR(input->Touches()[0].position.x, fps::Screen::Width() / 4.0f, 2);
    EXPECT_NEAR(input->Touches()[0].position.y, fps::Screen::Height() / 2.0f, 2);
    // A click in touch mode does not capture the mouse.
    EXPECT_FALSE(game_->Window().MouseCaptured());
}

// A window run recorded at its fixed frame time plays back to the same place,
// whatever the real frame times were. With --touch the on-screen controls are there.
TEST_F(DesktopScreenshotTest, ARecordedWindowRunReplaysToTheSamePlace) {
    options_.recordPath = dir_ + "/run.input";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(game_->World().Find("OnScreenControls"), nullptr);
    SDL_Event down = KeyEvent(SDL_KEYDOWN, SDLK_w);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    for (int i = 0; i < 40; ++i)
        ASSERT_TRUE(game_->Frame(i % 2 ? 0.05 : 0.01));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.xrel = 30;
    ASSERT_EQ(SDL_PushEvent(&motion), 1);
    SDL_Event up = KeyEvent(SDL_KEYUP, SDLK_w);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(game_->Frame(0.03));
    auto* refs = game_->World().FindObjectOfType<kx_PlayerReferences>();
    ASSERT_NE(refs, nullptr);
    const fps::Vector3 recordedAt = refs->Position();
    const fps::Quaternion recordedTurn = refs->Rotation();
    EXPECT_GT(recordedAt.z, -15.5f) << "it walked";
    game_.reset();  // writes the recording

    options_.recordPath.clear();
    options_.replayPath = dir_ + "/run.input";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    for (int i = 0; i < 60; ++i)
        ASSERT_TRUE(game_->Frame(0.02));
    refs = game_->World().FindObjectOfType<kx_PlayerReferences>();
    ASSERT_NE(refs, nullptr);
    EXPECT_EQ(refs->Position(), recordedAt);
    EXPECT_EQ(refs->Rotation(), recordedTurn);
    game_.reset();

    options_.replayPath.clear();
    options_.mobile = true;
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_NE(game_->World().Find("OnScreenControls"), nullptr);
}

// A scene built by code in front of a camera: materials, a mesh collider
// and a texture that is not there.
TEST_F(DesktopScreenshotTest, MaterialsMeshesAndAMissingTextureShowWhereTheyAre) {
    options_.scene = "Demo";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    world.ResetActiveScene("Materials");
    fps::SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(fps::Camera::kMainCameraTag);
    eye.AddComponent<fps::Camera>();
    eye.GetTransform().SetPosition({0, 0, -10});

    auto box = [&](fps::Vector3 at, fps::Color color) -> fps::MeshRenderer& {
        fps::SceneObject& o = world.CreateObject("Box");
        o.GetTransform().SetPosition(at);
        o.AddComponent<fps::BoxCollider>();
        auto* look = o.AddComponent<fps::MeshRenderer>();
        look->SetColor(color);
        return *look;
    };
    box({-2.5f, 1.5f, 0}, {0.1f, 0.9f, 0.1f, 1});
    // Emission shows full red however the box is lit.
    box({0, 1.5f, 0}, {0, 0, 0, 1}).SetEmission({1, 0, 0, 1});
    fps::LogCapture log;
    box({2.5f, 1.5f, 0}, {1, 1, 1, 1}).SetTexture("textures/none.png");
    // A trigger without a look stays invisible.
    fps::SceneObject& trigger = world.CreateObject("Trigger");
    trigger.GetTransform().SetPosition({0, -1.5f, 0});
    trigger.AddComponent<fps::BoxCollider>()->SetTrigger(true);
    // A look that leaves triggers undrawn shows the solid body beside its
    // walk-in volume alone.
    fps::SceneObject& target = world.CreateObject("Target");
    target.GetTransform().SetPosition({0, -3.6f, 0});
    auto* volume = target.AddComponent<fps::BoxCollider>();
    volume->SetTrigger(true);
    volume->SetSize({2.4f, 2.4f, 2.4f});
    target.AddComponent<fps::BoxCollider>()->SetSize({0.6f, 0.6f, 0.6f});
    auto* targetLook = target.AddComponent<fps::MeshRenderer>();
    targetLook->SetColor({0, 0, 0, 1});
    targetLook->SetEmission({1, 0, 0, 1});
    targetLook->SetDrawTriggers(false);

    // Two triangles facing the camera (their fronts are the side their cross
    // product points to), and the same pair turned away, which is not drawn.
    auto quad = std::make_shared<fps::TriangleMesh>();
    quad->AddTriangle({-1, -1, 0}, {-1, 1, 0}, {1, 1, 0});
    quad->AddTriangle({-1, -1, 0}, {1, 1, 0}, {1, -1, 0});
    ASSERT_LT(fps::Vector3::Cross(quad->vertices[1] - quad->vertices[0],
                                  quad->vertices[2] - quad->vertices[0])
                  .z,
              0);
    fps::SceneObject& front = world.CreateObject("Front");
    front.GetTransform().SetPosition({-2, -1.5f, 0});
    front.AddComponent<fps::MeshCollider>()->SetMesh(quad);
    front.AddComponent<fps::MeshRenderer>()->SetColor({0.2f, 0.3f, 1, 1});
    fps::SceneObject& back = world.CreateObject("Back");
    back.GetTransform().SetPosition({2, -1.5f, 0});
    back.GetTransform().SetRotation(fps::Quaternion::Euler(0, 180, 0));
    back.AddComponent<fps::MeshCollider>()->SetMesh(quad);
    back.AddComponent<fps::MeshRenderer>()->SetColor({0.2f, 0.3f, 1, 1});

    Capture(3, "materials.png");
    int x = 0, y = 0;
    ASSERT_TRUE(Project({-2.5f, 1.5f, -0.5f}, x, y));
    const Rgb green = frame_.At(x, y);
    EXPECT_GT(green.g, green.r + 40);
    EXPECT_GT(green.g, green.b + 40);
    ASSERT_TRUE(Project({0, 1.5f, -0.5f}, x, y));
    const Rgb red = frame_.At(x, y);
    EXPECT_GT(red.r, 240);
    EXPECT_LT(red.g, 20);
    // The placeholder checker: magenta and dark squares on the missing texture's box.
    int magenta = 0, dark = 0;
    ASSERT_TRUE(Project({2.5f, 1.5f, -0.5f}, x, y));
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -20; dx <= 20; ++dx) {
            const Rgb c = frame_.At(x + dx, y + dy);
            magenta += c.r > 120 && c.b > 120 && c.g < 60;
            dark += c.r < 60 && c.g < 60 && c.b < 60;
        }
    EXPECT_GT(magenta, 50);
    EXPECT_GT(dark, 50);
    EXPECT_EQ(log.Count("texture " + world.ContentRoot() +
                        "/resources/textures/none.png could not be loaded (Unable to open file); "
                        "showing a placeholder"),
              1);
    ASSERT_TRUE(Project({0, -1.5f, 0}, x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y)));
    ASSERT_TRUE(Project({-2, -1.5f, 0}, x, y));
    const Rgb blue = frame_.At(x, y);
    EXPECT_GT(blue.b, blue.r + 40);
    ASSERT_TRUE(Project({2, -1.5f, 0}, x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y)));
    ASSERT_TRUE(Project({0, -3.6f, -0.3f}, x, y));
    EXPECT_GT(frame_.At(x, y).r, 240);
    ASSERT_TRUE(Project({0.9f, -3.6f, -1.2f}, x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y))) << "the trigger volume is drawn";
    // Instances of the main pass: the four boxes (the target's body, not its
    // volume) and the two quads.
    EXPECT_EQ(game_->Renderer().LastFrame().instances, 6);
}

// Bullet marks lie in the plane of the wall they were shot into and still
// show over it; seen from behind, a mark is not drawn.
TEST_F(DesktopScreenshotTest, DecalsShowOnTheSurfaceTheyLieOn) {
    options_.scene = "Demo";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    world.ResetActiveScene("Decals");
    fps::SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(fps::Camera::kMainCameraTag);
    eye.AddComponent<fps::Camera>();
    eye.GetTransform().SetPosition({0, 0, -10});

    // A wall whose front face is the plane z = 0.
    fps::SceneObject& wall = world.CreateObject("Wall");
    wall.GetTransform().SetPosition({0, 0, 0.5f});
    wall.AddComponent<fps::BoxCollider>()->SetSize({8, 4, 1});
    wall.AddComponent<fps::MeshRenderer>()->SetColor({0.9f, 0.9f, 0.9f, 1});

    auto mark = [&](fps::Vector3 at, fps::Quaternion turn) {
        fps::SceneObject& o = world.CreateObject("Mark", &wall.GetTransform());
        o.GetTransform().SetPosition(at);
        o.GetTransform().SetRotation(turn);
        o.GetTransform().SetLocalScale({1.5f, 1.5f, 0.005f});
        auto* look = o.AddComponent<fps::MeshRenderer>();
        look->SetColor({0.05f, 0.05f, 0.05f, 1});
        look->SetDecal(true);
        return look;
    };
    // Forward into the wall, exactly in its front face.
    mark({-2, 0, 0}, fps::Quaternion::LookRotation({0, 0, 1}));
    // Facing into the wall from the inside: its back is to the camera.
    mark({2, 0, 0}, fps::Quaternion::LookRotation({0, 0, -1}));
    // A hidden one draws nothing.
    fps::MeshRenderer* hidden = mark({0, 1.2f, 0}, fps::Quaternion::LookRotation({0, 0, 1}));
    hidden->Owner().SetActive(false);
    // The game's own bullet mark, laid by the kit where a shot hit the wall.
    fps::SceneObject* shipped = world.Templates().Get("pool/BulletMark");
    ASSERT_NE(shipped, nullptr);
    fps::SceneObject& bullet = world.Instantiate(*shipped);
    auto* decal = bullet.GetComponent<kx_BulletDecal>();
    ASSERT_NE(decal, nullptr);
    fps::RaycastHit hit;
    hit.point = {0, -1.2f, 0};
    hit.normal = {0, 0, -1};
    hit.transform.Reset(&wall.GetTransform());
    decal->SetToHit(hit, false).SetDecalMaterial(nullptr);
    bullet.GetTransform().SetLocalScale({0.5f, 0.5f, 0.005f});

    Capture(2, "decals.png");
    EXPECT_EQ(game_->Renderer().LastFrame().decals, 3);
    int x = 0, y = 0;
    ASSERT_TRUE(Project({-2, 0, 0}, x, y));
    int dark = 0;
    for (int dy = -8; dy <= 8; ++dy)
        for (int dx = -8; dx <= 8; ++dx)
            dark += frame_.At(x + dx, y + dy).Luma() < 40;
    EXPECT_EQ(dark, 17 * 17) << "the mark at " << x << "," << y;
    ASSERT_TRUE(Project({-2, 1.2f, 0}, x, y));
    EXPECT_GT(frame_.At(x, y).Luma(), 120) << "the wall beside the mark";
    ASSERT_TRUE(Project({2, 0, 0}, x, y));
    EXPECT_GT(frame_.At(x, y).Luma(), 120) << "the mark seen from behind";
    ASSERT_TRUE(Project({0, 1.2f, 0}, x, y));
    EXPECT_GT(frame_.At(x, y).Luma(), 120) << "the hidden mark";
    ASSERT_TRUE(Project({0, -1.2f, 0}, x, y));
    EXPECT_LT(frame_.At(x, y).Luma(), 60) << "the shipped mark";
}

TEST_F(DesktopScreenshotTest, ParticlesAreRoundBillboardsAndTrailsRibbons) {
    options_.scene = "Demo";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    world.ResetActiveScene("Effects");
    fps::SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(fps::Camera::kMainCameraTag);
    eye.AddComponent<fps::Camera>();
    eye.GetTransform().SetPosition({0, 0, -10});

    fps::SceneObject& sparks = world.CreateObject("Sparks");
    auto* ps = sparks.AddComponent<fps::ParticleSystem>();
    ps->startSpeed = 0;
    ps->startSize = 2;
    ps->startLifetime = 10;
    ps->startColor = {1, 0, 0, 1};
    ps->endColor = {1, 0, 0, 1};
    ps->Emit(1);

    fps::SceneObject& tracer = world.CreateObject("Tracer");
    tracer.GetTransform().SetPosition({2, -2, 0});
    auto* trail = tracer.AddComponent<fps::Trail>();
    trail->time = 5;
    trail->startWidth = trail->endWidth = 0.6f;
    for (int i = 0; i <= 10; ++i) {
        tracer.GetTransform().SetPosition({2 + 0.2f * static_cast<float>(i), -2, 0});
        ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    }
    Capture(1, "effects.png");
    const fps::RenderStats& stats = game_->Renderer().LastFrame();
    EXPECT_EQ(stats.particles, 1);
    EXPECT_EQ(stats.trails, 1);

    int x = 0, y = 0;
    ASSERT_TRUE(Project({0, 0, 0}, x, y));
    const Rgb centre = frame_.At(x, y);
    EXPECT_GT(centre.r, 240);
    EXPECT_LT(centre.g, 20);
    // Round: the billboard's corner shows the sky.
    ASSERT_TRUE(Project({0.95f, 0.95f, 0}, x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y)));
    // The ribbon behind the tracer: white over the sky.
    ASSERT_TRUE(Project({3, -2, 0}, x, y));
    const Rgb ribbon = frame_.At(x, y);
    EXPECT_FALSE(IsSky(ribbon));
    EXPECT_GT(ribbon.Luma(), 200);
    ASSERT_TRUE(Project({3, -1.5f, 0}, x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y)));
}

// A health bar over an enemy: a world-space canvas of 100 units a metre with
// a half-filled image, partly behind a crate.
TEST_F(DesktopScreenshotTest, WorldSpaceCanvasesAreDrawnInTheLevel) {
    options_.scene = "Demo";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    world.ResetActiveScene("Panels");
    fps::SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(fps::Camera::kMainCameraTag);
    eye.AddComponent<fps::Camera>();
    eye.GetTransform().SetPosition({0, 0, -10});

    fps::SceneObject& panel = world.CreateObject("HealthBar");
    auto* canvas = panel.AddComponent<fps::Canvas>();
    canvas->SetRenderMode(fps::CanvasRenderMode::WorldSpace);
    panel.GetTransform().SetPosition({0, 1, 0});
    panel.GetTransform().SetLocalScale({0.01f, 0.01f, 0.01f});
    fps::SceneObject& fill = world.CreateObject("Fill", &panel.GetTransform());
    fill.GetTransform().SetLocalPosition({0, 0, 0});
    fill.AddComponent<fps::RectTransform>()->SetSize({400, 60});
    auto* image = fill.AddComponent<fps::Image>();
    image->SetColor({0.1f, 0.9f, 0.1f, 1});
    image->SetType(fps::ImageType::Filled);
    image->SetFillAmount(0.5f);
    // A crate between the camera and the bar's left end.
    fps::SceneObject& crate = world.CreateObject("Crate");
    crate.GetTransform().SetPosition({-1.6f, 1, -2});
    crate.AddComponent<fps::BoxCollider>()->SetSize({0.4f, 0.4f, 0.4f});

    Capture(2, "panel.png");
    int x = 0, y = 0;
    ASSERT_TRUE(Project({-1, 1, 0}, x, y));
    const Rgb shown = frame_.At(x, y);
    EXPECT_GT(shown.g, shown.r + 60) << x << "," << y;
    // The empty half shows the sky.
    ASSERT_TRUE(Project({1, 1, 0}, x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y)));
    // The crate hides the bar.
    ASSERT_TRUE(Project({-1.6f, 1, -2.2f}, x, y));
    const Rgb hidden = frame_.At(x, y);
    EXPECT_LT(std::abs(hidden.r - hidden.g), 30) << x << "," << y;
}

// A glTF soldier drawn lit and skinned: moving its root joint carries the
// whole skinned mesh with it.
TEST_F(DesktopScreenshotTest, ModelsAreDrawnSkinnedByTheirJoints) {
    options_.scene = "Demo";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    fps::World& world = game_->World();
    world.ResetActiveScene("Models");
    fps::SceneObject& eye = world.CreateObject("Eye");
    eye.SetTag(fps::Camera::kMainCameraTag);
    eye.AddComponent<fps::Camera>();
    eye.GetTransform().SetPosition({0, 1, -5});
    auto model = fps::Models().Load("models/soldier.gltf");
    ASSERT_NE(model, nullptr);
    ASSERT_FALSE(model->skins.empty());
    fps::SceneObject& root = world.CreateObject("Soldier");
    const std::vector<fps::SceneObject*> nodes =
        fps::InstantiateModel(world, model, &root.GetTransform());
    fps::SceneObject& floor = world.CreateObject("Floor");
    floor.GetTransform().SetPosition({0, -0.5f, 0});
    floor.AddComponent<fps::BoxCollider>()->SetSize({10, 1, 10});

    Capture(2, "soldier.png");
    EXPECT_EQ(game_->Renderer().LastFrame().models, 1);
    // The light falls from above, a little from the right and the camera's
    // side: the torso's shadow lies on the floor behind and left of the feet.
    int sx = 0, sy = 0, lx = 0, ly = 0;
    ASSERT_TRUE(Project({-0.55f, 0, 0.55f}, sx, sy));
    ASSERT_TRUE(Project({0.9f, 0, 0.55f}, lx, ly));
    EXPECT_LT(frame_.At(sx, sy).Luma() + 20, frame_.At(lx, ly).Luma());
    int x = 0, y = 0;
    ASSERT_TRUE(Project({0, 1.1f, 0}, x, y));
    const Rgb body = frame_.At(x, y);
    EXPECT_FALSE(IsSky(body)) << x << "," << y;
    EXPECT_GT(body.Luma(), 60);
    ASSERT_TRUE(Project({3, 1.1f, 0}, x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y)));

    const int rootJoint = model->skins[0].joints[0];
    ASSERT_NE(nodes[static_cast<std::size_t>(rootJoint)], nullptr);
    fps::Transform& joint = nodes[static_cast<std::size_t>(rootJoint)]->GetTransform();
    joint.SetPosition(joint.Position() + fps::Vector3(3, 0, 0));
    Capture(2, "soldier-moved.png");
    ASSERT_TRUE(Project({0, 1.1f, 0}, x, y));
    EXPECT_TRUE(IsSky(frame_.At(x, y)));
    ASSERT_TRUE(Project({3, 1.1f, 0}, x, y));
    EXPECT_FALSE(IsSky(frame_.At(x, y)));
}

class DesktopLanguageTest : public DesktopScreenshotTest,
                            public ::testing::WithParamInterface<const char*> {};

TEST_P(DesktopLanguageTest, HudTextIsDrawnWithRealGlyphs) {
    const std::string code = GetParam();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    // The mission rows take their titles in the first frame.
    I18n::SetLocale(code);
    ASSERT_EQ(I18n::GetLocale(), code);
    Capture(4, "level1-" + code + ".png");
    const fps::Text* title = MissionTitle();
    ASSERT_NE(title, nullptr);
    const std::string& s = title->GetText();
    // A translated title, not the key and not Latin letters only.
    EXPECT_EQ(s.find(".Name"), std::string::npos) << s;
    EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](char c) { return (c & 0x80) != 0; })) << s;
    EXPECT_GT(TextPixels(title->GetComponent<fps::RectTransform>()->WorldRect()), 40) << s;
    EXPECT_EQ(game_->Renderer().LastFrame().missingGlyphs, 0) << s;
}

INSTANTIATE_TEST_SUITE_P(JapaneseAndRussian, DesktopLanguageTest, ::testing::Values("ja", "ru"));

// The menus a player opens, in a language chosen as the player chooses it
// (the stored choice), checked text by text: each localised label reads
// otherwise than in English, its glyphs are drawn inside its button, and none
// spill past the button's edges.
class DesktopLanguageMenusTest : public DesktopScreenshotTest,
                                 public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        DesktopScreenshotTest::SetUp();
        if (IsSkipped()) return;
        StoreLanguage(GetParam());
        ASSERT_FALSE(HasFatalFailure());
        english_ = LocaleTable("en");
        ASSERT_TRUE(english_.is_object());
    }

    // Checks every shown localised text under `panel` in the last capture;
    // returns how many were checked.
    int CheckTexts(const char* panel) {
        const fps::SceneObject* root = game_->World().Find(panel);
        EXPECT_NE(root, nullptr) << panel;
        if (!root) return 0;
        EXPECT_TRUE(root->ActiveInHierarchy()) << panel;
        std::vector<LocalizedText*> texts;
        root->GetComponentsInChildren(texts);
        int checked = 0;
        for (const LocalizedText* l : texts) {
            const auto* text = l->GetComponent<fps::Text>();
            const auto* rect = l->GetComponent<fps::RectTransform>();
            if (!text || !rect) continue;
            SCOPED_TRACE(std::string(panel) + ": " + l->Owner().Name() + " \"" + text->GetText() +
                         "\"");
            const auto en = english_.find(l->key);
            if (en == english_.end() || !en->is_string()) {
                ADD_FAILURE() << "no English text for " << l->key;
                continue;
            }
            std::string englishText = en->get<std::string>();
            for (std::size_t at; (at = englishText.find("{0}")) != std::string::npos;)
                englishText.replace(at, 3, l->args.empty() ? "" : l->args[0]);
            // Language names read the same in every language.
            if (l->key.rfind("language.", 0) != 0) {
                EXPECT_NE(text->GetText(), englishText);
            }
            EXPECT_FALSE(text->GetText().empty());
            ++checked;
            const fps::SceneObject* parent = l->Owner().Parent();
            const auto* button = parent ? parent->GetComponent<fps::Button>() : nullptr;
            if (!button) {
                EXPECT_GT(TextPixels(rect->WorldRect()), 10);
                continue;
            }
            const fps::UiRect box = parent->GetComponent<fps::RectTransform>()->WorldRect();
            EXPECT_GT(TextPixels(box), 10) << "no glyphs drawn in the button";
            const float strip = 14;
            EXPECT_EQ(TextPixels({box.x - strip, box.y, strip - 1, box.height}), 0)
                << "text spills past the left edge";
            EXPECT_EQ(TextPixels({box.XMax() + 1, box.y, strip - 1, box.height}), 0)
                << "text spills past the right edge";
        }
        EXPECT_EQ(game_->Renderer().LastFrame().missingGlyphs, 0) << panel;
        return checked;
    }

    nlohmann::json english_;
};

TEST_P(DesktopLanguageMenusTest, MainMenuAndItsSettingsReadInTheLanguage) {
    const std::string code = GetParam();
    options_.scene.clear();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Capture(3, "mainmenu-" + code + ".png");
    EXPECT_GE(CheckTexts("Menu/PlayButton"), 1);
    auto* menu = game_->World().FindObjectOfType<MainMenu>();
    ASSERT_NE(menu, nullptr);
    menu->ClickToSetiings();
    Capture(2, "mainmenu-settings-" + code + ".png");
    EXPECT_GE(CheckTexts("Menu/SettingsPanel"), 20);
    // The current language's button stands out from the others.
    const fps::SceneObject* current = game_->World().Find("Menu/SettingsPanel/Language_" + code);
    const fps::SceneObject* other = game_->World().Find("Menu/SettingsPanel/Language_de");
    ASSERT_NE(current, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(current->GetComponent<fps::Image>()->GetColor(),
              other->GetComponent<fps::Image>()->GetColor());
}

TEST_P(DesktopLanguageMenusTest, PauseMenuAndSettingsReadInTheLanguage) {
    const std::string code = GetParam();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
    auto* pause = game_->World().FindObjectOfType<PauseManager>();
    ASSERT_NE(pause, nullptr);
    pause->OpenMenuPause();
    Capture(2, "pause-" + code + ".png");
    EXPECT_GE(CheckTexts("PauseMenu/PausePanel"), 4);
    pause->OnSettings();
    Capture(3, "pause-settings-" + code + ".png");
    EXPECT_GE(CheckTexts("PauseMenu/SettingsPanel"), 10);
    pause->CloseMenuPause();
}

TEST_P(DesktopLanguageMenusTest, ResultScreensReadInTheLanguage) {
    const std::string code = GetParam();
    options_.scene = "Level2";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
    auto* outcome = game_->World().FindObjectOfType<LevelOutcome>();
    ASSERT_NE(outcome, nullptr);
    outcome->ShowResults();
    Capture(3, "results-" + code + ".png");
    EXPECT_GE(CheckTexts("ResultScreen/ResultPanel"), 7);
}

INSTANTIATE_TEST_SUITE_P(JapaneseAndRussian, DesktopLanguageMenusTest,
                         ::testing::Values("ja", "ru"));

}  // namespace

namespace {

// The read-back colour at a canvas point (canvas units, y up).
Rgb CanvasPixel(const Frame& f, float cx, float cy) {
    const float k = static_cast<float>(f.height) / fps::Screen::Height();
    int x = std::clamp(static_cast<int>(cx * k), 0, f.width - 1);
    int y = std::clamp(static_cast<int>((fps::Screen::Height() - cy) * k), 0, f.height - 1);
    return f.At(x, y);
}

bool Near(Rgb c, int r, int g, int b, int tolerance = 14) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance &&
           std::abs(c.b - b) <= tolerance;
}

void PushMouseButton(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
}

}  // namespace

TEST_F(DesktopScreenshotTest, TheGameOpensOnTheMainMenuAndAClickOnPlayOpensTheModes) {
    options_.scene.clear();
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    Capture(4, "mainmenu.png");
    EXPECT_EQ(game_->Window().Title(), "fpsgame - MainMenu");
    // The background, and the Play button beside its label.
    EXPECT_TRUE(Near(CanvasPixel(frame_, 100, 100), 20, 25, 33)) << CanvasPixel(frame_, 100, 100).r;
    const float playX = fps::Screen::Width() * 0.5f - 200;
    EXPECT_TRUE(Near(CanvasPixel(frame_, playX, 560), 46, 82, 133));
    // The balance and the button labels are drawn as text.
    EXPECT_GT(TextPixels({fps::Screen::Width() * 0.5f - 300, 520, 600, 80}), 20);

    // A click on Play, through the window's mouse, opens the mode chooser.
    fps::SceneObject* chooser = nullptr;
    for (fps::Component* c : game_->World().AllComponents())
        if (c->Owner().Name() == "ModeChooser") chooser = &c->Owner();
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->ActiveSelf());
    const float k = static_cast<float>(kHeight) / fps::Screen::Height();
    const int px = static_cast<int>(fps::Screen::Width() * 0.5f * k);
    const int py = static_cast<int>((fps::Screen::Height() - 560) * k);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, px, py);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
    PushMouseButton(SDL_MOUSEBUTTONUP, px, py);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
    EXPECT_TRUE(chooser->ActiveSelf());
    EXPECT_FALSE(game_->Window().MouseCaptured());
}

TEST_F(DesktopScreenshotTest, TheLoadingScreenFillsItsBarFromThreeFifths) {
    {
        fps::Preferences prefs;
        prefs.Open(options_.prefsPath);
        prefs.SetString("NameLoadingScene", "Level2");
        ASSERT_TRUE(prefs.Save());
    }
    options_.scene = "Loading";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    // Half a second in: the bar stands at (3 + 0.5) / 5 of its width.
    Capture(30, "loading.png");
    EXPECT_EQ(game_->World().ActiveSceneName(), "Loading");
    const float left = fps::Screen::Width() * 0.5f - 600;
    EXPECT_TRUE(Near(CanvasPixel(frame_, left + 1200 * 0.05f, 480), 76, 191, 102));
    EXPECT_TRUE(Near(CanvasPixel(frame_, left + 1200 * 0.6f, 480), 76, 191, 102));
    EXPECT_TRUE(Near(CanvasPixel(frame_, left + 1200 * 0.9f, 480), 51, 51, 61));
}

TEST_F(DesktopScreenshotTest, TheResultScreenShowsTheEarningsAndItsButtons) {
    options_.scene = "Level2";
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
    auto* counter = game_->World().FindObjectOfType<ResultCounter>();
    auto* outcome = game_->World().FindObjectOfType<LevelOutcome>();
    ASSERT_NE(counter, nullptr);
    ASSERT_NE(outcome, nullptr);
    for (int i = 0; i < 3; ++i)
        counter->CounterDollars();
    outcome->ShowResults();
    Capture(3, "results.png");
    const float cx = fps::Screen::Width() * 0.5f;
    // The panel over the level, and the Claim button beside its label.
    EXPECT_TRUE(Near(CanvasPixel(frame_, cx - 450, 540), 13, 18, 26));
    EXPECT_TRUE(Near(CanvasPixel(frame_, cx - 230, 540), 46, 82, 133));
    EXPECT_GT(TextPixels({cx + 50, 715, 200, 50}), 10);  // "+60"
    EXPECT_FALSE(game_->Window().MouseCaptured());
}

// The pause menu's field-of-view slider, dragged with the window's mouse:
// its fill reaches the handle, the rest of the track stays dark.
TEST_F(DesktopScreenshotTest, TheSettingsSliderFollowsTheMouseAndIsDrawnByItsImages) {
    StartGame();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
    auto* pause = game_->World().FindObjectOfType<PauseManager>();
    ASSERT_NE(pause, nullptr);
    pause->OpenMenuPause();
    pause->OnSettings();
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
    const fps::SceneObject* row =
        game_->World().Find("PauseMenu/SettingsPanel/FovRow/FovRowSlider");
    ASSERT_NE(row, nullptr);
    const auto* slider = row->GetComponent<fps::Slider>();
    ASSERT_NE(slider, nullptr);
    const fps::UiRect track =
        slider->HandleRect()->Owner().Parent()->GetComponent<fps::RectTransform>()->WorldRect();
    const float cy = track.y + track.height / 2;
    const float k = CanvasScale();
    auto windowX = [&](float canvasX) { return static_cast<int>(canvasX * k); };
    const int wy = static_cast<int>((fps::Screen::Height() - cy) * k);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, windowX(track.x + track.width * 0.25f), wy);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = windowX(track.x + track.width * 0.75f);
    move.motion.y = wy;
    move.motion.xrel = move.motion.x - windowX(track.x + track.width * 0.25f);
    SDL_PushEvent(&move);
    ASSERT_TRUE(game_->Frame(1.0 / 60.0, true));
    PushMouseButton(SDL_MOUSEBUTTONUP, move.motion.x, wy);
    Capture(2, "settings.png");
    EXPECT_NEAR(slider->Value(), 80, 1);
    const float at = track.x + track.width * slider->NormalizedValue();
    EXPECT_TRUE(Near(CanvasPixel(frame_, track.x + 20, cy), 46, 82, 133));      // the fill
    EXPECT_TRUE(Near(CanvasPixel(frame_, track.XMax() - 20, cy), 61, 74, 94));  // the track
    EXPECT_GT(CanvasPixel(frame_, at, cy + 15).Luma(), 200);                    // the handle
    EXPECT_GT(TextPixels({track.XMax() + 20, cy - 21, 110, 42}), 10);           // "80"
    pause->CloseMenuPause();
}

namespace {

// The rows the settings panels of the main menu and the pause menu both hold.
const char* const kSettingsRows[] = {
    "VibrationButton", "AutoShootingButton", "SoundsButton",  "InvertYRow",
    "DifficultyRow",   "DisplayModeRow",     "ResolutionRow", "FovRow",
    "VolumeRow",       "SensitivityRow",     "Language_en",   "Language_zh-CN",
};

// Every row of `panel` is shown inside the panel and has text drawn in it
// (a title, a state or a value); the option rows show their option.
template <class Test>
void CheckSettingsRows(Test& test, const std::string& panel) {
    const fps::SceneObject* root = test.World().Find(panel);
    ASSERT_NE(root, nullptr) << panel;
    ASSERT_TRUE(root->ActiveInHierarchy()) << panel;
    const fps::UiRect box = root->template GetComponent<fps::RectTransform>()->WorldRect();
    for (const char* name : kSettingsRows) {
        SCOPED_TRACE(panel + "/" + name);
        const fps::SceneObject* row = test.World().Find(panel + "/" + name);
        ASSERT_NE(row, nullptr);
        EXPECT_TRUE(row->ActiveInHierarchy());
        const fps::UiRect r = row->template GetComponent<fps::RectTransform>()->WorldRect();
        EXPECT_GE(r.x, box.x);
        EXPECT_LE(r.XMax(), box.XMax());
        EXPECT_GE(r.y, box.y);
        EXPECT_LE(r.YMax(), box.YMax());
        EXPECT_GT(test.Pixels(r), 10) << "nothing drawn in the row";
    }
    for (const char* option : {"InvertYRow/InvertYRowLabel", "DifficultyRow/DifficultyRowLabel",
                               "SensitivityRow/SensitivityRowValue"}) {
        const auto* text = test.World().Find(panel + "/" + option);
        ASSERT_NE(text, nullptr) << option;
        EXPECT_FALSE(text->template GetComponent<fps::Text>()->GetText().empty()) << option;
    }
}

}  // namespace

class SettingsPanelsTest : public DesktopLanguageMenusTest {
public:
    fps::World& World() { return game_->World(); }
    int Pixels(fps::UiRect r) const { return TextPixels(r); }

    // Both settings panels, captured as `<name>-<code>.png`; a language of
    // "en" is the game's own.
    void OpenBothPanels(const std::string& code) {
        options_.scene.clear();
        StartGame();
        ASSERT_FALSE(HasFatalFailure());
        auto* menu = game_->World().FindObjectOfType<MainMenu>();
        ASSERT_NE(menu, nullptr);
        menu->ClickToSetiings();
        Capture(3, "settings-menu-" + code + ".png");
        CheckSettingsRows(*this, "Menu/SettingsPanel");
        EXPECT_EQ(game_->Renderer().LastFrame().missingGlyphs, 0);
        game_.reset();
        options_.scene = "Level1";
        StartGame();
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
        auto* pause = game_->World().FindObjectOfType<PauseManager>();
        ASSERT_NE(pause, nullptr);
        pause->OpenMenuPause();
        pause->OnSettings();
        Capture(3, "settings-pause-" + code + ".png");
        CheckSettingsRows(*this, "PauseMenu/SettingsPanel");
        EXPECT_EQ(game_->Renderer().LastFrame().missingGlyphs, 0);
        pause->CloseMenuPause();
    }
};

TEST_P(SettingsPanelsTest, BothPanelsDrawEveryRowInsideThePanel) {
    OpenBothPanels(GetParam());
}

INSTANTIATE_TEST_SUITE_P(EnglishJapaneseAndRussian, SettingsPanelsTest,
                         ::testing::Values("en", "ja", "ru"));
