/*
 * Shows the simulated SDK's current ad as a canvas over the game and takes the player's input
 * while it is up. Sync copies the SDK's show state into showing_ and builds, updates or removes
 * the widgets to match. Handle works from that copy and from the layout of the last Sync, so Sync
 * has to run before the events of a frame. A close goes through the SDK first; the widgets then
 * stay until the next Sync finds no ad.
 */
#include "app/desktop/AdScreen.h"

#include <SDL.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/AdSdk.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/flow/RewardedVideoHint.h"
#include "game/localization/I18n.h"

namespace {
// Of the screen height.
constexpr float kKindFont = 0.045f;
constexpr float kCountdownFont = 0.05f;
constexpr float kCloseFont = 0.04f;
constexpr float kHintFont = 0.032f;

constexpr fps::Color kVideoBase{0.08f, 0.08f, 0.1f, 1};
constexpr fps::Color kSpinner{0.97f, 0.97f, 0.97f, 1};
constexpr fps::Color kBarBack{0.2f, 0.2f, 0.24f, 1};
constexpr fps::Color kBar{0.95f, 0.8f, 0.25f, 1};
constexpr fps::Color kLabel{0.95f, 0.95f, 0.95f, 1};
constexpr fps::Color kHint{0.7f, 0.7f, 0.75f, 1};
constexpr fps::Color kCountdownBack{0.15f, 0.15f, 0.18f, 1};

// Null when another kind of SDK is current: Sync takes that as no ad, and Close as nothing to
// close.
fps::SimulatedAdSdk* CurrentSimulatedSdk() {
    return dynamic_cast<fps::SimulatedAdSdk*>(&fps::AdSdk::Current());
}

// Text is drawn from the top of its rectangle: a line-high band in the
// middle of `r` centres it.
fps::UiRect LineIn(const fps::UiRect& r, int fontSize) {
    // A font size of 40 gives a line of 48; in a rectangle 100 high the band starts 26 above the
    // bottom edge.
    const float line = static_cast<float>(fontSize) * 1.2f;
    return {r.x, r.y + (r.height - line) * 0.5f, r.width, line};
}

// Adding 0.5 before the cut rounds to the nearest whole size: a share of 0.045 at a height of 1080
// is 48.6, so 49.
int FontFor(float share) {
    return static_cast<int>(share * static_cast<float>(fps::Screen::Height()) + 0.5f);
}

// The words in the language the game shows; a key the table lacks keeps the
// English word.
AdScreenWords Words() {
    AdScreenWords w;
    I18n& table = I18n::instance();
    auto take = [&table](const char* key, std::string& word) {
        if (table.IsExist(key)) word = table.__(key, {});
    };
    take("ads.rewarded_video", w.rewardedVideo);
    take("ads.advertisement", w.advertisement);
    take("ads.close", w.close);
    take("ads.close_in", w.closeIn);
    // Unlike the words above, a hint whose key is not in the table shows the key itself. An empty
    // key leaves the hint empty.
    if (const std::string& hint = RewardedVideoHint::Key(); !hint.empty())
        w.hint = table.IsExist(hint) ? table.__(hint, {}) : hint;
    return w;
}
}  // namespace

// The close delay is shorter than the interstitial's 5 seconds, which leaves 2 seconds in which
// the button works before the ad ends by itself.
fps::SimulatedAdSettings AdScreen::DesktopSettings(std::uint32_t seed) {
    fps::SimulatedAdSettings s;
    s.seed = seed;
    s.showSeconds = 5;
    s.rewardedShowSeconds = 8;
    s.interstitialCloseDelaySeconds = 3;
    return s;
}

