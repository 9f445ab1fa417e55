/*
 * Handles the two ways out of the result screen. The main menu loads directly, while a restart
 * stores the active scene's name, offers a rewarded video if there is an ads manager, and then
 * goes through the loading scene.
 */
#include "game/flow/MissionResult.h"

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/World.h"
#include "game/ads/AdsManager.h"
#include "game/core/StoredKeys.h"
#include "game/flow/ResultCounter.h"
#include "game/flow/RewardedVideoHint.h"

void MissionResult::Reflect(fps::TypeBuilder<MissionResult>& b) {
    b.Field("missionCompeted", &MissionResult::missionCompeted)
        .Field("missionFailed", &MissionResult::missionFailed)
        .Operation("ClickToMainMenu", &MissionResult::ClickToMainMenu)
        .Operation("ClickToRestart", &MissionResult::ClickToRestart);
}

void MissionResult::ClickToMainMenu() {
    GetWorld().LoadScene(SceneNames::MainMenu);
}

void MissionResult::ClickToRestart() {
    // One choice per result screen, shared with the claim buttons.
    ResultCounter* counter = GetWorld().FindObjectOfType<ResultCounter>();
    // With a counter in the scene its TakeChoice decides; otherwise restarting_ lets only the
    // first click through.
    if (counter ? !counter->TakeChoice() : restarting_) return;
    restarting_ = true;
    std::string name = GetWorld().ActiveSceneName();
    fps::Preferences::Current().SetString(PrefsKeys::NameLoadingScene, name);
    fps::Log::Info("ClickToRestart " + name);
    // Held by handle, because the callback may run after this object is gone; the load is then
    // skipped.
    fps::Ref<MissionResult> self(this);
    // The flag is ignored: the level restarts whatever the video reports.
    auto restart = [self](bool) {
        fps::Log::Info("ClickToRestart callback");
        if (MissionResult* m = self.Get()) m->GetWorld().LoadScene(SceneNames::Loading);
    };
    RewardedVideoHint::NoReward();
    if (AdsManager* ads = AdsManager::InstanceFor(*this))
        ads->ShowRewardVideo(restart);
    else
        restart(false);
}
