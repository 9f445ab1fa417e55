#pragma once

#include <string_view>

#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "fpskit/weapon/BulletData.h"
#include "fpskit/weapon/DamageData.h"
#include "fpskit/weapon/kx_ProjectileBase.h"

namespace fps {
class GameClock;
class PhysicsWorld;
class Trail;
}  // namespace fps

// The player's bullet: handed out by the pool, moved every physics step, a
// ray over what it crossed since the step before, and the hit routed by the
// tag of what it met. Flying allocates nothing.
class kx_Bullet : public kx_ProjectileBase {
    FPS_TYPE(kx_Bullet, kx_ProjectileBase)
public:
    // Seconds after launch at which a bullet that met nothing ends.
    static constexpr float kLifeTime = 5;

    bool checkDamageables = false;
    fps::LayerMask HittableLayers = fps::kDefaultQueryLayers;
    fps::Ref<fps::Trail> Trail;
    int ActorViewID = 0;
    fps::Vector3 dir;
    fps::RaycastHit hit;
    fps::Ref<fps::Transform> m_Transform;
    float distanceSinceLastCheck = 0;
    float totalTraveledDistance = 0;
    // The flight's copy of the weapon's record; null while idle.
    const BulletData* bulletData = nullptr;
    fps::Vector3 velocity;
    fps::Vector3 newVelEuler;
    fps::Vector3 newPos;
    fps::Vector3 oldPos;
    bool hasHit = false;
    fps::Vector3 direction;
    fps::Vector3 gravity;
    float bulletRange = 0;
    float timeStep = 0;
    bool realisticBallistics = false;
    int fixedFrame = 0;
    int detectionStep = 1;
    fps::LayerMask bulletMask;
    int localLayer = -2;

    void InitProjectile(const BulletData& data) override;
    void OnPhysicsTick() override;
    // Ends the flight and gives the bullet back to its pool.
    void Disable();
    // Routes a hit; true when the bullet ends on it.
    bool OnHit(const fps::RaycastHit& h);
    // The surface effect: a pooled particle parented to what was hit, and
    // damage to a damageable surface when asked for.
    void InstanceHitParticle(std::string_view poolName, const fps::RaycastHit& h,
                             bool overrideDamageable);

private:
    void ResetFlight();
    void DamageEnemy(const fps::RaycastHit& h);
    // The base record for this flight, in a buffer reused by every hit.
    DamageData& BaseRecord();
    // The own transform, physics world and clock of the flight, and the game
    // time it ends at; next to the flight's fields, so a step reads few lines.
    fps::Transform* transform_ = nullptr;
    fps::PhysicsWorld* physics_ = nullptr;
    const fps::GameClock* clock_ = nullptr;
    double lifeEnd_ = 0;
    DamageData damage_;
    // A copy, so a weapon destroyed while its bullets fly leaves nothing dangling.
    BulletData flight_;
};
