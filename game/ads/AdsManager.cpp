/*
 * Configures and starts the ad SDK for a scene, shows ads and runs the game's continuation when
 * one ends. A request either stores its callback and shows the ad, or runs the callback at once,
 * so the game goes on without an ad. Ends come back through the bridge on the main thread into
 * Finish, which takes the stored callback and runs it. Consent follows the same path into
 * _consent, which the next initialisation passes to the SDK. The bridge has to be set as listener
 * before Initialize, and its targets are cleared when the manager is destroyed.
 */
#include "game/ads/AdsManager.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "game/ads/AdsCallbackBridge.h"

namespace {
// Asked for at each use instead of being stored, so that a replaced SDK is picked up; ListenTo
// relies on this to notice the change.
fps::AdSdk& Sdk() {
    return fps::AdSdk::Current();
}
const char* StatusName(fps::ConsentStatus s) {
    // Without a default label, compilers can warn when a new status is added. Unknown, or a value
    // outside the enum, falls through to the last return.
    switch (s) {
        case fps::ConsentStatus::NonPersonalized:
            return "NON_PERSONALIZED";
        case fps::ConsentStatus::PartlyPersonalized:
            return "PARTLY_PERSONALIZED";
        case fps::ConsentStatus::Personalized:
            return "PERSONALIZED";
        case fps::ConsentStatus::Unknown:
            break;
    }
    return "UNKNOWN";
}
const char* ZoneName(fps::ConsentZone z) {
    switch (z) {
        case fps::ConsentZone::None:
            return "NONE";
        case fps::ConsentZone::Gdpr:
            return "GDPR";
        case fps::ConsentZone::Ccpa:
            return "CCPA";
        case fps::ConsentZone::Unknown:
            break;
    }
    return "UNKNOWN";
}
const char* AuthorizationName(fps::TrackingAuthorization a) {
    switch (a) {
        case fps::TrackingAuthorization::Restricted:
            return "restricted";
        case fps::TrackingAuthorization::Denied:
            return "denied";
        case fps::TrackingAuthorization::Authorized:
            return "authorized";
        case fps::TrackingAuthorization::NotDetermined:
            break;
    }
    return "not determined";
}
}  // namespace

// The two ad requests with callbacks are not among the operations, since content cannot supply a
// std::function; AdsController offers them to content in a form that needs none.
void AdsManager::Reflect(fps::TypeBuilder<AdsManager>& b) {
    b.MustExistInLevel()
        .Field("_isLogging", &AdsManager::_isLogging)
        .Field("_isTesting", &AdsManager::_isTesting)
        .Field("_isSafeArea", &AdsManager::_isSafeArea)
        .Field("_isSmartBanner", &AdsManager::_isSmartBanner)
        .Field("_isTabletBanner", &AdsManager::_isTabletBanner)
        .Field("_isBannerAnimation", &AdsManager::_isBannerAnimation)
        .Field("_isInterstitialAutoCache", &AdsManager::_isInterstitialAutoCache)
        .Field("_isRewardedVideoAutoCache", &AdsManager::_isRewardedVideoAutoCache)
        .Field("_isMrecInitialization", &AdsManager::_isMrecInitialization)
        .Field("_isBannerInitialization", &AdsManager::_isBannerInitialization)
        .Field("_isInterstitialInitialization", &AdsManager::_isInterstitialInitialization)
        .Field("_isRewardedVideoInitialization", &AdsManager::_isRewardedVideoInitialization)
        .Operation("Initialize", &AdsManager::Initialize)
        .Operation("ShowBannerBottom", &AdsManager::ShowBannerBottom)
        .Operation("ShowBannerTop", &AdsManager::ShowBannerTop)
        .Operation("ShowBannerLeft", &AdsManager::ShowBannerLeft)
        .Operation("ShowBannerRight", &AdsManager::ShowBannerRight)
        .Operation("HideBanner", &AdsManager::HideBanner)
        .Operation("ShowBannerView", &AdsManager::ShowBannerView)
        .Operation("HideBannerView", &AdsManager::HideBannerView)
        .Operation("ShowMrecView", &AdsManager::ShowMrecView)
        .Operation("HideMrecView", &AdsManager::HideMrecView)
        .Operation("RequestAdsBanner", &AdsManager::RequestAdsBanner)
        .Operation("ShowBanner", &AdsManager::ShowBanner)
        .Operation("RequestConsentInfoUpdate", &AdsManager::RequestConsentInfoUpdate)
        .Operation("LoadConsentForm", &AdsManager::LoadConsentForm)
        .Operation("ShowConsentForm", &AdsManager::ShowConsentForm)
        .Operation("ShouldShowForm", &AdsManager::ShouldShowForm)
        .Operation("GetConsentZone", &AdsManager::GetConsentZone)
        .Operation("GetConsentStatus", &AdsManager::GetConsentStatus)
        .Operation("IsLoadedConsentForm", &AdsManager::IsLoadedConsentForm)
        .Operation("PrintIabString", &AdsManager::PrintIabString)
        .Operation("PrintCurrentConsent", &AdsManager::PrintCurrentConsent)
        .Operation("PrintAuthorizationStatus", &AdsManager::PrintAuthorizationStatus)
        .Operation("SetCustomVendor", &AdsManager::SetCustomVendor)
        .Operation("LogEvent", &AdsManager::LogEvent);
}

