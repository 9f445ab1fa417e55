#pragma once

#include <array>
#include <cstdint>

#include "app/desktop/AdScreenLayout.h"
#include "engine/core/Object.h"
#include "engine/platform/SimulatedAdSdk.h"

namespace fps {
class World;
class SceneObject;
class Image;
class Text;
class RectTransform;
}  // namespace fps
union SDL_Event;

// The simulated SDK's interstitials and rewarded videos on the desktop: a
// full-screen "video" (drifting colour bands and a spinning square) over
// the game, with the ad's kind, a countdown of the seconds left, a progress
// bar and a close button. The close button (or Escape) works at once on a
// rewarded video, which then counts as not watched, and on an interstitial
// only after the SDK's close delay. While an ad shows, the screen takes every
// key, mouse, touch and controller event, so nothing reaches the game or the
// menu buttons underneath.
//
// The widgets live in the scene kept across loads, made when an ad comes on
// and removed when it ends; they are drawn like any canvas, over all others.
class AdScreen {
public:
    // How long the desktop shows ads (a person watches them): rewarded
    // videos 8 s, interstitials 5 s with their close button working after 3 s.
    static fps::SimulatedAdSettings DesktopSettings(std::uint32_t seed);
    static constexpr int kSortingOrder = 30000;

    // Reads the current SDK's show state and brings the widgets up to date.
    // True once, on the call that first sees a new ad on screen.
    bool Sync(fps::World& world);
    bool Active() const { return showing_.active; }
    const fps::SimulatedAdSdk::Showing& Showing() const { return showing_; }
    const AdScreenLayout& Layout() const { return layout_; }

    // While an ad shows, takes the player's events (true: used here, not to
    // be passed on): a click on the close button or Escape closes the ad.
    // `windowWidth` and `windowHeight` are the window's size in event units.
    bool Handle(const SDL_Event& e, int windowWidth, int windowHeight);

private:
    struct Widget {
        fps::Ref<fps::RectTransform> rect;
        fps::Ref<fps::Image> image;
        fps::Ref<fps::Text> text;
    };
    void Build(fps::World& world);
    void Remove(fps::World& world);
    void Place(const Widget& w, const fps::UiRect& r) const;
    fps::Vector2 ToCanvas(int x, int y, int windowWidth, int windowHeight) const;
    bool Close();
    // A press and its release, both on the close button, close the ad.
    void PressOrRelease(bool press, fps::Vector2 canvasPoint);

    fps::SimulatedAdSdk::Showing showing_;
    AdScreenLayout layout_;
    fps::Ref<fps::SceneObject> root_;
    Widget backdrop_, video_, spinner_, progressBack_, progress_, kind_, countdownBack_, countdown_,
        close_, closeLabel_, hint_;
    std::array<Widget, AdScreenLayout::kBands + 1> bands_;
    bool pressedClose_ = false;
};
