#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "fpskit/weapon/kx_Explosive.h"

namespace fps {
class Collider;
class MeshRenderer;
class SceneObject;
}  // namespace fps
class HealthManager;

// An explosive prop: a bullet or a neighbour going off sets it off; it
// vanishes, sets off the props in its sphere first, then damages and pushes
// what carries an ExplodeHandler, and shows its effect. It goes off once.
class Explosion : public fps::Component, public kx_Explosive {
    FPS_TYPE(Explosion, fps::Component)
public:
    float _damage = 0;
    float _radius = 0;
    float _force = 0;
    float _upwardsModifier = 0;
    fps::Ref<fps::SceneObject> _explosionAudioVisual;
    fps::Ref<fps::Collider> _collider;
    fps::Ref<fps::MeshRenderer> _renderer;

    void Explode() override;
    bool HasGoneOff() const { return m_goneOff; }

protected:
    void OnEnabled() override;

private:
    // Two neighbours reaching one prop would otherwise set it off twice.
    bool m_goneOff = false;
};

// The older prop: reaches every rigid body in its sphere directly; bodies
// with health take the damage and are thrown only when it kills them.
class ExplosionLegacy : public fps::Component, public kx_Explosive {
    FPS_TYPE(ExplosionLegacy, fps::Component)
public:
    float _damage = 0;
    float _radius = 0;
    float _force = 0;
    float _upwardsModier = 0;
    fps::Ref<fps::SceneObject> _explosionAudioVisual;
    fps::Ref<fps::Collider> _collider;
    fps::Ref<fps::MeshRenderer> _renderer;

    void Explode() override;
    bool HasGoneOff() const { return m_goneOff; }

protected:
    void OnEnabled() override;

private:
    bool m_goneOff = false;
};