// On null the warning has already been handled, so the caller needs only to go on without an ad.
AdsManager* AdsManager::InstanceFor(const fps::Component& caller) {
    if (AdsManager* m = Instance()) return m;
    WarnMissing(caller);
    return nullptr;
}

// Warns once per scene while the object that warned is live. If ten components of one scene ask,
// the first is logged and the other nine return early; once that first object is gone, the next
// caller warns again.
void AdsManager::WarnMissing(const fps::Component& caller) {
    // The scene is known by its address while the object that warned lives:
    // a later scene may reuse the address, but not that object.
    static const fps::Scene* warnedScene = nullptr;
    static fps::Ref<fps::SceneObject> warnedBy;
    const fps::Scene* scene = caller.Owner().GetScene();
    // Both conditions are needed: on the first call from an object without a scene the two
    // pointers are equal, both null, but no object has warned yet, so the message still appears.
    if (scene == warnedScene && warnedBy.IsLive()) return;
    warnedScene = scene;
    warnedBy.Reset(&caller.Owner());
    fps::Log::Warning(
        fmt::format("{} on '{}': scene '{}' has no AdsManager; it goes on without showing an ad",
                    caller.Type() ? caller.Type()->name : std::string("a component"),
                    caller.Owner().Name(), scene ? scene->Name() : std::string()));
}

void AdsManager::OnStart() {
    // The storage is set before initialisation so that the SDK has it by the time consent is
    // passed on and the networks start.
    Sdk().SetConsentStorage(&fps::Application::SharedPreferences());
    InitWithConsent(_consent.has_value());
}

void AdsManager::ListenTo(fps::AdSdk& sdk) {
    // A bridge asks its own SDK for what it logs, so an SDK replaced since
    // the last initialisation gets a bridge of its own.
    if (!bridge_ || !bridge_->Serves(sdk)) {
        bridge_ = std::make_shared<AdsCallbackBridge>(sdk);
        // The targets hold a reference that is checked on each delivery, not a raw `this`, so a
        // delivery that finds the manager gone does nothing.
        fps::Ref<AdsManager> self(this);
        bridge_->SetTarget([self](AdOutcome outcome, bool finished) {
            if (AdsManager* m = self.Get()) m->Finish(outcome, finished);
        });
        bridge_->SetConsentTarget([self](const fps::Consent& consent) {
            // The consent is just stored here; it reaches the SDK when InitWithConsent runs again,
            // for example through the Initialize operation.
            if (AdsManager* m = self.Get()) m->_consent = consent;
        });
        bridge_->SetConsentFormTarget([self](bool loaded) {
            if (AdsManager* m = self.Get()) m->_consentForm = loaded;
        });
    }
    // Set on each initialisation, even when the bridge is reused, because the SDK may still hold
    // the bridge of an earlier scene's manager.
    sdk.SetListener(bridge_);
}

