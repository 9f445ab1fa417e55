/*
 * Simulates an ad SDK with one worker thread and a list of timed tasks. Public calls lock mutex_,
 * change the state of an ad type's slot and post tasks; Run takes the due ones in order and calls
 * the listener with the mutex released. A full-screen ad goes from StartLoad through Show to
 * FinishShow, which starts the next load when auto-caching is on. The private helpers that post
 * tasks or change slots expect the caller to hold mutex_. With the manual clock, time stands still
 * until AdvanceClock, and WaitIdle then waits for the due tasks to finish.
 */
#include "engine/platform/SimulatedAdSdk.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/platform/AnalyticsSink.h"

namespace fps {

namespace {
using Clock = std::chrono::steady_clock;

// Rounded, so that steps of a hand-moved clock add up to whole deadlines.
Clock::duration Seconds(double seconds) {
    return std::chrono::round<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The networks the simulated mediation knows, before any is disabled.
constexpr const char* kNetworks[] = {"admob",     "applovin", "mintegral",
                                     "unity_ads", "vungle",   "yandex"};

// The whole text must be a number: "2" gives 2, while an empty text, "2x", "+2" or a value too
// large for an int gives the fallback.
int ParseInt(const std::string& text, int fallback) {
    int v = fallback;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && end == text.data() + text.size() ? v : fallback;
}

bool IsAppKey(const std::string& key) {
    return key.size() == 48 && std::all_of(key.begin(), key.end(), [](char c) {
               // The cast is needed because isdigit is undefined for negative char values.
               return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'a' && c <= 'f');
           });
}
}  // namespace

SimulatedAdSdk::SimulatedAdSdk(SimulatedAdSettings settings, AdClock clock)
    : settings_(std::move(settings)), random_(settings_.seed), clockKind_(clock) {
    // Started in the body, when all members are built, because Run uses the mutex and the task
    // list at once.
    thread_ = std::thread([this] { Run(); });
}

// Tasks still waiting are dropped, while one already running is finished first. The lock must be
// released before the join, since Run needs it to see stop_. A listener call must not destroy this
// object, as the worker cannot join itself.
SimulatedAdSdk::~SimulatedAdSdk() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

// Reseeding makes the sequence of fills repeat for the same seed. A load under way keeps the
// result drawn for it and a show on screen keeps its end time, but the reward is read when the
// show finishes.
void SimulatedAdSdk::SetSettings(const SimulatedAdSettings& settings) {
    std::lock_guard<std::mutex> lock(mutex_);
    settings_ = settings;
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

// Ad types are bits, so that they can be combined in a mask; this turns one bit into an array
// position. A value that is not a single known type lands on slot 0.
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
    return 0;
}

// The listener is the one set when the task runs, not when it was posted. Without one the call is
// dropped.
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

// On the manual clock a task that is not yet due does not count, since waiting for it would block
// until someone moves the clock. With a task due at 2 s and the clock at 0 this is true; after
// AdvanceClock(2) it is false until that task has run.
bool SimulatedAdSdk::Idle() const {
    if (running_ > 0) return false;
    if (clockKind_ == AdClock::Steady) return tasks_.empty();
    const Clock::time_point now = Now();
    return std::none_of(tasks_.begin(), tasks_.end(),
                        [now](const Task& t) { return t.due <= now; });
}

// Negative delays count as zero. The order number settles ties, so calls posted with the same due
// time run in the order they were posted; several callers rely on that. A show token marks the
// task that ends a show, so that FinishShow can remove it.
void SimulatedAdSdk::PostTask(double delaySeconds, std::function<void(AdListener*)> call,
                              std::uint64_t showToken) {
    auto due = Now() + Seconds(std::max(0.0, delaySeconds));
    tasks_.push_back({due, nextOrder_++, std::move(call), showToken});
    wake_.notify_all();
}

// The worker's loop. It starts afresh after each wait or task, because the list, the clock and
// stop_ may all have changed while the mutex was free.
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
        // Taken off the list before unlocking: other threads may post or erase tasks during the
        // call, which would leave the iterator pointing nowhere.
        Task task = std::move(*first);
        tasks_.erase(first);
        // This copy keeps the listener alive through the call even if SetListener replaces it
        // meanwhile.
        std::shared_ptr<AdListener> listener = listener_;
        // Counts the task as unfinished while it is in neither the list nor done; otherwise
        // WaitIdle could return in the middle of a listener call.
        ++running_;
        // Tasks lock mutex_ themselves and listeners may call back into the SDK, so holding it
        // here would deadlock.
        lock.unlock();
        task.call(listener.get());
        lock.lock();
        --running_;
    }
}

