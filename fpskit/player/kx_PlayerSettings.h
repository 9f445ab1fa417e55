#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class SceneObject;
class Transform;
}  // namespace fps

// The player's set-up part: its team and the objects that only the local or
// only a remote copy of the player shows. The player references read these;
// the set-up steps it runs on creation come with the runtime settings.
class kx_PlayerSettings : public fps::Component {
    FPS_TYPE(kx_PlayerSettings, fps::Component)

public:
    Team PlayerTeam = Team::Team1;
    std::vector<fps::Ref<fps::Component>> RemoteOnlyScripts;
    std::vector<fps::Ref<fps::Component>> LocalOnlyScripts;
    fps::Ref<fps::SceneObject> LocalObjects;
    fps::Ref<fps::SceneObject> RemoteObjects;
    fps::Ref<fps::Transform> FlagPosition;
    fps::Ref<fps::Transform> carrierPoint;
    fps::Ref<fps::SceneObject> AimPositionReference;

    // The game is single-player: the player is always the local one.
    bool isLocal() const { return true; }
};
