/*
 * Carries out a blast: finds the colliders in its sphere, tests which of them a ray from the
 * centre can reach, and sends those a damage record. InitExplosion has to run before OnStart,
 * because OnStart reads the cached shot to decide whether this blast deals damage.
 * DoCollisionDamage then walks the overlap result and calls Strike for what passes. The sight test
 * works through two shared members: hitInfo holds the last ray's hit, and m_key names the health
 * component being looked for, set just for the duration of a body's test.
 */
#include "fpskit/explosion/kx_ExplosionDamage.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "fpskit/core/ShakerPresent.h"
#include "fpskit/core/kx_Tags.h"
#include "fpskit/player/kx_AudioController.h"
#include "fpskit/weapon/DamageData.h"
#include "fpskit/weapon/kx_HitBoxBase.h"

using fps::Vector3;

void kx_ExplosionBase::Reflect(fps::TypeBuilder<kx_ExplosionBase>&) {}

void kx_ExplosionDamage::Reflect(fps::TypeBuilder<kx_ExplosionDamage>& b) {
    b.Field("explosionType", &kx_ExplosionDamage::explosionType)
        .Field("CheckRootsOnly", &kx_ExplosionDamage::CheckRootsOnly)
        .Field("explosionDamage", &kx_ExplosionDamage::explosionDamage)
        .Field("explosionRadius", &kx_ExplosionDamage::explosionRadius)
        .Field("DisappearIn", &kx_ExplosionDamage::DisappearIn)
        .Field("detectLayers", &kx_ExplosionDamage::detectLayers)
        .Field("shakerPresent", &kx_ExplosionDamage::shakerPresent)
        .Field("shakerKey", &kx_ExplosionDamage::shakerKey)
        .Validate([](kx_ExplosionDamage& e, fps::LoadContext& ctx) {
            // Written as a negated >= so that NaN is refused as well as negative numbers.
            if (!(e.explosionRadius >= 0))
                return ctx.FailAt("explosionRadius", "an explosion's radius is 0 m or more");
            if (!(e.DisappearIn >= 0))
                return ctx.FailAt("DisappearIn", "an explosion lasts 0 s or more");
            return true;
        });
}

void kx_ExplosionDamage::InitExplosion(const BulletData& bulletData,
                                       const VantaPlayer* fromPlayer) {
    cachedData = bulletData;
    // The shooter is copied, so the blast does not need the pointer after this call; null clears
    // an earlier shooter.
    if (fromPlayer)
        creator = *fromPlayer;
    else
        creator.reset();
    // A shot with zero or negative damage leaves the component's own explosionDamage in force.
    if (bulletData.Damage > 0) explosionDamage = bulletData.Damage;
    if (auto* source = GetComponent<fps::AudioSource>()) {
        float maxDistance = 100;
        if (auto* audio = kx_AudioController::Instance()) maxDistance = audio->maxExplosionDistance;
        source->spatialBlend = 1;
        source->maxDistance = maxDistance;
        // Full volume reaches out to 9 percent of the audible range: with the fallback of 100 that
        // is 9.
        source->minDistance = maxDistance * 0.09f;
    }
}

void kx_ExplosionDamage::OnStart() {
    if (!cachedData) {
        if (explosionType != ExplosionType::Level) {
            fps::Log::Warning("Explosion has not been initialized.");
            return;
        }
        // A Level blast may start without a shot. It makes its own data from explosionDamage,
        // marked as not networked so that the check below lets it deal damage.
        BulletData data;
        data.isNetwork = false;
        data.Damage = explosionDamage;
        cachedData = data;
    }
    // A networked blast deals no damage here; it just lives out its time.
    if (!cachedData->isNetwork) DoCollisionDamage();
    // With DisappearIn at 3 the object is destroyed after 1.5 seconds.
    StartRoutine(DisappearAfter(DisappearIn * 0.5f));
}

fps::Routine kx_ExplosionDamage::DisappearAfter(float seconds) {
    co_await fps::WaitSeconds{seconds};
    GetWorld().Destroy(Owner());
}

