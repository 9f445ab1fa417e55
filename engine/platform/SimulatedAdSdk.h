#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/AdSdk.h"

namespace fps {

class AnalyticsSink;

// How the simulated network answers. Times are seconds of the SDK's own
// clock (real time unless the SDK runs on a hand-moved clock); they do not
// follow the game clock.
struct SimulatedAdSettings {
    // Chance, 0 to 1, that a load request fills.
    float fillRate = 1.0f;
    // A shown rewarded video is watched to its end (true) or skipped.
    bool watchRewarded = true;
    // A loaded ad fails when asked to show.
    bool failShow = false;
    double loadSeconds = 0.01;
    // How long a shown ad stays on screen before it closes by itself; a
    // rewarded video takes its own time when one is given.
    double showSeconds = 0.05;
    std::optional<double> rewardedShowSeconds;
    // An interstitial's close button works only after this long on screen
    // (a rewarded video's works at once, and closing it early forfeits it).
    double interstitialCloseDelaySeconds = 3.0;
    std::uint32_t seed = 1;
    double rewardAmount = 1;
    std::string rewardName = "reward";
    // Every shown ad is clicked once, right after it is shown.
    bool clickShown = false;
    // A loaded ad left unshown this long expires and, with automatic
    // loading, loads again: an endless round on the steady clock, so give it
    // only to an SDK on the manual clock. None: loaded ads keep.
    std::optional<double> expireSeconds;
    // Predicted earnings per thousand shows of a loaded ad; a shown ad earns
    // a thousandth of its type's figure.
    double interstitialEcpm = 4.5;
    double bannerEcpm = 0.4;
    double rewardedEcpm = 9.0;
    double mrecEcpm = 1.2;
    // The consent form fails to load.
    bool failConsentFormLoad = false;
    // Where the consent information places the user.
    ConsentZone consentZone = ConsentZone::None;
    std::string userId = "simulated-user";
    long segmentId = 0;
};

// Where the simulated SDK reads its time. The steady clock for play; a
// clock moved only by AdvanceClock() for tests that step through an ad's
// countdown without waiting for it.
enum class AdClock { Steady, Manual };

// An ad-mediation SDK without a network: ads load with the configured fill
// rate, show for a while and close, and every callback comes from the SDK's
// own thread, as a real SDK's would. One interstitial or rewarded video has
// the screen at a time; banners and medium rectangles sit over the game and
// only report shown. Every shown ad reports its revenue. The consent manager
// keeps its answers in the consent storage, when one is set. Analytics
// events go to a JSON-lines file when a sink is set.
class SimulatedAdSdk : public AdSdk {
public:
    explicit SimulatedAdSdk(SimulatedAdSettings settings = {}, AdClock clock = AdClock::Steady);
    ~SimulatedAdSdk() override;

    void SetSettings(const SimulatedAdSettings& settings);
    SimulatedAdSettings Settings() const;
    void SetAnalyticsSink(std::shared_ptr<AnalyticsSink> sink);

    // Waits until no callback is due or running (tests and shutdown). On the
    // steady clock that is every posted callback, later ones included; on
    // the manual clock only those due by its current time.
    void WaitIdle();
    // Moves the manual clock on and runs what falls due; ignored on the
    // steady clock.
    void AdvanceClock(double seconds);

    // The ad on screen, if any: what a front end draws as the "video". Safe
    // to ask from any thread; each answer is one consistent snapshot.
    struct Showing {
        AdType type = kAdInterstitial;
        bool active = false;
        double secondsLeft = 0;
        double totalSeconds = 0;
        // The close button works now; otherwise it will in this many seconds.
        bool closeAllowed = false;
        double secondsUntilClose = 0;
    };
    Showing CurrentlyShowing() const;
    // The player's close button: ends the ad on screen now; a rewarded video
    // closed before its time is not finished. False (and the ad goes on)
    // when nothing shows or an interstitial's close is not allowed yet.
    bool CloseShowing();

