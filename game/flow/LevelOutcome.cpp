/*
 * Watches the level's missions each frame and raises the win event a single time.
 */
#include "game/flow/LevelOutcome.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/missions/MissionManager.h"

void LevelOutcome::Reflect(fps::TypeBuilder<LevelOutcome>& b) {
    b.Field("_missionManager", &LevelOutcome::_missionManager)
        .Field("onWon", &LevelOutcome::onWon)
        .Operation("ShowResults", &LevelOutcome::ShowResults);
}

void LevelOutcome::OnStart() {
    if (!_missionManager) _missionManager.Reset(GetWorld().FindObjectOfType<MissionManager>());
}

void LevelOutcome::OnFrame() {
    MissionManager* m = _missionManager.Get();
    // An empty mission list does not count as a win, whatever AllMissionsWon answers for it.
    if (raised_ || !m || m->LevelMissions().empty() || !m->AllMissionsWon()) return;
    ShowResults();
}

void LevelOutcome::ShowResults() {
    if (raised_) return;
    // Set before raising, so a listener that calls ShowResults again gets no second event.
    raised_ = true;
    onWon.Raise();
}
