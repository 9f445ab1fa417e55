#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "game/ads/AdsCallbackBridge.h"

namespace {

const std::string kKey(48, 'b');

fps::SimulatedAdSettings Fast(bool watch) {
    fps::SimulatedAdSettings s;
    s.loadSeconds = 0;
    s.showSeconds = 0;
    s.watchRewarded = watch;
    return s;
}

// Shows ads back to back while the main thread drains the queue; every end
// must reach the target on the main thread, once per show.
TEST(AdsHandOff, EveryEndReachesTheMainThreadOncePerShow) {
    fps::LogCapture quiet;
    fps::SimulatedAdSdk sdk(Fast(true));
    auto bridge = std::make_shared<AdsCallbackBridge>(sdk);
    const auto mainId = std::this_thread::get_id();
    int interstitialEnds = 0, rewardEnds = 0;
    bool offThread = false;
    bridge->SetTarget([&](AdOutcome o, bool) {
        offThread |= std::this_thread::get_id() != mainId;
        if (o == AdOutcome::InterstitialClosed) ++interstitialEnds;
        if (o == AdOutcome::RewardedFinished) ++rewardEnds;
    });
    sdk.SetListener(bridge);
    sdk.Initialize(kKey, fps::kAdInterstitial | fps::kAdRewardedVideo);
    int shownI = 0, shownR = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((shownI < 50 || shownR < 50) && std::chrono::steady_clock::now() < giveUp) {
        if (shownI < 50 && sdk.CanShow(fps::kAdInterstitial, "default") &&
            sdk.Show(fps::kAdInterstitial, "default"))
            ++shownI;
        if (shownR < 50 && sdk.CanShow(fps::kAdRewardedVideo, "default") &&
            sdk.Show(fps::kAdRewardedVideo, "default"))
            ++shownR;
        fps::MainThreadQueue::Drain();
        std::this_thread::yield();
    }
    sdk.WaitIdle();
    fps::MainThreadQueue::Drain();
    EXPECT_EQ(shownI, 50);
    EXPECT_EQ(shownR, 50);
    EXPECT_EQ(interstitialEnds, shownI);
    EXPECT_EQ(rewardEnds, shownR);
    EXPECT_FALSE(offThread);
}

// The listener is swapped and the target cleared while callbacks are in
// flight, as a scene unload does; nothing may run on a cleared target.
TEST(AdsHandOff, SwappingListenersWhileCallbacksAreInFlightIsSafe) {
    fps::LogCapture quiet;
    fps::SimulatedAdSdk sdk(Fast(false));
    std::atomic<int> delivered{0};
    for (int scene = 0; scene < 50; ++scene) {
        auto bridge = std::make_shared<AdsCallbackBridge>(sdk);
        bridge->SetTarget([&](AdOutcome, bool) { ++delivered; });
        sdk.SetListener(bridge);
        sdk.Initialize(kKey, fps::kAdInterstitial | fps::kAdRewardedVideo);
        if (scene % 2 == 0) sdk.WaitIdle();  // half the scenes show loaded ads
        for (int i = 0; i < 5; ++i) {
            sdk.Show(fps::kAdInterstitial, "default");
            sdk.Show(fps::kAdRewardedVideo, "default");
            fps::MainThreadQueue::Drain();
        }
        if (scene % 2 == 0) {  // and those scenes see their ads end
            sdk.WaitIdle();
            fps::MainThreadQueue::Drain();
        }
        bridge->ClearTarget();
    }
    sdk.WaitIdle();
    int before = delivered.load();
    fps::MainThreadQueue::Drain();
    EXPECT_EQ(delivered.load(), before);  // only cleared targets were left
    EXPECT_GT(before, 0);
}

// The front end reads the show state every frame while the SDK's thread ends
// shows and the player's close button ends others; every snapshot must hold
// together, and every show still ends once.
TEST(AdsHandOff, TheShowStateReadsWholeWhileShowsEndOnTheSdkThread) {
    fps::LogCapture quiet;
    fps::SimulatedAdSettings s = Fast(true);
    s.showSeconds = 0.002;
    s.rewardedShowSeconds = 0.003;
    s.interstitialCloseDelaySeconds = 0.001;
    fps::SimulatedAdSdk sdk(s);
    auto bridge = std::make_shared<AdsCallbackBridge>(sdk);
    int ends = 0;
    bridge->SetTarget([&](AdOutcome o, bool) {
        if (o == AdOutcome::InterstitialClosed || o == AdOutcome::RewardedClosed) ++ends;
    });
    sdk.SetListener(bridge);
    sdk.Initialize(kKey, fps::kAdInterstitial | fps::kAdRewardedVideo);

    std::atomic<bool> done{false};
    std::atomic<int> torn{0}, seen{0};
    std::thread reader([&] {
        while (!done.load()) {
            const fps::SimulatedAdSdk::Showing v = sdk.CurrentlyShowing();
            if (!v.active) continue;
            ++seen;
            const bool rewarded = v.type == fps::kAdRewardedVideo;
            if (v.secondsLeft > v.totalSeconds || v.closeAllowed != (v.secondsUntilClose <= 0) ||
                (rewarded && !v.closeAllowed))
                ++torn;
        }
    });
    int shown = 0, closed = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (shown < 60 && std::chrono::steady_clock::now() < giveUp) {
        const fps::AdType type = shown % 2 ? fps::kAdRewardedVideo : fps::kAdInterstitial;
        if (sdk.CanShow(type, "default") && sdk.Show(type, "default")) {
            ++shown;
            // Every third show the player closes as soon as the button works.
            if (shown % 3 == 0)
                while (sdk.CurrentlyShowing().active)
                    if (sdk.CloseShowing()) ++closed;
        }
        fps::MainThreadQueue::Drain();
        std::this_thread::yield();
    }
    sdk.WaitIdle();
    done = true;
    reader.join();
    fps::MainThreadQueue::Drain();
    EXPECT_EQ(shown, 60);
    EXPECT_EQ(ends, shown);
    EXPECT_LE(closed, shown / 3);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_GT(seen.load(), 0);
}

// Views, revenue, clicks and the consent form's load all answer from the
// SDK's thread, where the bridge also asks the SDK for the eCPM and its
// state, while the main thread reconfigures the SDK, shows views and drains
// the queue; the form's results reach the main thread once per load.
TEST(AdsHandOff, ViewRevenueAndConsentFormCallbacksCrossFromTheSdkThread) {
    fps::LogCapture log;
    fps::SimulatedAdSettings s = Fast(true);
    s.clickShown = true;
    fps::SimulatedAdSdk sdk(s);
    auto bridge = std::make_shared<AdsCallbackBridge>(sdk);
    const auto mainId = std::this_thread::get_id();
    int formResults = 0, formsLoaded = 0;
    bool offThread = false;
    bridge->SetConsentFormTarget([&](bool loaded) {
        offThread |= std::this_thread::get_id() != mainId;
        ++formResults;
        formsLoaded += loaded;
    });
    sdk.SetListener(bridge);
    const int views = fps::kAdBanner | fps::kAdMrec;
    int viewShows = 0, formLoads = 0;
    for (int round = 0; round < 60; ++round) {
        fps::AdSdkConfig config;
        config.smartBanners = round % 2 == 0;
        config.disabledNetworks["yandex"] = round % 3 == 0 ? fps::kAdBanner : 0;
        sdk.Configure(config);
        s.failShow = round % 4 == 3;
        s.failConsentFormLoad = round % 2 == 1;
        s.mrecEcpm = 1 + round;
        sdk.SetSettings(s);
        sdk.Initialize(kKey, views);
        sdk.LoadConsentForm();
        ++formLoads;
        for (int i = 0; i < 3; ++i) {
            viewShows += sdk.ShowBanner(fps::BannerPosition::Bottom, "default");
            viewShows += sdk.Show(fps::kAdMrec, "default");
            if (i == 1) sdk.Destroy(fps::kAdBanner);
            fps::MainThreadQueue::Drain();
            std::this_thread::yield();
        }
        if (round % 2 == 0) sdk.WaitIdle();  // half the rounds find their views loaded
    }
    sdk.WaitIdle();
    fps::MainThreadQueue::Drain();
    EXPECT_EQ(formResults, formLoads);
    EXPECT_EQ(formsLoaded, formLoads / 2);
    EXPECT_FALSE(offThread);
    EXPECT_GT(viewShows, 0);
    const int ends = log.Count("[AdsBridge] [Callback] OnBannerShown()") +
                     log.Count("[AdsBridge] [Callback] OnMrecShown()") +
                     log.Count("[AdsBridge] [Callback] OnBannerShowFailed()") +
                     log.Count("[AdsBridge] [Callback] OnMrecShowFailed()");
    EXPECT_EQ(ends, viewShows);
    EXPECT_EQ(log.Count("[AdsBridge] [Callback] OnBannerClicked()") +
                  log.Count("[AdsBridge] [Callback] OnMrecClicked()"),
              log.Count("[AdsBridge] [Callback] OnAdRevenueReceived("));
    EXPECT_EQ(log.Count("[AdsBridge] SDK version: "), 60);
}

// Ads expire and load again on the SDK's thread while the main thread moves
// the clock and shows what happens to be loaded.
TEST(AdsHandOff, ExpiriesAndReloadsRaceTheMainThreadsShows) {
    fps::LogCapture log;
    fps::SimulatedAdSettings s;
    s.loadSeconds = 0.5;
    s.showSeconds = 0.25;
    s.expireSeconds = 1;
    fps::SimulatedAdSdk sdk(s, fps::AdClock::Manual);
    auto bridge = std::make_shared<AdsCallbackBridge>(sdk);
    int ends = 0;
    bridge->SetTarget([&](AdOutcome o, bool) {
        if (o == AdOutcome::InterstitialClosed || o == AdOutcome::RewardedClosed) ++ends;
    });
    sdk.SetListener(bridge);
    sdk.Initialize(kKey,
                   fps::kAdInterstitial | fps::kAdBanner | fps::kAdRewardedVideo | fps::kAdMrec);
    int shows = 0;
    for (int step = 0; step < 400; ++step) {
        sdk.AdvanceClock(0.125);
        // Every other step the SDK catches up; on the others it races the shows.
        if (step % 2 == 0) sdk.WaitIdle();
        if (step % 7 == 0 && sdk.CanShow(fps::kAdInterstitial, "default"))
            shows += sdk.Show(fps::kAdInterstitial, "default");
        if (step % 11 == 0 && sdk.CanShow(fps::kAdRewardedVideo, "default"))
            shows += sdk.Show(fps::kAdRewardedVideo, "default");
        fps::MainThreadQueue::Drain();
    }
    sdk.AdvanceClock(1);
    sdk.WaitIdle();
    fps::MainThreadQueue::Drain();
    EXPECT_GT(shows, 0);
    EXPECT_EQ(ends, shows);
    EXPECT_GT(log.Count("[AdsBridge] [Callback] OnMrecExpired()"), 0);
    EXPECT_GT(log.Count("[AdsBridge] [Callback] OnBannerExpired()"), 0);
}

}  // namespace