    void SetListener(std::shared_ptr<AdListener> listener) override;
    void Configure(const AdSdkConfig& config) override;
    void SetAutoCache(int typeMask, bool autoCache) override;
    bool AutoCache(AdType type) const override;
    void Initialize(const std::string& appKey, int typeMask) override;
    bool IsInitialized(AdType type) const override;
    bool IsLoaded(AdType type) const override;
    bool CanShow(AdType type, const std::string& placement) const override;
    bool IsPrecache(AdType type) const override;
    double PredictedEcpm(AdType type) const override;
    void Cache(AdType type) override;
    bool Show(AdType type, const std::string& placement) override;
    bool ShowBanner(BannerPosition position, const std::string& placement) override;
    void Hide(AdType type) override;
    void Destroy(AdType type) override;
    bool IsSmartBannersEnabled() const override;
    std::string UserId() const override;
    long SegmentId() const override;
    AdReward Reward(const std::string& placement) const override;
    std::string NativeSdkVersion() const override { return "simulated-native-1.0"; }
    std::vector<std::string> Networks(AdType type) const override;
    void SetConsentStorage(ConsentStorage* storage) override;
    bool SetCustomVendor(const ConsentVendor& vendor) override;
    bool ShouldShowConsentForm() const override;
    void UpdateConsent(const Consent& consent) override;
    void UpdateCcpaConsent(bool optedOut) override;
    void UpdateGdprConsent(bool personalized) override;
    Consent CurrentConsent() const override;
    void RequestConsentInfoUpdate(const std::string& appKey) override;
    void LoadConsentForm() override;
    bool IsConsentFormLoaded() const override;
    void ShowConsentForm() override;
    void LogEvent(const std::string& name, const AnalyticsParams* params) override;
    std::string Version() const override { return "simulated-1.0"; }

    // Counted load requests, per type (tests).
    int LoadRequests(AdType type) const;
    AdSdkConfig Config() const;
    bool CcpaOptedOut() const;
    bool GdprPersonalized() const;
    std::vector<ConsentVendor> CustomVendors() const;
    int ConsentFormShowRequests() const;

    // The consent storage keys.
    static constexpr const char* kConsentStatusKey = "ConsentManager_Status";
    static constexpr const char* kConsentZoneKey = "ConsentManager_Zone";
    static constexpr const char* kConsentStringKey = "IABConsent_ConsentString";

private:
    struct Slot {
        bool initialized = false;
        bool autoCache = true;
        bool loading = false;
        bool loaded = false;
        bool showing = false;
        // A banner or medium rectangle on screen.
        bool displayed = false;
        int loadRequests = 0;
        std::uint64_t showToken = 0;
        std::uint64_t loadToken = 0;
    };
    struct Task {
        std::chrono::steady_clock::time_point due;
        std::uint64_t order;
        std::function<void(AdListener*)> call;
        // Non-zero: the show this task ends, dropped when the show ends early.
        std::uint64_t showToken = 0;
    };
    static int SlotIndex(AdType type);
    Slot& SlotOf(AdType type) { return slots_[SlotIndex(type)]; }
    const Slot& SlotOf(AdType type) const { return slots_[SlotIndex(type)]; }
    // Both with mutex_ held.
    void Post(double delaySeconds, std::function<void(AdListener&)> call);
    // Runs also without a listener (state changes).
    void PostTask(double delaySeconds, std::function<void(AdListener*)> call,
                  std::uint64_t showToken = 0);
    void StartLoad(AdType type);
    void Expire(AdType type, std::uint64_t loadToken, AdListener* listener);
    // The callbacks of a show that reached the screen: shown, revenue, click.
    void PostShown(AdType type, const std::string& placement);
    double Ecpm(AdType type) const;
    std::vector<std::string> NetworksLocked(AdType type) const;
    void StoreConsent();
    void FinishShow(AdType type, std::uint64_t token, bool closedEarly);
    void Run();
    // With mutex_ held.
    std::chrono::steady_clock::time_point Now() const;
    bool Idle() const;
    // One interstitial or rewarded video at a time has the screen.
    bool FullScreenShowing() const;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::vector<Task> tasks_;
    std::uint64_t nextOrder_ = 0;
    int running_ = 0;
    bool stop_ = false;
    SimulatedAdSettings settings_;
    AdSdkConfig config_;
    std::mt19937 random_;
    std::shared_ptr<AdListener> listener_;
    std::shared_ptr<AnalyticsSink> sink_;
    Slot slots_[4];
    std::uint64_t nextShowToken_ = 0;
    std::uint64_t nextLoadToken_ = 0;
    const AdClock clockKind_;
    std::chrono::steady_clock::time_point manualNow_{};
    std::chrono::steady_clock::time_point showStarts_{};
    std::chrono::steady_clock::time_point showEnds_{};
    std::chrono::steady_clock::time_point closeFrom_{};
    AdType showingType_ = kAdInterstitial;
    bool ccpaOptedOut_ = false;
    bool gdprPersonalized_ = true;
    bool consentFormLoaded_ = false;
    bool consentInfoRequested_ = false;
    int consentFormShowRequests_ = 0;
    std::vector<ConsentVendor> vendors_;
    ConsentStorage* storage_ = nullptr;
    Consent consent_;
    std::thread thread_;
};

}  // namespace fps
