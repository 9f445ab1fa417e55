/*
 * Turns SDK callbacks into log lines and, for a few of them, into work on the main thread. Most
 * handlers stop at the log; load handlers also ask the SDK for its price prediction. The ends of
 * full-screen ads, received consent and the form's load result go through a Hand method, which
 * queues a closure that looks up its target when it runs, not when it is queued. Each closure
 * holds a shared pointer to the bridge, so the bridge must be owned by a shared_ptr and outlives
 * its manager while closures are waiting.
 */
#include "game/ads/AdsCallbackBridge.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace {
void Line(const char* handler) {
    fps::Log::Info(fmt::format("[AdsBridge] [Callback] {}()", handler));
}
void Precache(const char* handler, bool isPrecache) {
    fps::Log::Info(fmt::format("[AdsBridge] [Callback] {}(isPrecache:{})", handler, isPrecache));
}
std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    // An empty `out` marks the start, so the separator lands between items: "a" and "b" give "a,
    // b", and an empty list gives an empty string.
    for (const auto& i : items)
        out += (out.empty() ? "" : ", ") + i;
    return out;
}
}  // namespace

// Called from the load handlers, so the prediction is the one the SDK holds just after an ad of
// this type has loaded.
void AdsCallbackBridge::LogEcpm(fps::AdType type) {
    fps::Log::Info(fmt::format("[AdsBridge] predicted eCPM: {}", sdk_.PredictedEcpm(type)));
}

// An empty error list prints as "errors:[]". The SDK state is logged either way, so a start with
// errors still leaves a full record.
void AdsCallbackBridge::OnInitializationFinished(const std::vector<std::string>& errors) {
    fps::Log::Info("[AdsBridge] [Callback] OnInitializationFinished(errors:[" + Joined(errors) +
                   "])");
    LogSdkState();
}

void AdsCallbackBridge::LogSdkState() {
    fps::Log::Info("[AdsBridge] SDK version: " + sdk_.Version());
    fps::Log::Info(fmt::format("[AdsBridge] banner auto-cache: {}, initialized: {}",
                               sdk_.AutoCache(fps::kAdBanner), sdk_.IsInitialized(fps::kAdBanner)));
    fps::Log::Info(fmt::format("[AdsBridge] smart banners: {}", sdk_.IsSmartBannersEnabled()));
    fps::Log::Info("[AdsBridge] user id: " + sdk_.UserId());
    fps::Log::Info(fmt::format("[AdsBridge] segment id: {}", sdk_.SegmentId()));
    const fps::AdReward reward = sdk_.Reward("default");
    fps::Log::Info(fmt::format("[AdsBridge] reward: {} {}", reward.amount, reward.currency));
    fps::Log::Info("[AdsBridge] native SDK version: " + sdk_.NativeSdkVersion());
    // One line per ad type, so the log shows which networks can fill each type.
    for (fps::AdType type :
         {fps::kAdInterstitial, fps::kAdBanner, fps::kAdRewardedVideo, fps::kAdMrec})
        fps::Log::Info(fmt::format("[AdsBridge] {} networks: {}", fps::AdTypeNames(type),
                                   Joined(sdk_.Networks(type))));
}

