#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "engine/platform/AdSdk.h"
#include "game/core/SingletonBehaviour.h"

class AdsCallbackBridge;
// The forward declaration is enough for Finish's signature and keeps the bridge's header out of
// this one.
enum class AdOutcome;

// The game's gateway to the ad-mediation SDK and its consent manager. Shows
// an interstitial or a rewarded video and then runs the game's continuation
// on the main thread; with nothing to show, runs it at once.
class AdsManager : public SingletonBehaviour<AdsManager> {
    FPS_TYPE(AdsManager, fps::Component)

public:
    // The SDK application key, supplied with the build.
    static constexpr const char* AppKey = "5f2a9c41e07b3d68a1c4f0e92b7d5a3c86e1f40b29d7c5a3";
    static constexpr const char* Placement = "default";

    // These flags are read when the SDK is initialized, so a later change has no effect until
    // Initialize is called.
    bool _isLogging = false;
    bool _isTesting = false;
    bool _isSafeArea = false;
    bool _isSmartBanner = false;
    bool _isTabletBanner = false;
    bool _isBannerAnimation = false;
    bool _isInterstitialAutoCache = true;
    bool _isRewardedVideoAutoCache = true;
    bool _isMrecInitialization = false;
    bool _isBannerInitialization = false;
    bool _isInterstitialInitialization = true;
    bool _isRewardedVideoInitialization = true;

    void ShowInterstitial(std::function<void()> callback);
    bool ShowRewardVideo(std::function<void(bool)> callback);

    // The instance for a caller that relies on the scene having one. With
    // none, logs a warning naming the caller and the scene, once per scene,
    // and returns null: the caller goes on without an ad.
    static AdsManager* InstanceFor(const fps::Component& caller);
    // The warning alone, for a caller that resolved its manager earlier.
    static void WarnMissing(const fps::Component& caller);

    void Initialize();
    void ShowBannerBottom();
    void ShowBannerTop();
    void ShowBannerLeft();
    void ShowBannerRight();
    void HideBanner();
    void ShowBannerView();
    void HideBannerView();
    void ShowMrecView();
    void HideMrecView();
    void RequestAdsBanner(bool top);
    void ShowBanner();
    void RequestConsentInfoUpdate();
    void LoadConsentForm();
    void ShowConsentForm();
    void ShouldShowForm();
    void GetConsentZone();
    void GetConsentStatus();
    void IsLoadedConsentForm();
    void PrintIabString();
    void PrintCurrentConsent();
    void PrintAuthorizationStatus();
    void SetCustomVendor();
    void LogEvent();

    bool HasPendingInterstitial() const { return static_cast<bool>(_onInterstitialCallback); }
    bool HasPendingReward() const { return static_cast<bool>(_onRewardCallback); }
    bool HasConsent() const { return _consent.has_value(); }
    bool HasLoadedConsentForm() const { return _consentForm; }

protected:
    void OnStart() override;
    void OnDestroyed() override;

private:
    void InitWithConsent(bool isConsent);
    void ListenTo(fps::AdSdk& sdk);
    void Finish(AdOutcome outcome, bool finished);
    int TypeMask() const;

    std::function<void(bool)> _onRewardCallback;
    std::function<void()> _onInterstitialCallback;
    // Empty until the bridge delivers a consent; no default value is stored.
    std::optional<fps::Consent> _consent;
    bool _consentForm = false;
    // Null before OnStart and after OnDestroyed.
    std::shared_ptr<AdsCallbackBridge> bridge_;
};
