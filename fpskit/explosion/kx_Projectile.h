#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/EnumValues.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "fpskit/weapon/BulletData.h"
#include "fpskit/weapon/kx_ProjectileBase.h"

namespace fps {
class RigidBody;
class SceneObject;
class Trail;
}  // namespace fps

// The body of a thrown grenade: launched along its forward axis, it goes off
// when its fuse runs out (counted once a second) or on its first impact.
class kx_Projectile : public kx_ProjectileBase {
    FPS_TYPE(kx_Projectile, kx_ProjectileBase)
public:
    enum class ProjectileType : std::int32_t { Grenade = 0, Molotov = 1, Smoke = 2 };
    enum class ExplosionMethod : std::int32_t { Timer = 0, OnCollision = 1 };

    ProjectileType m_Type = ProjectileType::Grenade;
    ExplosionMethod explosionMethod = ExplosionMethod::Timer;
    int TimeToExploit = 10;
    fps::Ref<fps::SceneObject> explosion;
    fps::Ref<fps::Trail> trailRenderer;
    int ID = 0;
    std::string mName;
    bool isNetwork = false;
    float speed = 75;
    fps::Vector3 velocity;
    fps::Vector3 direction;
    float impactForce = 0;
    float damage = 0;
    std::optional<BulletData> bulletData;
    fps::Ref<fps::RigidBody> m_rigidBody;

    void InitProjectile(const BulletData& data) override;
    void Counter();
    // A collision at `contact` (the impact path).
    void OnImpact(const fps::RaycastHit& contact);
    void OnPhysicsTick() override;

private:
    fps::SceneObject* SpawnExplosion(fps::Vector3 at, fps::Quaternion rotation);
    void IgniteFire(fps::SceneObject* spawned);
    fps::Vector3 m_lastPosition;
    bool m_flying = false;
    std::vector<fps::RaycastHit> m_scratch;
};

FPS_ENUM_RANGE(kx_Projectile::ProjectileType, Grenade, Smoke)
FPS_ENUM_RANGE(kx_Projectile::ExplosionMethod, Timer, OnCollision)