bool AdScreen::Sync(fps::World& world) {
    // Read before showing_ is overwritten, because the return value reports the change from no ad
    // to an ad. A second ad that follows with no idle Sync between them is not reported as new.
    const bool wasActive = showing_.active;
    fps::SimulatedAdSdk* sdk = CurrentSimulatedSdk();
    showing_ = sdk ? sdk->CurrentlyShowing() : fps::SimulatedAdSdk::Showing{};
    if (!showing_.active) {
        // A press still held when the ad ends must not count towards closing the next one.
        pressedClose_ = false;
        Remove(world);
        return false;
    }
    if (!root_.IsLive()) Build(world);
    // Worked out again on each call, so the widgets and the close button's hit area follow a
    // change of screen size.
    layout_ = AdScreenLayout::For(static_cast<float>(fps::Screen::Width()),
                                  static_cast<float>(fps::Screen::Height()));
    const AdScreenTexts texts = AdScreenTexts::For(showing_, Words());
    // Time shown comes from the SDK's own countdown, so the animation keeps step with it: 8
    // seconds in total with 6.5 left is 1.5 shown.
    const double shown = showing_.totalSeconds - showing_.secondsLeft;

    Place(backdrop_, layout_.backdrop);
    Place(video_, layout_.video);
    const auto bands = AdVideoBands(layout_.video, shown);
    for (std::size_t i = 0; i < bands.size(); ++i) {
        Place(bands_[i], bands[i].rect);
        if (fps::Image* image = bands_[i].image.Get()) image->SetColor(bands[i].colour);
    }
    // The spinner does not go through Place: its pivot is its centre, so its position is the
    // middle of the rectangle and it turns on the spot.
    if (fps::RectTransform* r = spinner_.rect.Get()) {
        r->SetSize({layout_.spinner.width, layout_.spinner.height});
        r->SetPosition({layout_.spinner.x + layout_.spinner.width * 0.5f,
                        layout_.spinner.y + layout_.spinner.height * 0.5f, 0});
        r->SetRotationAngle(AdSpinnerAngle(shown));
    }
    Place(progressBack_, layout_.progress);
    // The filled part shares the left edge of the bar behind it and only its width changes: 800
    // wide at a progress of 0.25 becomes 200.
    fps::UiRect bar = layout_.progress;
    bar.width *= texts.progress;
    Place(progress_, bar);
    Place(countdownBack_, layout_.countdown);
    Place(close_, layout_.close);
    if (fps::Image* image = close_.image.Get()) image->SetColor(texts.closeColour);

    // The text is set only when it differs, as the countdown changes about once a second while
    // Sync runs far more often. The font size is set regardless, since it depends on the screen
    // height.
    auto label = [](const Widget& w, const std::string& s, int fontSize) {
        fps::Text* t = w.text.Get();
        if (!t) return;
        if (t->GetText() != s) t->SetText(s);
        t->SetFontSize(fontSize);
    };
    label(kind_, texts.kind, FontFor(kKindFont));
    Place(kind_, LineIn(layout_.kindLabel, FontFor(kKindFont)));
    label(countdown_, texts.countdown, FontFor(kCountdownFont));
    Place(countdown_, LineIn(layout_.countdown, FontFor(kCountdownFont)));
    label(closeLabel_, texts.close, FontFor(kCloseFont));
    Place(closeLabel_, LineIn(layout_.close, FontFor(kCloseFont)));
    label(hint_, texts.hint, FontFor(kHintFont));
    Place(hint_, LineIn(layout_.hint, FontFor(kHintFont)));
    return !wasActive;
}

// Every widget is created under the root, because Remove destroys the root alone. They are made
// from back to front, the backdrop first and each label after its panel.
void AdScreen::Build(fps::World& world) {
    fps::SceneObject& root = world.CreateObject("AdScreen");
    auto* canvas = root.AddComponent<fps::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    world.KeepOnLoad(root);
    root_.Reset(&root);

    auto make = [&](const char* name, bool image, bool text) {
        fps::SceneObject& o = world.CreateObject(name, &root.GetTransform());
        Widget w;
        w.rect.Reset(o.AddComponent<fps::RectTransform>());
        // With the pivot in the lower left corner, Place can use a rectangle's x and y as the
        // position directly.
        w.rect->SetPivot({0, 0});
        if (image) w.image.Reset(o.AddComponent<fps::Image>());
        if (text) w.text.Reset(o.AddComponent<fps::Text>());
        return w;
    };
    backdrop_ = make("Backdrop", true, false);
    backdrop_.image->SetColor(AdScreenTexts::kBackdrop);
    video_ = make("Video", true, false);
    video_.image->SetColor(kVideoBase);
    for (auto& band : bands_)
        band = make("Band", true, false);
    spinner_ = make("Spinner", true, false);
    spinner_.rect->SetPivot({0.5f, 0.5f});
    spinner_.image->SetColor(kSpinner);
    progressBack_ = make("ProgressBack", true, false);
    progressBack_.image->SetColor(kBarBack);
    progress_ = make("Progress", true, false);
    progress_.image->SetColor(kBar);
    kind_ = make("Kind", false, true);
    kind_.text->SetColor(kLabel);
    countdownBack_ = make("CountdownBack", true, false);
    countdownBack_.image->SetColor(kCountdownBack);
    countdown_ = make("Countdown", false, true);
    countdown_.text->SetColor(kLabel);
    countdown_.text->SetAlignment(fps::TextAlignment::Center);
    // The close button gets no colour here; Sync gives it one for each show state, as it does for
    // the bands.
    close_ = make("Close", true, false);
    closeLabel_ = make("CloseLabel", false, true);
    closeLabel_.text->SetColor(kLabel);
    closeLabel_.text->SetAlignment(fps::TextAlignment::Center);
    hint_ = make("Hint", false, true);
    hint_.text->SetColor(kHint);
    hint_.text->SetAlignment(fps::TextAlignment::Center);
}

