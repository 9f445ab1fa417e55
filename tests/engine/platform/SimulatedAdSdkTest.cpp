#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AnalyticsSink.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "tests/harness/TestWorld.h"

namespace {

// Records the callbacks and the thread they came from.
class Recorder : public fps::AdListener {
public:
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    bool AllOffThread(std::thread::id main) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto id : threads)
            if (id == main) return false;
        return !threads.empty();
    }
    void OnInitializationFinished(const std::vector<std::string>& errors) override {
        Add(errors.empty() ? "init" : "init:" + errors[0]);
    }
    void OnInterstitialLoaded(bool) override { Add("i.loaded"); }
    void OnInterstitialFailedToLoad() override { Add("i.nofill"); }
    void OnInterstitialShown() override { Add("i.shown"); }
    void OnInterstitialShowFailed() override { Add("i.showfailed"); }
    void OnInterstitialClosed() override { Add("i.closed"); }
    void OnRewardedVideoLoaded(bool) override { Add("r.loaded"); }
    void OnRewardedVideoFailedToLoad() override { Add("r.nofill"); }
    void OnRewardedVideoShown() override { Add("r.shown"); }
    void OnRewardedVideoShowFailed() override { Add("r.showfailed"); }
    void OnRewardedVideoFinished(double, const std::string&) override { Add("r.finished"); }
    void OnRewardedVideoClosed(bool finished) override {
        Add(finished ? "r.closed:true" : "r.closed:false");
    }
    void OnConsentInfoUpdated(const fps::Consent&) override { Add("consent"); }
    void OnFailedToUpdateConsentInfo(const std::string&, int) override { Add("consent.failed"); }

private:
    void Add(std::string e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
};

const std::string kKey(48, 'a');

struct SdkCase {
    const char* name;
    fps::SimulatedAdSettings settings;
    std::vector<std::string> expected;  // after init, one load and one show of a rewarded video
    bool shows;
};

class SimulatedAdSdkTest : public ::testing::TestWithParam<SdkCase> {};

TEST_P(SimulatedAdSdkTest, RewardedVideoAnswersFromItsOwnThread) {
    const SdkCase& c = GetParam();
    fps::SimulatedAdSdk sdk(c.settings);
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    sdk.SetAutoCache(fps::kAdInterstitial, false);
    sdk.Initialize(kKey, fps::kAdRewardedVideo);
    sdk.WaitIdle();
    EXPECT_EQ(sdk.Show(fps::kAdRewardedVideo, "default"), c.shows);
    sdk.WaitIdle();
    std::vector<std::string> got = rec->Events();
    // Automatic loading asks for the next video after a show; leave those out.
    got.resize(std::min(got.size(), c.expected.size()));
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(rec->AllOffThread(std::this_thread::get_id()));
}

fps::SimulatedAdSettings With(float fill, bool watch, bool failShow) {
    fps::SimulatedAdSettings s;
    s.fillRate = fill;
    s.watchRewarded = watch;
    s.failShow = failShow;
    s.showSeconds = 0.001;
    s.loadSeconds = 0.001;
    return s;
}

INSTANTIATE_TEST_SUITE_P(
    Flows, SimulatedAdSdkTest,
    ::testing::Values(
        SdkCase{"Watched",
                With(1, true, false),
                {"init", "r.loaded", "r.shown", "r.finished", "r.closed:true"},
                true},
        SdkCase{"Skipped",
                With(1, false, false),
                {"init", "r.loaded", "r.shown", "r.closed:false"},
                true},
        SdkCase{"NoFill", With(0, true, false), {"init", "r.nofill"}, false},
        SdkCase{"ShowFails", With(1, true, true), {"init", "r.loaded", "r.showfailed"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimulatedAdSdk, AnAdIsShownOnceAndTheCloseButtonEndsItUnfinished) {
    auto s = With(1, true, false);
    s.showSeconds = 30;
    fps::SimulatedAdSdk sdk(s);
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    sdk.SetAutoCache(fps::kAdRewardedVideo, false);
    sdk.Initialize(kKey, fps::kAdRewardedVideo);
    sdk.WaitIdle();
    sdk.Cache(fps::kAdRewardedVideo);
    sdk.WaitIdle();
    ASSERT_TRUE(sdk.Show(fps::kAdRewardedVideo, "default"));
    EXPECT_FALSE(sdk.Show(fps::kAdRewardedVideo, "default"));  // nothing left loaded
    ASSERT_TRUE(sdk.CurrentlyShowing().active);
    EXPECT_GT(sdk.CurrentlyShowing().secondsLeft, 20);
    sdk.CloseShowing();
    sdk.WaitIdle();
    EXPECT_FALSE(sdk.CurrentlyShowing().active);
    auto events = rec->Events();
    EXPECT_EQ(events.back(), "r.closed:false");
    EXPECT_EQ(std::count(events.begin(), events.end(), "r.finished"), 0);
}

TEST(SimulatedAdSdk, ABadApplicationKeyIsReportedAtInitialisationAndConsent) {
    fps::SimulatedAdSdk sdk(With(1, true, false));
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    sdk.Initialize("not-a-key", fps::kAdInterstitial);
    sdk.RequestConsentInfoUpdate("not-a-key");
    sdk.WaitIdle();
    auto events = rec->Events();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events[0].rfind("init:", 0), 0u);
    EXPECT_NE(std::find(events.begin(), events.end(), "consent.failed"), events.end());
}

TEST(SimulatedAdSdk, AListenerClearedWhileCallbacksAreDueIsNeverCalled) {
    auto s = With(1, true, false);
    s.loadSeconds = 0.02;
    fps::SimulatedAdSdk sdk(s);
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    sdk.Initialize(kKey, fps::kAdInterstitial);
    sdk.SetListener(nullptr);
    sdk.WaitIdle();
    EXPECT_TRUE(rec->Events().size() <= 1u);          // at most the init that was already running
    EXPECT_TRUE(sdk.IsLoaded(fps::kAdInterstitial));  // loading went on without a listener
}

TEST(AnalyticsSink, WritesOneJsonLinePerEventBesideThePreferences) {
    std::string dir = fps::test::MakeTempDir();
    std::string path = fps::AnalyticsSink::PathBesidePreferences(dir + "/prefs.json");
    EXPECT_EQ(path, dir + "/analytics.jsonl");
    EXPECT_EQ(fps::AnalyticsSink::PathBesidePreferences(""), "");
    fps::SimulatedAdSdk sdk;
    sdk.SetAnalyticsSink(std::make_shared<fps::AnalyticsSink>(path));
    fps::AnalyticsParams params{{"score", std::string("12")}, {"level_difficult", 2}};
    sdk.LogEvent("level_up", nullptr);
    sdk.LogEvent("post_score", &params);
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "level_up");
    EXPECT_FALSE(lines[0].contains("params"));
    EXPECT_EQ(lines[1]["params"]["score"], "12");  // a string stays a string
    EXPECT_TRUE(lines[1]["params"]["level_difficult"].is_number_integer());
    fps::test::RemoveTree(dir);
}

}  // namespace
