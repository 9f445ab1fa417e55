/*
 * Runs a desktop game on a private X server, raises the results screen of a level and checks what
 * an ad does over it: what is drawn, which clicks and keys get past it, and what dollars are
 * stored once it ends. OpenResults has to come first, since it starts the game and installs the ad
 * SDK that the other helpers use. Two clocks matter: game frames step the world, while the ad
 * moves on only when Advance pushes the SDK's clock. Capture fills a pixel buffer that the colour
 * helpers then read, so each pixel check refers to the last captured frame.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/desktop/AdScreen.h"
#include "app/desktop/DesktopGame.h"
#include "app/desktop/Screenshot.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/AdSdk.h"
#include "engine/platform/Screen.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/core/StoredKeys.h"
#include "game/flow/LevelOutcome.h"
#include "game/flow/ResultCounter.h"
#include "tests/app/desktop/DesktopGameTest.h"
#include "tests/app/desktop/XvfbDisplay.h"
#include "tests/harness/TestWorld.h"

namespace {

constexpr int kWidth = fps::test::DesktopGameTest::kWidth;
constexpr int kHeight = fps::test::DesktopGameTest::kHeight;

struct Rgb {
    int r = 0, g = 0, b = 0;
};

Rgb ToRgb(fps::Color c) {
    // The cast truncates, so adding 0.5 rounds to the nearest step: 0.25 gives 63.75 and becomes
    // 64, not 63.
    return {static_cast<int>(c.r * 255 + 0.5f), static_cast<int>(c.g * 255 + 0.5f),
            static_cast<int>(c.b * 255 + 0.5f)};
}

// The tolerance holds for each channel by itself and is inclusive.
bool Near(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// The results screen of the second level after three kills, on a desktop
// game whose ad SDK runs on a hand-moved clock, so an ad's countdown stands
// where the test puts it.
class AdScreenShotTest : public fps::test::DesktopGameTest {
protected:
    void SetUp() override {
        DesktopGameTest::SetUp();
        // Has to follow the base SetUp, which sets the scene to Level1.
        options_.scene = "Level2";
    }

    void OpenResults() {
        StartGame();
        // A failed ASSERT in StartGame only returns from StartGame, so the failure has to be
        // looked for here before game_ is used. The tests do the same after OpenResults.
        if (HasFatalFailure()) return;
        // In place before the first frame, where the level's ad manager starts it.
        auto sdk = std::make_unique<fps::SimulatedAdSdk>(AdScreen::DesktopSettings(1),
                                                         fps::AdClock::Manual);
        // The raw pointer is taken before the move hands ownership to AdSdk; sdk_ only observes.
        sdk_ = sdk.get();
        fps::AdSdk::SetCurrent(std::move(sdk));
        Frames(1);
        Advance(0.1);
        ASSERT_TRUE(sdk_->IsLoaded(fps::kAdInterstitial));
        ASSERT_TRUE(sdk_->IsLoaded(fps::kAdRewardedVideo));
        counter_ = game_->World().FindObjectOfType<ResultCounter>();
        auto* outcome = game_->World().FindObjectOfType<LevelOutcome>();
        ASSERT_NE(counter_, nullptr);
        ASSERT_NE(outcome, nullptr);
        // The stored totals expected later, 60 plain and 120 doubled, rest on these three calls.
        for (int i = 0; i < 3; ++i)
            counter_->CounterDollars();
        outcome->ShowResults();
        Frames(2);
    }

    void Advance(double seconds) {
        sdk_->AdvanceClock(seconds);
        // Waits for the SDK to settle, so the next frame meets the outcome of the new time and
        // does not race with it.
        sdk_->WaitIdle();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            ASSERT_TRUE(game_->Frame(1.0 / 60.0));
    }

    // A canvas point (y up) in window units (y down).
    static SDL_Point ToWindow(fps::Vector2 p) {
        // One scale, taken from the heights, serves x as well because the canvas keeps the
        // window's aspect. With a canvas 1080 high k is 2/3, and the canvas point (960, 270)
        // becomes the window point (640, 540).
        const float k = static_cast<float>(kHeight) / static_cast<float>(fps::Screen::Height());
        return {static_cast<int>(p.x * k),
                static_cast<int>((static_cast<float>(fps::Screen::Height()) - p.y) * k)};
    }
    static fps::Vector2 Centre(const fps::UiRect& r) {
        return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
    }
    static void PushButton(Uint32 type, SDL_Point at) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = at.x;
        e.button.y = at.y;
        // SDL returns 1 only when the event was queued; a filtered event gives 0 and an error a
        // negative value. The event takes effect in the next Frame.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    static void PushKey(Uint32 type, SDL_Keycode key) {
        SDL_Event e{};
        e.type = type;
        // Only the keycode is filled in; the scancode stays zero.
        e.key.keysym.sym = key;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
    // A press in one frame and its release in the next; what the game's
    // input layer saw of the press, its ad continuations handed over after.
    bool Click(fps::Vector2 canvasPoint) {
        const SDL_Point at = ToWindow(canvasPoint);
        PushButton(SDL_MOUSEBUTTONDOWN, at);
        EXPECT_TRUE(game_->Frame(1.0 / 60.0));
        // Has to be read between the two frames, while the button is still down. False means that
        // the press never reached the game's input, which is what the tests expect while an ad is
        // showing.
        const bool seen = Devices().GetMouseButtonDown(0) || Devices().GetMouseButton(0);
        PushButton(SDL_MOUSEBUTTONUP, at);
        EXPECT_TRUE(game_->Frame(1.0 / 60.0));
        sdk_->WaitIdle();
        return seen;
    }
    bool PressEscape() {
        PushKey(SDL_KEYDOWN, SDLK_ESCAPE);
        EXPECT_TRUE(game_->Frame(1.0 / 60.0));
        const bool seen = Devices().GetKeyDown(fps::KeyCode::Escape);
        PushKey(SDL_KEYUP, SDLK_ESCAPE);
        EXPECT_TRUE(game_->Frame(1.0 / 60.0));
        sdk_->WaitIdle();
        return seen;
    }
    fps::Input& Devices() { return game_->World().System<fps::Input>(); }

    void Capture(const std::string& png) {
        // Draws without presenting, because the back buffer's content is no longer defined after a
        // swap; the pixels are read first and Present follows. The capture also steps the game by
        // one frame.
        ASSERT_TRUE(game_->Frame(1.0 / 60.0, false));
        ASSERT_TRUE(game_->Window().ReadPixels(rgb_, width_, height_));
        game_->Present();
        ASSERT_EQ(width_, kWidth);
        ASSERT_EQ(height_, kHeight);
        EXPECT_TRUE(WritePng(ArtifactPath(png), rgb_, width_, height_));
    }
    Rgb At(int x, int y) const {
        // Rows run from the top with three bytes a pixel: in a frame 1280 wide, (10, 2) starts at
        // byte 7710. There is no range check here; ForPixels makes it before calling.
        const std::size_t i = (static_cast<std::size_t>(y) * width_ + x) * 3;
        return {rgb_[i], rgb_[i + 1], rgb_[i + 2]};
    }
    // Calls `f` with every read-back pixel of a canvas rectangle.
    template <class F>
    void ForPixels(const fps::UiRect& r, F f) const {
        const float k = static_cast<float>(kHeight) / static_cast<float>(fps::Screen::Height());
        const float h = static_cast<float>(fps::Screen::Height());
        // The rectangle's top edge, YMax, gives the first row because y flips. One pixel or so is
        // left out on each side to keep blended borders away: on a canvas 1080 high, y from 300 to
        // 600 covers rows 321 to 518.
        for (int y = static_cast<int>((h - r.YMax()) * k) + 1;
             y < static_cast<int>((h - r.y) * k) - 1; ++y)
            for (int x = static_cast<int>(r.x * k) + 1; x < static_cast<int>(r.XMax() * k) - 1; ++x)
                if (x >= 0 && y >= 0 && x < width_ && y < height_) f(At(x, y));
    }
    // Share, 0 to 1, of a rectangle's pixels near a colour.
    double Share(const fps::UiRect& r, fps::Color colour, int tolerance = 10) const {
        int near = 0, all = 0;
        ForPixels(r, [&](Rgb c) {
            ++all;
            near += Near(c, ToRgb(colour), tolerance);
        });
        // A rectangle with no pixels in the frame gives 0 rather than a division by zero.
        return all ? static_cast<double>(near) / all : 0;
    }
    // Counts near-white pixels as a sign of drawn text. It is a number of pixels, not a share, so
    // the limits depend on the size of the label.
    int Bright(const fps::UiRect& r) const {
        int n = 0;
        ForPixels(r, [&](Rgb c) { n += c.r > 200 && c.g > 200 && c.b > 200; });
        return n;
    }
    const fps::Text* Label(const char* path) const {
        const fps::SceneObject* o = game_->World().Find(path);
        return o ? o->GetComponent<fps::Text>() : nullptr;
    }
    int StoredDollars() const {
        // The default of -1 tells "nothing stored" from a stored 0.
        return fps::Preferences::Current().GetInt(PrefsKeys::AmountDollars, -1);
    }

    // Owned by AdSdk, and replaced by each OpenResults.
    fps::SimulatedAdSdk* sdk_ = nullptr;
    ResultCounter* counter_ = nullptr;
    // Filled by Capture together with the size below; empty until then.
    std::vector<std::uint8_t> rgb_;
    int width_ = 0, height_ = 0;
};

TEST_F(AdScreenShotTest, ARewardedVideoCoversTheResultsAndAnEarlyCloseKeepsThePlainReward) {
    OpenResults();
    ASSERT_FALSE(HasFatalFailure());
    const fps::SceneObject* menuButton = game_->World().Find("ResultMenuButton");
    ASSERT_NE(menuButton, nullptr);
    // Copied while the results screen is up, to aim a click at the covered button later.
    const fps::UiRect menuRect = menuButton->GetComponent<fps::RectTransform>()->WorldRect();

    counter_->ClickToClaimX2();
    sdk_->WaitIdle();
    Frames(1);
    ASSERT_TRUE(game_->Ads().Active());
    Advance(2.5);
    Capture("ad-rewarded.png");
    const AdScreenLayout& l = game_->Ads().Layout();
    // The ad lasts 8 seconds, and 8 - 2.5 leaves 5.5; the frames run since have not moved the
    // countdown.
    EXPECT_NEAR(game_->Ads().Showing().secondsLeft, 5.5, 1e-6);

    // The dark backdrop at the screen's edges, where the results screen was.
    const fps::Color backdrop = AdScreenTexts::kBackdrop;
    const float w = static_cast<float>(fps::Screen::Width());
    const float h = static_cast<float>(fps::Screen::Height());
    for (const fps::UiRect& edge : {fps::UiRect{0, 0, w, l.hint.y}, fps::UiRect{0, 0, l.video.x, h},
                                    fps::UiRect{l.video.XMax(), 0, w - l.video.XMax(), l.close.y}})
        EXPECT_GT(Share(edge, backdrop, 6), 0.97) << edge.x << "," << edge.y;
    // None of the results screen's buttons shows through.
    EXPECT_EQ(Share({0, 0, w, h}, {46 / 255.0f, 82 / 255.0f, 133 / 255.0f, 1}, 20), 0);
    // The video: drifting colour bands, most of the palette in sight at once.
    std::set<int> colours;
    // The bands are computed afresh for one frame past 2.5 seconds and compared with the picture.
    // Slivers are skipped, and packing each colour into one int lets the set count a repeated
    // colour once.
    for (const AdBand& band : AdVideoBands(l.video, 2.5 + 1.0 / 60))
        if (band.rect.width > 20 && Share(band.rect, band.colour, 12) > 0.5)
            colours.insert(ToRgb(band.colour).r * 65536 + ToRgb(band.colour).g * 256 +
                           ToRgb(band.colour).b);
    EXPECT_GE(colours.size(), 5u);
    // The close button in its ready colour, labelled; the countdown and the kind as text.
    EXPECT_GT(Share(l.close, AdScreenTexts::kCloseReady), 0.6);
    EXPECT_GT(Bright(l.close), 30);
    EXPECT_GT(Bright(l.countdown), 30);
    EXPECT_GT(Bright(l.kindLabel), 60);
    ASSERT_NE(Label("AdScreen/Countdown"), nullptr);
    EXPECT_EQ(Label("AdScreen/Countdown")->GetText(), "6");
    EXPECT_EQ(Label("AdScreen/Kind")->GetText(), "Rewarded video");
    EXPECT_EQ(Label("AdScreen/CloseLabel")->GetText(), "Close");
    // The progress bar: 2.5 of 8 seconds filled from the left.
    const fps::UiRect& bar = l.progress;
    // 2.5 of 8 is 0.3125 of the width, so the first quarter must be filled and everything from 0.4
    // on must not be. The gap between them keeps the fill's edge out of both checks.
    EXPECT_GT(Share({bar.x, bar.y, bar.width * 0.25f, bar.height}, {0.95f, 0.8f, 0.25f, 1}), 0.9);
    EXPECT_LT(Share({bar.x + bar.width * 0.4f, bar.y, bar.width * 0.6f, bar.height},
                    {0.95f, 0.8f, 0.25f, 1}),
              0.05);
    EXPECT_FALSE(game_->Window().MouseCaptured());

    // A click where the results screen's menu button lies stays with the ad,
    // and the game stands still behind it.
    const double unscaled = game_->World().Clock().UnscaledTime();
    EXPECT_FALSE(Click(Centre(menuRect)));
    Frames(2);
    EXPECT_TRUE(game_->Ads().Active());
    EXPECT_EQ(game_->World().ActiveSceneName(), "Level2");
    EXPECT_EQ(game_->World().Clock().UnscaledTime(), unscaled);

    // The close button ends the video unwatched: the reward is stored plain.
    EXPECT_FALSE(Click(Centre(l.close)));
    EXPECT_FALSE(game_->Ads().Active());
    Frames(3);
    EXPECT_EQ(game_->World().ActiveSceneName(), "MainMenu");
    EXPECT_EQ(StoredDollars(), 60);
    EXPECT_EQ(game_->World().Find("AdScreen"), nullptr);
    EXPECT_GT(game_->World().Clock().UnscaledTime(), unscaled);
}

// How an ad ends decides what the results screen stores: the doubled reward
// only for a rewarded video that ran out its countdown.
TEST_F(AdScreenShotTest, TheWayAnAdEndsDecidesTheStoredReward) {
    enum class Act { Wait, Escape, ClickClose };
    struct Step {
        // Each step moves the ad clock, runs a frame, acts and then compares whether the ad is
        // still showing. The advances add up within a case.
        double advance;
        Act act;
        bool showingAfter;
    };
    struct Case {
        const char* name;
        // Chooses which claim is made, not the reward expected: a rewarded video closed early has
        // true here and still stores 60.
        bool doubled;
        std::vector<Step> steps;
        int dollars;
    };
    // The rewarded video still shows at 7.9 seconds and ends at 8.0. The interstitial ignores
    // Escape at 1 second and a click at 2, accepts Escape at 3.5, and is over by itself at 5.
    const Case cases[] = {
        {"rewarded run to its end", true, {{7.9, Act::Wait, true}, {0.1, Act::Wait, false}}, 120},
        {"rewarded closed by Escape", true, {{1, Act::Escape, false}}, 60},
        {"interstitial: Escape before the close delay, then after it",
         false,
         {{1, Act::Escape, true}, {2.5, Act::Escape, false}},
         60},
        {"interstitial: a click before the close delay, then its end",
         false,
         {{2, Act::ClickClose, true}, {3, Act::Wait, false}},
         60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenResults();
        ASSERT_FALSE(HasFatalFailure());
        c.doubled ? counter_->ClickToClaimX2() : counter_->ClickToClaim();
        sdk_->WaitIdle();
        Frames(1);
        ASSERT_TRUE(game_->Ads().Active());
        for (const Step& step : c.steps) {
            Advance(step.advance);
            // Lets the ad screen take in the new time before the input arrives.
            Frames(1);
            if (step.act == Act::Escape) {
                EXPECT_FALSE(PressEscape()) << "Escape reached the game";
            } else if (step.act == Act::ClickClose) {
                EXPECT_FALSE(Click(Centre(game_->Ads().Layout().close)));
            }
            EXPECT_EQ(game_->Ads().Active(), step.showingAfter);
            if (step.showingAfter) {
                EXPECT_EQ(game_->World().ActiveSceneName(), "Level2");
                const bool ready = game_->Ads().Showing().closeAllowed;
                // Compares two truths: the label reads "Close" exactly when closing is allowed.
                EXPECT_EQ(Label("AdScreen/CloseLabel")->GetText() == "Close", ready);
                // Refreshes the pixels for the colour check below; each step overwrites the same
                // picture.
                Capture("ad-step.png");
                EXPECT_GT(Share(game_->Ads().Layout().close,
                                ready ? AdScreenTexts::kCloseReady : AdScreenTexts::kCloseWaiting),
                          0.6);
            }
        }
        // Gives the results screen frames to store the reward and load the menu.
        Frames(3);
        EXPECT_EQ(game_->World().ActiveSceneName(), "MainMenu");
        EXPECT_EQ(StoredDollars(), c.dollars);
        // The game goes before its folder is removed. A new folder and preferences path then keep
        // one case's dollars out of the next, and TearDown removes the last folder.
        game_.reset();
        fps::test::RemoveTree(dir_);
        dir_ = fps::test::MakeTempDir();
        options_.prefsPath = dir_ + "/prefs.json";
    }
}

}  // namespace