// Sync calls this whenever no ad shows, so a missing root is the usual case. The widget references
// are left as they are and the next Build replaces them.
void AdScreen::Remove(fps::World& world) {
    if (fps::SceneObject* root = root_.Get()) world.Destroy(*root);
    root_.Reset();
}

void AdScreen::Place(const Widget& w, const fps::UiRect& r) const {
    fps::RectTransform* rect = w.rect.Get();
    if (!rect) return;
    rect->SetSize({r.width, r.height});
    rect->SetPosition({r.x, r.y, 0});
}

// Window y runs down and canvas y runs up. With a 1280 x 720 window and a 1920 x 1080 canvas, the
// point (640, 180) becomes (960, 810). A window size of zero divides by 1 instead.
fps::Vector2 AdScreen::ToCanvas(int x, int y, int windowWidth, int windowHeight) const {
    const float sx = static_cast<float>(fps::Screen::Width()) /
                     static_cast<float>(windowWidth > 0 ? windowWidth : 1);
    const float sy = static_cast<float>(fps::Screen::Height()) /
                     static_cast<float>(windowHeight > 0 ? windowHeight : 1);
    return {static_cast<float>(x) * sx, static_cast<float>(windowHeight - y) * sy};
}

// False when the SDK refuses, for instance during an interstitial's close delay; the ad then stays
// up.
bool AdScreen::Close() {
    fps::SimulatedAdSdk* sdk = CurrentSimulatedSdk();
    if (!sdk || !sdk->CloseShowing()) return false;
    // Events after the close, in the same batch, belong to the game again.
    showing_ = sdk->CurrentlyShowing();
    pressedClose_ = false;
    return true;
}

// A press only notes whether it began on the button. Sliding onto the button from outside does
// nothing, and letting go outside it cancels the press.
void AdScreen::PressOrRelease(bool press, fps::Vector2 canvasPoint) {
    const bool inside = layout_.HitsClose(canvasPoint);
    if (press)
        pressedClose_ = inside;
    else if (pressedClose_ && inside)
        Close();
    else
        pressedClose_ = false;
}

// True means the event is used up, even where it had no effect, so that the game underneath never
// sees it. Quit and window events fall to the default case and pass on.
bool AdScreen::Handle(const SDL_Event& e, int windowWidth, int windowHeight) {
    if (!showing_.active) return false;
    switch (e.type) {
        case SDL_KEYDOWN:
            // Repeats are ignored, so an Escape key already held down when the ad came on does not
            // close it.
            if (e.key.keysym.sym == SDLK_ESCAPE && !e.key.repeat) Close();
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // Touches also arrive as fingers; they are answered there.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT)
                return true;
            PressOrRelease(e.type == SDL_MOUSEBUTTONDOWN,
                           ToCanvas(e.button.x, e.button.y, windowWidth, windowHeight));
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
            // Finger positions run from 0 to 1 with y down, so they scale by the canvas size and
            // need no window size: y = 0.25 at a height of 1080 is 810.
            PressOrRelease(e.type == SDL_FINGERDOWN,
                           {e.tfinger.x * static_cast<float>(fps::Screen::Width()),
                            (1.0f - e.tfinger.y) * static_cast<float>(fps::Screen::Height())});
            return true;
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
        case SDL_TEXTEDITING:
        case SDL_MOUSEMOTION:
        case SDL_MOUSEWHEEL:
        case SDL_FINGERMOTION:
        case SDL_CONTROLLERAXISMOTION:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            return true;
        default:
            return false;
    }
}