// Must not be called from a listener: the running call keeps running_ above zero, so the wait
// would not end. On the steady clock it also waits for tasks due later, such as an ad's expiry.
void SimulatedAdSdk::WaitIdle() {
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return stop_ || Idle(); });
}

void SimulatedAdSdk::AdvanceClock(double seconds) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Written as a negation so that NaN is refused along with zero and negative steps.
        if (clockKind_ != AdClock::Manual || !(seconds > 0)) return;
        // Tasks posted while catching up count from the new time. After one step from 0 to 10 s, a
        // 2 s load started by a due task ends at 12 s, not within the step.
        manualNow_ += Seconds(seconds);
    }
    wake_.notify_all();
}

// For a 5 s interstitial with a 2 s close delay, asked 1 s after it starts, this gives 4 s left,
// closing not allowed and 1 s until it is. One set of times is enough because Show refuses a
// second full-screen ad.
SimulatedAdSdk::Showing SimulatedAdSdk::CurrentlyShowing() const {
    std::lock_guard<std::mutex> lock(mutex_);
    Showing s;
    const Slot& slot = SlotOf(showingType_);
    if (!slot.showing) return s;
    auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    const Clock::time_point now = Now();
    s.active = true;
    s.type = showingType_;
    s.totalSeconds = seconds(showEnds_ - showStarts_);
    // The end may have passed before the worker ran the closing task, which would give a negative
    // rest.
    s.secondsLeft = std::clamp(seconds(showEnds_ - now), 0.0, s.totalSeconds);
    s.closeAllowed = now >= closeFrom_;
    s.secondsUntilClose = s.closeAllowed ? 0.0 : seconds(closeFrom_ - now);
    return s;
}

bool SimulatedAdSdk::CloseShowing() {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(showingType_);
    if (!slot.showing) return false;
    if (Now() < closeFrom_) return false;
    // Passing the slot's own token makes FinishShow accept the call. For a rewarded video, closing
    // this way means no reward.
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

// Changes the flag and starts no load; it is read at initialization, after a full-screen show and
// on expiry.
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
    // A malformed key adds an error to the final call, but the slots are still set up.
    if (!IsAppKey(appKey)) errors.push_back("the application key is not 48 lower-case hex digits");
    for (AdType t : {kAdInterstitial, kAdBanner, kAdRewardedVideo, kAdMrec}) {
        if (!(typeMask & t)) continue;
        Slot& slot = SlotOf(t);
        // Must come before StartLoad, which refuses a slot that is not initialized.
        slot.initialized = true;
        if (slot.autoCache && !slot.loaded) StartLoad(t);
    }
    // Posted after the loads, so with a load time of zero their results reach the listener before
    // this call.
    Post(0, [errors](AdListener& l) { l.OnInitializationFinished(errors); });
}

bool SimulatedAdSdk::IsInitialized(AdType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return SlotOf(type).initialized;
}

