/*
 * Turns one blast into damage or a push for the object it sits on. HandleExplode deals the blow
 * and goes on to Throw only if the target is dead, while ThrowAfterBlow takes the outcome from its
 * caller. Both rely on what OnEnabled gathered, and _isDead carries the result back to
 * Explosion::Explode.
 */
#include "game/explosion/ExplodeHandler.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/RigidBody.h"
#include "game/combat/HealthManager.h"

void ExplodeHandler::Reflect(fps::TypeBuilder<ExplodeHandler>& b) {
    b.Field("_isEnemy", &ExplodeHandler::_isEnemy);
}

void ExplodeHandler::OnEnabled() {
    _rigidBody.Reset(GetComponent<fps::RigidBody>());
    // A prop counts as dead from the start, so HandleExplode skips the blow and throws it at once.
    if (!_isEnemy) {
        _isDead = true;
        return;
    }
    std::vector<fps::RigidBody*> bodies;
    Owner().GetComponentsInChildren(bodies, true);
    _rigidBodys.assign(bodies.begin(), bodies.end());
    _healthManager.Reset(Owner().GetComponentInParent<::HealthManager>(true));
    _isDead = false;
}

void ExplodeHandler::HandleExplode(float damage, float explosionForce,
                                   fps::Vector3 explosionPosition, float radious,
                                   float upwardModifier) {
    if (!_isDead) {
        // TakeDamage writes _isDead by reference, so the killing blow also throws within the same
        // call.
        if (auto* h = _healthManager.Get()) h->TakeDamage(damage, _isDead);
        if (!_isDead) return;
    }
    Throw(explosionForce, explosionPosition, radious, upwardModifier);
}

void ExplodeHandler::ThrowAfterBlow(bool bodyIsDead, float explosionForce,
                                    fps::Vector3 explosionPosition, float radious,
                                    float upwardModifier) {
    // Can only raise the flag: false from the caller does not revive a body already held as dead.
    if (bodyIsDead) _isDead = true;
    if (!_isDead) return;
    Throw(explosionForce, explosionPosition, radious, upwardModifier);
}

void ExplodeHandler::Throw(float explosionForce, fps::Vector3 explosionPosition, float radious,
                           float upwardModifier) {
    if (!_isEnemy) {
        if (auto* body = _rigidBody.Get())
            body->AddExplosionForce(explosionForce, explosionPosition, radious, upwardModifier,
                                    fps::ForceMode::Impulse);
        return;
    }
    for (auto& ref : _rigidBodys)
        if (auto* body = ref.Get())
            body->AddExplosionForce(explosionForce, explosionPosition, radious, upwardModifier,
                                    fps::ForceMode::Impulse);
}
