/*
 * Runs the ad manager and its controller against a simulated ad SDK and checks when a caller's
 * continuation runs and with what result. AdsScene writes a small build, loads a level holding
 * both components, and steps until the SDK has started and its first loads are over. A test then
 * shows an ad and steps the world until its end has been delivered. The SDK works in its own time,
 * so tests wait with WaitIdle() or StepUntil(), then step a few more frames where a second or late
 * call has to be caught.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Clock.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsManager.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

// A fill rate of 0 makes every load come back empty and 1 makes every load succeed, so no test
// depends on chance. Loads and shows take a millisecond to keep the waits short.
fps::SimulatedAdSettings Ads(float fill, bool watch = true, bool failShow = false) {
    fps::SimulatedAdSettings s;
    s.fillRate = fill;
    s.watchRewarded = watch;
    s.failShow = failShow;
    s.loadSeconds = 0.001;
    s.showSeconds = 0.001;
    return s;
}

class AdsScene {
public:
    // managerFields is a JSON object pasted in as the manager's fields; the default {} keeps its
    // own values.
    explicit AdsScene(fps::SimulatedAdSettings s, const char* managerFields = "{}") : f(s) {
        f.Write("build.json", R"({"scenes": ["MainMenu", "Level"]})");
        f.Write("scenes/MainMenu.json", R"({"objects": []})");
        f.Write("scenes/Level.json", std::string(R"({"objects": [{"name": "Ads", "components": [
            {"type": "AdsManager", "fields": )") +
                                         managerFields + R"(}, {"type": "AdsController"}]}]})");
        // EXPECT rather than ASSERT, since ASSERT returns from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(f.world().LoadScene("Level"));
        f.world().Step();  // before the first frame: the SDK starts and loads
        // Waits for the loads to finish; the step after it lets the main thread take in their
        // results before a test begins.
        f.sdk().WaitIdle();
        f.world().Step();
    }
    // Needs the Level scene to be loaded, as the instance is dereferenced unchecked.
    AdsManager& ads() { return *AdsManager::Instance(); }
    flowtest::FlowFixture f;
};

TEST(AdsManager, WithNothingLoadedTheContinuationsRunBeforeTheCallReturns) {
    AdsScene s(Ads(0));
    ASSERT_FALSE(s.f.sdk().IsLoaded(fps::kAdInterstitial));
    int loadsBefore = s.f.sdk().LoadRequests(fps::kAdInterstitial);
    bool ran = false;
    s.ads().ShowInterstitial([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(s.f.sdk().LoadRequests(fps::kAdInterstitial), loadsBefore);  // auto-loading is on
    // The optional tells a continuation that never ran from one that ran with false.
    std::optional<bool> got;
    EXPECT_FALSE(s.ads().ShowRewardVideo([&](bool w) { got = w; }));
    EXPECT_EQ(got, std::optional<bool>(false));
}

TEST(AdsManager, WithAutomaticLoadingOffAMissRequestsALoad) {
    AdsScene s(Ads(0),
               R"({"_isInterstitialAutoCache": false, "_isRewardedVideoAutoCache": false})");
    // The counts are read after the start-up, so only the requests caused by the two misses are
    // measured. The null continuations also show that a caller may pass none.
    int i = s.f.sdk().LoadRequests(fps::kAdInterstitial);
    int r = s.f.sdk().LoadRequests(fps::kAdRewardedVideo);
    s.ads().ShowInterstitial(nullptr);
    s.ads().ShowRewardVideo(nullptr);
    EXPECT_EQ(s.f.sdk().LoadRequests(fps::kAdInterstitial), i + 1);
    EXPECT_EQ(s.f.sdk().LoadRequests(fps::kAdRewardedVideo), r + 1);
}

TEST(AdsManager, AnInterstitialRunsItsContinuationOnTheMainThreadAfterItCloses) {
    AdsScene s(Ads(1));
    ASSERT_TRUE(s.f.sdk().IsLoaded(fps::kAdInterstitial));
    int runs = 0;
    s.ads().ShowInterstitial([&] { ++runs; });
    EXPECT_EQ(runs, 0);  // not yet: the ad is on screen
    EXPECT_TRUE(s.f.StepUntil([&] { return runs > 0; }));
    // Further frames after the first run would expose a continuation that is called twice.
    s.f.StepSettled(3);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(s.f.log().Contains("[AdsBridge] [Callback] OnInterstitialClosed()"));
}

struct RewardCase {
    const char* name;
    fps::SimulatedAdSettings ads;
    bool expected;
};

class RewardedFlow : public ::testing::TestWithParam<RewardCase> {};

// Here ShowRewardVideo() returns true even when the show later fails: it reports that a video was
// started, and the result comes through the continuation. The vector keeps every call, so a double
// answer shows up as a size of 2.
TEST_P(RewardedFlow, TheContinuationRunsOnceWithWhetherTheVideoWasWatched) {
    AdsScene s(GetParam().ads);
    std::vector<bool> got;
    bool shown = s.ads().ShowRewardVideo([&](bool w) { got.push_back(w); });
    EXPECT_TRUE(shown);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(s.f.StepUntil([&] { return !got.empty(); }));
    s.f.StepSettled(5);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], GetParam().expected);
    EXPECT_FALSE(s.ads().HasPendingReward());
}

INSTANTIATE_TEST_SUITE_P(
    Ads, RewardedFlow,
    ::testing::Values(RewardCase{"Watched", Ads(1, true), true},
                      RewardCase{"Skipped", Ads(1, false), false},
                      // A video that fails to show must not leave the game waiting.
                      RewardCase{"ShowFailed", Ads(1, true, true), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdsManager, AnEndArrivingAfterTheSceneWasUnloadedRunsNothingAndIsLogged) {
    auto settings = Ads(1);
    // Fifty times the usual length, so the ad is still on screen when the scene is replaced.
    settings.showSeconds = 0.05;
    AdsScene s(settings);
    bool ran = false;
    s.ads().ShowInterstitial([&] { ran = true; });
    s.f.world().LoadScene("MainMenu");
    // Lets the ad end after the unload; the steps that follow deliver that end to the main thread,
    // where it is logged and the continuation dropped.
    s.f.sdk().WaitIdle();
    s.f.StepSettled(3);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(s.f.log().Contains("OnInterstitialClosed arrived after its scene was unloaded"));
}

TEST(AdsManager, StartsTheSdkWithItsTypesAndTheDefaultConsent) {
    AdsScene s(Ads(1));
    EXPECT_TRUE(s.f.sdk().IsInitialized(fps::kAdInterstitial));
    EXPECT_TRUE(s.f.sdk().IsInitialized(fps::kAdRewardedVideo));
    // The banner is the control: it shows that the manager asks for its own two types, not for
    // everything the SDK offers.
    EXPECT_FALSE(s.f.sdk().IsInitialized(fps::kAdBanner));
    EXPECT_TRUE(s.f.sdk().CcpaOptedOut());
    EXPECT_FALSE(s.f.sdk().GdprPersonalized());
    auto config = s.f.sdk().Config();
    EXPECT_EQ(config.leftBannerRotation, -110);
    EXPECT_EQ(config.disabledNetworks.at("yandex"), fps::kAdBanner);
    EXPECT_TRUE(s.f.log().Contains("[AdsBridge] [Callback] OnInitializationFinished(errors:[])"));
}

TEST(AdsManager, AConsentFromTheFormIsUsedAtTheNextInitialisation) {
    AdsScene s(Ads(1));
    // Before a form has been loaded, showing it just logs the fact. The order needed is load, let
    // it settle, show, then wait for the answer.
    s.ads().ShowConsentForm();
    EXPECT_TRUE(s.f.log().Contains("[AdsBridge] [ConsentForm] form is null"));
    s.ads().LoadConsentForm();
    s.f.StepSettled(2);
    s.ads().ShowConsentForm();
    EXPECT_TRUE(s.f.StepUntil([&] { return s.ads().HasConsent(); }));
    // The answer is held by the manager until it initialises again, which hands it to the SDK.
    s.ads().Initialize();
    EXPECT_EQ(s.f.sdk().CurrentConsent().status, fps::ConsentStatus::NonPersonalized);
}

TEST(AdsController, ADelayedInterstitialWaitsWhileTheGameIsPaused) {
    AdsScene s(Ads(1));
    auto* controller = s.f.world().FindObjectOfType<AdsController>();
    ASSERT_NE(controller, nullptr);
    controller->ShowInterstitial(0.5f);
    // The delay of 0.5 s runs in game time, so at scale 0 it makes no progress over 120 frames.
    // The scale is shared state and goes back to 1 below, which also lets the delay finish.
    fps::Time::SetTimeScale(0);
    s.f.StepSettled(120);
    EXPECT_FALSE(s.f.log().Contains("OnInterstitialShown"));
    fps::Time::SetTimeScale(1);
    EXPECT_TRUE(s.f.StepUntil([&] { return s.f.log().Contains("OnInterstitialShown"); }, 120));
}

}  // namespace
