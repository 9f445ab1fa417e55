/*
 * Lets content trigger ads without arguments or results: it finds a manager at start and passes it
 * continuations that do nothing. Without a manager, a request just logs a warning.
 */
#include "game/ads/AdsController.h"

#include "engine/core/SceneObject.h"
#include "game/ads/AdsManager.h"

void AdsController::Reflect(fps::TypeBuilder<AdsController>& b) {
    // The delayed form takes its own name: a callback list names one operation per name.
    b.Operation("ShowInterstitial",
                static_cast<void (AdsController::*)()>(&AdsController::ShowInterstitial))
        .Operation("ShowInterstitialAfter",
                   static_cast<void (AdsController::*)(float)>(&AdsController::ShowInterstitial))
        .Operation("ShowRewardVideo", &AdsController::ShowRewardVideo);
}

void AdsController::OnStart() {
    // A manager on the same object takes precedence over the shared instance.
    AdsManager* own = GetComponent<AdsManager>();
    _adsManager.Reset(own ? own : AdsManager::Instance());
}

void AdsController::ShowInterstitial(float delay) {
    // The delayed call goes by registered name, which Reflect binds to the form without arguments.
    CallLater("ShowInterstitial", delay);
}

void AdsController::ShowInterstitial() {
    if (AdsManager* m = _adsManager.Get())
        m->ShowInterstitial([] {});
    else
        AdsManager::WarnMissing(*this);
}

void AdsController::ShowRewardVideo() {
    if (AdsManager* m = _adsManager.Get())
        m->ShowRewardVideo([](bool) {});
    else
        AdsManager::WarnMissing(*this);
}
