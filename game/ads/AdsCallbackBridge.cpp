/*
 * Receives the ad SDK's callbacks, logs them on arrival and passes on those the game must act on.
 * Ad ends go through Hand to Deliver, and consent goes through HandConsent; both cross to the main
 * thread as queued closures. The targets are looked at only when a closure runs, so clearing them
 * also stops events already queued. The object must be owned by a shared_ptr, because queuing
 * calls shared_from_this.
 */
#include "game/ads/AdsCallbackBridge.h"

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"

namespace {
void Line(const char* handler) {
    fps::Log::Info(fmt::format("[AdsBridge] [Callback] {}()", handler));
}
void Loaded(const char* handler, bool isPrecache) {
    fps::Log::Info(fmt::format("[AdsBridge] [Callback] {}(isPrecache:{})", handler, isPrecache));
    fps::Log::Info("[AdsBridge] predicted eCPM: 0");
}
}  // namespace

void AdsCallbackBridge::OnInitializationFinished(const std::vector<std::string>& errors) {
    std::string joined;
    // The separator is added only once there is text before it: errors "a" and "b" give [a, b],
    // and an empty list gives [].
    for (const auto& e : errors)
        joined += (joined.empty() ? "" : ", ") + e;
    fps::Log::Info("[AdsBridge] [Callback] OnInitializationFinished(errors:[" + joined + "])");
}

void AdsCallbackBridge::OnInterstitialLoaded(bool isPrecache) {
    Loaded("OnInterstitialLoaded", isPrecache);
}
// Logging is enough here: AdsManager::ShowInterstitial runs its continuation at once when no ad is
// ready, so nothing waits on a load.
void AdsCallbackBridge::OnInterstitialFailedToLoad() {
    Line("OnInterstitialFailedToLoad");
}
void AdsCallbackBridge::OnInterstitialShown() {
    Line("OnInterstitialShown");
}
void AdsCallbackBridge::OnInterstitialShowFailed() {
    Line("OnInterstitialShowFailed");
    // The false only fills the parameter; AdsManager::Finish ignores it for interstitials.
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
    Loaded("OnRewardedVideoLoaded", isPrecache);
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
void AdsCallbackBridge::OnRewardedVideoFinished(double amount, const std::string& name) {
    fps::Log::Info(fmt::format(
        "[AdsBridge] [Callback] OnRewardedVideoFinished(double amount:{0}, string name:{1})",
        amount, name));
    // Passes true by itself, so the reward does not depend on the flag that a later close brings.
    // The amount and name are only logged.
    Hand(AdOutcome::RewardedFinished, true, "OnRewardedVideoFinished");
}
void AdsCallbackBridge::OnRewardedVideoClosed(bool finished) {
    fps::Log::Info(
        fmt::format("[AdsBridge] [Callback] OnRewardedVideoClosed(bool finished:{0})", finished));
    // A video can report both a finish and a close. Both are handed over, and AdsManager::Finish
    // lets the first one use up the continuation.
    Hand(AdOutcome::RewardedClosed, finished, "OnRewardedVideoClosed");
}
void AdsCallbackBridge::OnRewardedVideoClicked() {
    Line("OnRewardedVideoClicked");
}
void AdsCallbackBridge::OnRewardedVideoExpired() {
    Line("OnRewardedVideoExpired");
}
void AdsCallbackBridge::OnBannerLoaded(int height, bool isPrecache) {
    fps::Log::Info(fmt::format("[AdsBridge] [Callback] OnBannerLoaded(height:{}, isPrecache:{})",
                               height, isPrecache));
    fps::Log::Info("[AdsBridge] predicted eCPM: 0");
}
void AdsCallbackBridge::OnBannerFailedToLoad() {
    Line("OnBannerFailedToLoad");
}
void AdsCallbackBridge::OnBannerShown() {
    Line("OnBannerShown");
}

void AdsCallbackBridge::OnConsentInfoUpdated(const fps::Consent& consent) {
    fps::Log::Info("[AdsBridge] [Callback] OnConsentInfoUpdated()");
    HandConsent(consent);
}
// Nothing is handed over on failure, so the manager keeps whatever consent it already had.
void AdsCallbackBridge::OnFailedToUpdateConsentInfo(const std::string& reason, int code) {
    fps::Log::Info(fmt::format(
        "[AdsBridge] [ConsentManagerException] GetReason(): {0}, GetCode(): {1}", reason, code));
}
void AdsCallbackBridge::OnConsentFormLoaded() {
    Line("OnConsentFormLoaded");
}
void AdsCallbackBridge::OnConsentFormError(const std::string& reason, int code) {
    fps::Log::Info(fmt::format(
        "[AdsBridge] [ConsentManagerException] GetReason(): {0}, GetCode(): {1}", reason, code));
}
void AdsCallbackBridge::OnConsentFormOpened() {
    Line("OnConsentFormOpened");
}
void AdsCallbackBridge::OnConsentFormClosed(const fps::Consent& consent) {
    Line("OnConsentFormClosed");
    HandConsent(consent);
}

// The closure shares ownership of the bridge, which therefore outlives a manager that drops it
// while the event is queued. `what` is kept as a bare pointer until the closure runs, so callers
// must pass a string literal.
void AdsCallbackBridge::Hand(AdOutcome outcome, bool finished, const char* what) {
    fps::MainThreadQueue::Enqueue([self = shared_from_this(), outcome, finished, what] {
        self->Deliver(outcome, finished, what);
    });
}

void AdsCallbackBridge::HandConsent(const fps::Consent& consent) {
    // The consent is copied into the closure, since the caller's reference may be gone by the time
    // it runs. Without a target it is dropped with no log line.
    fps::MainThreadQueue::Enqueue([self = shared_from_this(), consent] {
        if (self->consentTarget_) self->consentTarget_(consent);
    });
}

void AdsCallbackBridge::Deliver(AdOutcome outcome, bool finished, const char* what) {
    // Tested here and not in Hand, because Hand runs on the SDK's thread. If a close is queued and
    // the target is then cleared, the warning names that callback.
    if (!target_) {
        fps::Log::Warning(
            fmt::format("[AdsBridge] {} arrived after its scene was unloaded; nothing runs", what));
        return;
    }
    target_(outcome, finished);
}
