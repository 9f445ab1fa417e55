/*
 * Drives AdsCallbackBridge with a simulated ad SDK and compares what it writes to the captured
 * log. A test fills in the SDK's settings, calls Start to connect SDK and bridge and let the first
 * loads finish, then shows ads or moves the clock. The callbacks come from the SDK's own thread,
 * so the log is read only after WaitIdle. The log, the SDK and the bridge live in the fixture, and
 * its helpers work on them together.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "game/ads/AdsCallbackBridge.h"

namespace {

const std::string kKey(48, 'c');
// The ad types are bit flags, so one int can name several: here it serves both as the types to
// initialise and as the types a network is disabled for.
const int kAllTypes = fps::kAdInterstitial | fps::kAdBanner | fps::kAdRewardedVideo | fps::kAdMrec;

// A bridge listening to its own simulated SDK on a hand-moved clock; the log
// is captured for the whole test.
class BridgeTest : public ::testing::Test {
protected:
    // The bridge becomes the listener before Initialize, so it hears the initialisation and the
    // first loads. The closing Advance covers exactly the load time, so on return those loads have
    // succeeded or failed.
    void Start(fps::SimulatedAdSettings settings, int types = kAllTypes,
               fps::AdSdkConfig config = {}) {
        sdk_ = std::make_unique<fps::SimulatedAdSdk>(settings, fps::AdClock::Manual);
        bridge_ = std::make_shared<AdsCallbackBridge>(*sdk_);
        sdk_->SetListener(bridge_);
        sdk_->Configure(config);
        sdk_->Initialize(kKey, types);
        Advance(settings.loadSeconds);
    }
    void Advance(double seconds) {
        // Moving the clock makes callbacks due; WaitIdle then holds the test until the SDK's
        // thread is done with them.
        sdk_->AdvanceClock(seconds);
        sdk_->WaitIdle();
    }
    void TearDown() override {
        // The pointer is null if Start never ran. Waiting comes first, so no callback is still at
        // work when the queue is drained and the SDK destroyed.
        if (sdk_) sdk_->WaitIdle();
        fps::MainThreadQueue::Drain();
        sdk_.reset();
    }
    // The lines after `first` (excluded), up to `count` of them.
    std::vector<std::string> After(const std::string& first, std::size_t count) const {
        std::vector<std::string> texts = log_.Texts();
        auto at = std::find(texts.begin(), texts.end(), first);
        // A missing line comes back as text, so the failed comparison names it instead of showing
        // an empty list.
        if (at == texts.end()) return {"(no line \"" + first + "\")"};
        ++at;
        // The count is cut to what is left: asking for 11 lines when 4 follow returns 4, and the
        // comparison fails without reading past the end.
        auto end = at + static_cast<std::ptrdiff_t>(std::min<std::size_t>(
                            count, static_cast<std::size_t>(texts.end() - at)));
        return {at, end};
    }

    // Declared first, so it captures before the SDK and the bridge exist and is destroyed after
    // them.
    fps::LogCapture log_;
    std::unique_ptr<fps::SimulatedAdSdk> sdk_;
    std::shared_ptr<AdsCallbackBridge> bridge_;
};

fps::SimulatedAdSettings Quick() {
    fps::SimulatedAdSettings s;
    s.loadSeconds = 1;
    // The tests never move the clock this far, so an ad that is shown stays open.
    s.showSeconds = 100;
    return s;
}

TEST_F(BridgeTest, AfterInitialisationTheSdksStateIsLoggedWithItsVersion) {
    auto settings = Quick();
    settings.userId = "player-7";
    settings.segmentId = 12;
    settings.rewardAmount = 25;
    settings.rewardName = "coins";
    fps::AdSdkConfig config;
    config.smartBanners = true;
    // Disabled for all types, this network is missing from all four lists below; the next one is
    // disabled for banners only and is missing from that list alone.
    config.disabledNetworks["vungle"] = kAllTypes;
    config.disabledNetworks["yandex"] = fps::kAdBanner;
    Start(settings, fps::kAdInterstitial | fps::kAdRewardedVideo, config);
    const std::vector<std::string> expected = {
        "[AdsBridge] SDK version: simulated-1.0",
        "[AdsBridge] banner auto-cache: true, initialized: false",
        "[AdsBridge] smart banners: true",
        "[AdsBridge] user id: player-7",
        "[AdsBridge] segment id: 12",
        "[AdsBridge] reward: 25 coins",
        "[AdsBridge] native SDK version: simulated-native-1.0",
        "[AdsBridge] interstitial networks: admob, applovin, mintegral, unity_ads, yandex",
        "[AdsBridge] banner networks: admob, applovin, mintegral, unity_ads",
        "[AdsBridge] rewarded video networks: admob, applovin, mintegral, unity_ads, yandex",
        "[AdsBridge] medium rectangle networks: admob, applovin, mintegral, unity_ads, yandex",
    };
    EXPECT_EQ(After("[AdsBridge] [Callback] OnInitializationFinished(errors:[])", expected.size()),
              expected);
}

TEST_F(BridgeTest, ALoadedAdLogsThePredictedEcpmTheSdkReports) {
    struct Case {
        const char* loaded;
        const char* ecpm;
    };
    auto settings = Quick();
    // Four different values, so asking the SDK about the wrong type would log a number that does
    // not match.
    settings.interstitialEcpm = 3.25;
    settings.bannerEcpm = 0.5;
    settings.rewardedEcpm = 11;
    settings.mrecEcpm = 1.75;
    Start(settings);
    const Case cases[] = {
        {"[AdsBridge] [Callback] OnInterstitialLoaded(isPrecache:false)",
         "[AdsBridge] predicted eCPM: 3.25"},
        {"[AdsBridge] [Callback] OnBannerLoaded(height:50, isPrecache:false)",
         "[AdsBridge] predicted eCPM: 0.5"},
        {"[AdsBridge] [Callback] OnRewardedVideoLoaded(isPrecache:false)",
         "[AdsBridge] predicted eCPM: 11"},
        {"[AdsBridge] [Callback] OnMrecLoaded(isPrecache:false)",
         "[AdsBridge] predicted eCPM: 1.75"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(After(c.loaded, 1), std::vector<std::string>{c.ecpm});
}

// Every view callback logs its handler's line, driven by the SDK's thread.
TEST_F(BridgeTest, BannerAndMediumRectangleCallbacksAreLogged) {
    struct Case {
        const char* name;
        bool fill;
        bool failShow;
        bool click;
        bool waitForExpiry;
        std::vector<const char*> lines;
    };
    const Case cases[] = {
        {"shown and clicked",
         true,
         false,
         true,
         false,
         {"OnBannerShown()", "OnBannerClicked()", "OnMrecShown()", "OnMrecClicked()"}},
        {"show failed", true, true, false, false, {"OnBannerShowFailed()", "OnMrecShowFailed()"}},
        {"no fill", false, false, false, false, {"OnBannerFailedToLoad()", "OnMrecFailedToLoad()"}},
        {"expired", true, false, false, true, {"OnBannerExpired()", "OnMrecExpired()"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log outlives the SDK and bridge of one case, so it is cleared to make the counts
        // below belong to this case alone.
        log_.Clear();
        auto settings = Quick();
        settings.fillRate = c.fill ? 1.0f : 0.0f;
        settings.failShow = c.failShow;
        settings.clickShown = c.click;
        if (c.waitForExpiry) settings.expireSeconds = 30;
        Start(settings, fps::kAdBanner | fps::kAdMrec);
        if (c.waitForExpiry) {
            // Start has already spent 1 second loading, so the clock reaches 31: 30 seconds after
            // the load, with nothing shown.
            Advance(30);
        } else {
            sdk_->ShowBanner(fps::BannerPosition::Bottom, "default");
            sdk_->Show(fps::kAdMrec, "default");
            sdk_->WaitIdle();
        }
        for (const char* line : c.lines)
            EXPECT_EQ(log_.Count(std::string("[AdsBridge] [Callback] ") + line), 1) << line;
    }
}

TEST_F(BridgeTest, TheRevenueOfAShownAdIsLoggedAsJson) {
    auto settings = Quick();
    settings.interstitialEcpm = 6;
    Start(settings, fps::kAdInterstitial);
    // The clock is not moved after this call, so the revenue has to be reported while the ad is
    // still open.
    ASSERT_TRUE(sdk_->Show(fps::kAdInterstitial, "default"));
    sdk_->WaitIdle();
    const std::string prefix = "[AdsBridge] [Callback] OnAdRevenueReceived(";
    std::vector<std::string> lines;
    for (const std::string& t : log_.Texts())
        if (t.starts_with(prefix)) lines.push_back(t.substr(prefix.size()));
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_TRUE(lines[0].ends_with(")"));
    // What follows the prefix is the JSON and the callback's closing parenthesis, which has to go
    // before parsing.
    lines[0].pop_back();
    const nlohmann::json record = nlohmann::json::parse(lines[0]);
    EXPECT_EQ(record["adType"], "interstitial");
    EXPECT_EQ(record["networkName"], "admob");
    EXPECT_EQ(record["placement"], "default");
    EXPECT_EQ(record["currency"], "USD");
    // eCPM is the revenue of a thousand impressions, so one impression at 6 earns 6 / 1000 =
    // 0.006.
    EXPECT_DOUBLE_EQ(record["revenue"].get<double>(), 0.006);
}

}  // namespace
