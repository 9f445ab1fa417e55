/*
 * Flies a thrown round that goes off either when its count runs out or when it touches something.
 * InitProjectile copies the shot's data, sets the body moving and, for the timed kind, starts the
 * repeating Counter call; the contact kind is instead watched by OnPhysicsTick, which leads to
 * OnImpact. Both ends spawn the same template, pass a grenade's data to its blast or a Molotov's
 * owner to its fire, and destroy the round. m_flying marks a round that has not yet gone off.
 */
#include "fpskit/explosion/kx_Projectile.h"

#include "engine/core/LoadContext.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/explosion/kx_DamageArea.h"
#include "fpskit/explosion/kx_ExplosionBase.h"
#include "fpskit/explosion/kx_ProjectileContact.h"

using fps::Quaternion;
using fps::Vector3;

namespace {
// How far past the coming step a round looks for what it is about to touch:
// about a grenade's radius, so a contact is found before the body bounces.
constexpr float kContactMargin = 0.15f;
}  // namespace

// CallRepeating and CancelCall find Counter by the name given here, so the strings must change
// together.
void kx_Projectile::Reflect(fps::TypeBuilder<kx_Projectile>& b) {
    b.Field("m_Type", &kx_Projectile::m_Type)
        .Field("explosionMethod", &kx_Projectile::explosionMethod)
        .Field("TimeToExploit", &kx_Projectile::TimeToExploit)
        .Field("explosion", &kx_Projectile::explosion)
        .Field("trailRenderer", &kx_Projectile::trailRenderer)
        .Field("speed", &kx_Projectile::speed)
        .Field("m_rigidBody", &kx_Projectile::m_rigidBody)
        .Operation("Counter", &kx_Projectile::Counter);
}

void kx_Projectile::InitProjectile(const BulletData& data) {
    bulletData = data;
    damage = data.Damage;
    impactForce = data.ImpactForce;
    speed = data.Speed;
    ID = data.WeaponID;
    mName = data.WeaponName;
    isNetwork = data.isNetwork;
    if (!m_rigidBody) m_rigidBody.Reset(GetComponent<fps::RigidBody>());
    direction = GetTransform().Forward();
    velocity = direction * speed;
    // The body gets one unit of speed more than the velocity field: a speed of 10 launches it at
    // 11 along its forward axis.
    if (auto* body = m_rigidBody.Get()) body->SetVelocity(velocity + direction);
    if (explosionMethod == ExplosionMethod::Timer) CallRepeating("Counter", 1, 1);
    if (auto* trail = trailRenderer.Get()) {
        trail->Clear();
        trail->SetEnabled(false);
    }
    // The contact search needs a starting point, so this is set before the first tick can use it.
    m_lastPosition = GetTransform().Position();
    m_flying = true;
}

fps::SceneObject* kx_Projectile::SpawnExplosion(Vector3 at, Quaternion rotation) {
    fps::SceneObject* t = explosion.Get();
    if (!t) return nullptr;
    return &GetWorld().Instantiate(*t, at, rotation);
}

void kx_Projectile::IgniteFire(fps::SceneObject* spawned) {
    if (!spawned || m_Type != ProjectileType::Molotov || !bulletData || !bulletData->VantaActor)
        return;
    // The fire needs the flag as well as the name, since a network fire must deal no damage here.
    if (auto* fire = spawned->GetComponent<kx_DamageArea>())
        fire->SetInfo(bulletData->VantaActor->Name, isNetwork);
}

void kx_Projectile::Counter() {
    // Each call takes off 1 and the round goes off at 0 or below: 3 goes off on the third call,
    // and so does 2.5, which runs 1.5, 0.5, -0.5.
    TimeToExploit -= 1;
    if (TimeToExploit > 0) return;
    CancelCall("Counter");
    m_flying = false;
    fps::SceneObject* spawned = SpawnExplosion(GetTransform().Position(), Quaternion::Identity());
    if (spawned && m_Type == ProjectileType::Grenade && bulletData && bulletData->VantaActor)
        if (auto* e = spawned->GetComponent<kx_ExplosionBase>())
            e->InitExplosion(*bulletData, &*bulletData->VantaActor);
    IgniteFire(spawned);
    GetWorld().Destroy(Owner());
}

void kx_Projectile::OnPhysicsTick() {
    // A timed round never looks for contacts, so touching things does not set it off.
    if (!m_flying || explosionMethod != ExplosionMethod::OnCollision) return;
    Vector3 now = GetTransform().Position();
    fps::RigidBody* body = m_rigidBody.Get();
    // Without a body, the launch velocity stands in for the measured one.
    Vector3 v = body ? body->Velocity() : velocity;
    float step = GetWorld().Clock().FixedStep();
    fps::RaycastHit contact;
    bool touched = FindProjectileContact(Owner(), m_lastPosition, now, v,
                                         v.Magnitude() * step + kContactMargin, m_scratch, contact);
    m_lastPosition = now;
    if (touched) OnImpact(contact);
}

void kx_Projectile::OnImpact(const fps::RaycastHit& contact) {
    if (!m_flying) return;
    fps::Transform* other = contact.transform.Get();
    // Returns with m_flying still set, so a round that meets another projectile flies on and can
    // go off at a later contact.
    if (other && other->Owner().CompareTag("Projectile")) return;
    // Cleared before anything is spawned, so a second call does nothing and one round gives one
    // explosion.
    m_flying = false;
    GetWorld().Destroy(Owner());
    // LookRotation needs a direction, so a contact without a normal faces the explosion upward.
    Vector3 n = contact.normal.SqrMagnitude() > 0 ? contact.normal : Vector3::Up();
    fps::SceneObject* spawned = SpawnExplosion(contact.point, Quaternion::LookRotation(n));
    // No radius is passed on here, unlike with launcher rounds, so the blast keeps the one set on
    // its template.
    if (spawned && m_Type == ProjectileType::Grenade && bulletData)
        if (auto* e = spawned->GetComponent<kx_ExplosionBase>())
            e->InitExplosion(*bulletData,
                             bulletData->VantaActor ? &*bulletData->VantaActor : nullptr);
    IgniteFire(spawned);
    // In this class ImpactForce is a true push, given along the round's facing rather than the
    // surface normal, and only when what was hit has a rigid body.
    if (fps::RigidBody* hitBody = contact.rigidBody.Get())
        hitBody->AddForce(GetTransform().Forward() * impactForce, fps::ForceMode::Impulse);
}
