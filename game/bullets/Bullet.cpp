/*
 * Moves a bullet every frame and, on each physics step, casts a line from where the previous step
 * left it to where it is now, so a fast bullet cannot jump over a thin object. A hit stops it,
 * hurts the player if the struck object carries PlayerHeartManager, places the matching effects
 * and replaces the flight timer with a rest time. OnEnabled or TakeFromPool has to set
 * _lastPosition before the first cast, or the line would start at an old position.
 */
#include "game/bullets/Bullet.h"

#include <fmt/format.h>

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/PlayerHeartManager.h"

namespace {
// "<name> hit" or "<name> miss", put together on the stack: a shot must not
// allocate for its log line (a name past the buffer is cut short).
void LogOutcome(std::string_view name, std::string_view outcome) {
    char line[192];
    auto end = fmt::format_to_n(line, sizeof line, "{} {}", name, outcome);
    // format_to_n reports the length of the full text, not of what it wrote: a 300-character name
    // with "hit" gives 304 while the buffer holds 192, hence the min.
    fps::Log::Info(std::string_view(line, std::min(end.size, sizeof line)));
}
}  // namespace

void Bullet::Reflect(fps::TypeBuilder<Bullet>& b) {
    b.Field("_traceTransform", &Bullet::_traceTransform)
        .Field("_bulletHole", &Bullet::_bulletHole)
        .Field("_sparks", &Bullet::_sparks)
        .Field("_bloodSplat", &Bullet::_bloodSplat)
        .Field("_sparksEffect", &Bullet::_sparksEffect)
        .Field("_bloodSplatEffect", &Bullet::_bloodSplatEffect)
        .Field("_decalLifeTime", &Bullet::_decalLifeTime)
        .Field("_damage", &Bullet::_damage)
        .Field("_speed", &Bullet::_speed)
        .Operation("EndFlight", &Bullet::EndFlight);
}

void Bullet::SetTrailActive(bool active) {
    if (auto* t = _traceTransform.Get()) t->SetEnabled(active);
}

void Bullet::SetBulletData(float damage, float speed, fps::SceneObject*, fps::SceneObject*,
                           fps::SceneObject*) {
    _damage = damage;
    // A hit leaves the speed at 0, so a reused bullet needs this call to fly again. The three
    // object arguments are ignored; the effects come from the bullet's own fields.
    _speed = speed;
    if (auto* t = _traceTransform.Get()) t->Owner().SetActive(true);
}

void Bullet::OnEnabled() {
    _lastPosition = GetTransform().Position();
    SetTrailActive(true);
    // A timer left from an earlier flight would end this one early.
    CancelCall("EndFlight");
    CallLater("EndFlight", kLifeTime);
}

// A pooled bullet that is still flying is already enabled, so OnEnabled does not run for it; the
// same setup is repeated here.
void Bullet::TakeFromPool() {
    pooled_ = true;
    _lastPosition = GetTransform().Position();
    if (auto* t = _traceTransform.Get()) t->Clear();
    SetTrailActive(true);
    CancelCall("EndFlight");
    CallLater("EndFlight", kLifeTime);
}

void Bullet::EndFlight() {
    if (!pooled_) {
        GetWorld().Destroy(Owner());
        return;
    }
    // Back as the template made it: the effects a hit switched on go off.
    for (fps::ParticleSystem* fx : {_sparksEffect.Get(), _bloodSplatEffect.Get()})
        if (fx && &fx->Owner() != &Owner()) fx->Owner().SetActive(false);
    // An effect on the bullet's own object was passed over above, because this switches it off
    // anyway.
    Owner().SetActive(false);
}

void Bullet::OnFrame() {
    fps::Transform& t = GetTransform();
    // At speed 100, a 0.02 s frame moves the bullet 2 units.
    t.SetPosition(t.Position() + t.Forward() * (_speed * GetWorld().Clock().DeltaTime()));
}

void Bullet::OnPhysicsStep() {
    fps::Vector3 here = GetTransform().Position();
    if (fps::Physics::Linecast(_lastPosition, here, _hit, fps::kAllLayers)) {
        SetTrailActive(false);
        // The bullet stays at the end of the tested line, which may lie past the surface; that is
        // why the effects use _hit.point.
        _speed = 0;
        fps::Transform* ht = _hit.transform.Get();
        // Looks on the struck object alone, not on its parents; without the component there, the
        // shot counts as a miss.
        auto* player = ht ? ht->Owner().GetComponent<PlayerHeartManager>() : nullptr;
        std::string_view name = ht ? std::string_view(ht->Owner().Name()) : std::string_view();
        if (player) {
            LogOutcome(name, "hit");
            player->TakeDamageFrom(_damage, GetTransform().Forward());
            if (auto* splat = _bloodSplat.Get()) splat->GetTransform().SetPosition(_hit.point);
            if (auto* fx = _bloodSplatEffect.Get()) {
                fx->Owner().SetActive(true);
                fx->Play();
            }
        } else {
            LogOutcome(name, "miss");
            if (auto* hole = _bulletHole.Get()) {
                // On a floor at height 2 the hole sits at 2.01, so the two surfaces do not flicker
                // through each other.
                hole->GetTransform().SetPosition(_hit.point + _hit.normal * kHoleOffset);
                hole->GetTransform().SetRotation(fps::Quaternion::LookRotation(_hit.normal));
            }
            if (auto* sparks = _sparks.Get()) sparks->GetTransform().SetPosition(_hit.point);
            if (auto* fx = _sparksEffect.Get()) {
                fx->Owner().SetActive(true);
                fx->Play();
            }
        }
        // The flight is over: the effects rest for their own time instead.
        CancelCall("EndFlight");
        // A hit 4 s into the flight with a 3 s rest ends at 7 s; the cancelled timer would have
        // cut it off at 5 s. A pooled bullet must end through EndFlight, since Destroy would take
        // it from the pool.
        if (pooled_)
            CallLater("EndFlight", _decalLifeTime);
        else
            GetWorld().Destroy(Owner(), _decalLifeTime);
    }
    // Moves on after a miss too, so the next line starts where this one ended and no stretch goes
    // untested.
    _lastPosition = here;
}
