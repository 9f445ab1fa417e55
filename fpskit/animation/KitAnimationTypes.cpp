#include "engine/anim/AnimationRegistration.h"
#include "engine/core/Reflection.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/animation/kx_WeaponAnimation.h"

void RegisterKitAnimationTypes() {
    fps::RegisterAnimationTypes();
    fps::Register<kx_WeaponAnimationBase>();
    fps::Register<kx_WeaponAnimation>();
}

void kx_WeaponAnimationBase::Reflect(fps::TypeBuilder<kx_WeaponAnimationBase>&) {}
