/*
 * Pauses the level by setting the time scale to 0 and swaps the touch controls for the pause menu.
 * The P key toggles it through openMenuPause, which stays true while the settings panel stands in
 * for the menu. Once the level's outcome has been raised, the pause button is hidden and pausing
 * is refused. Each way out, by closing the menu or going home, sets the scale back to 1.
 */
#include "game/flow/PauseManager.h"

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/ads/AdsManager.h"
#include "game/core/StoredKeys.h"
#include "game/flow/LevelOutcome.h"

namespace {
void Show(const fps::Ref<fps::SceneObject>& o, bool on) {
    if (fps::SceneObject* s = o.Get()) s->SetActive(on);
}
}  // namespace

void PauseManager::Reflect(fps::TypeBuilder<PauseManager>& b) {
    b.Field("mobileControles", &PauseManager::mobileControles)
        .Field("menuPause", &PauseManager::menuPause)
        .Field("settingsMenu", &PauseManager::settingsMenu)
        .Field("pauseButton", &PauseManager::pauseButton)
        .Operation("OpenMenuPause", &PauseManager::OpenMenuPause)
        .Operation("CloseMenuPause", &PauseManager::CloseMenuPause)
        .Operation("OnHome", &PauseManager::OnHome)
        .Operation("OnSettings", &PauseManager::OnSettings)
        .Operation("BackToMenuPause", &PauseManager::BackToMenuPause);
}

// Makes the level start at normal speed even if the time scale was left at 0 earlier.
void PauseManager::OnCreate() {
    fps::Time::SetTimeScale(1);
}

void PauseManager::OnStart() {
    outcome_.Reset(GetWorld().FindObjectOfType<LevelOutcome>(true));
}

// A level without a LevelOutcome never counts as finished, so pausing stays available there.
bool PauseManager::ResultsShown() const {
    const LevelOutcome* outcome = outcome_.Get();
    return outcome && outcome->Raised();
}

void PauseManager::OnFrame() {
    if (ResultsShown()) {
        if (fps::SceneObject* b = pauseButton.Get(); b && b->ActiveSelf()) b->SetActive(false);
        return;
    }
    fps::Input* input = fps::Input::Current();
    if (!input || !input->GetKeyDown(fps::KeyCode::P)) return;
    if (openMenuPause)
        CloseMenuPause();
    else
        OpenMenuPause();
}

void PauseManager::OpenMenuPause() {
    // OnFrame already stops the key at this point; this test covers calls that come through the
    // bound operation.
    if (ResultsShown()) return;
    fps::Time::SetTimeScale(0);
    Show(mobileControles, false);
    Show(menuPause, true);
    openMenuPause = true;
}

void PauseManager::CloseMenuPause() {
    fps::Time::SetTimeScale(1);
    // The P key can close the pause while the settings panel is up, so both panels are hidden
    // here.
    Show(settingsMenu, false);
    Show(menuPause, false);
    Show(mobileControles, true);
    openMenuPause = false;
}

void PauseManager::OnHome() {
    fps::Ref<PauseManager> self(this);
    auto home = [self] {
        fps::Log::Info("OnHome callback");
        // The menu's routines and timed calls would stay frozen at time scale 0.
        fps::Time::SetTimeScale(1);
        // The time scale is reset even if this object is gone by the time the ad ends; only the
        // scene load needs it alive.
        if (PauseManager* p = self.Get()) p->GetWorld().LoadScene(SceneNames::MainMenuBuildIndex);
    };
    if (AdsManager* ads = AdsManager::InstanceFor(*this))
        ads->ShowInterstitial(home);
    else
        home();
}

// The settings panel takes the pause menu's place, so no panel shows through another.
void PauseManager::OnSettings() {
    Show(menuPause, false);
    Show(settingsMenu, true);
}

void PauseManager::BackToMenuPause() {
    Show(settingsMenu, false);
    // The menu returns only while the game is still paused.
    if (openMenuPause) Show(menuPause, true);
}
