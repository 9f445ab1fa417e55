#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/EnumValues.h"
#include "engine/core/Routine.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "fpskit/explosion/kx_ExplosionBase.h"
#include "fpskit/match/VantaPlayer.h"
#include "fpskit/weapon/BulletData.h"

namespace fps {
class Collider;
class Component;
class Transform;
}  // namespace fps
class ShakerPresent;

// The blast of a hand grenade or launcher round: before its first frame it
// strikes, through their hit boxes, the bodies inside its sphere that it can
// see, each body once, and never anything tagged "Player"; then it removes
// itself after half its DisappearIn time.
class kx_ExplosionDamage : public kx_ExplosionBase {
    FPS_TYPE(kx_ExplosionDamage, kx_ExplosionBase)
public:
    enum class ExplosionType : std::int32_t { Normal = 0, Shake = 1, Level = 2 };

    ExplosionType explosionType = ExplosionType::Normal;
    bool CheckRootsOnly = false;
    float explosionDamage = 50;
    float explosionRadius = 50;
    float DisappearIn = 3;
    fps::LayerMask detectLayers = fps::kAllLayers;
    fps::Ref<ShakerPresent> shakerPresent;
    std::string shakerKey = "explosion";
    fps::RaycastHit hitInfo;
    std::optional<BulletData> cachedData;
    std::optional<VantaPlayer> creator;

    void InitExplosion(const BulletData& bulletData, const VantaPlayer* fromPlayer) override;
    void SetRadius(float radius) override { explosionRadius = radius; }
    bool ExplosionCanHitTarget(fps::Transform& target, fps::Vector3 offset, bool rootOnly);
    bool ExplosionCanHitTarget(fps::Transform& target, fps::Vector3 offset,
                               fps::Vector3 targetPosition, bool rootOnly);
    // The bodies struck by the last blast, by the component their health is keyed by.
    const std::vector<fps::Ref<fps::Component>>& Struck() const { return m_struck; }

protected:
    void OnStart() override;

private:
    void DoCollisionDamage();
    void Strike(fps::Collider& collider);
    // Whether the last sight ray met `target`, something below it, or
    // another part keyed to `key`.
    bool SightMatches(fps::Transform& target, const fps::Component* key, bool rootOnly) const;
    fps::Routine DisappearAfter(float seconds);
    std::vector<fps::Collider*> m_found;
    std::vector<fps::Ref<fps::Component>> m_struck;
    const fps::Component* m_key = nullptr;
};

FPS_ENUM_RANGE(kx_ExplosionDamage::ExplosionType, Normal, Level)
