/*
 * Runs the blast of two kinds of explosive prop. Each hides itself, walks the colliders in its
 * sphere, lets other props of its own kind go off first, deals damage and pushes, then switches
 * its effect on and disables itself. Explosion works through ExplodeHandler, which finds the
 * health and the bodies to throw; ExplosionLegacy acts on the health and rigid body of the
 * collider's own object. Blows can destroy objects in mid-loop, so both hold colliders by handle
 * and test them again after each step that may do so.
 */
#include "game/explosion/Explosion.h"

#include <algorithm>
#include <utility>

#include "engine/audio/AudioSource.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/HealthManager.h"
#include "game/explosion/ExplodeHandler.h"

namespace {
// Shared by both props. The tests are written as !(x >= 0) so that NaN, which fails every
// comparison, is rejected along with negative values.
template <class T>
bool ValidateProp(T& e, fps::LoadContext& ctx) {
    if (!(e._radius >= 0)) return ctx.FailAt("_radius", "an explosion's radius is 0 m or more");
    if (!(e._damage >= 0)) return ctx.FailAt("_damage", "an explosion's damage is 0 or more");
    return true;
}

// References set in content win; only empty ones are filled from the prop's own object.
template <class T>
void TakeOwnParts(T& e) {
    if (!e._collider) e._collider.Reset(e.template GetComponent<fps::Collider>());
    if (!e._renderer) e._renderer.Reset(e.template GetComponent<fps::MeshRenderer>());
}

// Switches off collider and renderer but keeps the object, since the rest of Explode still runs on
// it.
template <class T>
void Vanish(T& e) {
    if (auto* c = e._collider.Get()) c->SetEnabled(false);
    if (auto* r = e._renderer.Get()) r->SetEnabled(false);
}

template <class T>
void ShowEffect(T& e) {
    if (auto* fx = e._explosionAudioVisual.Get()) fx->SetActive(true);
    e.SetEnabled(false);
}

// The colliders in the sphere, held by handle: a blow may destroy some.
std::vector<fps::Ref<fps::Collider>> CollidersAround(fps::Vector3 at, float radius) {
    std::vector<fps::Collider*> found;
    fps::Physics::OverlapSphere(at, radius, found, fps::kAllLayers);
    return {found.begin(), found.end()};
}

bool Contains(const std::vector<const void*>& seen, const void* p) {
    return std::find(seen.begin(), seen.end(), p) != seen.end();
}
}  // namespace

void Explosion::Reflect(fps::TypeBuilder<Explosion>& b) {
    b.Field("_damage", &Explosion::_damage)
        .Field("_radius", &Explosion::_radius)
        .Field("_force", &Explosion::_force)
        .Field("_upwardsModifier", &Explosion::_upwardsModifier)
        .Field("_explosionAudioVisual", &Explosion::_explosionAudioVisual)
        .Field("_collider", &Explosion::_collider)
        .Field("_renderer", &Explosion::_renderer)
        .Operation("Explode", &Explosion::Explode)
        .Validate(ValidateProp<Explosion>);
}

void Explosion::OnEnabled() {
    TakeOwnParts(*this);
    fps::SceneObject* fx = _explosionAudioVisual.Get();
    if (!fx) return;
    // The effect waits switched off. With playOnEnable set, the SetActive(true) in ShowEffect is
    // also what starts its sound, and looping is off so it plays once.
    fx->SetActive(false);
    if (auto* p = fx->GetComponent<fps::ParticleSystem>()) p->looping = false;
    if (auto* s = fx->GetComponent<fps::AudioSource>()) {
        s->loop = false;
        s->playOnEnable = true;
    }
}

