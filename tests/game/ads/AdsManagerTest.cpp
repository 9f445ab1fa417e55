/*
 * Checks how the ad manager turns SDK callbacks into continuations, consent handling and log
 * lines, with a simulated SDK behind a small real scene. AdsScene writes the scene files, loads
 * the level and steps the world until the SDK has started and its first loads are over. After that
 * a test calls the manager, lets the SDK finish its work and steps the world, because
 * continuations run on the main thread. The current SDK, the preferences, the time scale and the
 * tracking status are reached through static calls, so some tests set them up early or put them
 * back. A second scene without a manager covers the callers that depend on one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "engine/core/Clock.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Preferences.h"
#include "engine/platform/Application.h"
#include "game/GameTypes.h"
#include "game/ads/AdsController.h"
#include "game/ads/AdsManager.h"
#include "game/flow/MissionResult.h"
#include "game/flow/PauseManager.h"
#include "game/flow/ResultCounter.h"
#include "tests/game/flow/FlowFixture.h"

namespace {

// A fill rate of 0 makes every load miss and 1 makes every load succeed. Loading and showing take
// a thousandth of a second, so the waits in the tests stay short.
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
    // `beforeStart` runs once the fixture is up, before the level loads.
    explicit AdsScene(fps::SimulatedAdSettings s, const char* managerFields = "{}",
                      const std::function<void()>& beforeStart = nullptr)
        : f(s) {
        // This has to come before LoadScene: stored preferences, for example, are read when the
        // level starts, and later writes would be missed.
        if (beforeStart) beforeStart();
        f.Write("build.json", R"({"scenes": ["MainMenu", "Level"]})");
        f.Write("scenes/MainMenu.json", R"({"objects": []})");
        // The manager's fields are pasted in as raw JSON, so the argument must be a complete
        // object such as the default "{}".
        f.Write("scenes/Level.json", std::string(R"({"objects": [{"name": "Ads", "components": [
            {"type": "AdsManager", "fields": )") +
                                         managerFields + R"(}, {"type": "AdsController"}]}]})");
        EXPECT_TRUE(f.world().LoadScene("Level"));
        f.world().Step();  // before the first frame: the SDK starts and loads
        // The SDK works on its own thread; once it is idle, the second step lets the main thread
        // handle what the callbacks left for it.
        f.sdk().WaitIdle();
        f.world().Step();
    }
    // Needs a loaded scene that holds the manager, so it is not used after a test has moved on to
    // the main menu.
    AdsManager& ads() { return *AdsManager::Instance(); }
    flowtest::FlowFixture f;
};

TEST(AdsManager, WithNothingLoadedTheContinuationsRunBeforeTheCallReturns) {
    AdsScene s(Ads(0));
    ASSERT_FALSE(s.f.sdk().IsLoaded(fps::kAdInterstitial));
    // The requests made at start are already counted, so only the difference from here shows what
    // the miss caused.
    int loadsBefore = s.f.sdk().LoadRequests(fps::kAdInterstitial);
    bool ran = false;
    s.ads().ShowInterstitial([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_EQ(s.f.sdk().LoadRequests(fps::kAdInterstitial), loadsBefore);  // auto-loading is on
    // An optional tells a continuation that never ran (no value) from one that ran with false.
    std::optional<bool> got;
    EXPECT_FALSE(s.ads().ShowRewardVideo([&](bool w) { got = w; }));
    EXPECT_EQ(got, std::optional<bool>(false));
}

TEST(AdsManager, WithAutomaticLoadingOffAMissRequestsALoad) {
    AdsScene s(Ads(0),
               R"({"_isInterstitialAutoCache": false, "_isRewardedVideoAutoCache": false})");
    int i = s.f.sdk().LoadRequests(fps::kAdInterstitial);
    int r = s.f.sdk().LoadRequests(fps::kAdRewardedVideo);
    // A null continuation is accepted on a miss. The counts taken above must each rise by exactly
    // one: the manager asks for a load itself when the SDK does not do so automatically.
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
    // Further steps after the first run would expose a continuation that is called a second time.
    s.f.StepSettled(3);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(s.f.log().Contains("[AdsBridge] [Callback] OnInterstitialClosed()"));
}

// One way a rewarded video can end, and the answer the continuation must get for it.
struct RewardCase {
    const char* name;
    fps::SimulatedAdSettings ads;
    bool expected;
};

class RewardedFlow : public ::testing::TestWithParam<RewardCase> {};

TEST_P(RewardedFlow, TheContinuationRunsOnceWithWhetherTheVideoWasWatched) {
    AdsScene s(GetParam().ads);
    // Every call is recorded, so a repeated call shows up as a second entry and not as an
    // overwritten value.
    std::vector<bool> got;
    bool shown = s.ads().ShowRewardVideo([&](bool w) { got.push_back(w); });
    // True even when the show is going to fail: the call only says that a video was started, and
    // the failure comes later through the continuation.
    EXPECT_TRUE(shown);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(s.f.StepUntil([&] { return !got.empty(); }));
    s.f.StepSettled(5);
    ASSERT_EQ(got.size(), 1u);
    // In the ShowFailed case the settings say that the video would be watched, yet the answer is
    // false because it never appeared.
    EXPECT_EQ(got[0], GetParam().expected);
    // Once the answer is delivered, nothing may stay pending.
    EXPECT_FALSE(s.ads().HasPendingReward());
}

// The last argument names each test after its case; GoogleTest accepts only unique names made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Ads, RewardedFlow,
    ::testing::Values(RewardCase{"Watched", Ads(1, true), true},
                      RewardCase{"Skipped", Ads(1, false), false},
                      // A video that fails to show must not leave the game waiting.
                      RewardCase{"ShowFailed", Ads(1, true, true), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AdsManager, AnEndArrivingAfterTheSceneWasUnloadedRunsNothingAndIsLogged) {
    auto settings = Ads(1);
    // Longer than the usual thousandth of a second, so the ad is still open when the scene is
    // replaced below.
    settings.showSeconds = 0.05;
    AdsScene s(settings);
    bool ran = false;
    s.ads().ShowInterstitial([&] { ran = true; });
    s.f.world().LoadScene("MainMenu");
    // The ad closes during this wait, when the manager that started it is already gone; the steps
    // after it give the late end a chance to run.
    s.f.sdk().WaitIdle();
    s.f.StepSettled(3);
    EXPECT_FALSE(ran);
    EXPECT_TRUE(s.f.log().Contains("OnInterstitialClosed arrived after its scene was unloaded"));
}

TEST(AdsManager, StartsTheSdkWithItsTypesAndTheDefaultConsent) {
    AdsScene s(Ads(1));
    EXPECT_TRUE(s.f.sdk().IsInitialized(fps::kAdInterstitial));
    EXPECT_TRUE(s.f.sdk().IsInitialized(fps::kAdRewardedVideo));
    // Initialisation is tracked per type: the manager asks for interstitials and rewarded videos,
    // and banners stay out.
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
    s.ads().ShowConsentForm();
    // Showing a form before one is loaded only writes this line.
    EXPECT_TRUE(s.f.log().Contains("[AdsBridge] [ConsentForm] form is null"));
    s.ads().LoadConsentForm();
    s.f.StepSettled(2);
    s.ads().ShowConsentForm();
    EXPECT_TRUE(s.f.StepUntil([&] { return s.ads().HasConsent(); }));
    // The manager has already initialised the SDK once at start, without this answer. Calling it
    // again is what passes the new consent on.
    s.ads().Initialize();
    EXPECT_EQ(s.f.sdk().CurrentConsent().status, fps::ConsentStatus::NonPersonalized);
}

TEST(AdsManager, TheConsentManagerKeepsItsAnswersInTheStoredPreferences) {
    using Sdk = fps::SimulatedAdSdk;
    // The stored answer is written before the level loads, as if an earlier run had left it;
    // status "3" reads back as Personalized.
    AdsScene s(Ads(1), "{}", [] {
        fps::Preferences& prefs = fps::Preferences::Current();
        prefs.SetString(Sdk::kConsentStatusKey, "3");
        prefs.SetString(Sdk::kConsentZoneKey, "2");
        prefs.SetString(Sdk::kConsentStringKey, "CO-from-last-run");
    });
    // Read at start: the answer of an earlier run is there before any request.
    EXPECT_EQ(s.f.sdk().CurrentConsent().status, fps::ConsentStatus::Personalized);
    EXPECT_EQ(s.f.sdk().CurrentConsent().iabString, "CO-from-last-run");
    s.ads().LoadConsentForm();
    s.f.StepSettled(2);
    s.ads().ShowConsentForm();
    s.f.StepSettled(2);
    // The answer given in the form replaces the stored "3".
    EXPECT_EQ(fps::Preferences::Current().GetString(Sdk::kConsentStatusKey), "1");
}

TEST(AdsManager, AConsentFormCountsAsLoadedOnlyOnceItsLoadSucceeded) {
    struct Case {
        const char* name;
        bool loadFails;
        bool loaded;
    };
    const Case cases[] = {{"load fails", true, false}, {"load succeeds", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = Ads(1);
        settings.failConsentFormLoad = c.loadFails;
        // A new scene for each case, so that neither the log counts nor a loaded form carry over.
        AdsScene s(settings);
        s.ads().LoadConsentForm();
        // Still loading: there is no form to show yet.
        s.ads().ShowConsentForm();
        EXPECT_EQ(s.f.log().Count("[AdsBridge] [ConsentForm] form is null"), 1);
        s.f.StepSettled(3);
        EXPECT_EQ(s.ads().HasLoadedConsentForm(), c.loaded);
        s.ads().ShowConsentForm();
        // The first attempt has already logged one miss. A failed load adds another, making 2
        // misses and 0 show requests; a successful one leaves 1 miss and makes 1 request.
        EXPECT_EQ(s.f.log().Count("[AdsBridge] [ConsentForm] form is null"), c.loaded ? 1 : 2);
        EXPECT_EQ(s.f.sdk().ConsentFormShowRequests(), c.loaded ? 1 : 0);
    }
}

TEST(AdsManager, TheTrackingAuthorizationPrintedIsThePlatformsAnswer) {
    struct Case {
        fps::TrackingAuthorization status;
        const char* line;
    };
    const Case cases[] = {
        {fps::TrackingAuthorization::NotDetermined,
         "[AdsBridge] AuthorizationStatus: not determined"},
        {fps::TrackingAuthorization::Restricted, "[AdsBridge] AuthorizationStatus: restricted"},
        {fps::TrackingAuthorization::Denied, "[AdsBridge] AuthorizationStatus: denied"},
        {fps::TrackingAuthorization::Authorized, "[AdsBridge] AuthorizationStatus: authorized"},
    };
    AdsScene s(Ads(1));
    for (const Case& c : cases) {
        fps::Application::SetTrackingAuthorizationStatus(c.status);
        // The comparison below is with the whole log, so the lines of the start and of the
        // previous case have to go.
        s.f.log().Clear();
        s.ads().PrintAuthorizationStatus();
        EXPECT_EQ(s.f.log().Texts(), std::vector<std::string>{c.line});
    }
    // The status is static and would otherwise stay Authorized for the tests that run later in
    // this process.
    fps::Application::SetTrackingAuthorizationStatus(fps::TrackingAuthorization::NotDetermined);
}

TEST(AdsManager, ShouldShowFormAsksTheConsentManager) {
    struct Case {
        fps::ConsentZone zone;
        bool requested;
        const char* line;
    };
    // The last two rows separate the two conditions: a zone without consent rules needs no form
    // even after a request, and a GDPR zone is not known to need one until the request was made.
    const Case cases[] = {
        {fps::ConsentZone::Ccpa, true, "[AdsBridge] ShouldShowForm: true"},
        {fps::ConsentZone::Gdpr, true, "[AdsBridge] ShouldShowForm: true"},
        {fps::ConsentZone::None, true, "[AdsBridge] ShouldShowForm: false"},
        {fps::ConsentZone::Gdpr, false, "[AdsBridge] ShouldShowForm: false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line + std::string(c.requested ? " after a request" : " unasked"));
        auto settings = Ads(1);
        settings.consentZone = c.zone;
        AdsScene s(settings);
        if (c.requested) {
            s.ads().RequestConsentInfoUpdate();
            s.f.StepSettled(2);
        }
        // Start and request write lines of their own; what remains after this is the answer alone.
        s.f.log().Clear();
        s.ads().ShouldShowForm();
        EXPECT_EQ(s.f.log().Texts(), std::vector<std::string>{c.line});
    }
}

TEST(AdsManager, TheCustomVendorIsRegisteredWithTheConsentManagerOrTheLogSaysItWasNot) {
    AdsScene s(Ads(1));
    s.ads().SetCustomVendor();
    ASSERT_EQ(s.f.sdk().CustomVendors().size(), 1u);
    // Copied from the SDK, so the expected log lines are built from what was really registered.
    const fps::ConsentVendor vendor = s.f.sdk().CustomVendors()[0];
    EXPECT_TRUE(s.f.log().Contains("[AdsBridge] custom vendor registered: " + vendor.name + " (" +
                                   vendor.bundle + ")"));
    // Once consent information has been requested, the same vendor is refused, and the log has to
    // say so.
    s.ads().RequestConsentInfoUpdate();
    s.f.StepSettled(2);
    s.f.log().Clear();
    s.ads().SetCustomVendor();
    EXPECT_TRUE(s.f.log().Contains("[AdsBridge] custom vendor not registered: " + vendor.name));
    EXPECT_FALSE(s.f.log().Contains("custom vendor registered"));
}

// The SDK may be replaced while a scene runs (the application setting its
// own); the next initialisation listens to the new SDK and asks it, not the
// destroyed one, for what the log reports. Its own world: the flow fixture
// keeps the SDK it made.
TEST(AdsManager, AnSdkReplacedSinceTheStartIsListenedToAtTheNextInitialisation) {
    // Scene files name their components by type, so the types must be registered before the level
    // is loaded.
    fps::RegisterCoreTypes();
    RegisterGameTypes();
    auto first = std::make_unique<fps::SimulatedAdSdk>(Ads(1));
    // SetCurrent takes ownership, so a plain pointer is kept for waiting on the SDK. It is valid
    // only until the next SetCurrent.
    fps::SimulatedAdSdk* sdk = first.get();
    fps::AdSdk::SetCurrent(std::move(first));
    auto tw = fps::test::TestWorld::WithTempContent();
    tw->WriteContent("build.json", R"({"scenes": ["MainMenu", "Level"]})");
    tw->WriteContent("scenes/MainMenu.json", R"({"objects": []})");
    tw->WriteContent("scenes/Level.json",
                     R"({"objects": [{"name": "Ads", "components": [{"type": "AdsManager"}]}]})");
    ASSERT_TRUE(tw->world().LoadScene("Level"));
    tw->world().Step();
    sdk->WaitIdle();

    auto settings = Ads(1);
    // A value of its own, so the logged eCPM shows that the new SDK was asked.
    settings.interstitialEcpm = 7.5;
    auto second = std::make_unique<fps::SimulatedAdSdk>(settings);
    sdk = second.get();
    fps::AdSdk::SetCurrent(std::move(second));
    AdsManager::Instance()->Initialize();
    sdk->WaitIdle();
    EXPECT_TRUE(tw->log().Contains("[AdsBridge] predicted eCPM: 7.5"));
    bool ran = false;
    AdsManager::Instance()->ShowInterstitial([&] { ran = true; });
    // Each round lets the SDK finish and then steps the main thread, where the continuation runs.
    // The limit of 60 rounds turns a lost callback into a failure instead of an endless loop.
    for (int i = 0; i < 60 && !ran; ++i) {
        sdk->WaitIdle();
        tw->world().Step();
    }
    EXPECT_TRUE(ran) << "the new SDK's close reached the manager";
    // The SDK is idle before it is removed, and the queue is emptied last, so nothing from this
    // test is left for the next one.
    sdk->WaitIdle();
    fps::AdSdk::SetCurrent(nullptr);
    fps::MainThreadQueue::Drain();
}

// A level whose callers rely on an ad manager that is not there: each says
// so, once per scene, and goes on without an ad.
class WithoutAdsManager {
public:
    explicit WithoutAdsManager() : f(Ads(1)) {
        std::string level = flowtest::kResultLevel;
        const std::string services =
            R"({"name": "Services", "components": [{"type": "AdsManager"}]},)";
        // The text searched for must match the level's JSON exactly. If it is not found, find
        // returns npos and replace throws std::out_of_range, so a changed level cannot slip
        // through with its manager still in place.
        level.replace(level.find(services), services.size(),
                      R"({"name": "Ads", "components": [{"type": "AdsController"}]},)");
        f.Write("build.json", R"({"scenes": ["MainMenu", "Loading", "Level"]})");
        f.Write("scenes/MainMenu.json", R"({"objects": []})");
        f.Write("scenes/Loading.json", R"({"objects": []})");
        f.Write("scenes/Level.json", level);
        Load();
    }
    // Also used to load the level a second time, which counts as a new scene for the warning.
    void Load() {
        EXPECT_TRUE(f.world().LoadScene("Level"));
        f.world().Step();
    }
    // Counts over the whole log, which is not cleared between scenes, so the number adds up across
    // loads.
    int Warnings() {
        int n = 0;
        for (const std::string& t : f.log().Texts(fps::LogLevel::Warning))
            n += t.find("has no AdsManager") != std::string::npos;
        return n;
    }
    template <class T>
    T& Get() {
        T* t = f.world().FindObjectOfType<T>();
        EXPECT_NE(t, nullptr);
        return *t;
    }
    flowtest::FlowFixture f;
};

TEST(AdsManager, EachCallerThatReliesOnTheManagerWarnsWhenTheSceneHasNone) {
    struct Case {
        const char* caller;
        std::function<void(WithoutAdsManager&)> call;
    };
    const Case cases[] = {
        {"PauseManager", [](WithoutAdsManager& w) { w.Get<PauseManager>().OnHome(); }},
        {"ResultCounter", [](WithoutAdsManager& w) { w.Get<ResultCounter>().ClickToClaim(); }},
        {"ResultCounter", [](WithoutAdsManager& w) { w.Get<ResultCounter>().ClickToClaimX2(); }},
        {"MissionResult", [](WithoutAdsManager& w) { w.Get<MissionResult>().ClickToRestart(); }},
        {"AdsController", [](WithoutAdsManager& w) { w.Get<AdsController>().ShowInterstitial(); }},
        {"AdsController", [](WithoutAdsManager& w) { w.Get<AdsController>().ShowRewardVideo(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caller);
        // The warning comes once per scene, so each caller needs a world of its own; in a shared
        // one only the first would warn.
        WithoutAdsManager w;
        c.call(w);
        // Stops the test if there is no warning, because back() on an empty list is undefined.
        ASSERT_EQ(w.Warnings(), 1);
        const std::string line = w.f.log().Texts(fps::LogLevel::Warning).back();
        EXPECT_NE(line.find(c.caller), std::string::npos) << line;
        EXPECT_NE(line.find("'Level'"), std::string::npos) << line;
    }
}

TEST(AdsManager, TheMissingManagerIsReportedOncePerScene) {
    WithoutAdsManager w;
    w.Get<AdsController>().ShowInterstitial();
    w.Get<AdsController>().ShowRewardVideo();
    w.Get<PauseManager>().OnHome();  // the last call of this scene: it loads the main menu
    // Three calls from two different components share one warning, so the limit belongs to the
    // scene and not to the caller.
    EXPECT_EQ(w.Warnings(), 1);
    w.Load();
    w.Get<AdsController>().ShowInterstitial();
    EXPECT_EQ(w.Warnings(), 2) << "the level loaded again is another scene";
}

TEST(AdsController, ADelayedInterstitialWaitsWhileTheGameIsPaused) {
    AdsScene s(Ads(1));
    auto* controller = s.f.world().FindObjectOfType<AdsController>();
    ASSERT_NE(controller, nullptr);
    controller->ShowInterstitial(0.5f);
    // With the time scale at 0 the half second must not run down, however many frames pass. A
    // delay measured in real time could end during these steps and show the ad.
    fps::Time::SetTimeScale(0);
    s.f.StepSettled(120);
    EXPECT_FALSE(s.f.log().Contains("OnInterstitialShown"));
    // Lets the delay go on, and also puts back a static setting that later tests share. The check
    // above is an EXPECT, so this line is reached even if it fails.
    fps::Time::SetTimeScale(1);
    EXPECT_TRUE(s.f.StepUntil([&] { return s.f.log().Contains("OnInterstitialShown"); }, 120));
}

}  // namespace
