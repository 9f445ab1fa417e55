/*
 * Drives the simulated ad SDK and compares the callbacks it makes, noted as short strings by a
 * shared recorder, with the sequence each request should give. Callbacks come from the SDK's own
 * thread, so most tests call WaitIdle before they read the log. Some tests run on real time with
 * very short or deliberately long delays, while the show-clock fixture uses a manual clock that
 * moves only through Advance. The last test leaves callbacks aside and reads back the analytics
 * lines written to a temporary directory.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    // Returns a copy made under the lock, so a test can walk through the events while the SDK's
    // thread goes on appending.
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // An empty log gives false, so a listener that was never called cannot pass as one called from
    // the right thread.
    bool AllOffThread(std::thread::id main) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto id : threads)
            if (id == main) return false;
        return !threads.empty();
    }
    void OnInitializationFinished(const std::vector<std::string>& errors) override {
        // Keeps just the first error: {"x", "y"} is recorded as "init:x", an empty list as "init".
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
    // Reads the thread id inside the callback, so it is the caller's. Both vectors grow under one
    // lock and stay the same length.
    void Add(std::string e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    // Guards both vectors, which the SDK's thread writes and the test's thread reads.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
};

// Initialization accepts this key: the Flows cases expect a plain "init" with it, whereas
// "not-a-key" produces an "init:" event with a message.
const std::string kKey(48, 'a');

struct SdkCase {
    const char* name;
    fps::SimulatedAdSettings settings;
    std::vector<std::string> expected;  // after init, one load and one show of a rewarded video
    // What Show returns, which tells whether the request was accepted and not whether the ad
    // appeared: ShowFails expects true here and "r.showfailed" in the log.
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
    // Lets initialization and the automatic load finish; Show below depends on the outcome of that
    // load.
    sdk.WaitIdle();
    EXPECT_EQ(sdk.Show(fps::kAdRewardedVideo, "default"), c.shows);
    sdk.WaitIdle();
    std::vector<std::string> got = rec->Events();
    // Automatic loading asks for the next video after a show; leave those out.
    got.resize(std::min(got.size(), c.expected.size()));
    // The cut only shortens the log. One with fewer events than expected keeps its length and
    // fails here, while for NoFill the first two events are compared and later ones ignored.
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(rec->AllOffThread(std::this_thread::get_id()));
}

// In these tests a fill of 1 makes a load succeed and 0 makes it fail. Loads and shows last a
// millisecond because the SDKs built from these settings run on real time.
fps::SimulatedAdSettings With(float fill, bool watch, bool failShow) {
    fps::SimulatedAdSettings s;
    s.fillRate = fill;
    s.watchRewarded = watch;
    s.failShow = failShow;
    s.showSeconds = 0.001;
    s.loadSeconds = 0.001;
    return s;
}

// NoFill and ShowFails fail at different points: without a loaded video Show itself returns false,
// but with failShow it accepts the request and the failure arrives as a callback. The case name
// becomes part of the test name, so it must be unique and contain only letters, digits or
// underscores.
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
    // With automatic loading off, the one explicit Cache below is the only source of a video, so
    // the second Show has nothing to take.
    sdk.SetAutoCache(fps::kAdRewardedVideo, false);
    sdk.Initialize(kKey, fps::kAdRewardedVideo);
    sdk.WaitIdle();
    sdk.Cache(fps::kAdRewardedVideo);
    sdk.WaitIdle();
    ASSERT_TRUE(sdk.Show(fps::kAdRewardedVideo, "default"));
    EXPECT_FALSE(sdk.Show(fps::kAdRewardedVideo, "default"));  // nothing left loaded
    ASSERT_TRUE(sdk.CurrentlyShowing().active);
    // Real time is running here, so the check leaves about 10 of the 30 seconds as slack for a
    // slow machine.
    EXPECT_GT(sdk.CurrentlyShowing().secondsLeft, 20);
    sdk.CloseShowing();
    sdk.WaitIdle();
    EXPECT_FALSE(sdk.CurrentlyShowing().active);
    auto events = rec->Events();
    EXPECT_EQ(events.back(), "r.closed:false");
    EXPECT_EQ(std::count(events.begin(), events.end(), "r.finished"), 0);
}

// Both ad types loaded on an SDK whose clock moves only when the test says:
// interstitials show 5 s and may be closed after 3 s, rewarded videos 8 s.
class AdShowClockTest : public ::testing::Test {
protected:
    // The settings must be filled in before the SDK is built from them. On the manual clock
    // WaitIdle returns although the loads are still pending; they complete only once 0.5 s has
    // been advanced.
    void SetUp() override {
        settings_.loadSeconds = 0.5;
        settings_.showSeconds = 5;
        settings_.rewardedShowSeconds = 8;
        settings_.interstitialCloseDelaySeconds = 3;
        sdk_ = std::make_unique<fps::SimulatedAdSdk>(settings_, fps::AdClock::Manual);
        sdk_->SetListener(rec_);
        sdk_->Initialize(kKey, fps::kAdInterstitial | fps::kAdRewardedVideo);
        sdk_->WaitIdle();
        // Loads take the SDK's time too: nothing is there before it passes.
        EXPECT_FALSE(sdk_->IsLoaded(fps::kAdRewardedVideo));
        Advance(0.5);
        ASSERT_TRUE(sdk_->IsLoaded(fps::kAdInterstitial));
        ASSERT_TRUE(sdk_->IsLoaded(fps::kAdRewardedVideo));
    }
    // Moving the clock makes work due on the SDK's thread. Waiting afterwards ensures its
    // callbacks are recorded before the caller checks anything.
    void Advance(double seconds) {
        sdk_->AdvanceClock(seconds);
        sdk_->WaitIdle();
    }
    // The ends of the show: the events after the last "shown".
    std::vector<std::string> Ends() {
        // Searches from the back; base() of the reverse iterator is the element just after the
        // match. A log ending in "i.shown", "i.closed", "i.loaded" yields "i.closed" alone. With
        // no show in the log, base() is the beginning and the whole log is used.
        std::vector<std::string> e = rec_->Events();
        auto shown = std::find_if(e.rbegin(), e.rend(), [](const std::string& s) {
            return s == "i.shown" || s == "r.shown";
        });
        std::vector<std::string> out(shown.base(), e.end());
        // Replacement loads may finish during or after a show, so they are dropped to keep the
        // result independent of their timing.
        std::erase_if(out, [](const std::string& s) { return s.ends_with(".loaded"); });
        return out;
    }

    fps::SimulatedAdSettings settings_;
    std::shared_ptr<Recorder> rec_ = std::make_shared<Recorder>();
    std::unique_ptr<fps::SimulatedAdSdk> sdk_;
};

TEST_F(AdShowClockTest, TheShowStateCountsDownWithTheSdksClock) {
    // The advance counts from the previous step; the other fields are the state expected once it
    // has passed.
    struct Step {
        double advance;
        bool active;
        double secondsLeft;
        bool closeAllowed;
        double secondsUntilClose;
    };
    struct Case {
        fps::AdType type;
        double total;
        std::vector<Step> steps;
    };
    // For the interstitial the advances add up to 0, 1.5, 2.9, 3.0, 4.9 and 5.0 s. At 2.9 s, 5 -
    // 2.9 = 2.1 s remain and closing is 3 - 2.9 = 0.1 s away; at 3.0 s it is allowed, and at 5.0 s
    // the show is over.
    const Case cases[] = {
        {fps::kAdInterstitial,
         5,
         {{0, true, 5, false, 3},
          {1.5, true, 3.5, false, 1.5},
          {1.4, true, 2.1, false, 0.1},  // just before the close delay
          {0.1, true, 2, true, 0},       // the close delay has passed
          {1.9, true, 0.1, true, 0},
          {0.1, false, 0, false, 0}}},  // the countdown's end closes it
        {fps::kAdRewardedVideo,
         8,
         {{0, true, 8, true, 0},  // a rewarded video may be closed at once
          {7.9, true, 0.1, true, 0},
          {0.1, false, 0, false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fps::AdTypeNames(c.type));
        EXPECT_FALSE(sdk_->CurrentlyShowing().active);
        ASSERT_TRUE(sdk_->Show(c.type, "default"));
        double t = 0;
        for (const Step& step : c.steps) {
            Advance(step.advance);
            t += step.advance;
            SCOPED_TRACE("at " + std::to_string(t) + " s");
            const fps::SimulatedAdSdk::Showing s = sdk_->CurrentlyShowing();
            ASSERT_EQ(s.active, step.active);
            // Once the show has ended only the active flag is checked; the zeros in the last step
            // are placeholders.
            if (!s.active) continue;
            EXPECT_EQ(s.type, c.type);
            EXPECT_NEAR(s.totalSeconds, c.total, 1e-6);
            // Steps such as 1.4 and 0.1 have no exact binary form, so the remaining times are
            // compared with a tolerance.
            EXPECT_NEAR(s.secondsLeft, step.secondsLeft, 1e-6);
            EXPECT_EQ(s.closeAllowed, step.closeAllowed);
            EXPECT_NEAR(s.secondsUntilClose, step.secondsUntilClose, 1e-6);
        }
        Advance(0.5);  // the next one loads
    }
}

TEST_F(AdShowClockTest, TheCloseButtonAnswersByKindAndTime) {
    struct Case {
        const char* name;
        fps::AdType type;
        double closeAt;  // seconds into the show; negative: never pressed
        // The expected result of CloseShowing. The ends below are the events right after the
        // press, so a refused press leaves them empty.
        bool closes;
        std::vector<std::string> ends;
    };
    const Case cases[] = {
        {"interstitial before its delay", fps::kAdInterstitial, 1, false, {}},
        {"interstitial after its delay", fps::kAdInterstitial, 3.5, true, {"i.closed"}},
        {"interstitial to its end", fps::kAdInterstitial, -1, false, {}},
        {"rewarded at once", fps::kAdRewardedVideo, 0, true, {"r.closed:false"}},
        {"rewarded just before its end", fps::kAdRewardedVideo, 7.9, true, {"r.closed:false"}},
        {"rewarded to its end", fps::kAdRewardedVideo, -1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(sdk_->Show(c.type, "default"));
        sdk_->WaitIdle();
        if (c.closeAt >= 0) {
            Advance(c.closeAt);
            EXPECT_EQ(sdk_->CloseShowing(), c.closes);
            sdk_->WaitIdle();
            // An accepted press must take the ad off the screen, and a refused one must leave it
            // running.
            EXPECT_EQ(sdk_->CurrentlyShowing().active, !c.closes);
            EXPECT_EQ(Ends(), c.ends);
        }
        // Reached after a refused press as well as when none was made. The full length is advanced
        // in both cases: an interstitial refused at 1 s has 4 s left, so 5 s carries it past its
        // end.
        if (sdk_->CurrentlyShowing().active) {
            // Left alone, the ad plays to its end and counts as watched.
            Advance(c.type == fps::kAdRewardedVideo ? 8 : 5);
            EXPECT_FALSE(sdk_->CurrentlyShowing().active);
            const std::vector<std::string> watched =
                c.type == fps::kAdRewardedVideo
                    ? std::vector<std::string>{"r.finished", "r.closed:true"}
                    : std::vector<std::string>{"i.closed"};
            EXPECT_EQ(Ends(), watched);
        }
        EXPECT_FALSE(sdk_->CloseShowing()) << "nothing left to close";
        // Gives the replacement its 0.5 s to load, since the next case may show the same type.
        Advance(0.5);
        ASSERT_TRUE(sdk_->IsLoaded(c.type));
    }
}

TEST_F(AdShowClockTest, OneFullScreenAdAtATimeAndAMediumRectangleNeverTakesTheScreen) {
    ASSERT_TRUE(sdk_->Show(fps::kAdInterstitial, "default"));
    // The rewarded video is loaded, so it is the interstitial on screen that blocks it.
    EXPECT_FALSE(sdk_->CanShow(fps::kAdRewardedVideo, "default"));
    EXPECT_FALSE(sdk_->Show(fps::kAdRewardedVideo, "default"));
    EXPECT_TRUE(sdk_->IsLoaded(fps::kAdRewardedVideo)) << "a refused show keeps its video";
    EXPECT_EQ(sdk_->CurrentlyShowing().type, fps::kAdInterstitial);
    Advance(5);
    EXPECT_FALSE(sdk_->CurrentlyShowing().active);
    // No new load is needed: this is the video that the refused show left in place.
    ASSERT_TRUE(sdk_->Show(fps::kAdRewardedVideo, "default"));
    EXPECT_EQ(sdk_->CurrentlyShowing().type, fps::kAdRewardedVideo);
    Advance(8);

    // Initializing again with another type adds it to the running SDK; the interstitial is still
    // available further down.
    sdk_->Initialize(kKey, fps::kAdMrec);
    Advance(0.5);
    ASSERT_TRUE(sdk_->IsLoaded(fps::kAdMrec));
    // Marks the end of the log so far, because the interstitial shown earlier has already left an
    // "i.shown" in it.
    const std::size_t before = rec_->Events().size();
    ASSERT_TRUE(sdk_->Show(fps::kAdMrec, "default"));
    sdk_->WaitIdle();
    EXPECT_FALSE(sdk_->CurrentlyShowing().active);
    EXPECT_TRUE(sdk_->CanShow(fps::kAdInterstitial, "default"));
    const std::vector<std::string> after = rec_->Events();
    EXPECT_EQ(std::count(after.begin() + static_cast<std::ptrdiff_t>(before), after.end(),
                         std::string("i.shown")),
              0);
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
    // rfind with position 0 matches only at the start, so this is a prefix test. A successful
    // "init" lacks the colon and would not match.
    EXPECT_EQ(events[0].rfind("init:", 0), 0u);
    EXPECT_NE(std::find(events.begin(), events.end(), "consent.failed"), events.end());
}

TEST(SimulatedAdSdk, AListenerClearedWhileCallbacksAreDueIsNeverCalled) {
    auto s = With(1, true, false);
    // Long enough that the load's callback is normally still due when the listener is cleared just
    // after Initialize.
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

// The SDK's thread sleeps towards the first deadline while new requests
// arrive and grow its task list; it must not read the deadline from the list
// it left (the sanitizer build sees such a read).
TEST(SimulatedAdSdk, RequestsArrivingWhileTheThreadWaitsForALaterOneAreAnswered) {
    auto s = With(1, true, false);
    // Also delays the answer to a consent request, so the first one below gets a deadline a minute
    // away.
    s.loadSeconds = 60;
    fps::SimulatedAdSdk sdk(s);
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    sdk.RequestConsentInfoUpdate(kKey);
    // Gives the SDK's thread time to start waiting for that distant deadline before the list
    // grows.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    s.loadSeconds = 0;
    // Applies to requests made from now on. The first keeps its 60 s, which is why 64 answers are
    // expected from 65 requests.
    sdk.SetSettings(s);
    constexpr int kRequests = 64;
    for (int i = 0; i < kRequests; ++i)
        sdk.RequestConsentInfoUpdate(kKey);
    // Polls with a limit instead of calling WaitIdle, as one request is meant to remain pending.
    // If answers are missing, the loop ends after 10 s and the checks below fail.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (rec->Events().size() < static_cast<std::size_t>(kRequests) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto events = rec->Events();
    EXPECT_EQ(events.size(), static_cast<std::size_t>(kRequests));  // the 60 s one is still due
    EXPECT_EQ(std::count(events.begin(), events.end(), "consent"), kRequests);
}

TEST(AnalyticsSink, WritesOneJsonLinePerEventBesideThePreferences) {
    std::string dir = fps::test::MakeTempDir();
    std::string path = fps::AnalyticsSink::PathBesidePreferences(dir + "/prefs.json");
    EXPECT_EQ(path, dir + "/analytics.jsonl");
    EXPECT_EQ(fps::AnalyticsSink::PathBesidePreferences(""), "");
    fps::SimulatedAdSdk sdk;
    sdk.SetAnalyticsSink(std::make_shared<fps::AnalyticsSink>(path));
    fps::AnalyticsParams params{{"score", std::string("12")}, {"level_difficult", 2}};
    // Null parameters leave the "params" key out of the line altogether.
    sdk.LogEvent("level_up", nullptr);
    sdk.LogEvent("post_score", &params);
    // Read straight after LogEvent with no wait, so each line must have reached the file by the
    // time the call returns.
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
