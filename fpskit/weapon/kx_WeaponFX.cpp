/*
 * Plays a weapon's muzzle particles, picking one of two sets by platform on the first shot and
 * keeping that choice afterwards.
 */
#include "fpskit/weapon/kx_WeaponFX.h"

#include "engine/core/SceneObject.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/input/kx_GameInput.h"

void kx_WeaponFXBase::Reflect(fps::TypeBuilder<kx_WeaponFXBase>&) {}

void kx_WeaponFX::Reflect(fps::TypeBuilder<kx_WeaponFX>& b) {
    b.Field("highFxParticles", &kx_WeaponFX::highFxParticles)
        .Field("lowFxParticles", &kx_WeaponFX::lowFxParticles);
}

void kx_WeaponFX::PlayFireFX() {
    if (!targetParticles) {
        bool phone = kx_GameInput::isMobile();
        // One set is switched off before the other is switched on, so a particle system listed in
        // both ends up active.
        for (auto& p : phone ? highFxParticles : lowFxParticles)
            if (p) p->Owner().SetActive(false);
        for (auto& p : phone ? lowFxParticles : highFxParticles)
            if (p) p->Owner().SetActive(true);
        targetParticles = phone ? &lowFxParticles : &highFxParticles;
    }
    for (auto& p : *targetParticles)
        if (p) p->Play();
}