void AdsCallbackBridge::OnInterstitialLoaded(bool isPrecache) {
    Precache("OnInterstitialLoaded", isPrecache);
    LogEcpm(fps::kAdInterstitial);
}
void AdsCallbackBridge::OnInterstitialFailedToLoad() {
    Line("OnInterstitialFailedToLoad");
}
void AdsCallbackBridge::OnInterstitialShown() {
    Line("OnInterstitialShown");
}
// A failed show ends the ad just as a close does: the manager runs the same continuation for both.
// The false is a filler here, since an interstitial's continuation takes no result.
void AdsCallbackBridge::OnInterstitialShowFailed() {
    Line("OnInterstitialShowFailed");
    Hand(AdOutcome::InterstitialShowFailed, false, "OnInterstitialShowFailed");
}
void AdsCallbackBridge::OnInterstitialClosed() {
    Line("OnInterstitialClosed");
    Hand(AdOutcome::InterstitialClosed, false, "OnInterstitialClosed");
}
void AdsCallbackBridge::OnInterstitialClicked() {
    Line("OnInterstitialClicked");
}
void AdsCallbackBridge::OnInterstitialExpired() {
    Line("OnInterstitialExpired");
}
void AdsCallbackBridge::OnRewardedVideoLoaded(bool isPrecache) {
    Precache("OnRewardedVideoLoaded", isPrecache);
    LogEcpm(fps::kAdRewardedVideo);
}
void AdsCallbackBridge::OnRewardedVideoFailedToLoad() {
    Line("OnRewardedVideoFailedToLoad");
}
void AdsCallbackBridge::OnRewardedVideoShown() {
    Line("OnRewardedVideoShown");
}
void AdsCallbackBridge::OnRewardedVideoShowFailed() {
    Line("OnRewardedVideoShowFailed");
    // Left pending, the continuation would wait for a video that never comes.
    Hand(AdOutcome::RewardedShowFailed, false, "OnRewardedVideoShowFailed");
}
// The amount and name go no further than the log; the continuation learns just that the video was
// watched to its end.
void AdsCallbackBridge::OnRewardedVideoFinished(double amount, const std::string& name) {
    fps::Log::Info(fmt::format(
        "[AdsBridge] [Callback] OnRewardedVideoFinished(double amount:{0}, string name:{1})",
        amount, name));
    Hand(AdOutcome::RewardedFinished, true, "OnRewardedVideoFinished");
}
void AdsCallbackBridge::OnRewardedVideoClosed(bool finished) {
    fps::Log::Info(
        fmt::format("[AdsBridge] [Callback] OnRewardedVideoClosed(bool finished:{0})", finished));
    // The SDK's flag is passed on unchanged, so a video closed early reaches the game as false.
    // After a finished video this is a second end, which finds the continuation already taken.
    Hand(AdOutcome::RewardedClosed, finished, "OnRewardedVideoClosed");
}
void AdsCallbackBridge::OnRewardedVideoClicked() {
    Line("OnRewardedVideoClicked");
}
void AdsCallbackBridge::OnRewardedVideoExpired() {
    Line("OnRewardedVideoExpired");
}
// Banner callbacks, like the Mrec ones below, end in the log because no game continuation waits
// for them.
void AdsCallbackBridge::OnBannerLoaded(int height, bool isPrecache) {
    fps::Log::Info(fmt::format("[AdsBridge] [Callback] OnBannerLoaded(height:{}, isPrecache:{})",
                               height, isPrecache));
    LogEcpm(fps::kAdBanner);
}
void AdsCallbackBridge::OnBannerFailedToLoad() {
    Line("OnBannerFailedToLoad");
}
void AdsCallbackBridge::OnBannerShown() {
    Line("OnBannerShown");
}
void AdsCallbackBridge::OnBannerShowFailed() {
    Line("OnBannerShowFailed");
}
void AdsCallbackBridge::OnBannerClicked() {
    Line("OnBannerClicked");
}
void AdsCallbackBridge::OnBannerExpired() {
    Line("OnBannerExpired");
}
void AdsCallbackBridge::OnMrecLoaded(bool isPrecache) {
    Precache("OnMrecLoaded", isPrecache);
    LogEcpm(fps::kAdMrec);
}
void AdsCallbackBridge::OnMrecFailedToLoad() {
    Line("OnMrecFailedToLoad");
}
void AdsCallbackBridge::OnMrecShown() {
    Line("OnMrecShown");
}
void AdsCallbackBridge::OnMrecShowFailed() {
    Line("OnMrecShowFailed");
}
void AdsCallbackBridge::OnMrecClicked() {
    Line("OnMrecClicked");
}
void AdsCallbackBridge::OnMrecExpired() {
    Line("OnMrecExpired");
}
void AdsCallbackBridge::OnAdRevenueReceived(const fps::AdRevenue& revenue) {
    // The JSON library keeps object keys sorted, so the line lists them alphabetically rather than
    // in this order; dump() without arguments keeps the record on one line.
    const nlohmann::json record = {
        {"adType", fps::AdTypeNames(revenue.adType)},
        {"networkName", revenue.networkName},
        {"adUnitName", revenue.adUnitName},
        {"placement", revenue.placement},
        {"demandSource", revenue.demandSource},
        {"revenuePrecision", revenue.revenuePrecision},
        {"currency", revenue.currency},
        {"revenue", revenue.revenue},
    };
    fps::Log::Info("[AdsBridge] [Callback] OnAdRevenueReceived(" + record.dump() + ")");
}

