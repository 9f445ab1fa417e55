#pragma once

#include <array>
#include <string>

#include "engine/core/Math.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "engine/ui/RectTransform.h"

// Where the parts of the simulated SDK's full-screen "video" go, for a
// screen of `width` x `height` canvas units (y up from the bottom-left
// corner), and what they say. Pure, so it is tested without a window.
struct AdScreenLayout {
    static constexpr int kBands = 6;

    fps::UiRect backdrop;
    fps::UiRect video;
    fps::UiRect kindLabel;
    fps::UiRect countdown;
    fps::UiRect close;
    fps::UiRect progress;
    fps::UiRect hint;
    // The spinning square in the middle of the video.
    fps::UiRect spinner;

    static AdScreenLayout For(float width, float height);
    bool HitsClose(fps::Vector2 point) const { return close.Contains(point); }
};

// The video's colour bands, drifting right with the seconds shown: kBands
// whole bands and one cut in two at the edges, so kBands + 1 rectangles that
// tile the video exactly.
struct AdBand {
    fps::UiRect rect;
    fps::Color colour;
};
std::array<AdBand, AdScreenLayout::kBands + 1> AdVideoBands(const fps::UiRect& video,
                                                            double seconds);
// The spinner's turn in degrees, counter-clockwise.
float AdSpinnerAngle(double seconds);

// The screen's words in the player's language; the hint is empty for a
// video that pays nothing.
struct AdScreenWords {
    std::string rewardedVideo = "Rewarded video";
    std::string advertisement = "Advertisement";
    std::string close = "Close";
    // {0} is the seconds left before the close button works.
    std::string closeIn = "Close in {0}";
    std::string hint;
};

// The words and colours of the screen for one show state.
struct AdScreenTexts {
    std::string kind;
    std::string countdown;
    std::string close;
    std::string hint;
    fps::Color closeColour;
    // Shown part of the progress bar, 0 to 1.
    float progress = 0;

    static AdScreenTexts For(const fps::SimulatedAdSdk::Showing& showing,
                             const AdScreenWords& words = {});
    // The close button's colour when it works and while it waits.
    static constexpr fps::Color kCloseReady{0.86f, 0.24f, 0.2f, 1};
    static constexpr fps::Color kCloseWaiting{0.32f, 0.32f, 0.36f, 1};
    static constexpr fps::Color kBackdrop{0.03f, 0.03f, 0.05f, 1};
};
