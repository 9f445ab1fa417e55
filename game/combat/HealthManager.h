#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/pickups/kx_HealthReadout.h"

namespace fps {
class Collider;
class SceneObject;
}  // namespace fps

// The health of everything that can be hurt (the player, every enemy). Damage
// sources use only these entry points and read-outs, never the concrete type.
// A kit behaviour that takes no tick.
class HealthManager : public kx_Behaviour, public kx_HealthReadout {
    FPS_TYPE(HealthManager, kx_Behaviour)

public:
    // One blow: built in one step, passed by reference (the "HitCallback" message).
    struct DamageInfo {
        DamageInfo(fps::Vector3 location, fps::Vector3 direction, float damage,
                   fps::Ref<fps::Collider> bodyPart, fps::Ref<fps::SceneObject> origin)
            : location(location),
              direction(direction),
              damage(damage),
              bodyPart(bodyPart),
              origin(origin) {}

        // World position, metres.
        fps::Vector3 location;
        fps::Vector3 direction;
        float damage;
        // The collider hit; may be missing.
        fps::Ref<fps::Collider> bodyPart;
        // Who caused it; may be missing.
        fps::Ref<fps::SceneObject> origin;
    };

    // Set once the owner has died.
    bool dead = false;

    int GetHealth() override = 0;
    int GetMaxHealth() override = 0;
    // A located blow (player bullets on an enemy hit box). Does nothing here.
    virtual void TakeDamage(fps::Vector3 location, fps::Vector3 direction, float damage,
                            fps::Collider* bodyPart, fps::SceneObject* origin);
    // Explosions: `isDead` tells whether this blow kills. Here: `isDead = dead`.
    virtual void TakeDamage(float damage, bool& isDead);
    // A plain blow (enemy bullets on the player). Does nothing here.
    virtual void TakeDamage(float damage);

    // Receiver of the message "HitCallback": the located blow with the record's fields.
    void HitCallback(const DamageInfo& damageInfo);
};
