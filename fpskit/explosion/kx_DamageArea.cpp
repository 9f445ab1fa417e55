/*
 * Burns players who stand inside a sphere, at a fixed interval, until the fire's time is up.
 * OnStart starts one routine that alternates a burn with a wait and at last destroys the owner
 * object. SetInfo supplies the name put on the damage and the network flag, which each burn reads
 * afresh.
 */
#include "fpskit/explosion/kx_DamageArea.h"

#include <algorithm>
#include <cmath>

#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/weapon/DamageData.h"

void kx_DamageArea::Reflect(fps::TypeBuilder<kx_DamageArea>& b) {
    b.Field("radius", &kx_DamageArea::radius)
        .Field("damagePerSecond", &kx_DamageArea::damagePerSecond)
        .Field("lifetime", &kx_DamageArea::lifetime)
        .Field("tickInterval", &kx_DamageArea::tickInterval)
        .Field("detectLayers", &kx_DamageArea::detectLayers)
        .Validate([](kx_DamageArea& a, fps::LoadContext& ctx) {
            if (!(a.radius >= 0))
                return ctx.FailAt("radius", "a fire area's radius is 0 m or more");
            if (!(a.lifetime >= 0)) return ctx.FailAt("lifetime", "a fire lasts 0 s or more");
            // BurnFor advances its count by this interval, so with 0 its loop would never end.
            if (!(a.tickInterval > 0))
                return ctx.FailAt("tickInterval", "a fire burns at intervals above 0 s");
            return true;
        });
}

void kx_DamageArea::SetInfo(const std::string& fromName, bool network) {
    from = fromName;
    isNetwork = network;
}

void kx_DamageArea::OnStart() {
    StartRoutine(BurnFor(lifetime));
}

void kx_DamageArea::Burn() {
    // A remote player's fire is burnt by its owner's game.
    if (isNetwork) return;
    m_found.clear();
    m_burnt.clear();
    fps::Physics::OverlapSphere(GetTransform().Position(), radius, m_found, detectLayers);
    // Damage is whole points per tick: 10 per second at 0.5 s gives 5, while 0.9 per second gives
    // 0.45, which rounds to nothing.
    const int damage = static_cast<int>(std::lround(damagePerSecond * tickInterval));
    for (fps::Collider* c : m_found) {
        auto* health = c->Owner().GetComponentInParent<kx_PlayerHealthManagerBase>();
        if (!health || !health->DamageEnabled) continue;
        // A player with several colliders in the sphere is found several times but must pay once
        // per tick.
        if (std::find(m_burnt.begin(), m_burnt.end(), health) != m_burnt.end()) continue;
        m_burnt.push_back(health);
        DamageData d;
        d.Damage = damage;
        d.From = from;
        d.Cause = DamageCause::Fire;
        // Direction carries the fire's position, not a unit vector.
        d.Direction = GetTransform().Position();
        health->DoDamage(d);
    }
}

fps::Routine kx_DamageArea::BurnFor(float seconds) {
    // The burn comes before the wait, so 8 s at 0.5 s intervals makes 16 burns, from 0 s to 7.5 s.
    // A network fire runs the same loop without damage and so still removes itself.
    for (float burnt = 0; burnt < seconds; burnt += tickInterval) {
        Burn();
        co_await fps::WaitSeconds{tickInterval};
    }
    GetWorld().Destroy(Owner());
}
