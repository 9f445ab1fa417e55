/*
 * Passes each contact's owner to Enter, which raises the event only when a player is found through
 * the owner's parents.
 */
#include "game/level/LevelTrigger.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "fpskit/player/kx_PlayerReferences.h"

void LevelTrigger::Reflect(fps::TypeBuilder<LevelTrigger>& b) {
    b.Field("onPlayerEnter", &LevelTrigger::onPlayerEnter).Field("once", &LevelTrigger::once);
}

void LevelTrigger::Enter(fps::SceneObject& entering) {
    if (once && fired_ > 0) return;
    if (!entering.GetComponentInParent<kx_PlayerReferences>(true)) return;
    // Counted before the calls run, so one that re-enters here already meets the once check.
    ++fired_;
    onPlayerEnter.Raise();
}

void LevelTrigger::OnTriggerEnter(fps::Collider& other) {
    Enter(other.Owner());
}
