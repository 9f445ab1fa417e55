/*
 * Destroys a marker's scene object on request and tells listeners, through the Destroying list,
 * when the marker itself goes away.
 */
#include "game/missions/MissionKey.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void MissionKey::Reflect(fps::TypeBuilder<MissionKey>& b) {
    b.Field("_key", &MissionKey::_key).Operation("Destroy", &MissionKey::Destroy);
}

void MissionKey::Destroy() {
    GetWorld().Destroy(Owner());
}

void MissionKey::OnDestroyed() {
    Destroying.Raise(*this);
}