void AdsManager::OnDestroyed() {
    // No bridge means this manager did not initialise the SDK, so there is nothing to detach and
    // the banner is left alone.
    if (!bridge_) return;
    // The bridge stays the SDK's listener until the next scene's manager
    // replaces it, so ends still on their way are logged and run nothing.
    bridge_->ClearTarget();
    bridge_->SetConsentTarget(nullptr);
    bridge_->SetConsentFormTarget(nullptr);
    Sdk().Destroy(fps::kAdBanner);
    // Drops this manager's share only; the SDK and closures still in the queue may hold their own.
    bridge_.reset();
}

// Combines the enabled types into one bit mask: with just interstitials and rewarded videos
// switched on, the result is kAdInterstitial | kAdRewardedVideo. With all four off it is 0.
int AdsManager::TypeMask() const {
    return (_isInterstitialInitialization ? fps::kAdInterstitial : 0) |
           (_isBannerInitialization ? fps::kAdBanner : 0) |
           (_isRewardedVideoInitialization ? fps::kAdRewardedVideo : 0) |
           (_isMrecInitialization ? fps::kAdMrec : 0);
}

// The order matters: configuration, caching, listener and consent are all in place before
// Initialize, so the SDK starts with them and its first callback finds the bridge.
void AdsManager::InitWithConsent(bool isConsent) {
    fps::AdSdkConfig config;
    config.verboseLog = _isLogging;
    config.testing = _isTesting;
    config.safeArea = _isSafeArea;
    config.leftBannerRotation = -110;
    config.rightBannerRotation = 90;
    config.smartBanners = _isSmartBanner;
    config.tabletBanners = _isTabletBanner;
    config.bannerAnimation = _isBannerAnimation;
    config.locationTracking = false;
    config.muteVideosIfCallsMuted = true;
    config.childDirectedTreatment = false;
    config.triggerLoadedOnPrecache = true;
    // The value is a mask of the ad types a network is kept out of: all four for this one, banners
    // alone for the next.
    config.disabledNetworks["vungle"] =
        fps::kAdInterstitial | fps::kAdBanner | fps::kAdRewardedVideo | fps::kAdMrec;
    config.disabledNetworks["yandex"] = fps::kAdBanner;
    fps::AdSdk& sdk = Sdk();
    sdk.Configure(config);
    sdk.SetAutoCache(fps::kAdInterstitial, _isInterstitialAutoCache);
    sdk.SetAutoCache(fps::kAdRewardedVideo, _isRewardedVideoAutoCache);
    ListenTo(sdk);
    // _consent is tested as well as the argument because it is dereferenced below. With no stored
    // consent, fixed CCPA and GDPR values are sent outside testing; in testing nothing is sent.
    if (isConsent && _consent) {
        sdk.UpdateConsent(*_consent);
    } else if (!_isTesting) {
        sdk.UpdateCcpaConsent(true);
        sdk.UpdateGdprConsent(false);
    }
    sdk.Initialize(AppKey, TypeMask());
}

