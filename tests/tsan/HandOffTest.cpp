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
    auto bridge = std::make_shared<AdsCallbackBridge>();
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
        auto bridge = std::make_shared<AdsCallbackBridge>();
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
    auto bridge = std::make_shared<AdsCallbackBridge>();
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

}  // namespace
