/*
 * Computes where the ad screen's parts go, how its picture moves and what it says, keeping no
 * state between calls. The layout is fixed from the top row and the bottom margin inwards, and the
 * video takes what is left. The bands and the spinner depend only on the seconds shown, so equal
 * times give equal pictures.
 */
#include "app/desktop/AdScreenLayout.h"

#include <algorithm>
#include <cmath>

namespace {
// Of the screen height.
constexpr float kMargin = 0.04f;
constexpr float kCloseWidth = 0.22f;
constexpr float kCloseHeight = 0.08f;
constexpr float kGap = 0.02f;
constexpr float kLabelHeight = 0.06f;
constexpr float kProgressHeight = 0.012f;
constexpr float kHintHeight = 0.05f;
// Bands drift this many band widths a second; the spinner turns this many degrees.
constexpr double kBandsPerSecond = 0.75;
constexpr double kDegreesPerSecond = 120.0;

constexpr fps::Color kPalette[AdScreenLayout::kBands] = {
    {0.90f, 0.30f, 0.25f, 1}, {0.95f, 0.65f, 0.20f, 1}, {0.85f, 0.85f, 0.25f, 1},
    {0.30f, 0.75f, 0.35f, 1}, {0.25f, 0.55f, 0.90f, 1}, {0.55f, 0.35f, 0.85f, 1},
};

// Rounds up, so 2.3 seconds reads 3 and 0 appears only at the end. The small subtraction keeps a
// value like 3.0000001 from reading 4, and negative times give 0.
int SecondsShown(double seconds) {
    return static_cast<int>(std::ceil(std::max(0.0, seconds) - 1e-6));
}
}  // namespace

AdScreenLayout AdScreenLayout::For(float width, float height) {
    AdScreenLayout l;
    const float h = height;
    const float m = kMargin * h;
    l.backdrop = {0, 0, width, height};
    l.close = {width - m - kCloseWidth * h, height - m - kCloseHeight * h, kCloseWidth * h,
               kCloseHeight * h};
    l.countdown = {l.close.x - kGap * h - kCloseHeight * h, l.close.y, kCloseHeight * h,
                   kCloseHeight * h};
    l.kindLabel = {m, height - m - kLabelHeight * h, std::max(0.0f, l.countdown.x - 2 * m),
                   kLabelHeight * h};
    // The video keeps 16:9 in the space between the top row and the bar and hint below it.
    const float top = l.close.y - kGap * h;
    // Sums the rows under the video from the screen's lower edge up. At a height of 1080 it is
    // 153.36; the top limit is 928.8, which leaves 775.44 for the video.
    const float bottom = m + kHintHeight * h + kGap * h + kProgressHeight * h + kGap * h;
    const float room = std::max(0.0f, top - bottom);
    // The tighter of width and height decides: at 1920 x 1080 the height allows 1378.56 and the
    // width 1833.6, so the video is 1378.56 wide.
    const float videoWidth = std::min(width - 2 * m, room * 16.0f / 9.0f);
    const float videoHeight = videoWidth * 9.0f / 16.0f;
    l.video = {(width - videoWidth) * 0.5f, bottom + (room - videoHeight) * 0.5f, videoWidth,
               videoHeight};
    // The bar and the hint hang from the video rather than from the margin, so they stay close to
    // it when a narrow screen makes it shorter than its room.
    l.progress = {l.video.x, l.video.y - kGap * h - kProgressHeight * h, l.video.width,
                  kProgressHeight * h};
    l.hint = {l.video.x, l.progress.y - kGap * h - kHintHeight * h, l.video.width, kHintHeight * h};
    const float spin = l.video.height * 0.25f;
    l.spinner = {l.video.x + (l.video.width - spin) * 0.5f,
                 l.video.y + (l.video.height - spin) * 0.5f, spin, spin};
    return l;
}

std::array<AdBand, AdScreenLayout::kBands + 1> AdVideoBands(const fps::UiRect& video,
                                                            double seconds) {
    std::array<AdBand, AdScreenLayout::kBands + 1> bands;
    const float bandWidth = video.width / AdScreenLayout::kBands;
    // At 2 seconds the phase is 1.5: one whole band passed and half of the next. The first
    // rectangle is then cut to half a width at the left edge and the last to half at the right.
    const double phase = std::max(0.0, seconds) * kBandsPerSecond;
    const auto whole = static_cast<long long>(std::floor(phase));
    const auto part = static_cast<float>(phase - static_cast<double>(whole));
    for (int j = 0; j <= AdScreenLayout::kBands; ++j) {
        const float x0 = std::clamp(video.x + (static_cast<float>(j) - 1 + part) * bandWidth,
                                    video.x, video.XMax());
        const float x1 =
            std::clamp(video.x + (static_cast<float>(j) + part) * bandWidth, video.x, video.XMax());
        const long long n = AdScreenLayout::kBands;
        // The remainder of a negative number is negative in C++, hence the second step: j = 0 with
        // one whole band passed gives 5. The last rectangle, j = 6, also gives 5, so the two cut
        // pieces share a colour.
        const auto colour = static_cast<std::size_t>((((j - whole) % n) + n) % n);
        bands[static_cast<std::size_t>(j)] = {{x0, video.y, x1 - x0, video.height},
                                              kPalette[colour]};
    }
    return bands;
}

// One turn takes 3 seconds; 3.5 seconds gives 60 degrees.
float AdSpinnerAngle(double seconds) {
    return static_cast<float>(std::fmod(std::max(0.0, seconds) * kDegreesPerSecond, 360.0));
}

AdScreenTexts AdScreenTexts::For(const fps::SimulatedAdSdk::Showing& showing,
                                 const AdScreenWords& words) {
    AdScreenTexts t;
    const bool rewarded = showing.type == fps::kAdRewardedVideo;
    t.kind = rewarded ? words.rewardedVideo : words.advertisement;
    t.countdown = std::to_string(SecondsShown(showing.secondsLeft));
    if (showing.closeAllowed) {
        t.close = words.close;
    } else {
        t.close = words.closeIn;
        // At least 1, so the button does not count down to 0 while it still refuses to close. A
        // translation without the placeholder is shown unchanged.
        const std::string seconds =
            std::to_string(std::max(1, SecondsShown(showing.secondsUntilClose)));
        if (const std::size_t at = t.close.find("{0}"); at != std::string::npos)
            t.close.replace(at, 3, seconds);
    }
    t.closeColour = showing.closeAllowed ? kCloseReady : kCloseWaiting;
    t.hint = rewarded ? words.hint : "";
    // With 6 of 8 seconds left the progress is 0.25. A total of zero gives a full bar instead of a
    // division by zero.
    t.progress = showing.totalSeconds > 0
                     ? static_cast<float>(
                           std::clamp(1.0 - showing.secondsLeft / showing.totalSeconds, 0.0, 1.0))
                     : 1.0f;
    return t;
}