// If the ad shows, `callback` waits for Finish; in all other cases it runs before this method
// returns. Callers must therefore be ready for it to run inside the call. A precache ad is not
// shown and counts as no ad, a check that rewarded videos do not have.
void AdsManager::ShowInterstitial(std::function<void()> callback) {
    fps::AdSdk& sdk = Sdk();
    if (sdk.IsLoaded(fps::kAdInterstitial) && sdk.CanShow(fps::kAdInterstitial, Placement) &&
        !sdk.IsPrecache(fps::kAdInterstitial)) {
        // Stored before Show, so that the continuation is in place by the time the ad's end is
        // delivered.
        _onInterstitialCallback = std::move(callback);
        if (sdk.Show(fps::kAdInterstitial, Placement)) return;
        // Taken between the query and the show: nothing will call back.
        callback = std::move(_onInterstitialCallback);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly;
        // otherwise a later Finish could find something to call.
        _onInterstitialCallback = nullptr;
    } else if (!sdk.AutoCache(fps::kAdInterstitial)) {
        // With auto-cache off the SDK is asked to load an ad for a later request; this one does
        // not wait for it.
        sdk.Cache(fps::kAdInterstitial);
    }
    if (callback) callback();
}

// Returns whether a video started. When it returns false, callback(false) has already run, so a
// caller that also acts on the return value must not handle the refusal twice.
bool AdsManager::ShowRewardVideo(std::function<void(bool)> callback) {
    fps::AdSdk& sdk = Sdk();
    if (sdk.IsLoaded(fps::kAdRewardedVideo) && sdk.CanShow(fps::kAdRewardedVideo, Placement)) {
        _onRewardCallback = std::move(callback);
        if (sdk.Show(fps::kAdRewardedVideo, Placement)) return true;
        callback = std::move(_onRewardCallback);
        _onRewardCallback = nullptr;
    } else if (!sdk.AutoCache(fps::kAdRewardedVideo)) {
        sdk.Cache(fps::kAdRewardedVideo);
    }
    if (callback) callback(false);
    return false;
}

void AdsManager::Finish(AdOutcome outcome, bool finished) {
    switch (outcome) {
        case AdOutcome::InterstitialClosed:
        case AdOutcome::InterstitialShowFailed: {
            // The callback is taken out and the member emptied before the call, so a callback that
            // requests another ad can store a new continuation without losing it afterwards.
            auto cb = std::move(_onInterstitialCallback);
            _onInterstitialCallback = nullptr;
            if (cb) cb();
            break;
        }
        case AdOutcome::RewardedFinished:
        case AdOutcome::RewardedClosed:
        case AdOutcome::RewardedShowFailed: {
            auto cb = std::move(_onRewardCallback);
            _onRewardCallback = nullptr;
            // A video that finishes and then closes delivers two ends: the first runs cb(true),
            // the second finds no callback, so a reward is granted once. Closing early delivers
            // RewardedClosed with false and runs cb(false).
            if (cb) cb(outcome == AdOutcome::RewardedFinished ? true : finished);
            break;
        }
    }
}

void AdsManager::Initialize() {
    // Used to start again with consent received since OnStart; the existing bridge is kept if the
    // SDK is still the same.
    InitWithConsent(_consent.has_value());
}

// The banner calls take no callback and check nothing beforehand; success or failure shows up in
// the bridge's log lines.
void AdsManager::ShowBannerBottom() {
    Sdk().ShowBanner(fps::BannerPosition::Bottom, Placement);
}
void AdsManager::ShowBannerTop() {
    Sdk().ShowBanner(fps::BannerPosition::Top, Placement);
}
void AdsManager::ShowBannerLeft() {
    Sdk().ShowBanner(fps::BannerPosition::Left, Placement);
}
void AdsManager::ShowBannerRight() {
    Sdk().ShowBanner(fps::BannerPosition::Right, Placement);
}
void AdsManager::HideBanner() {
    Sdk().Hide(fps::kAdBanner);
}
void AdsManager::ShowBannerView() {
    Sdk().ShowBanner(fps::BannerPosition::ViewTop, Placement);
}
void AdsManager::HideBannerView() {
    // The same call as in HideBanner: hiding goes by ad type, not position, so either method hides
    // whichever banner is up.
    Sdk().Hide(fps::kAdBanner);
}
void AdsManager::ShowMrecView() {
    Sdk().Show(fps::kAdMrec, Placement);
}
void AdsManager::HideMrecView() {
    Sdk().Hide(fps::kAdMrec);
}
void AdsManager::RequestAdsBanner(bool) {}
void AdsManager::ShowBanner() {}