// An update and a closed form both deliver consent through HandConsent, so the later of the two
// replaces the earlier in the manager.
void AdsCallbackBridge::OnConsentInfoUpdated(const fps::Consent& consent) {
    fps::Log::Info("[AdsBridge] [Callback] OnConsentInfoUpdated()");
    HandConsent(consent);
}
// Nothing is handed over on failure, so the manager keeps whatever consent it had before.
void AdsCallbackBridge::OnFailedToUpdateConsentInfo(const std::string& reason, int code) {
    fps::Log::Info(fmt::format(
        "[AdsBridge] [ConsentManagerException] GetReason(): {0}, GetCode(): {1}", reason, code));
}
void AdsCallbackBridge::OnConsentFormLoaded() {
    Line("OnConsentFormLoaded");
    HandConsentForm(true);
}
void AdsCallbackBridge::OnConsentFormError(const std::string& reason, int code) {
    fps::Log::Info(fmt::format(
        "[AdsBridge] [ConsentManagerException] GetReason(): {0}, GetCode(): {1}", reason, code));
    // The manager's form flag stays false after this, and a request to show the form is then
    // turned down.
    HandConsentForm(false);
}
void AdsCallbackBridge::OnConsentFormOpened() {
    Line("OnConsentFormOpened");
}
void AdsCallbackBridge::OnConsentFormClosed(const fps::Consent& consent) {
    Line("OnConsentFormClosed");
    HandConsent(consent);
}

// `what` is captured as a bare pointer and read later on the main thread, so callers must pass a
// string that lives that long; the handlers pass literals.
void AdsCallbackBridge::Hand(AdOutcome outcome, bool finished, const char* what) {
    fps::MainThreadQueue::Enqueue([self = shared_from_this(), outcome, finished, what] {
        self->Deliver(outcome, finished, what);
    });
}

void AdsCallbackBridge::HandConsent(const fps::Consent& consent) {
    // The consent is captured by value because the closure runs after the SDK's callback, and with
    // it the reference, may be gone.
    fps::MainThreadQueue::Enqueue([self = shared_from_this(), consent] {
        // The manager clears this target when it is destroyed, so the test belongs here, at
        // delivery. Unlike an ad end, consent arriving too late is dropped without a log line.
        if (self->consentTarget_) self->consentTarget_(consent);
    });
}

void AdsCallbackBridge::HandConsentForm(bool loaded) {
    fps::MainThreadQueue::Enqueue([self = shared_from_this(), loaded] {
        if (self->consentFormTarget_) self->consentFormTarget_(loaded);
    });
}

// Runs on the main thread from the queued closure. `what` serves the warning alone, naming the
// callback that came too late.
void AdsCallbackBridge::Deliver(AdOutcome outcome, bool finished, const char* what) {
    if (!target_) {
        fps::Log::Warning(
            fmt::format("[AdsBridge] {} arrived after its scene was unloaded; nothing runs", what));
        return;
    }
    target_(outcome, finished);
}
