/*
 * Simulates an ad network with timed tasks that one worker thread runs, calling the listener from
 * there. Public calls lock mutex_, change state and queue tasks through Post or PostTask; Run
 * takes the earliest due task and calls it with the lock released. Each ad type has a slot that is
 * initialized, then loading, then loaded; full-screen ads go on to showing, until FinishShow ends
 * the show for its timer or for CloseShowing. Helpers such as StartLoad, FinishShow, PostTask and
 * Now take no lock: their caller must hold it.
 */
#include "engine/platform/SimulatedAdSdk.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/platform/AnalyticsSink.h"

namespace fps {

namespace {
using Clock = std::chrono::steady_clock;

// Rounded, so that steps of a hand-moved clock add up to whole deadlines.
Clock::duration Seconds(double seconds) {
    return std::chrono::round<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Upper-case hex digits are refused. The cast matters because isdigit is undefined for negative
// char values.
bool IsAppKey(const std::string& key) {
    return key.size() == 48 && std::all_of(key.begin(), key.end(), [](char c) {
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}
}  // namespace

// The seed is read from the member because the parameter has been moved from, so settings_ must be
// declared before random_. The thread starts in the body, when all members are initialised.
SimulatedAdSdk::SimulatedAdSdk(SimulatedAdSettings settings, AdClock clock)
    : settings_(std::move(settings)), random_(settings_.seed), clockKind_(clock) {
    thread_ = std::thread([this] { Run(); });
}

SimulatedAdSdk::~SimulatedAdSdk() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Set under the lock so that Run cannot miss it between its check and its wait. A callback
        // already running is finished by the join; tasks still queued are dropped.
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SimulatedAdSdk::SetSettings(const SimulatedAdSettings& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_ = settings;
    // Reseeding restarts the sequence of fill results, so equal seeds and equal calls repeat a
    // run. Loads already queued keep their result and delay.
    random_.seed(settings.seed);
}

SimulatedAdSettings SimulatedAdSdk::Settings() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_;
}

void SimulatedAdSdk::SetAnalyticsSink(std::shared_ptr<AnalyticsSink> sink) {
    std::lock_guard<std::mutex> lock(mutex_);
    sink_ = std::move(sink);
}

int SimulatedAdSdk::SlotIndex(AdType type) {
    switch (type) {
        case kAdInterstitial:
            return 0;
        case kAdBanner:
            return 1;
        case kAdRewardedVideo:
            return 2;
        case kAdMrec:
            return 3;
    }
    // Values that are not a single type fall back to the first index.
    return 0;
}

// The call is dropped when no listener is set at the time it runs. Work that must change SDK state
// regardless goes through PostTask, which passes the null on.
void SimulatedAdSdk::Post(double delaySeconds, std::function<void(AdListener&)> call) {
    PostTask(delaySeconds, [call = std::move(call)](AdListener* l) {
        if (l) call(*l);
    });
}

bool SimulatedAdSdk::FullScreenShowing() const {
    return SlotOf(kAdInterstitial).showing || SlotOf(kAdRewardedVideo).showing;
}

Clock::time_point SimulatedAdSdk::Now() const {
    return clockKind_ == AdClock::Manual ? manualNow_ : Clock::now();
}

// With the steady clock, idle means that nothing is queued at all. With the manual clock, tasks
// due later do not count, since they cannot run before AdvanceClock and waiting for them would
// never end.
bool SimulatedAdSdk::Idle() const {
    if (running_ > 0) return false;
    if (clockKind_ == AdClock::Steady) return tasks_.empty();
    const Clock::time_point now = Now();
    return std::none_of(tasks_.begin(), tasks_.end(),
                        [now](const Task& t) { return t.due <= now; });
}

void SimulatedAdSdk::PostTask(double delaySeconds, std::function<void(AdListener*)> call,
                              std::uint64_t showToken) {
    auto due = Now() + Seconds(std::max(0.0, delaySeconds));
    // The order number settles equal deadlines, so tasks posted for the same moment run in the
    // order they were posted. The delay is at least zero.
    tasks_.push_back({due, nextOrder_++, std::move(call), showToken});
    wake_.notify_all();
}

// The worker's loop. It holds the lock except while waiting or inside a task, and picks the
// earliest task anew on each pass, because a later post may have an earlier deadline.
void SimulatedAdSdk::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        if (stop_) return;
        if (tasks_.empty()) {
            idle_.notify_all();
            wake_.wait(lock);
            continue;
        }
        auto first =
            std::min_element(tasks_.begin(), tasks_.end(), [](const Task& a, const Task& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (first->due > Now()) {
            idle_.notify_all();
            // A copy: the wait reads its deadline again after waking, when a
            // task posted meanwhile may have moved the list.
            const Clock::time_point due = first->due;
            // The manual clock moves only through AdvanceClock, which wakes us.
            if (clockKind_ == AdClock::Manual)
                wake_.wait(lock);
            else
                wake_.wait_until(lock, due);
            continue;
        }
        // Moved out of the list first: once the lock is released, other calls may add or erase
        // tasks.
        Task task = std::move(*first);
        tasks_.erase(first);
        // This copy keeps the listener alive through the callback, even if SetListener replaces it
        // meanwhile.
        std::shared_ptr<AdListener> listener = listener_;
        ++running_;
        // Tasks lock mutex_ themselves and listeners may call back into the SDK, so holding it
        // here would deadlock. While the lock is free, running_ tells WaitIdle that work is still
        // going on.
        lock.unlock();
        task.call(listener.get());
        lock.lock();
        --running_;
    }
}

// Must not be called from a callback: running_ is above zero there, so the wait would block its
// own thread.
void SimulatedAdSdk::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || Idle(); });
}

