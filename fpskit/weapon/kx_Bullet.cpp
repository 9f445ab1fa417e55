/*
 * Flies one pooled bullet from launch to impact. InitProjectile copies the shot's record and works
 * out velocity, gravity and layer mask; OnPhysicsTick then moves the bullet and casts rays over
 * its path, and OnHit routes what was met, by component and tag, to pushes, damage and effects. A
 * non-null bulletData marks a flight in progress: ticks do nothing before InitProjectile has run,
 * and Disable clears it and deactivates the object. Damage goes out in one record that is refilled
 * for each blow.
 */
#include "fpskit/weapon/kx_Bullet.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/ParticleSystem.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_Tags.h"
#include "fpskit/decals/kx_BulletDecalManagerBase.h"
#include "fpskit/misc/kx_ObjectPoolingBase.h"
#include "fpskit/player/kx_PlayerParts.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "fpskit/weapon/BulletData.h"
#include "fpskit/weapon/SurfaceRotation.h"
#include "fpskit/weapon/kx_Explosive.h"

using fps::Quaternion;
using fps::Vector3;

void kx_ProjectileBase::Reflect(fps::TypeBuilder<kx_ProjectileBase>&) {}

void kx_Bullet::Reflect(fps::TypeBuilder<kx_Bullet>& b) {
    b.Field("checkDamageables", &kx_Bullet::checkDamageables)
        .Field("HittableLayers", &kx_Bullet::HittableLayers)
        .Field("Trail", &kx_Bullet::Trail)
        .Field("realisticBallistics", &kx_Bullet::realisticBallistics)
        .Field("detectionStep", &kx_Bullet::detectionStep)
        .Field("localLayer", &kx_Bullet::localLayer)
        .Operation("Disable", &kx_Bullet::Disable);
}

namespace {
// Null when there is no pool, so callers test the result: the effect is skipped and the rest of
// the hit goes on.
fps::SceneObject* FromPool(std::string_view name, Vector3 position, Quaternion rotation) {
    kx_ObjectPoolingBase* pool = kx_ObjectPoolingBase::Instance();
    return pool ? pool->Instantiate(name, position, rotation) : nullptr;
}
}  // namespace

// Runs at launch as well as at the end, so a recycled bullet starts with no distance, frame count
// or hit from its previous flight.
void kx_Bullet::ResetFlight() {
    bulletData = nullptr;
    hasHit = false;
    ActorViewID = 0;
    totalTraveledDistance = 0;
    fixedFrame = 0;
    m_Transform.Reset(CachedTransform());
}

void kx_Bullet::InitProjectile(const BulletData& data) {
    ResetFlight();
    // The weapon overwrites its record for the next shot, so this flight reads its own copy from
    // here on.
    flight_ = data;
    bulletData = &flight_;
    ActorViewID = data.ActorViewID;
    fps::Transform& t = *m_Transform;
    // In flight it answers to nobody: every move is then a plain local write.
    if (t.Parent()) t.SetParent(nullptr, true);
    transform_ = &t;
    // Turns the spread from the bullet's local space to world space, since it is added to a world
    // velocity below: a local (0.5, 0, 1) adds 0.5 m/s sideways whichever way the bullet faces.
    direction = t.TransformDirection(data.Inaccuracity);
    bulletRange = data.Range;
    newPos = oldPos = t.Position();
    velocity = t.Forward() * data.Speed + direction;
    gravity = fps::Physics::Gravity() * data.DropFactor;
    bulletMask = HittableLayers;
    if (data.IsLocalPlayer) {
        // Wraps the layer into 0..31, because shifting by a negative count is undefined: -2
        // becomes 30, so bit 30 is cleared. The change is made to bulletMask, leaving
        // HittableLayers whole for the next flight.
        int layer = ((localLayer % 32) + 32) % 32;
        bulletMask = fps::LayerMask(bulletMask.bits & ~(1u << layer));
    }
    if (auto* trail = Trail.Get()) trail->Clear();
    // The flight's own deadline, checked by its step: a delayed call per
    // bullet would be scanned every frame, and a recycled bullet would have
    // to cancel the one its previous flight left.
    physics_ = &GetWorld().System<fps::PhysicsWorld>();
    clock_ = &GetWorld().Clock();
    lifeEnd_ = clock_->Time() + kLifeTime;
}

