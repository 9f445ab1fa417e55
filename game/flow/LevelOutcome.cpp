#include "game/flow/LevelOutcome.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/combat/PlayerHeartManager.h"
#include "game/missions/MissionManager.h"

void LevelOutcome::Reflect(fps::TypeBuilder<LevelOutcome>& b) {
    b.Field("_missionManager", &LevelOutcome::_missionManager)
        .Field("_player", &LevelOutcome::_player)
        .Field("onWon", &LevelOutcome::onWon)
        .Field("onLost", &LevelOutcome::onLost)
        .Operation("ShowResults", &LevelOutcome::ShowResults)
        .Operation("ShowFailed", &LevelOutcome::ShowFailed);
}

void LevelOutcome::OnStart() {
    if (!_missionManager) _missionManager.Reset(GetWorld().FindObjectOfType<MissionManager>());
    if (!_player) _player.Reset(GetWorld().FindObjectOfType<PlayerHeartManager>());
    if (PlayerHeartManager* p = _player.Get()) {
        fps::Ref<LevelOutcome> self(this);
        deathToken_ = p->OnDie.AddListener([self] {
            if (LevelOutcome* o = self.Get()) o->ShowFailed();
        });
    }
}

void LevelOutcome::OnDestroyed() {
    if (PlayerHeartManager* p = _player.Get())
        if (deathToken_) p->OnDie.RemoveListener(deathToken_);
    deathToken_ = 0;
}

void LevelOutcome::ShowFailed() {
    if (raised_) return;
    raised_ = true;
    lost_ = true;
    onLost.Raise();
}

void LevelOutcome::OnFrame() {
    MissionManager* m = _missionManager.Get();
    if (raised_ || !m || m->LevelMissions().empty() || !m->AllMissionsWon()) return;
    ShowResults();
}

void LevelOutcome::ShowResults() {
    if (raised_) return;
    raised_ = true;
    onWon.Raise();
}