void kx_ExplosionDamage::DoCollisionDamage() {
    const Vector3 at = GetTransform().Position();
    m_found.clear();
    m_struck.clear();
    fps::Physics::OverlapSphere(at, explosionRadius, m_found, detectLayers,
                                fps::QueryTriggers::Ignore);
    // A blow may destroy what was found: hold the rest by handle.
    std::vector<fps::Ref<fps::Collider>> found(m_found.begin(), m_found.end());
    for (auto& ref : found) {
        fps::Collider* c = ref.Get();
        // Null when an earlier blow in this loop destroyed the collider.
        if (!c) continue;
        fps::SceneObject& o = c->Owner();
        if (o.CompareTag(kPlayerTag) || o.CompareTag("Untagged")) continue;
        auto* target = o.GetComponent<IVantaDamageable>();
        if (!target) continue;
        if (o.CompareTag(kBodyPartTag) || o.CompareTag(kEnemyTag)) {
            // A body is its health: enemies made by one spawner share their
            // root, so the root cannot tell them apart.
            auto* box = o.GetComponent<kx_HitBoxBase>();
            // Hit boxes that share a DamageOwner share one key, so a body with ten colliders in
            // the sphere is struck once. Without a hit box or an owner, the root transform serves
            // as the identity instead.
            fps::Component* key = box ? box->DamageOwner() : nullptr;
            fps::Transform& body = key ? key->GetTransform() : o.GetTransform().Root();
            const fps::Component* id = key ? key : &body.Owner().GetTransform();
            bool seen =
                std::any_of(m_struck.begin(), m_struck.end(),
                            [id](const fps::Ref<fps::Component>& s) { return s.Get() == id; });
            if (seen) continue;
            // SightMatches reads m_key, so it is set just before the two rays and cleared after
            // them; left set, it would let a later target match through this body's hit boxes.
            m_key = key;
            // The second ray, 0.15 up, is cast when the one at 0.6 fails, so a body is spared if
            // neither height has a clear line.
            bool clear = ExplosionCanHitTarget(body, {0, 0.6f, 0}, true) ||
                         ExplosionCanHitTarget(body, {0, 0.15f, 0}, true);
            m_key = nullptr;
            if (!clear) continue;
            // Recorded before the blow, while id still points to a live component, since the blow
            // may destroy the body.
            m_struck.emplace_back(const_cast<fps::Component*>(id));
            Strike(*c);
        } else if (ExplosionCanHitTarget(o.GetTransform(), {0, 0.1f, 0}, CheckRootsOnly)) {
            // Other damageable objects are not grouped: one with several tagged colliders on
            // separate objects can be struck through each of them.
            Strike(*c);
        }
    }
}

void kx_ExplosionDamage::Strike(fps::Collider& collider) {
    auto* target = collider.Owner().GetComponent<IVantaDamageable>();
    if (!target) return;
    DamageData d;
    // The clamp keeps the float inside the range of int before the cast. Distance plays no part,
    // so a target at the edge takes the same damage as one at the centre.
    d.Damage = static_cast<int>(std::clamp(explosionDamage, -2e9f, 2e9f));
    // Direction carries the blast's world position here, not a unit vector.
    d.Direction = GetTransform().Position();
    d.VantaActor = creator;
    d.ActorViewID = creator ? creator->ActorViewID() : 0;
    d.GunID = cachedData ? cachedData->WeaponID : 0;
    d.From = creator ? creator->Name : std::string();
    // A blast without a shooter is reported with the Bot cause too.
    d.Cause = creator && creator->isRealPlayer ? DamageCause::Explosion : DamageCause::Bot;
    d.isHeadShot = false;
    target->ReceiveDamage(d);
}

bool kx_ExplosionDamage::ExplosionCanHitTarget(fps::Transform& target, Vector3 offset,
                                               bool rootOnly) {
    return ExplosionCanHitTarget(target, offset, target.Position(), rootOnly);
}

bool kx_ExplosionDamage::ExplosionCanHitTarget(fps::Transform& target, Vector3 offset,
                                               Vector3 targetPosition, bool rootOnly) {
    // The offset lifts both ends, so the ray runs parallel to the line between the two positions
    // and clears low ground.
    Vector3 origin = GetTransform().Position() + offset;
    Vector3 d = (targetPosition + offset) - origin;
    float len = d.Magnitude();
    // A target at the blast's own position gives a zero direction instead of a division by zero.
    Vector3 dir = len > 0.00001f ? d / len : Vector3{};
    // The ray is explosionRadius long whatever the distance to the target, and uses the default
    // query layers, not detectLayers, so objects that cannot be damaged may still block it.
    // Meeting nothing counts as no sight.
    if (!fps::Physics::Raycast(origin, dir, hitInfo, explosionRadius, fps::kDefaultQueryLayers,
                               fps::QueryTriggers::Ignore))
        return false;
    return SightMatches(target, m_key, rootOnly);
}

bool kx_ExplosionDamage::SightMatches(fps::Transform& target, const fps::Component* key,
                                      bool rootOnly) const {
    fps::Transform* hit = hitInfo.transform.Get();
    if (!hit) return false;
    if (rootOnly) {
        // With a key, the target, anything below it or a hit box of the same owner will do.
        // Without one, the root of what was hit must be the target itself.
        if (key) {
            if (hit == &target || hit->IsChildOf(target)) return true;
            auto* box = hit->Owner().GetComponent<kx_HitBoxBase>();
            return box && box->DamageOwner() == key;
        }
        return &hit->Root() == &target;
    }
    // Outside root mode the ray must meet the target or a transform it sits under.
    return hit == &target || target.IsChildOf(*hit);
}
