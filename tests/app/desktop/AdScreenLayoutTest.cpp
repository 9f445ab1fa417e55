#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/desktop/AdScreenLayout.h"

namespace {

// The slack of a thousandth lets a part that touches the outer edge pass despite rounding.
bool Inside(const fps::UiRect& inner, const fps::UiRect& outer) {
    return inner.x >= outer.x - 1e-3f && inner.y >= outer.y - 1e-3f &&
           inner.XMax() <= outer.XMax() + 1e-3f && inner.YMax() <= outer.YMax() + 1e-3f;
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: one ending at
// x 100 and one starting there are clear of each other.
bool Overlap(const fps::UiRect& a, const fps::UiRect& b) {
    return a.x < b.XMax() && b.x < a.XMax() && a.y < b.YMax() && b.y < a.YMax();
}

fps::Vector2 Centre(const fps::UiRect& r) {
    return {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
}

struct ScreenCase {
    const char* name;
    float width, height;
};

class AdScreenLayoutTest : public ::testing::TestWithParam<ScreenCase> {};

// Holds the layout to relations between its parts instead of fixed coordinates, so the same checks
// serve each screen shape.
TEST_P(AdScreenLayoutTest, EveryPartFitsTheScreenWithoutCoveringAnother) {
    const ScreenCase& c = GetParam();
    const AdScreenLayout l = AdScreenLayout::For(c.width, c.height);
    const fps::UiRect screen{0, 0, c.width, c.height};
    EXPECT_EQ(l.backdrop, screen);
    const fps::UiRect parts[] = {l.video,    l.kindLabel, l.countdown, l.close,
                                 l.progress, l.hint,      l.spinner};
    // A part squeezed to nothing would pass the fit and overlap checks, so its size is checked
    // first.
    for (const fps::UiRect& r : parts) {
        EXPECT_GT(r.width, 0);
        EXPECT_GT(r.height, 0);
        EXPECT_TRUE(Inside(r, screen)) << r.x << "," << r.y << " " << r.width << "x" << r.height;
    }
    // The close button sits in the top-right corner, above the video, clear
    // of the countdown and the label beside it.
    EXPECT_GT(l.close.x, c.width * 0.5f);
    // With y growing upwards, the top quarter of a 1080 high screen begins at 810.
    EXPECT_GT(l.close.y, c.height * 0.75f);
    // The spinner is left out because it lies inside the video, which is checked further down.
    for (const fps::UiRect& other : {l.video, l.countdown, l.kindLabel, l.progress, l.hint})
        EXPECT_FALSE(Overlap(l.close, other));
    EXPECT_FALSE(Overlap(l.countdown, l.video));
    EXPECT_FALSE(Overlap(l.kindLabel, l.countdown));
    EXPECT_FALSE(Overlap(l.progress, l.video));
    EXPECT_FALSE(Overlap(l.hint, l.progress));
    // The video keeps 16:9, centred across, and the spinner stays in its middle.
    EXPECT_NEAR(l.video.width / l.video.height, 16.0f / 9.0f, 1e-3f);
    EXPECT_NEAR(Centre(l.video).x, c.width * 0.5f, 0.5f);
    EXPECT_TRUE(Inside(l.spinner, l.video));
    EXPECT_NEAR(Centre(l.spinner).x, Centre(l.video).x, 0.5f);
    EXPECT_NEAR(Centre(l.spinner).y, Centre(l.video).y, 0.5f);
    // A button a finger can hit: at least 5 % of the screen's height.
    EXPECT_GE(l.close.height, c.height * 0.05f);
}

// The height stays 1080 while the width runs from 608 to 2520, so only the proportions vary. The
// names become part of the test names, where gtest takes letters and digits but no spaces.
INSTANTIATE_TEST_SUITE_P(Screens, AdScreenLayoutTest,
                         ::testing::Values(ScreenCase{"Wide", 1920, 1080},
                                           ScreenCase{"Square", 1440, 1080},
                                           ScreenCase{"UltraWide", 2520, 1080},
                                           ScreenCase{"Portrait", 608, 1080}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AdScreenLayout, OnlyPointsOnTheCloseButtonHitIt) {
    const AdScreenLayout l = AdScreenLayout::For(1920, 1080);
    const fps::UiRect& b = l.close;
    struct Point {
        const char* where;
        fps::Vector2 p;
        bool hits;
    };
    // The lower-left corner itself counts as a hit. At the opposite corner the point lies half a
    // unit inside, so the exact upper and right edges are left open.
    const Point points[] = {
        {"centre", Centre(b), true},
        {"lower-left corner", {b.x, b.y}, true},
        {"just inside the top-right", {b.XMax() - 0.5f, b.YMax() - 0.5f}, true},
        {"left of it", {b.x - 1, Centre(b).y}, false},
        {"right of it", {b.XMax() + 1, Centre(b).y}, false},
        {"above it", {Centre(b).x, b.YMax() + 1}, false},
        {"below it", {Centre(b).x, b.y - 1}, false},
        {"on the countdown", Centre(l.countdown), false},
        {"on the video", Centre(l.video), false},
    };
    for (const Point& pt : points)
        EXPECT_EQ(l.HitsClose(pt.p), pt.hits) << pt.where;
}

// Walks the bands from left to right, each having to start where the one before ended. Starting at
// the video's left edge and finishing at its right one, they leave neither gap nor overlap.
TEST(AdScreenLayout, TheBandsTileTheVideoAndDriftWithTime) {
    const AdScreenLayout l = AdScreenLayout::For(1920, 1080);
    const fps::UiRect& v = l.video;
    for (double t : {0.0, 0.3, 1.0, 2.7, 40.1}) {
        SCOPED_TRACE("at " + std::to_string(t) + " s");
        const auto bands = AdVideoBands(v, t);
        float x = v.x;
        for (const AdBand& b : bands) {
            EXPECT_NEAR(b.rect.x, x, 1e-2f);
            // A width of zero is allowed, as a band may be just entering or leaving at an edge.
            EXPECT_GE(b.rect.width, 0);
            EXPECT_EQ(b.rect.y, v.y);
            EXPECT_EQ(b.rect.height, v.height);
            x = b.rect.XMax();
        }
        EXPECT_NEAR(x, v.XMax(), 1e-2f);
    }
    // The colour under one point changes as the bands move past it, and a
    // band's colour comes back once the pattern has gone round.
    auto colourAt = [&](double t, float px) {
        // The right edge is excluded, so a point on a shared border belongs to the band on its
        // right and an empty band never matches.
        for (const AdBand& b : AdVideoBands(v, t))
            if (px >= b.rect.x && px < b.rect.XMax()) return b.colour;
        return fps::Color{0, 0, 0, 0};
    };
    const float px = v.x + v.width * 0.5f;
    EXPECT_NE(colourAt(0, px), colourAt(1.5, px));
    // Dividing the number of bands by bands per second gives the seconds for one full round. At
    // 0.75 a second, 6 bands would take 8 seconds. The 1.5 seconds above move the pattern 1.125
    // bands, enough to put another band under the point.
    const double round = AdScreenLayout::kBands / 0.75;
    EXPECT_EQ(colourAt(0.2, px), colourAt(0.2 + round, px));
    EXPECT_NE(AdSpinnerAngle(0), AdSpinnerAngle(0.5));
    // The angle wraps instead of growing with time, so it is still below a full turn after 100
    // seconds.
    EXPECT_GE(AdSpinnerAngle(100), 0);
    EXPECT_LT(AdSpinnerAngle(100), 360);
}

TEST(AdScreenTexts, TheWordsFollowTheShowState) {
    using Showing = fps::SimulatedAdSdk::Showing;
    struct Case {
        const char* name;
        Showing showing;
        std::string kind, countdown, close;
        bool closeReady;
        float progress;
    };
    // Seconds are rounded up, so a count reaches 0 only at the very end: 5.5 left reads 6, and
    // 0.05 until closing reads 1. Progress is the part already played: with 5.5 of 8 seconds left
    // it is 2.5 / 8, or 0.3125.
    const Case cases[] = {
        {"rewarded just begun",
         {fps::kAdRewardedVideo, true, 8, 8, true, 0},
         "Rewarded video",
         "8",
         "Close",
         true,
         0},
        {"rewarded part-way: the seconds round up",
         {fps::kAdRewardedVideo, true, 5.5, 8, true, 0},
         "Rewarded video",
         "6",
         "Close",
         true,
         2.5f / 8},
        {"interstitial waiting for its close",
         {fps::kAdInterstitial, true, 4.2, 5, false, 2.2},
         "Advertisement",
         "5",
         "Close in 3",
         false,
         0.8f / 5},
        {"interstitial almost closable",
         {fps::kAdInterstitial, true, 2.05, 5, false, 0.05},
         "Advertisement",
         "3",
         "Close in 1",
         false,
         2.95f / 5},
        {"interstitial closable",
         {fps::kAdInterstitial, true, 1, 5, true, 0},
         "Advertisement",
         "1",
         "Close",
         true,
         0.8f},
        {"at its end",
         {fps::kAdInterstitial, true, 0, 5, true, 0},
         "Advertisement",
         "0",
         "Close",
         true,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AdScreenTexts t = AdScreenTexts::For(c.showing);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.countdown, c.countdown);
        EXPECT_EQ(t.close, c.close);
        // The colour tells the viewer the same as the wording: one for a button that works,
        // another while it still counts down.
        EXPECT_EQ(t.closeColour,
                  c.closeReady ? AdScreenTexts::kCloseReady : AdScreenTexts::kCloseWaiting);
        EXPECT_NEAR(t.progress, c.progress, 1e-5f);
        EXPECT_EQ(t.hint, "");  // no reward was offered
    }
}

// The words come in the player's language; the hint shows only on a
// rewarded video that offers a reward.
TEST(AdScreenTexts, TheWordsAreTheOnesGivenAndTheHintOnlyForAReward) {
    using Showing = fps::SimulatedAdSdk::Showing;
    // The {0} marks where the rounded-up seconds go, so 2.2 seconds until closing gives "Schließen
    // in 3".
    AdScreenWords german{"Video mit Belohnung", "Werbung", "Schließen", "Schließen in {0}",
                         "Bis zum Ende ansehen"};
    const Showing rewarded{fps::kAdRewardedVideo, true, 8, 8, true, 0};
    const Showing waiting{fps::kAdInterstitial, true, 4.2, 5, false, 2.2};
    AdScreenTexts t = AdScreenTexts::For(rewarded, german);
    EXPECT_EQ(t.kind, "Video mit Belohnung");
    EXPECT_EQ(t.close, "Schließen");
    EXPECT_EQ(t.hint, "Bis zum Ende ansehen");
    t = AdScreenTexts::For(waiting, german);
    EXPECT_EQ(t.kind, "Werbung");
    EXPECT_EQ(t.close, "Schließen in 3");
    // The words still hold a hint here, so it is the kind of ad that keeps it off the screen.
    EXPECT_EQ(t.hint, "");
    // The number now comes first, which shows that it is put in place of the mark and not added at
    // the end.
    german.closeIn = "{0} sn sonra kapat";
    EXPECT_EQ(AdScreenTexts::For(waiting, german).close, "3 sn sonra kapat");
}

}  // namespace
