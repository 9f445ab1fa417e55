#pragma once

#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class MeshRenderer;
class ModelMesh;
class SceneObject;
class Transform;
}  // namespace fps
class kx_PlayerReferences;
class kx_FPArmsMaterial;

// A weapon surface and the colour it had before the spawn flash.
struct MaterialColor {
    fps::Ref<fps::MeshRenderer> material;
    fps::Color color;
};

// The player's set-up part: its team and the objects that only the local or
// only a remote copy of the player shows. On creation it prepares the local
// player (the game is single-player), applies the "FOV" runtime setting to
// the player camera and follows its changes, and flashes a newly drawn
// weapon blue while the player is spawn-protected.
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
    // The direction marker a remote copy of the player would show; the local
    // player never does.
    fps::Ref<fps::ModelMesh> directionMesh;
    // Given the colour of PlayerTeam at the set-up.
    fps::Ref<kx_FPArmsMaterial> armsMaterial;

    std::vector<MaterialColor> currentWeaponMaterials;

    // The game is single-player: the player is always the local one.
    bool isLocal() const { return true; }

    // Takes the surfaces of a newly drawn weapon for the spawn flash.
    void DoSpawnWeaponRenderEffect(const std::vector<fps::MeshRenderer*>& renderers);
    void SetDeafultWeaponRender();
    void OnLocalPlayer();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisabled() override;

private:
    void OnGameSettingsChanged();
    void ApplyFov();
    fps::Routine SpawnFlash();

    fps::Ref<kx_PlayerReferences> _playerReferences;
    fps::CallbackToken settingsToken_ = 0;
};
