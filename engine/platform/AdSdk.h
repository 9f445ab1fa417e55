#pragma once

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace fps {

// Ad types as the mediation SDK numbers them in its type mask.
enum AdType : int {
    kAdInterstitial = 1,
    kAdBanner = 2,
    kAdRewardedVideo = 4,
    kAdMrec = 8,
};

enum class BannerPosition { Bottom, Top, Left, Right, ViewTop };

enum class ConsentStatus {
    Unknown = 0,
    NonPersonalized = 1,
    PartlyPersonalized = 2,
    Personalized = 3
};
enum class ConsentZone { Unknown = 0, None = 1, Gdpr = 2, Ccpa = 3 };

// What the consent manager learnt about the user.
struct Consent {
    ConsentStatus status = ConsentStatus::Unknown;
    ConsentZone zone = ConsentZone::Unknown;
    std::string iabString;
};

// Where the consent manager keeps the user's answers between runs: the
// platform's stored preferences (Application::SharedPreferences()), or a
// store of a test's own. Used from the main thread only.
class ConsentStorage {
public:
    virtual ~ConsentStorage() = default;
    virtual std::string GetString(const std::string& key) const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
};

// A vendor of the game's own, registered with the consent manager so that
// the consent form asks for it as well.
struct ConsentVendor {
    std::string name;
    std::string bundle;
    std::string policyUrl;
    std::vector<int> purposeIds;
    std::vector<int> featureIds;
    std::vector<int> legitimateInterestPurposeIds;
};

// What one shown ad earned, as the SDK reports it.
struct AdRevenue {
    AdType adType = kAdInterstitial;
    std::string networkName;
    std::string adUnitName;
    std::string placement;
    std::string demandSource;
    std::string revenuePrecision;
    std::string currency;
    double revenue = 0;
};

// The reward that a rewarded video of a placement grants.
struct AdReward {
    double amount = 0;
    std::string currency;
};

// Event parameter values: the SDK keeps the kind, so "12" and 12 differ.
using AnalyticsValue = std::variant<std::string, int, double>;
using AnalyticsParams = std::map<std::string, AnalyticsValue>;

// Every SDK event. Called on the SDK's own thread, never on the main thread:
// a listener may only log and queue work there.
class AdListener {
public:
    virtual ~AdListener() = default;
    virtual void OnInitializationFinished(const std::vector<std::string>& errors) { (void)errors; }

    virtual void OnInterstitialLoaded(bool isPrecache) { (void)isPrecache; }
    virtual void OnInterstitialFailedToLoad() {}
    virtual void OnInterstitialShown() {}
    virtual void OnInterstitialShowFailed() {}
    virtual void OnInterstitialClosed() {}
    virtual void OnInterstitialClicked() {}
    virtual void OnInterstitialExpired() {}

    virtual void OnRewardedVideoLoaded(bool isPrecache) { (void)isPrecache; }
    virtual void OnRewardedVideoFailedToLoad() {}
    virtual void OnRewardedVideoShown() {}
    virtual void OnRewardedVideoShowFailed() {}
    virtual void OnRewardedVideoFinished(double amount, const std::string& name) {
        (void)amount;
        (void)name;
    }
    virtual void OnRewardedVideoClosed(bool finished) { (void)finished; }
    virtual void OnRewardedVideoClicked() {}
    virtual void OnRewardedVideoExpired() {}

    virtual void OnBannerLoaded(int height, bool isPrecache) {
        (void)height;
        (void)isPrecache;
    }
    virtual void OnBannerFailedToLoad() {}
    virtual void OnBannerShown() {}
    virtual void OnBannerShowFailed() {}
    virtual void OnBannerClicked() {}
    virtual void OnBannerExpired() {}

    virtual void OnMrecLoaded(bool isPrecache) { (void)isPrecache; }
    virtual void OnMrecFailedToLoad() {}
    virtual void OnMrecShown() {}
    virtual void OnMrecShowFailed() {}
    virtual void OnMrecClicked() {}
    virtual void OnMrecExpired() {}

    virtual void OnAdRevenueReceived(const AdRevenue& revenue) { (void)revenue; }

    virtual void OnConsentInfoUpdated(const Consent& consent) { (void)consent; }
    virtual void OnFailedToUpdateConsentInfo(const std::string& reason, int code) {
        (void)reason;
        (void)code;
    }
    virtual void OnConsentFormLoaded() {}
    virtual void OnConsentFormError(const std::string& reason, int code) {
        (void)reason;
        (void)code;
    }
    virtual void OnConsentFormOpened() {}
    virtual void OnConsentFormClosed(const Consent& consent) { (void)consent; }
};

// Set-up handed to the SDK before it initialises.
struct AdSdkConfig {
    bool verboseLog = false;
    bool testing = false;
    bool safeArea = false;
    int leftBannerRotation = -110;
    int rightBannerRotation = 90;
    bool smartBanners = false;
    bool tabletBanners = false;
    bool bannerAnimation = false;
    bool locationTracking = false;
    bool muteVideosIfCallsMuted = true;
    bool childDirectedTreatment = false;
    bool triggerLoadedOnPrecache = true;
    // Network name -> ad-type mask it must not serve.
    std::map<std::string, int> disabledNetworks;
};

// The ad-mediation SDK with its consent manager, as the game calls it. Every
// call comes from the main thread; callbacks go to the listener on the SDK's
// thread, and a listener may ask the const queries from there. Every show
// and availability query names a placement.
class AdSdk {
public:
    virtual ~AdSdk() = default;

    // The listener is kept alive by the SDK while a callback runs, so it may
    // be replaced (or cleared) at any time from the main thread.
    virtual void SetListener(std::shared_ptr<AdListener> listener) = 0;
    virtual void Configure(const AdSdkConfig& config) = 0;
    virtual void SetAutoCache(int typeMask, bool autoCache) = 0;
    virtual bool AutoCache(AdType type) const = 0;
    // Starts the SDK for the types in `typeMask`; answers through
    // OnInitializationFinished.
    virtual void Initialize(const std::string& appKey, int typeMask) = 0;
    virtual bool IsInitialized(AdType type) const = 0;

    virtual bool IsLoaded(AdType type) const = 0;
    virtual bool CanShow(AdType type, const std::string& placement) const = 0;
    virtual bool IsPrecache(AdType type) const = 0;
    // The expected earnings per thousand shows of the loaded ad of that type
    // (0 when none is loaded).
    virtual double PredictedEcpm(AdType type) const = 0;
    virtual void Cache(AdType type) = 0;
    // False when nothing could be shown; otherwise the outcome arrives as
    // callbacks.
    virtual bool Show(AdType type, const std::string& placement) = 0;
    virtual bool ShowBanner(BannerPosition position, const std::string& placement) = 0;
    virtual void Hide(AdType type) = 0;
    virtual void Destroy(AdType type) = 0;

    // State, for diagnostics.
    virtual bool IsSmartBannersEnabled() const = 0;
    virtual std::string UserId() const = 0;
    virtual long SegmentId() const = 0;
    virtual AdReward Reward(const std::string& placement) const = 0;
    virtual std::string NativeSdkVersion() const = 0;
    // The ad networks that may serve that type.
    virtual std::vector<std::string> Networks(AdType type) const = 0;

    // Consent.
    // A stored answer is read at once; later answers are written there.
    // The storage must outlive the SDK or be replaced first (null for none).
    virtual void SetConsentStorage(ConsentStorage* storage) = 0;
    // False when the vendor cannot be registered (the consent information
    // was already requested, or the vendor has no name or bundle).
    virtual bool SetCustomVendor(const ConsentVendor& vendor) = 0;
    virtual bool ShouldShowConsentForm() const = 0;
    virtual void UpdateConsent(const Consent& consent) = 0;
    virtual void UpdateCcpaConsent(bool optedOut) = 0;
    virtual void UpdateGdprConsent(bool personalized) = 0;
    virtual Consent CurrentConsent() const = 0;
    virtual void RequestConsentInfoUpdate(const std::string& appKey) = 0;
    virtual void LoadConsentForm() = 0;
    virtual bool IsConsentFormLoaded() const = 0;
    virtual void ShowConsentForm() = 0;

    // Analytics: one event with optional parameters (null for none).
    virtual void LogEvent(const std::string& name, const AnalyticsParams* params) = 0;

    virtual std::string Version() const = 0;

    // The SDK the game talks to. A simulated one until the application sets
    // another; replacing it destroys the previous one (after its thread ends).
    static AdSdk& Current();
    static void SetCurrent(std::unique_ptr<AdSdk> sdk);
};

// The ad types of a mask, as names ("interstitial, rewarded video").
std::string AdTypeNames(int typeMask);

}  // namespace fps