void SimulatedAdSdk::AdvanceClock(double seconds) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Time never goes back, and the negated test also refuses NaN.
        if (clockKind_ != AdClock::Manual || !(seconds > 0)) return;
        // A big step is not played in parts. After a step of 10 s, a load of 2 s started by a
        // callback is due at 12 s, however early in the step its cause was due.
        manualNow_ += Seconds(seconds);
    }
    wake_.notify_all();
}

SimulatedAdSdk::Showing SimulatedAdSdk::CurrentlyShowing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Showing s;
    // showingType_ keeps its value after a show ends, so the slot's flag decides whether one is
    // on.
    const Slot& slot = SlotOf(showingType_);
    if (!slot.showing) return s;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const Clock::time_point now = Now();
    s.active = true;
    s.type = showingType_;
    s.totalSeconds = seconds(showEnds_ - showStarts_);
    // The end may have passed before the worker closes the show, hence the clamp to zero.
    s.secondsLeft = std::clamp(seconds(showEnds_ - now), 0.0, s.totalSeconds);
    s.closeAllowed = now >= closeFrom_;
    s.secondsUntilClose = s.closeAllowed ? 0.0 : seconds(closeFrom_ - now);
    return s;
}

bool SimulatedAdSdk::CloseShowing() {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(showingType_);
    if (!slot.showing) return false;
    // Interstitials refuse until their close delay is over. Rewarded videos can be closed at once,
    // but closing early forfeits the reward.
    if (Now() < closeFrom_) return false;
    FinishShow(showingType_, slot.showToken, true);
    return true;
}

void SimulatedAdSdk::SetListener(std::shared_ptr<AdListener> listener) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_ = std::move(listener);
}

void SimulatedAdSdk::Configure(const AdSdkConfig& config) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_ = config;
}

AdSdkConfig SimulatedAdSdk::Config() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

// Only sets the flag. Loading starts at Initialize, Cache or the end of a show.
void SimulatedAdSdk::SetAutoCache(int typeMask, bool autoCache) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (AdType t : {kAdInterstitial, kAdBanner, kAdRewardedVideo, kAdMrec})
        if (typeMask & t) SlotOf(t).autoCache = autoCache;
}

bool SimulatedAdSdk::AutoCache(AdType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return SlotOf(type).autoCache;
}

void SimulatedAdSdk::Initialize(const std::string& appKey, int typeMask) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> errors;
    // A bad key is only reported to the listener; the types in the mask are initialised all the
    // same.
    if (!IsAppKey(appKey)) errors.push_back("the application key is not 48 lower-case hex digits");
    for (AdType t : {kAdInterstitial, kAdBanner, kAdRewardedVideo, kAdMrec}) {
        if (!(typeMask & t)) continue;
        Slot& slot = SlotOf(t);
        slot.initialized = true;
        if (slot.autoCache && !slot.loaded) StartLoad(t);
    }
    Post(0, [errors](AdListener& l) { l.OnInitializationFinished(errors); });
}

bool SimulatedAdSdk::IsInitialized(AdType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return SlotOf(type).initialized;
}

