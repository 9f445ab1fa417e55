#pragma once

#include <optional>
#include <vector>

#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"
#include "fpskit/weapon/BulletData.h"
#include "fpskit/weapon/kx_ProjectileBase.h"

namespace fps {
class RigidBody;
class SceneObject;
class Trail;
}  // namespace fps

// A launcher round: pushed out of the barrel, it explodes where it first
// strikes something; pooled rounds go back to the pool, others are removed.
class kx_GrenadeLauncherProjectile : public kx_ProjectileBase {
    FPS_TYPE(kx_GrenadeLauncherProjectile, kx_ProjectileBase)
public:
    fps::Ref<fps::SceneObject> explosionTemplate;
    bool Pooled = false;
    fps::Ref<fps::Trail> trailRenderer;
    float ExplosionRadius = 10;
    bool detecting = true;
    std::optional<BulletData> bulletData;
    fps::Ref<fps::RigidBody> m_rigidbody;
    double instanceTime = 0;

    void InitProjectile(const BulletData& data) override;
    void OnImpact(const fps::RaycastHit& contact);
    void OnPhysicsTick() override;

protected:
    void OnEnabled() override;

private:
    fps::Vector3 m_lastPosition;
    bool m_flying = false;
    std::vector<fps::RaycastHit> m_scratch;
};