// Starts a load unless one is running or an ad is ready. The caller holds mutex_. A load that does
// not fill is not retried here; it takes another request.
void SimulatedAdSdk::StartLoad(AdType type) {
    Slot& slot = SlotOf(type);
    // Counted before the checks, so refused requests show up in LoadRequests too.
    ++slot.loadRequests;
    if (!slot.initialized || slot.loading || slot.loaded) return;
    slot.loading = true;
    // Drawn at the request rather than at the end of the load, so results follow the order of
    // requests for a given seed. A rate of 0.25 fills about one load in four, and 0 fills none.
    bool fills = std::uniform_real_distribution<float>(0.0f, 1.0f)(random_) < settings_.fillRate;
    PostTask(settings_.loadSeconds, [this, type, fills](AdListener* listener) {
        {
            // The worker runs tasks unlocked. The lock ends with this block, before the listener
            // is called, so a loaded callback may call Show directly.
            std::lock_guard<std::mutex> lock(mutex_);
            Slot& s = SlotOf(type);
            s.loading = false;
            s.loaded = fills;
            if (fills) {
                // Each filled load gets a new number, which lets its expiry task tell it from
                // later loads in the same slot.
                const std::uint64_t token = s.loadToken = ++nextLoadToken_;
                if (settings_.expireSeconds)
                    PostTask(*settings_.expireSeconds,
                             [this, type, token](AdListener* l) { Expire(type, token, l); });
            }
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
                fills ? l.OnBannerLoaded(50, false) : l.OnBannerFailedToLoad();
                break;
            case kAdMrec:
                fills ? l.OnMrecLoaded(false) : l.OnMrecFailedToLoad();
                break;
        }
    });
}

// Expiry tasks are not cancelled when an ad is used, so the token decides. If load 3 is shown and
// load 4 fills before load 3's timer ends, the timer finds token 4 and does nothing. An ad skipped
// because it is displayed gets no second timer.
void SimulatedAdSdk::Expire(AdType type, std::uint64_t loadToken, AdListener* listener) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Slot& slot = SlotOf(type);
        // Shown, replaced by a later load, or on screen: nothing expires.
        if (!slot.loaded || slot.loadToken != loadToken || slot.displayed) return;
        // Cleared first, because StartLoad does nothing for a slot that is still loaded.
        slot.loaded = false;
        if (slot.autoCache) StartLoad(type);
    }
    if (!listener) return;
    switch (type) {
        case kAdInterstitial:
            listener->OnInterstitialExpired();
            break;
        case kAdRewardedVideo:
            listener->OnRewardedVideoExpired();
            break;
        case kAdBanner:
            listener->OnBannerExpired();
            break;
        case kAdMrec:
            listener->OnMrecExpired();
            break;
    }
}

// Reads settings_ without locking, so callers hold mutex_.
double SimulatedAdSdk::Ecpm(AdType type) const {
    switch (type) {
        case kAdInterstitial:
            return settings_.interstitialEcpm;
        case kAdBanner:
            return settings_.bannerEcpm;
        case kAdRewardedVideo:
            return settings_.rewardedEcpm;
        case kAdMrec:
            return settings_.mrecEcpm;
    }
    return 0;
}

double SimulatedAdSdk::PredictedEcpm(AdType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return SlotOf(type).loaded ? Ecpm(type) : 0.0;
}

// A network without an entry serves all types; an entry's mask switches off the types whose bits
// are set. PostShown calls this with mutex_ held, and since a std::mutex cannot be locked twice by
// one thread, the locking is left to Networks.
std::vector<std::string> SimulatedAdSdk::NetworksLocked(AdType type) const {
    std::vector<std::string> out;
    for (const char* name : kNetworks) {
        auto off = config_.disabledNetworks.find(name);
        if (off == config_.disabledNetworks.end() || !(off->second & type)) out.push_back(name);
    }
    return out;
}

std::vector<std::string> SimulatedAdSdk::Networks(AdType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return NetworksLocked(type);
}

