/*
 * Publishes the kit's sound distances and roll-off mode to reflection and gives callers the
 * scene's controller through the engine's per-scene lookup.
 */
#include "fpskit/player/kx_AudioController.h"

#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void kx_AudioController::Reflect(fps::TypeBuilder<kx_AudioController>& b) {
    b.Field("maxFootstepDistance", &kx_AudioController::maxFootstepDistance);
    b.Field("maxExplosionDistance", &kx_AudioController::maxExplosionDistance);
    b.Field("maxWeaponDistance", &kx_AudioController::maxWeaponDistance);
    b.Field("audioRolloffMode", &kx_AudioController::audioRolloffMode);
}

// Keeps no pointer here; each call asks SceneInstance again.
kx_AudioController* kx_AudioController::Instance() {
    return fps::SceneInstance<kx_AudioController>::Get();
}
