#pragma once

#include <vector>

#include "engine/core/Component.h"

namespace fps {
class ParticleSystem;
}

// A weapon's muzzle effects, played on each shot.
class kx_WeaponFXBase : public fps::Component {
    FPS_TYPE(kx_WeaponFXBase, fps::Component)
public:
    virtual void PlayFireFX() = 0;
};

// Two sets of muzzle effects: the rich one on desktops, the light one on
// phones, chosen on the first shot.
class kx_WeaponFX : public kx_WeaponFXBase {
    FPS_TYPE(kx_WeaponFX, kx_WeaponFXBase)
public:
    std::vector<fps::Ref<fps::ParticleSystem>> highFxParticles;
    std::vector<fps::Ref<fps::ParticleSystem>> lowFxParticles;
    void PlayFireFX() override;

private:
    const std::vector<fps::Ref<fps::ParticleSystem>>* targetParticles = nullptr;
};