// Collects the revenue data now, so later changes to the settings or configuration do not alter
// it. Shown, revenue and click go out from a single task, which keeps them in that order with no
// other callback between them.
void SimulatedAdSdk::PostShown(AdType type, const std::string& placement) {
    AdRevenue revenue;
    revenue.adType = type;
    const std::vector<std::string> networks = NetworksLocked(type);
    revenue.networkName = networks.empty() ? "" : networks.front();
    revenue.adUnitName = "simulated " + AdTypeNames(type);
    revenue.placement = placement;
    revenue.demandSource = revenue.networkName;
    revenue.revenuePrecision = "estimated";
    revenue.currency = "USD";
    // eCPM is the price of a thousand impressions, so an eCPM of 10 pays 0.01 for this one.
    revenue.revenue = Ecpm(type) / 1000.0;
    const bool click = settings_.clickShown;
    Post(0, [type, revenue, click](AdListener& l) {
        switch (type) {
            case kAdInterstitial:
                l.OnInterstitialShown();
                break;
            case kAdRewardedVideo:
                l.OnRewardedVideoShown();
                break;
            case kAdBanner:
                l.OnBannerShown();
                break;
            case kAdMrec:
                l.OnMrecShown();
                break;
        }
        l.OnAdRevenueReceived(revenue);
        if (!click) return;
        switch (type) {
            case kAdInterstitial:
                l.OnInterstitialClicked();
                break;
            case kAdRewardedVideo:
                l.OnRewardedVideoClicked();
                break;
            case kAdBanner:
                l.OnBannerClicked();
                break;
            case kAdMrec:
                l.OnMrecClicked();
                break;
        }
    });
}

bool SimulatedAdSdk::IsLoaded(AdType type) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return SlotOf(type).loaded;
}

// A full-screen ad on screen blocks both full-screen types, but not banners or MRECs.
bool SimulatedAdSdk::CanShow(AdType type, const std::string& placement) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Slot& slot = SlotOf(type);
    const bool fullScreen = type == kAdInterstitial || type == kAdRewardedVideo;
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

// True means the request was accepted, not that the ad appeared: a simulated failure also returns
// true and reaches the listener as a show-failed call. False means nothing was posted.
bool SimulatedAdSdk::Show(AdType type, const std::string& placement) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(type);
    if (type == kAdBanner || type == kAdMrec) {
        // Views sit over the game without taking the screen.
        if (placement.empty() || !slot.loaded) return false;
        if (settings_.failShow) {
            Post(0, [type](AdListener& l) {
                type == kAdMrec ? l.OnMrecShowFailed() : l.OnBannerShowFailed();
            });
            return true;
        }
        // The slot stays loaded, so a view can be hidden and shown again without a new load. While
        // displayed it does not expire.
        slot.displayed = true;
        PostShown(type, placement);
        return true;
    }
    if (placement.empty() || !slot.loaded || FullScreenShowing()) return false;
    // A full-screen ad is used up by the attempt, even one that fails. Clearing this also lets the
    // StartLoad calls below and in FinishShow go ahead.
    slot.loaded = false;
    bool rewarded = type == kAdRewardedVideo;
    if (settings_.failShow) {
        Post(0, [rewarded](AdListener& l) {
            rewarded ? l.OnRewardedVideoShowFailed() : l.OnInterstitialShowFailed();
        });
        if (slot.autoCache) StartLoad(type);
        return true;
    }
    slot.showing = true;
    // A new number for this show, so that an end task from an earlier one cannot close it.
    slot.showToken = ++nextShowToken_;
    showingType_ = type;
    const double showSeconds =
        std::max(0.0, rewarded ? settings_.rewardedShowSeconds.value_or(settings_.showSeconds)
                               : settings_.showSeconds);
    showStarts_ = Now();
    showEnds_ = showStarts_ + Seconds(showSeconds);
    // A rewarded video may be closed from the start, at the cost of its reward; an interstitial
    // holds the screen for its delay.
    closeFrom_ = showStarts_ +
                 Seconds(rewarded ? 0.0 : std::max(0.0, settings_.interstitialCloseDelaySeconds));
    // Posted before the task that ends the show, so even a show of zero seconds reports shown
    // before closed.
    PostShown(type, placement);
    std::uint64_t token = slot.showToken;
    // A user set not to watch still keeps the video up for its full time, but the end then counts
    // as an early close.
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

