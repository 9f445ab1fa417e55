#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {
class RigidBody;
}
class HealthManager;

// Sits on each enemy body part or movable prop that reacts to an explosive
// prop: a living enemy takes the blast's damage, a dead one or a prop is
// thrown.
class ExplodeHandler : public fps::Component {
    FPS_TYPE(ExplodeHandler, fps::Component)
public:
    bool _isEnemy = false;
    fps::Ref<fps::RigidBody> _rigidBody;
    std::vector<fps::Ref<fps::RigidBody>> _rigidBodys;
    fps::Ref<::HealthManager> _healthManager;
    bool _isDead = true;

    void HandleExplode(float damage, float explosionForce, fps::Vector3 explosionPosition,
                       float radious, float upwardModifier);
    // Another handler of the same body already took this blast's blow, which
    // left the body dead or not: throw as HandleExplode would, without a
    // second blow.
    void ThrowAfterBlow(bool bodyIsDead, float explosionForce, fps::Vector3 explosionPosition,
                        float radious, float upwardModifier);

protected:
    void OnEnabled() override;

private:
    void Throw(float explosionForce, fps::Vector3 explosionPosition, float radious,
               float upwardModifier);
};
