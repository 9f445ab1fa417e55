#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/platform/AdSdk.h"

// The ends of an ad that carry a game continuation.
enum class AdOutcome {
    InterstitialClosed,
    InterstitialShowFailed,
    RewardedFinished,
    RewardedClosed,
    RewardedShowFailed,
};

// Listens to the ad SDK on its thread: logs every callback under the
// "[AdsBridge]" tag there (asking the SDK for what a line reports), and hands
// the ends of interstitials and rewarded videos, received consent and the
// consent form's load result to the main thread. Only the main thread
// touches the targets, so the bridge needs no lock of its own; an end that
// arrives once the target is gone (its scene was unloaded) is logged and
// runs nothing.
class AdsCallbackBridge : public fps::AdListener,
                          public std::enable_shared_from_this<AdsCallbackBridge> {
public:
    using Target = std::function<void(AdOutcome outcome, bool finished)>;

    // The SDK that calls this bridge; it outlives its callbacks.
    explicit AdsCallbackBridge(fps::AdSdk& sdk) : sdk_(sdk) {}
    bool Serves(const fps::AdSdk& sdk) const { return &sdk_ == &sdk; }

    // Main thread only.
    void SetTarget(Target target) { target_ = std::move(target); }
    void ClearTarget() { target_ = nullptr; }

    void OnInitializationFinished(const std::vector<std::string>& errors) override;
    void OnInterstitialLoaded(bool isPrecache) override;
    void OnInterstitialFailedToLoad() override;
    void OnInterstitialShown() override;
    void OnInterstitialShowFailed() override;
    void OnInterstitialClosed() override;
    void OnInterstitialClicked() override;
    void OnInterstitialExpired() override;
    void OnRewardedVideoLoaded(bool isPrecache) override;
    void OnRewardedVideoFailedToLoad() override;
    void OnRewardedVideoShown() override;
    void OnRewardedVideoShowFailed() override;
    void OnRewardedVideoFinished(double amount, const std::string& name) override;
    void OnRewardedVideoClosed(bool finished) override;
    void OnRewardedVideoClicked() override;
    void OnRewardedVideoExpired() override;
    void OnBannerLoaded(int height, bool isPrecache) override;
    void OnBannerFailedToLoad() override;
    void OnBannerShown() override;
    void OnBannerShowFailed() override;
    void OnBannerClicked() override;
    void OnBannerExpired() override;
    void OnMrecLoaded(bool isPrecache) override;
    void OnMrecFailedToLoad() override;
    void OnMrecShown() override;
    void OnMrecShowFailed() override;
    void OnMrecClicked() override;
    void OnMrecExpired() override;
    void OnAdRevenueReceived(const fps::AdRevenue& revenue) override;
    void OnConsentInfoUpdated(const fps::Consent& consent) override;
    void OnFailedToUpdateConsentInfo(const std::string& reason, int code) override;
    void OnConsentFormLoaded() override;
    void OnConsentFormError(const std::string& reason, int code) override;
    void OnConsentFormOpened() override;
    void OnConsentFormClosed(const fps::Consent& consent) override;

    // Consent received on the SDK thread, handed over like the ad ends.
    using ConsentTarget = std::function<void(const fps::Consent&)>;
    void SetConsentTarget(ConsentTarget target) { consentTarget_ = std::move(target); }
    // Whether the consent form loaded (true) or failed to (false).
    using ConsentFormTarget = std::function<void(bool loaded)>;
    void SetConsentFormTarget(ConsentFormTarget target) { consentFormTarget_ = std::move(target); }

private:
    void Hand(AdOutcome outcome, bool finished, const char* what);
    void HandConsent(const fps::Consent& consent);
    void HandConsentForm(bool loaded);
    void Deliver(AdOutcome outcome, bool finished, const char* what);
    void LogEcpm(fps::AdType type);
    void LogSdkState();

    fps::AdSdk& sdk_;
    Target target_;
    ConsentTarget consentTarget_;
    ConsentFormTarget consentFormTarget_;
};
