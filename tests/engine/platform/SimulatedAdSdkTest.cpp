/*
 * Runs the simulated ad SDK through loads, shows, expiry, consent and event logging, and compares
 * what it reports with expected lists. Most tests follow one path: build settings, attach a
 * Recorder, initialise, wait until the SDK is idle, then read the recorded names. The waiting
 * matters because callbacks come from the SDK's own thread, so a list read too early may be short.
 * Tests on real time use delays of milliseconds or act long before a lengthy one ends, while those
 * on a manual clock move time themselves and can check exact moments.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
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
    // Hands out a copy made under the lock, so a test can walk the list while the SDK's thread
    // goes on adding. Two calls may return different lists; take one copy when several checks
    // belong together.
    std::vector<std::string> Events() {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    // An empty record gives false, so an SDK that never called back cannot pass as one that called
    // from the right thread.
    bool AllOffThread(std::thread::id main) {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto id : threads)
            if (id == main) return false;
        return !threads.empty();
    }
    // Only the first error goes into the name. A good start reads exactly "init" and a failed one
    // begins with "init:", which is how the tests tell them apart.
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
    // The flag becomes part of the name, so comparing plain strings is enough to separate a
    // watched video from a skipped one.
    void OnRewardedVideoClosed(bool finished) override {
        Add(finished ? "r.closed:true" : "r.closed:false");
    }
    void OnInterstitialClicked() override { Add("i.clicked"); }
    void OnInterstitialExpired() override { Add("i.expired"); }
    void OnRewardedVideoClicked() override { Add("r.clicked"); }
    void OnRewardedVideoExpired() override { Add("r.expired"); }
    void OnBannerLoaded(int, bool) override { Add("b.loaded"); }
    void OnBannerFailedToLoad() override { Add("b.nofill"); }
    void OnBannerShown() override { Add("b.shown"); }
    void OnBannerShowFailed() override { Add("b.showfailed"); }
    void OnBannerClicked() override { Add("b.clicked"); }
    void OnBannerExpired() override { Add("b.expired"); }
    void OnMrecLoaded(bool) override { Add("m.loaded"); }
    void OnMrecFailedToLoad() override { Add("m.nofill"); }
    void OnMrecShown() override { Add("m.shown"); }
    void OnMrecShowFailed() override { Add("m.showfailed"); }
    void OnMrecClicked() override { Add("m.clicked"); }
    void OnMrecExpired() override { Add("m.expired"); }
    void OnAdRevenueReceived(const fps::AdRevenue& revenue) override {
        {
            // This lock must end with the inner block: Add takes the same mutex, and a std::mutex
            // may not be locked twice by one thread. Storing the revenue before adding the event
            // also means that whoever sees "revenue" in the list finds its entry in Revenues.
            std::lock_guard<std::mutex> lock(mutex);
            revenues.push_back(revenue);
        }
        Add("revenue");
    }
    void OnConsentInfoUpdated(const fps::Consent&) override { Add("consent"); }
    void OnFailedToUpdateConsentInfo(const std::string&, int) override { Add("consent.failed"); }
    void OnConsentFormLoaded() override { Add("form.loaded"); }
    void OnConsentFormError(const std::string&, int) override { Add("form.error"); }
    std::vector<fps::AdRevenue> Revenues() {
        std::lock_guard<std::mutex> lock(mutex);
        return revenues;
    }

private:
    // Both lists grow under one lock, so entry i of events and entry i of threads belong to the
    // same callback.
    void Add(std::string e) {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back(std::move(e));
        threads.push_back(std::this_thread::get_id());
    }
    // Guards the three lists below. The SDK's thread writes them while the test's thread reads, so
    // any new accessor has to take it too.
    std::mutex mutex;
    std::vector<std::string> events;
    std::vector<std::thread::id> threads;
    std::vector<fps::AdRevenue> revenues;
};

// A key the SDK accepts: initialising with it is expected to report a plain "init", whereas
// "not-a-key" further down reports an error.
const std::string kKey(48, 'a');

struct SdkCase {
    const char* name;
    fps::SimulatedAdSettings settings;
    std::vector<std::string> expected;  // after init, one load and one show of a rewarded video
    // What Show returns, which is not whether the ad appeared: in "ShowFails" the call returns
    // true and the failure arrives later as "r.showfailed". Only "NoFill", with nothing loaded,
    // expects false.
    bool shows;
};

class SimulatedAdSdkTest : public ::testing::TestWithParam<SdkCase> {};

// Initialize starts the load by itself, so the first WaitIdle is what makes a video ready for
// Show. The second one lets the whole show play out before the events are read.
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
    // The list is cut to the expected length, for example from six names to five when "Skipped" is
    // followed by another "r.loaded". Taking the smaller size keeps resize from padding a short
    // list with empty strings, so a missing callback still fails. Events past the expected ones go
    // unchecked.
    std::vector<std::string> got = rec->Events();
    // Automatic loading asks for the next video after a show; leave those out.
    got.resize(std::min(got.size(), c.expected.size()));
    EXPECT_EQ(got, c.expected);
    EXPECT_TRUE(rec->AllOffThread(std::this_thread::get_id()));
}

// The tests use a fill of 1 for an ad that loads and 0 for one that does not. One millisecond for
// loading and showing keeps WaitIdle short on the real clock; settings not named here keep their
// defaults.
fps::SimulatedAdSettings With(float fill, bool watch, bool failShow) {
    fps::SimulatedAdSettings s;
    s.fillRate = fill;
    s.watchRewarded = watch;
    s.failShow = failShow;
    s.showSeconds = 0.001;
    s.loadSeconds = 0.001;
    return s;
}

// The last argument names each test after its case. GoogleTest wants such names unique and made of
// letters, digits and underscores, so a new case needs a name without spaces.
INSTANTIATE_TEST_SUITE_P(
    Flows, SimulatedAdSdkTest,
    ::testing::Values(
        SdkCase{"Watched",
                With(1, true, false),
                {"init", "r.loaded", "r.shown", "revenue", "r.finished", "r.closed:true"},
                true},
        SdkCase{"Skipped",
                With(1, false, false),
                {"init", "r.loaded", "r.shown", "revenue", "r.closed:false"},
                true},
        SdkCase{"NoFill", With(0, true, false), {"init", "r.nofill"}, false},
        SdkCase{"ShowFails", With(1, true, true), {"init", "r.loaded", "r.showfailed"}, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SimulatedAdSdk, AnAdIsShownOnceAndTheCloseButtonEndsItUnfinished) {
    auto s = With(1, true, false);
    // Long enough that the video is still on screen for the second Show and for the close; the
    // millisecond set by With could be over before either.
    s.showSeconds = 30;
    fps::SimulatedAdSdk sdk(s);
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    // With automatic loading off, the video has to be asked for with Cache. It also keeps a later
    // "r.loaded" from following the close, which the check on the last event depends on.
    sdk.SetAutoCache(fps::kAdRewardedVideo, false);
    sdk.Initialize(kKey, fps::kAdRewardedVideo);
    sdk.WaitIdle();
    sdk.Cache(fps::kAdRewardedVideo);
    sdk.WaitIdle();
    ASSERT_TRUE(sdk.Show(fps::kAdRewardedVideo, "default"));
    EXPECT_FALSE(sdk.Show(fps::kAdRewardedVideo, "default"));  // nothing left loaded
    ASSERT_TRUE(sdk.CurrentlyShowing().active);
    // The margin of ten seconds below the full 30 allows for a slow machine, since this test runs
    // on real time.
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
    void SetUp() override {
        settings_.loadSeconds = 0.5;
        settings_.showSeconds = 5;
        settings_.rewardedShowSeconds = 8;
        settings_.interstitialCloseDelaySeconds = 3;
        // On a manual clock, WaitIdle finishes the work that is already due and returns even
        // though the loads are still to come. That is why the check below it can expect nothing
        // loaded.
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
    // Moves the time and then waits for the callbacks it set off, so state and events can be read
    // straight after. Zero seconds is a valid step and just waits.
    void Advance(double seconds) {
        sdk_->AdvanceClock(seconds);
        sdk_->WaitIdle();
    }
    // The ends of the show: the events after the last "shown".
    std::vector<std::string> Ends() {
        std::vector<std::string> e = rec_->Events();
        // Searching from the back finds the latest show, and base() of that reverse iterator
        // points just past it. From "i.loaded, i.shown, revenue, i.closed" this leaves "revenue,
        // i.closed", and the filter below reduces it to "i.closed". With no show recorded, the
        // search starts the result at the beginning of the list.
        auto shown = std::find_if(e.rbegin(), e.rend(), [](const std::string& s) {
            return s == "i.shown" || s == "r.shown";
        });
        std::vector<std::string> out(shown.base(), e.end());
        // Revenue comes with a show and a load may follow it by itself; neither tells how the show
        // ended.
        std::erase_if(
            out, [](const std::string& s) { return s.ends_with(".loaded") || s == "revenue"; });
        return out;
    }

    fps::SimulatedAdSettings settings_;
    std::shared_ptr<Recorder> rec_ = std::make_shared<Recorder>();
    // Members are destroyed in reverse order, so being declared last makes the SDK go first, while
    // the recorder still exists.
    std::unique_ptr<fps::SimulatedAdSdk> sdk_;
};

TEST_F(AdShowClockTest, TheShowStateCountsDownWithTheSdksClock) {
    // The first number is the time added since the previous step; the others are the state
    // expected after it.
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
    // Each row follows from the sums: after 0 + 1.5 + 1.4 = 2.9 s, an interstitial of 5 s has 2.1
    // s left and 0.1 s until its 3 s close delay. The steps of a case add up to its total, 5 or 8,
    // so the last one lands on the end of the show.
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
            // Once the show is over the remaining fields are not compared, so the zeros in the
            // last step of each case only fill the row.
            if (!s.active) continue;
            EXPECT_EQ(s.type, c.type);
            EXPECT_NEAR(s.totalSeconds, c.total, 1e-6);
            // Steps such as 1.4 and 0.1 have no exact binary form, so the seconds are compared
            // with a small tolerance. The two flags are compared exactly, even at the 3 s and 5 s
            // marks.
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
        bool closes;
        // Compared only when the button is pressed. An empty list there means that the refused
        // press ended nothing; for the cases that are never pressed the list is not looked at.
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
        // CloseShowing must return the same answer that the state then shows: accepted means no
        // longer active, refused means still running. The interstitial at 1 s is refused because
        // its delay is 3 s, and at 3.5 s it is accepted.
        if (c.closeAt >= 0) {
            Advance(c.closeAt);
            EXPECT_EQ(sdk_->CloseShowing(), c.closes);
            sdk_->WaitIdle();
            EXPECT_EQ(sdk_->CurrentlyShowing().active, !c.closes);
            EXPECT_EQ(Ends(), c.ends);
        }
        // Reached by the shows never closed and by the refused close. The full length is added to
        // the time already passed, so the interstitial refused at 1 s is taken to 6 s, beyond its
        // end at 5 s.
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
        // The load time of the fixture. Without it, a following case of the same type would have
        // nothing to show.
        Advance(0.5);
        ASSERT_TRUE(sdk_->IsLoaded(c.type));
    }
}

// The rewarded video shown second is the one loaded in SetUp, kept through the refusal. The
// interstitial loads again during the 8 s that video plays, which is why CanShow accepts it at the
// end.
TEST_F(AdShowClockTest, OneFullScreenAdAtATimeAndAMediumRectangleNeverTakesTheScreen) {
    ASSERT_TRUE(sdk_->Show(fps::kAdInterstitial, "default"));
    EXPECT_FALSE(sdk_->CanShow(fps::kAdRewardedVideo, "default"));
    EXPECT_FALSE(sdk_->Show(fps::kAdRewardedVideo, "default"));
    EXPECT_TRUE(sdk_->IsLoaded(fps::kAdRewardedVideo)) << "a refused show keeps its video";
    EXPECT_EQ(sdk_->CurrentlyShowing().type, fps::kAdInterstitial);
    Advance(5);
    EXPECT_FALSE(sdk_->CurrentlyShowing().active);
    ASSERT_TRUE(sdk_->Show(fps::kAdRewardedVideo, "default"));
    EXPECT_EQ(sdk_->CurrentlyShowing().type, fps::kAdRewardedVideo);
    Advance(8);

    // A second Initialize adds the medium rectangle to an SDK that is already running; its load
    // needs another half second of the manual clock.
    sdk_->Initialize(kKey, fps::kAdMrec);
    Advance(0.5);
    ASSERT_TRUE(sdk_->IsLoaded(fps::kAdMrec));
    // Taken after the load and before the show, so the count at the end covers only what the
    // rectangle's show caused and not the interstitial shown earlier.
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

// Views sit over the game: each show reports shown and its revenue (and a
// click when the user clicks), or show failed; a view that never loaded does
// not show at all.
TEST(SimulatedAdSdk, BannersAndMediumRectanglesAnswerWithTheirOwnCallbacks) {
    struct Case {
        const char* name;
        fps::AdType type;
        float fill;
        bool failShow;
        bool click;
        // The return value of Show. It is true for the failed shows too, as the request was
        // accepted and the failure comes as a callback; it is false only where nothing was loaded.
        bool shows;
        std::vector<std::string> expected;  // after init
    };
    const Case cases[] = {
        {"banner shown", fps::kAdBanner, 1, false, false, true, {"b.loaded", "b.shown", "revenue"}},
        {"banner clicked",
         fps::kAdBanner,
         1,
         false,
         true,
         true,
         {"b.loaded", "b.shown", "revenue", "b.clicked"}},
        {"banner show failed", fps::kAdBanner, 1, true, false, true, {"b.loaded", "b.showfailed"}},
        {"banner no fill", fps::kAdBanner, 0, false, false, false, {"b.nofill"}},
        {"mrec shown", fps::kAdMrec, 1, false, false, true, {"m.loaded", "m.shown", "revenue"}},
        {"mrec clicked",
         fps::kAdMrec,
         1,
         false,
         true,
         true,
         {"m.loaded", "m.shown", "revenue", "m.clicked"}},
        {"mrec show failed", fps::kAdMrec, 1, true, false, true, {"m.loaded", "m.showfailed"}},
        {"mrec no fill", fps::kAdMrec, 0, false, false, false, {"m.nofill"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = With(c.fill, true, c.failShow);
        settings.clickShown = c.click;
        // A new SDK and recorder for each case, so every list starts with its own "init" and no ad
        // is left from the case before.
        fps::SimulatedAdSdk sdk(settings);
        auto rec = std::make_shared<Recorder>();
        sdk.SetListener(rec);
        sdk.Initialize(kKey, c.type);
        sdk.WaitIdle();
        EXPECT_EQ(sdk.Show(c.type, "default"), c.shows);
        sdk.WaitIdle();
        std::vector<std::string> got = rec->Events();
        // Has to stop the test here: front() and begin() + 1 below are undefined on an empty list.
        ASSERT_FALSE(got.empty());
        EXPECT_EQ(got.front(), "init");
        // Everything after "init" is compared, not just a leading part as in the rewarded video
        // test, so any extra event after a view's show fails the case.
        EXPECT_EQ(std::vector<std::string>(got.begin() + 1, got.end()), c.expected);
        EXPECT_TRUE(rec->AllOffThread(std::this_thread::get_id()));
    }
}

TEST(SimulatedAdSdk, EveryShownAdReportsItsRevenueAndALoadedOneItsPredictedEcpm) {
    auto settings = With(1, true, false);
    settings.interstitialEcpm = 3.0;
    settings.bannerEcpm = 0.5;
    settings.rewardedEcpm = 12.0;
    settings.mrecEcpm = 2.0;
    fps::SimulatedAdSdk sdk(settings);
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    fps::AdSdkConfig config;
    // Taking the medium rectangle away from the first network gives that type a different one, so
    // the name check below can tell a choice made per type from a fixed name.
    config.disabledNetworks["admob"] = fps::kAdMrec;
    sdk.Configure(config);
    const fps::AdType types[] = {fps::kAdInterstitial, fps::kAdBanner, fps::kAdRewardedVideo,
                                 fps::kAdMrec};
    // Runs parallel to types, and the loop below counts to 4 by hand: a new type needs an entry in
    // both arrays and a higher bound. The values are exact in binary, so they can be compared with
    // EXPECT_EQ.
    const double ecpm[] = {3.0, 0.5, 12.0, 2.0};
    for (fps::AdType t : types)
        EXPECT_EQ(sdk.PredictedEcpm(t), 0.0) << "nothing loaded yet";
    sdk.Initialize(kKey,
                   fps::kAdInterstitial | fps::kAdBanner | fps::kAdRewardedVideo | fps::kAdMrec);
    sdk.WaitIdle();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(fps::AdTypeNames(types[i]));
        EXPECT_EQ(sdk.PredictedEcpm(types[i]), ecpm[i]);
        ASSERT_TRUE(sdk.Show(types[i], "level_end"));
        // Besides delivering the revenue, this lets a full-screen show finish. The rewarded video
        // would be refused while the interstitial was still on screen.
        sdk.WaitIdle();
        const std::vector<fps::AdRevenue> revenues = rec->Revenues();
        // One entry per show and none for loading: after the third show, with i = 2, there must be
        // exactly 3.
        ASSERT_EQ(revenues.size(), static_cast<std::size_t>(i + 1));
        const fps::AdRevenue& r = revenues.back();
        EXPECT_EQ(r.adType, types[i]);
        EXPECT_EQ(r.placement, "level_end");
        EXPECT_EQ(r.currency, "USD");
        // eCPM is the price of a thousand shows, so a single one earns a thousandth: 12.0 for the
        // rewarded video gives 0.012.
        EXPECT_DOUBLE_EQ(r.revenue, ecpm[i] / 1000);
        // The first network that may serve the type.
        EXPECT_EQ(r.networkName, types[i] == fps::kAdMrec ? "applovin" : "admob");
    }
}

// An ad left unshown expires: the SDK says so and, loading by itself, loads
// another; a shown one never expires.
TEST(SimulatedAdSdk, AnAdLeftUnshownExpiresAndLoadsAgain) {
    struct Case {
        fps::AdType type;
        const char* expired;
        const char* loaded;
    };
    const Case cases[] = {{fps::kAdInterstitial, "i.expired", "i.loaded"},
                          {fps::kAdRewardedVideo, "r.expired", "r.loaded"},
                          {fps::kAdBanner, "b.expired", "b.loaded"},
                          {fps::kAdMrec, "m.expired", "m.loaded"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(fps::AdTypeNames(c.type));
        fps::SimulatedAdSettings settings;
        settings.loadSeconds = 1;
        // Longer than the 20 s that pass after Show, so a full-screen ad is still on screen when
        // the expiries are counted.
        settings.showSeconds = 100;
        settings.expireSeconds = 10;
        fps::SimulatedAdSdk sdk(settings, fps::AdClock::Manual);
        auto rec = std::make_shared<Recorder>();
        sdk.SetListener(rec);
        sdk.Initialize(kKey, c.type);
        sdk.AdvanceClock(1);
        sdk.WaitIdle();
        ASSERT_TRUE(sdk.IsLoaded(c.type));
        // The ad loaded at 1 s lasts 10 s, so it is due to expire at 11 s. This step reaches 10.5
        // s, the next one 11 s, and one more second loads the replacement at 12 s.
        sdk.AdvanceClock(9.5);
        sdk.WaitIdle();
        EXPECT_TRUE(sdk.IsLoaded(c.type)) << "not yet";
        sdk.AdvanceClock(0.5);
        sdk.WaitIdle();
        EXPECT_FALSE(sdk.IsLoaded(c.type));
        EXPECT_EQ(rec->Events(), (std::vector<std::string>{"init", c.loaded, c.expired}));
        sdk.AdvanceClock(1);
        sdk.WaitIdle();
        ASSERT_TRUE(sdk.IsLoaded(c.type)) << "loaded again";
        ASSERT_TRUE(sdk.Show(c.type, "default"));
        // Takes the clock to 32 s, past the 22 s at which the replacement would have expired had
        // it stayed unshown. The count must therefore still be 1.
        sdk.AdvanceClock(20);
        sdk.WaitIdle();
        const auto events = rec->Events();
        EXPECT_EQ(std::count(events.begin(), events.end(), std::string(c.expired)), 1);
    }
}

// The consent manager's own answers: whether the form should be shown, which
// vendors it lists, and where it keeps its answers.
TEST(SimulatedAdSdk, TheFormShouldBeShownOnlyToUndecidedUsersOfAConsentZone) {
    struct Case {
        fps::ConsentZone zone;
        bool requested;
        fps::ConsentStatus status;
        bool should;
    };
    // The last three rows each change one thing in the first: no consent zone, a decision already
    // made, or information never asked for. Each alone is enough to keep the form away.
    const Case cases[] = {
        {fps::ConsentZone::Gdpr, true, fps::ConsentStatus::Unknown, true},
        {fps::ConsentZone::Ccpa, true, fps::ConsentStatus::Unknown, true},
        {fps::ConsentZone::None, true, fps::ConsentStatus::Unknown, false},
        {fps::ConsentZone::Gdpr, true, fps::ConsentStatus::NonPersonalized, false},
        {fps::ConsentZone::Gdpr, false, fps::ConsentStatus::Unknown, false},
    };
    for (const Case& c : cases) {
        // A number to recognise the failing case by: the zone counts tens, the status ones, and
        // 100 is added when the information was requested.
        SCOPED_TRACE(static_cast<int>(c.zone) * 10 + static_cast<int>(c.status) +
                     (c.requested ? 100 : 0));
        auto settings = With(1, true, false);
        settings.consentZone = c.zone;
        fps::SimulatedAdSdk sdk(settings);
        fps::Consent consent;
        consent.status = c.status;
        sdk.UpdateConsent(consent);
        if (c.requested) sdk.RequestConsentInfoUpdate(kKey);
        // Read before WaitIdle, so the test relies on the answer being there as soon as the
        // request call returns, without waiting for the callback.
        EXPECT_EQ(sdk.ShouldShowConsentForm(), c.should);
        sdk.WaitIdle();
    }
}

TEST(SimulatedAdSdk, ACustomVendorIsRegisteredOnlyBeforeTheConsentInformationIsAsked) {
    fps::SimulatedAdSdk sdk(With(1, true, false));
    fps::ConsentVendor vendor{"Vendor", "com.vendor", "https://vendor.example", {1}, {}, {}};
    // An empty name or an empty bundle is refused, and neither attempt leaves an entry: the list
    // holds one vendor after the valid calls.
    EXPECT_FALSE(sdk.SetCustomVendor({"", "com.nameless", "", {}, {}, {}}));
    EXPECT_FALSE(sdk.SetCustomVendor({"No bundle", "", "", {}, {}, {}}));
    EXPECT_TRUE(sdk.SetCustomVendor(vendor));
    EXPECT_TRUE(sdk.SetCustomVendor(vendor)) << "the same bundle again replaces it";
    ASSERT_EQ(sdk.CustomVendors().size(), 1u);
    EXPECT_EQ(sdk.CustomVendors()[0].name, "Vendor");
    sdk.RequestConsentInfoUpdate(kKey);
    // No WaitIdle comes before this, so registration has to close with the request itself and not
    // with its answer.
    EXPECT_FALSE(sdk.SetCustomVendor({"Late", "com.late", "", {}, {}, {}}));
    EXPECT_EQ(sdk.CustomVendors().size(), 1u);
    sdk.WaitIdle();
}

class MapStorage : public fps::ConsentStorage {
public:
    // A missing key reads as an empty string, the same as a stored empty one. The lookup uses find
    // because operator[] would insert the key and cannot be used in a const method.
    std::string GetString(const std::string& key) const override {
        auto it = values.find(key);
        return it == values.end() ? "" : it->second;
    }
    void SetString(const std::string& key, const std::string& value) override {
        values[key] = value;
    }
    std::map<std::string, std::string> values;
};

TEST(SimulatedAdSdk, TheConsentManagerReadsAndWritesItsStorage) {
    // Declared before the SDK, which gets only its address, so the storage is destroyed after it.
    MapStorage storage;
    storage.values[fps::SimulatedAdSdk::kConsentStatusKey] = "3";
    storage.values[fps::SimulatedAdSdk::kConsentZoneKey] = "2";
    storage.values[fps::SimulatedAdSdk::kConsentStringKey] = "CO-stored";
    auto settings = With(1, true, false);
    // Deliberately not the stored zone: the change from "2" to "3" after the request shows that
    // the new zone was written back.
    settings.consentZone = fps::ConsentZone::Ccpa;
    fps::SimulatedAdSdk sdk(settings);
    // The values are in the map already, but they count only once the storage is attached.
    EXPECT_EQ(sdk.CurrentConsent().status, fps::ConsentStatus::Unknown);
    sdk.SetConsentStorage(&storage);
    fps::Consent c = sdk.CurrentConsent();
    EXPECT_EQ(c.status, fps::ConsentStatus::Personalized);
    EXPECT_EQ(c.zone, fps::ConsentZone::Gdpr);
    EXPECT_EQ(c.iabString, "CO-stored");

    sdk.RequestConsentInfoUpdate(kKey);
    EXPECT_EQ(storage.values[fps::SimulatedAdSdk::kConsentZoneKey], "3");
    // A form must be loaded before it can be shown, and the wait lets that load finish. The answer
    // given in the form then replaces the stored "3".
    sdk.LoadConsentForm();
    sdk.WaitIdle();
    sdk.ShowConsentForm();
    sdk.WaitIdle();
    EXPECT_EQ(storage.values[fps::SimulatedAdSdk::kConsentStatusKey], "1");  // non-personalised

    sdk.SetConsentStorage(nullptr);
    sdk.LoadConsentForm();
    sdk.WaitIdle();
    // Emptied after the storage is detached and before the form is answered, so any entry found
    // afterwards could only come from a write to the old storage.
    storage.values.clear();
    sdk.ShowConsentForm();
    sdk.WaitIdle();
    EXPECT_TRUE(storage.values.empty()) << "a cleared storage is left alone";
}

TEST(SimulatedAdSdk, AConsentFormThatFailsToLoadIsReportedAndCannotBeShown) {
    auto settings = With(1, true, false);
    settings.failConsentFormLoad = true;
    fps::SimulatedAdSdk sdk(settings);
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    sdk.LoadConsentForm();
    sdk.WaitIdle();
    EXPECT_FALSE(sdk.IsConsentFormLoaded());
    // The error is the only event: a failed load must not report "form.loaded" as well.
    EXPECT_EQ(rec->Events(), std::vector<std::string>{"form.error"});
    settings.failConsentFormLoad = false;
    // New settings reach an SDK that is already running and apply to the next load, and the
    // earlier failure does not block it.
    sdk.SetSettings(settings);
    sdk.LoadConsentForm();
    sdk.WaitIdle();
    EXPECT_TRUE(sdk.IsConsentFormLoaded());
    EXPECT_EQ(rec->Events().back(), "form.loaded");
}

TEST(SimulatedAdSdk, TheNetworksOfATypeLeaveOutTheDisabledOnes) {
    fps::SimulatedAdSdk sdk;
    fps::AdSdkConfig config;
    // The value is a set of type bits. All four types are named here, so this network is missing
    // from every list below, while the next entry takes one away from banners only.
    config.disabledNetworks["vungle"] =
        fps::kAdInterstitial | fps::kAdBanner | fps::kAdRewardedVideo | fps::kAdMrec;
    config.disabledNetworks["yandex"] = fps::kAdBanner;
    sdk.Configure(config);
    const std::vector<std::string> all{"admob", "applovin", "mintegral", "unity_ads", "yandex"};
    // Comparing vectors checks the order as well as the names. The revenue test depends on that
    // order, since it expects the first network left for a type to serve it.
    EXPECT_EQ(sdk.Networks(fps::kAdInterstitial), all);
    EXPECT_EQ(sdk.Networks(fps::kAdMrec), all);
    EXPECT_EQ(sdk.Networks(fps::kAdBanner),
              (std::vector<std::string>{"admob", "applovin", "mintegral", "unity_ads"}));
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
    // rfind from position 0 can match only at the start, so this tests for a prefix. The colon is
    // there only when an error was reported; a plain "init" would fail.
    EXPECT_EQ(events[0].rfind("init:", 0), 0u);
    EXPECT_NE(std::find(events.begin(), events.end(), "consent.failed"), events.end());
}

TEST(SimulatedAdSdk, AListenerClearedWhileCallbacksAreDueIsNeverCalled) {
    auto s = With(1, true, false);
    // Leaves the load still ahead when the listener is removed a moment later, so its callback
    // comes due with nobody to receive it.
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
    // The delay applies to consent requests too: the first one comes due after a minute and gives
    // the thread a far deadline to sleep towards.
    s.loadSeconds = 60;
    fps::SimulatedAdSdk sdk(s);
    auto rec = std::make_shared<Recorder>();
    sdk.SetListener(rec);
    sdk.RequestConsentInfoUpdate(kKey);
    // Gives the thread time to fall asleep on that deadline before the others arrive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // Requests made from now on are due at once, ahead of the one already waiting, so the thread
    // has to wake early and take them first.
    s.loadSeconds = 0;
    sdk.SetSettings(s);
    constexpr int kRequests = 64;
    for (int i = 0; i < kRequests; ++i)
        sdk.RequestConsentInfoUpdate(kKey);
    // Polls with a limit of its own because the minute-long request is still pending, so waiting
    // for the SDK to be idle does not fit here. If answers are lost, the loop ends after 10 s and
    // the count below fails.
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
    // An empty preferences path gives an empty result, not a bare file name that would land in the
    // working directory.
    EXPECT_EQ(fps::AnalyticsSink::PathBesidePreferences(""), "");
    fps::SimulatedAdSdk sdk;
    sdk.SetAnalyticsSink(std::make_shared<fps::AnalyticsSink>(path));
    fps::AnalyticsParams params{{"score", std::string("12")}, {"level_difficult", 2}};
    sdk.LogEvent("level_up", nullptr);
    sdk.LogEvent("post_score", &params);
    // The file is read while the sink is still in use, so each line has to be in the file by the
    // time LogEvent returns.
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(nlohmann::json::parse(l));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]["event"], "level_up");
    // A null parameter pointer leaves the key out altogether instead of writing an empty object or
    // null.
    EXPECT_FALSE(lines[0].contains("params"));
    EXPECT_EQ(lines[1]["params"]["score"], "12");  // a string stays a string
    EXPECT_TRUE(lines[1]["params"]["level_difficult"].is_number_integer());
    fps::test::RemoveTree(dir);
}

}  // namespace