void kx_Bullet::OnPhysicsTick() {
    // In flight (bulletData set) the world and the bullet's own transform are
    // known to be there: no liveness checks on the hot path.
    if (hasHit || !bulletData) return;
    // Checked before moving: launched at 12 s, the bullet ends on the first step at or after 17 s,
    // without another ray.
    if (clock_->Time() >= lifeEnd_) {
        Disable();
        return;
    }
    // Where the bullet stands as the step starts, the next ray's origin; read
    // before the cast, so the read overlaps it instead of waiting behind it.
    // Unparented at launch, its local position is its world position.
    fps::Transform& t = *transform_;
    const Vector3 standing = t.Parent() ? t.Position() : t.LocalPosition();
    timeStep = clock_->FixedStep();
    if (!realisticBallistics) {
        newPos += velocity * timeStep;
    } else {
        // Moves by the average of the old and new velocity, which is exact under constant gravity:
        // from rest at -10 m/s² over 0.02 s the velocity becomes -0.2 and the drop is 0.002 m.
        // Without realisticBallistics, gravity is not used.
        newVelEuler = velocity + gravity * timeStep;
        newPos += (velocity + newVelEuler) * (timeStep / 2);
        velocity = velocity + gravity * timeStep;
    }
    // Zero or less counts as 1, which also keeps the modulo from dividing by zero. With 3, rays
    // are cast on frames 0, 3, 6 and so on; oldPos stays put in between, so the next ray covers
    // the skipped steps.
    const int step = detectionStep > 0 ? detectionStep : 1;
    if (step == 1 || fixedFrame % step == 0) {
        dir = newPos - oldPos;
        distanceSinceLastCheck = dir.Magnitude();
        // Adds whole ray lengths. Rays after the first start from where the previous checked step
        // began, so at 100 m/s, 0.02 s steps and a ray on each step they measure 2 m, then 4 m
        // each; bulletRange is compared with that sum.
        totalTraveledDistance += distanceSinceLastCheck;
        if (distanceSinceLastCheck > 0) {
            dir = dir / distanceSinceLastCheck;
            // The ray from oldPos along dir of that length, cast by its ends:
            // the cast then need not wait for the direction's square root.
            if (physics_->Linecast(oldPos, newPos, hit, bulletMask, fps::QueryTriggers::Ignore)) {
                newPos = hit.point;
                if (OnHit(hit)) {
                    hasHit = true;
                    Disable();
                    return;
                }
            }
        }
        // Comes after the ray, so a hit found in the step that passes the range still counts.
        if (bulletRange > 0 && totalTraveledDistance > bulletRange) {
            Disable();
            return;
        }
        oldPos = standing;
    }
    ++fixedFrame;
    if (t.Parent())
        t.SetPosition(newPos);
    else
        t.SetLocalPosition(newPos);
}

// Clears the flight first, so a tick that still arrives finds bulletData null and returns. The
// parent and active tests skip work already done on an idle bullet.
void kx_Bullet::Disable() {
    ResetFlight();
    // Back under the pool while idle, as every pooled object rests.
    if (kx_ObjectPoolingBase* pool = kx_ObjectPoolingBase::Instance())
        if (m_Transform && !m_Transform->Parent())
            m_Transform->SetParent(&pool->GetTransform(), true);
    if (Owner().ActiveSelf()) Owner().SetActive(false);
}

// Needs a flight in progress, as it dereferences bulletData. The next call overwrites the same
// buffer, so finish with one record before asking for another; callers add the hit point
// themselves.
DamageData& kx_Bullet::BaseRecord() {
    DamageData::FromBullet(*bulletData, damage_);
    return damage_;
}

