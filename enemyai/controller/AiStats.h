#pragma once

#include "engine/core/Asset.h"
#include "engine/core/Math.h"
#include "engine/physics/Layers.h"

namespace fps {
class AudioClip;
class SceneObject;
}  // namespace fps

// Handed to the animation controller's "Weapon" parameter.
enum class WeaponType : int { NONE = 0, SHORT = 1, LONG = 2 };
inline bool FpsEnumIsValid(WeaponType, int v) {
    return v >= 0 && v <= 2;
}

// Movement, sensing height and layers shared by a kind of enemy.
class GeneralStats : public fps::Asset {
    FPS_TYPE(GeneralStats, fps::Asset)
public:
    float patrolSpeed = 2;
    float chaseSpeed = 5;
    float evadeSpeed = 15;
    float patrolWaitTime = 2;
    fps::LayerMask obstacleMask;
    float angleDeadzone = 5;
    float speedDampTime = 0.4f;
    float angularSpeedDampTime = 0.2f;
    float angleResponseTime = 0.2f;
    float aboveCoverHeight = 1.5f;
    fps::LayerMask coverMask;
    fps::LayerMask targetMask;
};

// Weapon and aiming settings of an enemy class.
class ClassStats : public fps::Asset {
    FPS_TYPE(ClassStats, fps::Asset)
public:
    fps::Vector3 aimOffset;
    fps::Vector3 leftArmAim;
    fps::Vector3 leftArmGuard;
    int changeCoverChance = 0;
    WeaponType weaponType = WeaponType::NONE;
    // The bullet template (its root carries a Bullet).
    fps::Ref<fps::SceneObject> Bullet;
    float BulletSpeed = 0;
    float bulletDamage = 0;
    fps::Ref<fps::AudioClip> shotSound;
    fps::Ref<fps::AudioClip> reloadSound;
    float shotRateFactor = 0;
    float shotErrorRate = 0;
    fps::Ref<fps::SceneObject> muzzleFlash;
};