void SimulatedAdSdk::StartLoad(AdType type) {
    Slot& slot = SlotOf(type);
    // Counted before the checks, so requests that start no load are included.
    ++slot.loadRequests;
    if (!slot.initialized || slot.loading || slot.loaded) return;
    slot.loading = true;
    // The result is drawn now, not when the load ends, so it depends on the order of requests. A
    // roll below fillRate fills: at 0.25, a roll of 0.2 loads and 0.25 fails.
    bool fills = std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) < settings_.fillRate;
    PostTask(settings_.loadSeconds, [this, type, fills](AdListener* listener) {
        {
            // The slot is updated even without a listener, and before the callback, so a listener
            // asking IsLoaded gets the new answer. The lock ends with this block for the same
            // reason as in Run.
            std::lock_guard<std::mutex> lock(mutex_);
            Slot& s = SlotOf(type);
            s.loading = false;
            s.loaded = fills;
        }
        if (!listener) return;
        AdListener& l = *listener;
        switch (type) {
            case kAdInterstitial:
                fills ? l.OnInterstitialLoaded(false) : l.OnInterstitialFailedToLoad();
                break;
            case kAdRewardedVideo:
                fills ? l.OnRewardedVideoLoaded(false) : l.OnRewardedVideoFailedToLoad();
                break;
            case kAdBanner:
            case kAdMrec:
                fills ? l.OnBannerLoaded(50, false) : l.OnBannerFailedToLoad();
                break;
        }
    });
}

bool SimulatedAdSdk::IsLoaded(AdType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return SlotOf(type).loaded;
}

bool SimulatedAdSdk::CanShow(AdType type, const std::string& placement) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot& slot = SlotOf(type);
    const bool fullScreen = type == kAdInterstitial || type == kAdRewardedVideo;
    // The two full-screen types block each other as well as themselves; banners and rectangles can
    // show at any time.
    return !placement.empty() && slot.initialized && slot.loaded &&
           !(fullScreen && FullScreenShowing());
}

bool SimulatedAdSdk::IsPrecache(AdType) const {
    return false;
}

void SimulatedAdSdk::Cache(AdType type) {
    std::lock_guard<std::mutex> lock(mutex_);
    StartLoad(type);
}

int SimulatedAdSdk::LoadRequests(AdType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return SlotOf(type).loadRequests;
}

bool SimulatedAdSdk::Show(AdType type, const std::string& placement) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(type);
    if (type == kAdBanner || type == kAdMrec) {
        // Views sit over the game without taking the screen.
        if (placement.empty() || !slot.loaded) return false;
        // The view stays loaded, so it can be shown again without another load.
        Post(0, [](AdListener& l) { l.OnBannerShown(); });
        return true;
    }
    if (placement.empty() || !slot.loaded || FullScreenShowing()) return false;
    // A full-screen ad is used up by one show. Clearing this first also matters for StartLoad,
    // which does nothing while the slot is loaded.
    slot.loaded = false;
    bool rewarded = type == kAdRewardedVideo;
    if (settings_.failShow) {
        Post(0, [rewarded](AdListener& l) {
            rewarded ? l.OnRewardedVideoShowFailed() : l.OnInterstitialShowFailed();
        });
        if (slot.autoCache) StartLoad(type);
        // True although the show fails, because the outcome arrives as a callback.
        return true;
    }
    slot.showing = true;
    // A fresh token for each show ties its end timer to it, so a timer left from one show cannot
    // end the next.
    slot.showToken = ++nextShowToken_;
    showingType_ = type;
    const double showSeconds =
        std::max(0.0, rewarded ? settings_.rewardedShowSeconds.value_or(settings_.showSeconds)
                               : settings_.showSeconds);
    showStarts_ = Now();
    showEnds_ = showStarts_ + Seconds(showSeconds);
    // With showSeconds 5 and a close delay of 2, an interstitial can be closed from second 2 and
    // ends by itself at second 5.
    closeFrom_ = showStarts_ +
                 Seconds(rewarded ? 0.0 : std::max(0.0, settings_.interstitialCloseDelaySeconds));
    Post(0, [rewarded](AdListener& l) {
        rewarded ? l.OnRewardedVideoShown() : l.OnInterstitialShown();
    });
    std::uint64_t token = slot.showToken;
    // When the simulated user does not watch, the video still runs its full time but ends as
    // closed early, without a reward.
    bool skip = rewarded && !settings_.watchRewarded;
    PostTask(
        showSeconds,
        [this, type, token, skip](AdListener*) {
            std::lock_guard<std::mutex> lock(mutex_);
            FinishShow(type, token, skip);
        },
        token);
    return true;
}

