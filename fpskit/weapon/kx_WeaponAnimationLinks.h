#pragma once

#include <cstdint>

#include "engine/core/Object.h"
#include "fpskit/core/kx_Enums.h"

namespace fps {
class Animator;
}
class kx_PlayerReferences;
class kx_FirstPersonControllerBase;

// What the weapon's animation and its run pose ask of the weapon: the weapon
// implements it. Kept apart from the weapon class so these parts do not
// depend on the whole weapon.
class kx_WeaponAnimationGun {
public:
    virtual ~kx_WeaponAnimationGun() = default;
    // The catalogue type and reload time (seconds) of the weapon.
    virtual GunType AnimationGunType() const = 0;
    virtual float AnimationReloadTime() const = 0;
    // The weapon reloads one round at a time (shotguns, sniper rifles).
    virtual bool ReloadsPerBullet() const = 0;
    virtual bool SoundReloadByAnim() const = 0;
    virtual PlayerFPState AnimationFPState() const = 0;
    virtual void PlayReloadAudio(int part) = 0;
    virtual void AddBullet(int n) = 0;
    virtual void FinishReload() = 0;
    virtual void ThrowGrenade(bool withDelay, bool quick) = 0;
    virtual bool AnimationIsFiring() const = 0;
    virtual bool AnimationIsAiming() const = 0;
    virtual bool AnimationIsReloading() const = 0;
    // The first-person controller of the weapon's player, if any.
    virtual kx_FirstPersonControllerBase* AnimationController() const = 0;
};

// What it asks of the player's weapon manager: the head animation.
class kx_WeaponAnimationManager {
public:
    virtual ~kx_WeaponAnimationManager() = default;
    virtual void SetHeadAnimation(int state) = 0;
    virtual fps::Animator* HeadAnimator() = 0;
    virtual kx_PlayerReferences* AnimationPlayerReferences() = 0;
};

namespace fps {
class Component;
class SceneObject;
}  // namespace fps

// The weapon face (kx_WeaponAnimationGun, which kx_Gun implements) that the
// animation parts talk to.
class kx_GunLink {
public:
    // The first such weapon on `from` (and on its parents when `upwards`).
    void Find(fps::SceneObject& from, bool upwards);
    kx_WeaponAnimationGun* Get();
    fps::Component* Component() const;

private:
    fps::Ref<fps::Component> target_;
};