// Ends a show, reached from the timed task or from CloseShowing, whichever comes first. The other
// finds showing cleared or a different token and returns, so closing is reported once per show.
// The caller holds mutex_.
void SimulatedAdSdk::FinishShow(AdType type, std::uint64_t token, bool closedEarly) {
    Slot& slot = SlotOf(type);
    if (!slot.showing || slot.showToken != token) return;
    slot.showing = false;
    // After an early close the end task is still waiting; removing it keeps WaitIdle on the steady
    // clock from sitting out the rest of the show. When that task itself is the caller, Run has
    // already taken it off the list.
    std::erase_if(tasks_, [token](const Task& t) { return t.showToken == token; });
    if (type == kAdRewardedVideo) {
        if (!closedEarly) {
            double amount = settings_.rewardAmount;
            std::string name = settings_.rewardName;
            // Posted before the close call, so the listener has the reward when it learns that the
            // video closed.
            Post(0, [amount, name](AdListener& l) { l.OnRewardedVideoFinished(amount, name); });
        }
        Post(0, [closedEarly](AdListener& l) { l.OnRewardedVideoClosed(!closedEarly); });
    } else {
        Post(0, [](AdListener& l) { l.OnInterstitialClosed(); });
    }
    if (slot.autoCache) StartLoad(type);
}

bool SimulatedAdSdk::ShowBanner(BannerPosition, const std::string& placement) {
    return Show(kAdBanner, placement);
}

// The ad stays loaded, so Show can bring it back at once. An expiry task still waiting can now
// take it away.
void SimulatedAdSdk::Hide(AdType type) {
    std::lock_guard<std::mutex> lock(mutex_);
    SlotOf(type).displayed = false;
}

void SimulatedAdSdk::Destroy(AdType type) {
    std::lock_guard<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(type);
    // Full-screen slots are left as they are. No reload starts here, though a load already under
    // way can still fill the slot.
    if (type == kAdBanner || type == kAdMrec) {
        slot.loaded = false;
        slot.displayed = false;
    }
}

bool SimulatedAdSdk::IsSmartBannersEnabled() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_.smartBanners;
}

std::string SimulatedAdSdk::UserId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_.userId;
}

long SimulatedAdSdk::SegmentId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return settings_.segmentId;
}

AdReward SimulatedAdSdk::Reward(const std::string& placement) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (placement.empty()) return {};
    return {settings_.rewardAmount, settings_.rewardName};
}

void SimulatedAdSdk::UpdateConsent(const Consent& consent) {
    std::lock_guard<std::mutex> lock(mutex_);
    consent_ = consent;
}

// Kept apart from consent_, so the stored zone and status do not change.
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

std::vector<ConsentVendor> SimulatedAdSdk::CustomVendors() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return vendors_;
}

int SimulatedAdSdk::ConsentFormShowRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return consentFormShowRequests_;
}

// The pointer is not owned: the storage must stay alive until it is replaced or this object is
// gone. Null detaches it and keeps the consent held in memory.
void SimulatedAdSdk::SetConsentStorage(ConsentStorage* storage) {
    std::lock_guard<std::mutex> lock(mutex_);
    storage_ = storage;
    if (!storage_) return;
    const std::string status = storage_->GetString(kConsentStatusKey);
    // No stored status means no earlier answer, so the current consent stands.
    if (status.empty()) return;
    // Clamped so that the cast stays within 0 to 3: "7" becomes 3, and "-1" or unreadable text
    // becomes 0.
    consent_.status = static_cast<ConsentStatus>(std::clamp(ParseInt(status, 0), 0, 3));
    consent_.zone = static_cast<ConsentZone>(
        std::clamp(ParseInt(storage_->GetString(kConsentZoneKey), 0), 0, 3));
    consent_.iabString = storage_->GetString(kConsentStringKey);
}