// The answer comes later through the bridge: success replaces _consent, failure leaves it as it
// was.
void AdsManager::RequestConsentInfoUpdate() {
    Sdk().RequestConsentInfoUpdate(AppKey);
}

void AdsManager::LoadConsentForm() {
    // A new form replaces the old one; it counts once its load succeeds.
    _consentForm = false;
    Sdk().LoadConsentForm();
}

void AdsManager::ShowConsentForm() {
    // This is the manager's own flag, set on the main thread once the load result is delivered, so
    // a request made straight after LoadConsentForm is refused. Consent from the closed form
    // arrives in _consent.
    if (!_consentForm) {
        fps::Log::Info("[AdsBridge] [ConsentForm] form is null");
        return;
    }
    Sdk().ShowConsentForm();
}

void AdsManager::ShouldShowForm() {
    fps::Log::Info(fmt::format("[AdsBridge] ShouldShowForm: {}", Sdk().ShouldShowConsentForm()));
}
void AdsManager::GetConsentZone() {
    fps::Log::Info(
        fmt::format("[AdsBridge] ConsentZone: {}", ZoneName(Sdk().CurrentConsent().zone)));
}
void AdsManager::GetConsentStatus() {
    fps::Log::Info(
        fmt::format("[AdsBridge] ConsentStatus: {}", StatusName(Sdk().CurrentConsent().status)));
}
// Reports the SDK's view, which can already be true while the manager's flag still waits for the
// queued result.
void AdsManager::IsLoadedConsentForm() {
    fps::Log::Info(fmt::format("[AdsBridge] IsLoadedConsentForm: {}", Sdk().IsConsentFormLoaded()));
}
void AdsManager::PrintIabString() {
    fps::Log::Info("[AdsBridge] IabString: " + Sdk().CurrentConsent().iabString);
}
// Prints the consent this manager would pass on at initialisation, whereas the zone and status
// operations above ask the SDK for its current one.
void AdsManager::PrintCurrentConsent() {
    if (!_consent) {
        fps::Log::Info("[AdsBridge] current consent: none");
        return;
    }
    fps::Log::Info(fmt::format("[AdsBridge] current consent: {} {}", ZoneName(_consent->zone),
                               StatusName(_consent->status)));
}
void AdsManager::PrintAuthorizationStatus() {
    fps::Log::Info(fmt::format("[AdsBridge] AuthorizationStatus: {}",
                               AuthorizationName(fps::Application::TrackingAuthorizationStatus())));
}
void AdsManager::SetCustomVendor() {
    fps::ConsentVendor vendor;
    vendor.name = "Test Vendor";
    vendor.bundle = "test.vendor";
    vendor.policyUrl = "https://example.com/privacy";
    vendor.purposeIds = {1, 2, 3};
    vendor.featureIds = {1};
    vendor.legitimateInterestPurposeIds = {7};
    if (Sdk().SetCustomVendor(vendor))
        fps::Log::Info(fmt::format("[AdsBridge] custom vendor registered: {} ({})", vendor.name,
                                   vendor.bundle));
    else
        fps::Log::Info(fmt::format(
            "[AdsBridge] custom vendor not registered: {}: the consent manager refused it "
            "(vendors must be set before the consent information is requested)",
            vendor.name));
}
void AdsManager::LogEvent() {
    fps::AnalyticsParams params{{"test_param", std::string("test")}};
    // The parameters go in by address and must stay in scope for the whole call.
    Sdk().LogEvent("test_event", &params);
    fps::Log::Info("[AdsBridge] test event sent");
}
