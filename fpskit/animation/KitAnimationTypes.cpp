/*
 * Registers the kit's camera and weapon animation types with the reflection system.
 */
#include "fpskit/animation/KitAnimationTypes.h"

#include "engine/anim/AnimationRegistration.h"
#include "engine/core/Reflection.h"
#include "fpskit/animation/kx_CameraMotion.h"
#include "fpskit/animation/kx_CameraShaker.h"
#include "fpskit/animation/kx_WeaponAnimation.h"
#include "fpskit/animation/kx_WeaponBob.h"
#include "fpskit/animation/kx_WeaponMovements.h"
#include "fpskit/animation/kx_WeaponSway.h"

void RegisterKitAnimationTypes() {
    // The engine's animation types go in first, ahead of kit types whose fields use them, such as
    // curves and clip references.
    fps::RegisterAnimationTypes();
    fps::Register<kx_WeaponAnimation>();
    fps::Register<kx_CameraShaker>();
    fps::Register<kx_CameraMotionSettings>();
    fps::Register<kx_CameraMotion>();
    fps::Register<kx_WeaponBobSettings>();
    fps::Register<kx_WeaponBob>();
    fps::Register<kx_WeaponSway>();
    fps::Register<kx_WeaponMovements>();
}