bool kx_Bullet::OnHit(const fps::RaycastHit& h) {
    fps::Collider* col = h.collider.Get();
    fps::Transform* ht = h.transform.Get();
    if (!col || !ht || !bulletData) return true;
    if (!bulletData->isNetwork) {
        fps::RigidBody* body = h.rigidBody.Get();
        if (body && !body->IsKinematic()) {
            // Dividing by the step keeps force times step at ImpactForce x 0.02 whatever the
            // physics rate: 50 gives a force of 50 at 0.02 s and 100 at 0.01 s, a product of 1
            // both times.
            float step = GetWorld().Clock().FixedStep();
            body->AddForceAtPosition(
                m_Transform->Forward() * (bulletData->ImpactForce * 0.02f / step), h.point);
        }
    }
    // Targets and explosives are found by component before any tag is looked at, so they react
    // even on an object tagged "IgnoreBullet".
    if (auto* target = col->Owner().GetComponent<IBulletTarget>()) target->OnHit();
    if (auto* prop = col->Owner().GetComponent<kx_Explosive>()) {
        prop->Explode();
        // The blast may have destroyed what was hit.
        if (!h.collider || !h.transform) return true;
    }

    const fps::SceneObject& o = ht->Owner();
    if (o.CompareTag(kEnemyTag) || o.CompareTag("AI")) {
        DamageEnemy(h);
        return true;
    }
    if (o.CompareTag(kPlayerTag)) {
        auto* refs = o.GetComponent<kx_PlayerReferences>();
        // Only a known shooter that is not a real player hurts a player here; other bullets end on
        // the body without damage.
        if (!bulletData->isNetwork && refs && bulletData->VantaActor &&
            !bulletData->VantaActor->isRealPlayer) {
            DamageData& d = BaseRecord();
            d.Cause = DamageCause::Bot;
            d.HitPoint = h.point;
            d.HasHitPoint = true;
            if (auto* health = refs->playerHealthManager.Get()) health->DoDamage(d);
        }
        return true;
    }
    // The one result that lets the bullet fly on.
    if (o.CompareTag("IgnoreBullet")) return false;
    if (o.CompareTag("Projectile")) return true;
    // Metal passes true, so a damageable metal surface is hurt even with checkDamageables off; the
    // other surfaces depend on that flag.
    if (o.CompareTag("Metal"))
        InstanceHitParticle("decalm", h, true);
    else if (o.CompareTag("Wood"))
        InstanceHitParticle("decalw", h, false);
    else if (o.CompareTag("Concrete"))
        InstanceHitParticle("decalc", h, false);
    else if (o.CompareTag("Dirt"))
        InstanceHitParticle("decals", h, false);
    else if (o.CompareTag("Water"))
        InstanceHitParticle("decalwt", h, false);
    else
        InstanceHitParticle("decal", h, false);
    return true;
}

void kx_Bullet::DamageEnemy(const fps::RaycastHit& h) {
    fps::Transform* ht = h.transform.Get();
    if (!bulletData->isNetwork) {
        // An unknown shooter is logged, but the damage below still goes through.
        if (!bulletData->VantaActor) {
            fps::Log::Warning("Bullet ownerID " + std::to_string(ActorViewID) +
                              " not found, ignore this if a player just enter in the match.");
        } else if (bulletData->VantaActor->Name == ht->Root().Owner().Name()) {
            // The shooter's own body, recognised by its root object's name: no damage and no
            // blood, though the bullet still ends because OnHit returns true.
            return;
        }
        if (auto* target = ht->Owner().GetComponent<IVantaDamageable>()) {
            DamageData& d = BaseRecord();
            d.HitPoint = h.point;
            d.HasHitPoint = true;
            // The record is passed by non-const reference, and the event below reads Damage and
            // GunID after the call, so it reports whatever the receiver left there.
            target->ReceiveDamage(d);
            if (bulletData->VantaActor && bulletData->VantaActor->isRealPlayer)
                kx_EventHandler::DispatchLocalPlayerHitEnemy({h.point, d.Damage, d.GunID});
            // The blow may have destroyed what was hit.
            if (!h.transform) return;
        }
    }
    // Reached for isNetwork bullets and for targets without IVantaDamageable too, so blood does
    // not mean that damage was dealt.
    if (fps::SceneObject* blood =
            FromPool("blood", h.point, FromToRotation(Vector3::Up(), h.normal)))
        blood->GetTransform().SetParent(h.transform.Get(), true);
}

void kx_Bullet::InstanceHitParticle(std::string_view poolName, const fps::RaycastHit& h,
                                    bool overrideDamageable) {
    fps::SceneObject* effect = FromPool(poolName, h.point, Quaternion::LookRotation(h.normal));
    // The decal does not depend on the pooled effect: it is requested even when FromPool gave
    // null.
    kx_BulletDecalManagerBase::InstantiateDecal(h);
    if (effect && h.transform) effect->GetTransform().SetParent(h.transform.Get(), true);
    if ((checkDamageables || overrideDamageable) && h.transform) {
        if (auto* target = h.transform->Owner().GetComponent<IVantaDamageable>()) {
            DamageData& d = BaseRecord();
            d.Cause = DamageCause::Player;
            d.HitPoint = h.point;
            d.HasHitPoint = true;
            target->ReceiveDamage(d);
        }
    }
}