// Ends a show once, whichever of the timer and CloseShowing comes first. The token check covers a
// timer that Run has already taken off the list and that is waiting for the lock; the erase covers
// one still queued.
void SimulatedAdSdk::FinishShow(AdType type, std::uint64_t token, bool closedEarly) {
    Slot& slot = SlotOf(type);
    if (!slot.showing || slot.showToken != token) return;
    slot.showing = false;
    std::erase_if(tasks_, [token](const Task& t) { return t.showToken == token; });
    if (type == kAdRewardedVideo) {
        if (!closedEarly) {
            double amount = settings_.rewardAmount;
            std::string name = settings_.rewardName;
            // Posted before the closed event, so the listener has the reward when it learns that
            // the video closed.
            Post(0, [amount, name](AdListener& l) { l.OnRewardedVideoFinished(amount, name); });
        }
        Post(0, [closedEarly](AdListener& l) { l.OnRewardedVideoClosed(!closedEarly); });
    } else {
        Post(0, [](AdListener& l) { l.OnInterstitialClosed(); });
    }
    // Comes after showing is cleared; the next ad loads in the background.
    if (slot.autoCache) StartLoad(type);
}

bool SimulatedAdSdk::ShowBanner(BannerPosition, const std::string& placement) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(kAdBanner);
    if (placement.empty() || !slot.loaded) return false;
    Post(0, [](AdListener& l) { l.OnBannerShown(); });
    return true;
}

void SimulatedAdSdk::Hide(AdType type) {
    std::lock_guard<std::mutex> lock(mutex_);
    (void)SlotOf(type);
}

void SimulatedAdSdk::Destroy(AdType type) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(type);
    // Full-screen ads stay loaded. A load in progress is not cancelled and can still fill the slot
    // afterwards.
    if (type == kAdBanner || type == kAdMrec) slot.loaded = false;
}

void SimulatedAdSdk::UpdateConsent(const Consent& consent) {
    std::lock_guard<std::mutex> lock(mutex_);
    consent_ = consent;
}

void SimulatedAdSdk::UpdateCcpaConsent(bool optedOut) {
    std::lock_guard<std::mutex> lock(mutex_);
    ccpaOptedOut_ = optedOut;
}

void SimulatedAdSdk::UpdateGdprConsent(bool personalized) {
    std::lock_guard<std::mutex> lock(mutex_);
    gdprPersonalized_ = personalized;
}

bool SimulatedAdSdk::CcpaOptedOut() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ccpaOptedOut_;
}

bool SimulatedAdSdk::GdprPersonalized() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gdprPersonalized_;
}

Consent SimulatedAdSdk::CurrentConsent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return consent_;
}

void SimulatedAdSdk::RequestConsentInfoUpdate(const std::string& appKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!IsAppKey(appKey)) {
        Post(0, [](AdListener& l) { l.OnFailedToUpdateConsentInfo("invalid application key", 1); });
        return;
    }
    Consent c = consent_;
    if (c.zone == ConsentZone::Unknown) c.zone = ConsentZone::None;
    // Stored at once, so CurrentConsent shows it before the callback arrives. The callback carries
    // its own copy, which later updates do not change.
    consent_ = c;
    Post(settings_.loadSeconds, [c](AdListener& l) { l.OnConsentInfoUpdated(c); });
}

void SimulatedAdSdk::LoadConsentForm() {
    std::lock_guard<std::mutex> lock(mutex_);
    // PostTask rather than Post, so the form counts as loaded even when no listener is set.
    PostTask(settings_.loadSeconds, [this](AdListener* l) {
        {
            std::lock_guard<std::mutex> inner(mutex_);
            consentFormLoaded_ = true;
        }
        if (l) l->OnConsentFormLoaded();
    });
}

bool SimulatedAdSdk::IsConsentFormLoaded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return consentFormLoaded_;
}

void SimulatedAdSdk::ShowConsentForm() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!consentFormLoaded_) {
        Post(0, [](AdListener& l) { l.OnConsentFormError("the consent form is not loaded", 2); });
        return;
    }
    // Each load allows one showing; another needs LoadConsentForm again.
    consentFormLoaded_ = false;
    // The simulated user accepts non-personalised ads only.
    consent_.status = ConsentStatus::NonPersonalized;
    Consent c = consent_;
    Post(0, [](AdListener& l) { l.OnConsentFormOpened(); });
    // The new status is already stored when the form opens; the listener gets it when the form
    // closes, after showSeconds.
    Post(settings_.showSeconds, [c](AdListener& l) { l.OnConsentFormClosed(c); });
}

void SimulatedAdSdk::LogEvent(const std::string& name, const AnalyticsParams* params) {
    std::shared_ptr<AnalyticsSink> sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Copied so that the file is written without mutex_ held, and the sink stays alive even if
        // it is replaced during the write. The sink has its own lock.
        sink = sink_;
    }
    if (sink) sink->Write(name, params);
}

}  // namespace fps