// Runs with mutex_ held, so a storage must not call back into the SDK.
void SimulatedAdSdk::StoreConsent() {
    if (!storage_) return;
    storage_->SetString(kConsentStatusKey, std::to_string(static_cast<int>(consent_.status)));
    storage_->SetString(kConsentZoneKey, std::to_string(static_cast<int>(consent_.zone)));
    storage_->SetString(kConsentStringKey, consent_.iabString);
}

bool SimulatedAdSdk::SetCustomVendor(const ConsentVendor& vendor) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The form's vendor list is fixed once the consent information is asked for.
    if (consentInfoRequested_ || vendor.name.empty() || vendor.bundle.empty()) return false;
    // The bundle identifies a vendor: adding one again replaces the earlier entry and moves it to
    // the end.
    std::erase_if(vendors_, [&](const ConsentVendor& v) { return v.bundle == vendor.bundle; });
    vendors_.push_back(vendor);
    return true;
}

// A form is due while the zone has a consent law and the user has not answered. ShowConsentForm
// sets a status, which turns this false.
bool SimulatedAdSdk::ShouldShowConsentForm() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return consentInfoRequested_ &&
           (consent_.zone == ConsentZone::Gdpr || consent_.zone == ConsentZone::Ccpa) &&
           consent_.status == ConsentStatus::Unknown;
}

Consent SimulatedAdSdk::CurrentConsent() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return consent_;
}

// Zone and storage change at once; the listener hears of it after the load time, with a copy of
// the consent as it was here. A malformed key returns before anything changes, so vendors can
// still be added.
void SimulatedAdSdk::RequestConsentInfoUpdate(const std::string& appKey) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!IsAppKey(appKey)) {
        Post(0, [](AdListener& l) { l.OnFailedToUpdateConsentInfo("invalid application key", 1); });
        return;
    }
    consentInfoRequested_ = true;
    consent_.zone = settings_.consentZone;
    StoreConsent();
    Consent c = consent_;
    Post(settings_.loadSeconds, [c](AdListener& l) { l.OnConsentInfoUpdated(c); });
}

void SimulatedAdSdk::LoadConsentForm() {
    std::lock_guard<std::mutex> lock(mutex_);
    const bool fails = settings_.failConsentFormLoad;
    PostTask(settings_.loadSeconds, [this, fails](AdListener* l) {
        {
            // Taken later on the worker thread, when the outer lock is long released. A failed
            // load also clears a form loaded earlier.
            std::lock_guard<std::mutex> inner(mutex_);
            consentFormLoaded_ = !fails;
        }
        if (!l) return;
        if (fails)
            l->OnConsentFormError("the consent form could not be loaded", 3);
        else
            l->OnConsentFormLoaded();
    });
}

bool SimulatedAdSdk::IsConsentFormLoaded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return consentFormLoaded_;
}

void SimulatedAdSdk::ShowConsentForm() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Counted before the check, so requests without a loaded form are included.
    ++consentFormShowRequests_;
    if (!consentFormLoaded_) {
        Post(0, [](AdListener& l) { l.OnConsentFormError("the consent form is not loaded", 2); });
        return;
    }
    // One load serves one show; the next needs LoadConsentForm again.
    consentFormLoaded_ = false;
    // The simulated user accepts non-personalised ads only.
    consent_.status = ConsentStatus::NonPersonalized;
    // The answer is stored before the form is reported open, so CurrentConsent already has it
    // during both callbacks.
    StoreConsent();
    Consent c = consent_;
    Post(0, [](AdListener& l) { l.OnConsentFormOpened(); });
    Post(settings_.showSeconds, [c](AdListener& l) { l.OnConsentFormClosed(c); });
}

// Writes on the caller's thread, after releasing mutex_, so slow file access does not hold up ad
// calls or the worker. The copied pointer keeps the sink alive if SetAnalyticsSink replaces it
// meanwhile. Without a sink the event is dropped.
void SimulatedAdSdk::LogEvent(const std::string& name, const AnalyticsParams* params) {
    std::shared_ptr<AnalyticsSink> sink;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sink = sink_;
    }
    if (sink) sink->Write(name, params);
}

}  // namespace fps