void Explosion::Explode() {
    if (m_goneOff) return;
    // Set before the loop because a neighbour's Explode may reach back to this prop while this
    // call is still running; the nested call then returns at once.
    m_goneOff = true;
    Vanish(*this);
    const fps::Vector3 at = GetTransform().Position();
    // Each body's health takes one blow per blast, however many of its
    // colliders the sphere reaches; every handler of the body still throws
    // its part of the ragdoll by what that blow did.
    std::vector<std::pair<const void*, bool>> struck;  // health (or prop), dead after the blow
    for (auto& ref : CollidersAround(at, _radius)) {
        fps::Collider* c = ref.Get();
        if (!c) continue;
        fps::SceneObject& o = c->Owner();
        // The neighbour's whole blast, with any props it sets off in turn, finishes inside this
        // call before the loop goes on.
        if (auto* other = o.GetComponent<Explosion>(); other && other != this) other->Explode();
        // That nested blast may have destroyed this collider and its object, so nothing more is
        // read from them until the handle is tested.
        if (!ref) continue;
        fps::Ref<ExplodeHandler> handler(o.GetComponent<ExplodeHandler>());
        if (!handler) continue;
        // Handlers of one enemy share its health manager and so share a key; a prop is keyed by
        // its own handler. If the sphere reaches three parts of one enemy, the first deals _damage
        // once and the other two go through ThrowAfterBlow with the recorded outcome.
        const void* key = handler->_isEnemy && handler->_healthManager
                              ? static_cast<const void*>(handler->_healthManager.Get())
                              : static_cast<const void*>(handler.Get());
        auto seen = std::find_if(struck.begin(), struck.end(),
                                 [key](const auto& s) { return s.first == key; });
        if (seen != struck.end()) {
            handler->ThrowAfterBlow(seen->second, _force, at, _radius, _upwardsModifier);
            continue;
        }
        handler->HandleExplode(_damage, _force, at, _radius, _upwardsModifier);
        // The handler is tested again because the blow may have destroyed it; the entry then reads
        // not dead.
        struck.emplace_back(key, handler && handler->_isDead);
    }
    ShowEffect(*this);
}

void ExplosionLegacy::Reflect(fps::TypeBuilder<ExplosionLegacy>& b) {
    b.Field("_damage", &ExplosionLegacy::_damage)
        .Field("_radius", &ExplosionLegacy::_radius)
        .Field("_force", &ExplosionLegacy::_force)
        .Field("_upwardsModier", &ExplosionLegacy::_upwardsModier)
        .Field("_explosionAudioVisual", &ExplosionLegacy::_explosionAudioVisual)
        .Field("_collider", &ExplosionLegacy::_collider)
        .Field("_renderer", &ExplosionLegacy::_renderer)
        .Operation("Explode", &ExplosionLegacy::Explode)
        .Validate(ValidateProp<ExplosionLegacy>);
}

void ExplosionLegacy::OnEnabled() {
    TakeOwnParts(*this);
}

void ExplosionLegacy::Explode() {
    if (m_goneOff) return;
    m_goneOff = true;
    Vanish(*this);
    const fps::Vector3 at = GetTransform().Position();
    // Health components already hit. A further collider with the same health is skipped
    // altogether, so it gets neither a second blow nor a push.
    std::vector<const void*> struck;
    for (auto& ref : CollidersAround(at, _radius)) {
        fps::Collider* c = ref.Get();
        if (!c) continue;
        fps::SceneObject& o = c->Owner();
        auto* body = o.GetComponent<fps::RigidBody>();
        if (!body) continue;
        fps::Log::Info(o.Name());
        if (auto* other = o.GetComponent<ExplosionLegacy>(); other && other != this)
            other->Explode();
        if (!ref) continue;
        if (auto* health = o.GetComponent<HealthManager>()) {
            if (Contains(struck, health)) continue;
            struck.push_back(health);
            bool isDead = false;
            health->TakeDamage(_damage, isDead);
            // The handle is tested after the blow because `body` is a plain pointer to a part of
            // the object that was just hit.
            if (isDead && ref)
                body->AddExplosionForce(_force, at, _radius, _upwardsModier,
                                        fps::ForceMode::Impulse);
        } else {
            body->AddExplosionForce(_force, at, _radius, _upwardsModier);
        }
    }
    ShowEffect(*this);
}
