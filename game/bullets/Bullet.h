#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/physics/PhysicsTypes.h"

namespace fps {
class ParticleSystem;
class Trail;
}  // namespace fps

// An enemy's bullet: a copy of a template spawned at the enemy's muzzle, or
// one handed out by the level's object pool. It flies straight, tests the line
// it covered each physics step, hurts only an object carrying the player's
// health, and rests with its effects for `_decalLifeTime` seconds after a
// hit. One that meets nothing ends after kLifeTime seconds. A copy is
// destroyed at its end; a pooled one is switched off for the pool to hand
// out again.
class Bullet : public fps::Component {
    FPS_TYPE(Bullet, fps::Component)
public:
    static constexpr float kLifeTime = 5;
    // The bullet hole sits this far off the surface, along its normal.
    static constexpr float kHoleOffset = 0.01f;

    fps::Ref<fps::Trail> _traceTransform;
    fps::Ref<fps::SceneObject> _bulletHole;
    fps::Ref<fps::SceneObject> _sparks;
    fps::Ref<fps::SceneObject> _bloodSplat;
    fps::Ref<fps::ParticleSystem> _sparksEffect;
    fps::Ref<fps::ParticleSystem> _bloodSplatEffect;
    float _decalLifeTime = 3;
    float _damage = 10;
    float _speed = 100;
    fps::Vector3 _lastPosition;
    fps::RaycastHit _hit;

    void SetBulletData(float damage, float speed, fps::SceneObject* decal, fps::SceneObject* sparks,
                       fps::SceneObject* bloodSplat);
    void EndFlight();
    // Marks the bullet as the pool's, just handed out: a ring that came round
    // to a bullet still flying restarts its flight here, where it now stands.
    void TakeFromPool();
    bool Pooled() const { return pooled_; }

protected:
    void OnEnabled() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    void SetTrailActive(bool active);
    bool pooled_ = false;
};
