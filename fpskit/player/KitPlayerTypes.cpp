/*
 * Registers the kit's player types with the engine's reflection in one call: the abstract parts of
 * a player, the settings and references, the first-person controller with its look and bob
 * helpers, footsteps, ladders and the camera ray.
 */
#include "fpskit/player/KitPlayerTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/player/kx_AudioController.h"
#include "fpskit/player/kx_CameraRay.h"
#include "fpskit/player/kx_FPArmsMaterial.h"
#include "fpskit/player/kx_FirstPersonController.h"
#include "fpskit/player/kx_Footstep.h"
#include "fpskit/player/kx_Ladder.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/player/kx_PlayerSettings.h"

// The bases come at the head of the list, so kx_FirstPersonControllerBase and kx_CameraRayBase are
// registered before kx_FirstPersonController and kx_CameraRay. A type added here also needs its
// header included above.
void RegisterKitPlayerTypes() {
    fps::Register<kx_FirstPersonControllerBase>();
    fps::Register<kx_PlayerHealthManagerBase>();
    fps::Register<kx_PlayerAnimationsBase>();
    fps::Register<kx_PlayerRagdollBase>();
    fps::Register<kx_RecoilBase>();
    fps::Register<kx_CameraShakerBase>();
    fps::Register<kx_CameraRayBase>();
    fps::Register<kx_WeaponBobBase>();
    fps::Register<kx_WeaponSwayBase>();
    fps::Register<kx_CameraMotionBase>();
    fps::Register<kx_PlayerIKBase>();
    fps::Register<kx_ArmsTeamMaterial>();
    fps::Register<kx_FPArmsMaterial>();
    fps::Register<kx_PlayerSettings>();
    fps::Register<kx_PlayerReferences>();
    fps::Register<MouseLook>();
    fps::Register<LerpControlledBob>();
    fps::Register<kx_FirstPersonController>();
    fps::Register<kx_AudioController>();
    fps::Register<kx_FootStepGroup>();
    fps::Register<kx_FootStepsLibrary>();
    fps::Register<kx_TerrainSurfaces>();
    fps::Register<kx_Footstep>();
    fps::Register<kx_Ladder>();
    fps::Register<kx_CameraRay>();
    fps::Register<kx_CameraRayDetectableEvent>();
    fps::Register<kx_CameraRayActiveTrigger>();
}
