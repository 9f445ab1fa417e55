/*
 * Flies a launcher round and sets off its blast at the first contact. InitProjectile stores the
 * shot and launches the body, each physics tick then searches for a contact, and OnImpact spawns
 * the explosion and retires the round. Two flags guard this: m_flying is raised by InitProjectile
 * and detecting by OnEnabled, and both must be set for a tick to search.
 */
#include "fpskit/explosion/kx_GrenadeLauncherProjectile.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/explosion/kx_ExplosionBase.h"
#include "fpskit/explosion/kx_ProjectileContact.h"

using fps::Quaternion;
using fps::Vector3;

namespace {
// Extra reach in metres beyond one step's travel, so even a nearly still round looks a little
// ahead.
constexpr float kContactMargin = 0.1f;
}

void kx_GrenadeLauncherProjectile::Reflect(fps::TypeBuilder<kx_GrenadeLauncherProjectile>& b) {
    b.Field("explosionTemplate", &kx_GrenadeLauncherProjectile::explosionTemplate)
        .Field("Pooled", &kx_GrenadeLauncherProjectile::Pooled)
        .Field("trailRenderer", &kx_GrenadeLauncherProjectile::trailRenderer)
        .Field("m_rigidbody", &kx_GrenadeLauncherProjectile::m_rigidbody);
}

void kx_GrenadeLauncherProjectile::OnEnabled() {
    kx_ProjectileBase::OnEnabled();
    detecting = true;
}

void kx_GrenadeLauncherProjectile::InitProjectile(const BulletData& data) {
    if (!m_rigidbody) m_rigidbody.Reset(GetComponent<fps::RigidBody>());
    bulletData = data;
    // The launcher puts its blast radius in ImpactForce, so here the field is not a push.
    ExplosionRadius = data.ImpactForce;
    if (auto* body = m_rigidbody.Get()) {
        // A pooled round keeps the motion of its last flight otherwise.
        body->SetVelocity({});
        body->SetAngularVelocity({});
        // An impulse is divided by the body's mass: a Speed of 40 on a mass of 2 gives 20 m/s.
        body->AddForce(GetTransform().Forward() * data.Speed, fps::ForceMode::Impulse);
    }
    instanceTime = fps::Time::Now();
    // Without this a reused round would begin its search where its last flight ended.
    m_lastPosition = GetTransform().Position();
    m_flying = true;
}

void kx_GrenadeLauncherProjectile::OnPhysicsTick() {
    if (!m_flying || !detecting) return;
    Vector3 now = GetTransform().Position();
    fps::RigidBody* body = m_rigidbody.Get();
    Vector3 v = body ? body->Velocity() : Vector3{};
    float step = GetWorld().Clock().FixedStep();
    fps::RaycastHit contact;
    // Covers the path since the last tick and the way ahead: at 40 m/s with a 0.02 s step the
    // reach is 0.8 + 0.1 = 0.9 m.
    bool touched = FindProjectileContact(Owner(), m_lastPosition, now, v,
                                         v.Magnitude() * step + kContactMargin, m_scratch, contact);
    m_lastPosition = now;
    if (touched) OnImpact(contact);
}

void kx_GrenadeLauncherProjectile::OnImpact(const fps::RaycastHit& contact) {
    if (!detecting) return;
    m_flying = false;
    if (fps::SceneObject* t = explosionTemplate.Get()) {
        fps::SceneObject& spawned =
            GetWorld().Instantiate(*t, contact.point, Quaternion::Identity());
        if (auto* e = spawned.GetComponent<kx_ExplosionBase>()) {
            if (bulletData) {
                bulletData->Position = GetTransform().Position();
                e->InitExplosion(*bulletData,
                                 bulletData->VantaActor ? &*bulletData->VantaActor : nullptr);
            }
            // Set apart from InitExplosion, which does not touch the radius. Both calls must
            // precede the blast's OnStart, where the damage is dealt.
            e->SetRadius(ExplosionRadius);
        }
    }
    // Stays off while a pooled round waits; OnEnabled turns it on again for the next flight.
    detecting = false;
    if (Pooled)
        Owner().SetActive(false);
    else
        GetWorld().Destroy(Owner());
}
