/*
 * Simulates particle effects and trails and steps them from one world system. Enabling a component
 * registers it with EffectsSystem, whose Animate then calls Simulate; a disabled component stays
 * registered but is skipped, and leaves the list when it is freed. Living particles fill the front
 * of their buffer up to count_, while a trail keeps its points in a ring. Play only rewinds the
 * cycle: particles appear in later Simulate calls, or at once through Emit.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace fps {

void ParticleBurst::Reflect(TypeBuilder<ParticleBurst>& b) {
    b.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& b) {
    b.Field("duration", &ParticleSystem::duration)
        .Field("looping", &ParticleSystem::looping)
        .Field("playOnEnable", &ParticleSystem::playOnEnable)
        .Field("emissionRate", &ParticleSystem::emissionRate)
        .Field("bursts", &ParticleSystem::bursts)
        .Field("startLifetime", &ParticleSystem::startLifetime)
        .Field("startSpeed", &ParticleSystem::startSpeed)
        .Field("startSize", &ParticleSystem::startSize)
        .Field("coneAngle", &ParticleSystem::coneAngle)
        .Field("gravityModifier", &ParticleSystem::gravityModifier)
        .Field("startColor", &ParticleSystem::startColor)
        .Field("endColor", &ParticleSystem::endColor)
        .Field("maxParticles", &ParticleSystem::maxParticles)
        .Operation("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::PlayAll))
        .Operation("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::StopAll));
}

void Trail::Reflect(TypeBuilder<Trail>& b) {
    b.Field("time", &Trail::time)
        .Field("startWidth", &Trail::startWidth)
        .Field("endWidth", &Trail::endWidth)
        .Field("minVertexDistance", &Trail::minVertexDistance)
        .Field("emitting", &Trail::emitting)
        .Field("maxPoints", &Trail::maxPoints)
        .Operation("Clear", &Trail::Clear);
}

// Runs on enable, Play and Emit, so a changed maxParticles takes effect at the next of these.
// Shrinking drops the particles past the new end: 200 living with a cap of 100 leaves the first
// 100.
void ParticleSystem::Reserve() {
    int cap = std::max(maxParticles, 1);
    if (static_cast<int>(particles_.size()) != cap) {
        particles_.resize(static_cast<std::size_t>(cap));
        count_ = std::min(count_, cap);
    }
}

void ParticleSystem::OnEnabled() {
    Reserve();
    GetWorld().System<EffectsSystem>().Add(*this);
    if (playOnEnable) Play(false);
}

void ParticleSystem::OnDisabled() {
    // Dropping the particles here keeps old ones from reappearing in mid-air when the component is
    // enabled again.
    playing_ = false;
    count_ = 0;
}

namespace {
// Walks the objects below `t` without a scratch list: effects play per shot.
template <class Fn>
void ForEachBelow(const Transform& t, const Fn& fn) {
    for (Transform* child : t.Children()) {
        if (auto* p = child->Owner().GetComponent<ParticleSystem>()) fn(*p);
        // Descends through objects that have no particle system too, so a gap in the hierarchy
        // does not cut off the effects below it.
        ForEachBelow(*child, fn);
    }
}
}  // namespace

void ParticleSystem::Play(bool withChildren) {
    // The walk already reaches every depth, so each child plays without its own children. It comes
    // before the active check, so a disabled component still starts the systems below it.
    if (withChildren) ForEachBelow(GetTransform(), [](ParticleSystem& p) { p.Play(false); });
    if (!IsActiveAndEnabled()) return;
    Reserve();
    // Living particles are kept, so a replay overlaps the remains of the last one.
    playing_ = true;
    cycleTime_ = 0;
    emitCarry_ = 0;
    nextBurst_ = 0;
}

void ParticleSystem::PlayAll() {
    Play(true);
}

void ParticleSystem::StopAll() {
    Stop(true);
}

void ParticleSystem::Stop(bool withChildren) {
    playing_ = false;
    if (withChildren) ForEachBelow(GetTransform(), [](ParticleSystem& p) { p.Stop(false); });
}

void ParticleSystem::Clear() {
    count_ = 0;
}

void ParticleSystem::Emit(int count) {
    if (!IsActiveAndEnabled() || count <= 0) return;
    Reserve();
    const Transform& t = GetTransform();
    Vector3 origin = t.Position();
    Quaternion rot = t.Rotation();
    // A full buffer drops the rest of the request: asking for 10 with 250 of 256 alive adds 6.
    for (int i = 0; i < count && count_ < static_cast<int>(particles_.size()); ++i) {
        // A direction inside the cone: a tilt off forward, then a turn about it.
        float tilt = Random::Range(0.0f, std::max(coneAngle, 0.0f));
        float turn = Random::Range(0.0f, 360.0f);
        // The tilt must apply before the turn, since turning forward about itself would change
        // nothing. The object's rotation comes last and takes the cone into world space.
        Vector3 dir = rot * (Quaternion::AngleAxis(turn, Vector3::Forward()) *
                             (Quaternion::AngleAxis(tilt, Vector3::Right()) * Vector3::Forward()));
        Particle& p = particles_[count_++];
        p.position = origin;
        p.velocity = dir * startSpeed;
        p.age = 0;
        p.lifetime = std::max(startLifetime, 0.0f);
        p.size = startSize;
        p.color = startColor;
    }
}

Color ParticleSystem::ColorAt(const Particle& p) const {
    // A lifetime of zero counts as fully aged, which also avoids dividing by it.
    float t = p.lifetime > 0 ? mathf::Clamp01(p.age / p.lifetime) : 1;
    return Color::Lerp(startColor, endColor, t);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    // Age first, so a particle emitted this step lives its full lifetime.
    Vector3 g = Vector3(0, -9.81f, 0) * gravityModifier;
    for (int i = 0; i < count_;) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last living particle fills the hole, and i stays put so that one is aged in this
            // step too. Buffer order therefore changes as particles die.
            p = particles_[--count_];
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.color = ColorAt(p);
        ++i;
    }
    if (!playing_) return;
    float from = cycleTime_;
    cycleTime_ += dt;
    // Bursts must be listed in order of time, because the cursor stops at the first one not yet
    // due. One timed after the duration does not fire.
    while (nextBurst_ < static_cast<int>(bursts.size()) &&
           bursts[nextBurst_].time <= std::min(cycleTime_, duration)) {
        // A burst at 0 fires on the first step after Play.
        if (bursts[nextBurst_].time >= from || from == 0) Emit(bursts[nextBurst_].count);
        ++nextBurst_;
    }
    float emitEnd = std::min(cycleTime_, duration);
    if (emissionRate > 0 && emitEnd > from) {
        // The fraction left over waits for the next step: at 30 per second, steps of 0.05 s add
        // 1.5 each, so they emit 1, then 2.
        emitCarry_ += (emitEnd - from) * emissionRate;
        // A hair of slack so that rate x time landing on a whole number emits it.
        int n = static_cast<int>(emitCarry_ + 1e-4f);
        emitCarry_ -= static_cast<float>(n);
        Emit(n);
    }
    if (cycleTime_ >= duration) {
        if (looping && duration > 0) {
            // Keeps the overshoot so cycles do not drift: 1.05 s into a 1 s cycle goes on from
            // 0.05.
            cycleTime_ = std::fmod(cycleTime_, duration);
            nextBurst_ = 0;
        } else {
            playing_ = false;
        }
    }
}

void Trail::OnEnabled() {
    // The ring is sized only here, so a new maxPoints waits for the next enable. Clear must
    // follow, as the old indices may not fit the new size.
    if (static_cast<int>(points_.size()) != std::max(maxPoints, 2))
        points_.resize(static_cast<std::size_t>(std::max(maxPoints, 2)));
    Clear();
    GetWorld().System<EffectsSystem>().Add(*this);
}

const Trail::Point& Trail::PointAt(int i) const {
    // Wraps past the end: with 64 slots and first_ at 62, point 3 is in slot 1. The ring must have
    // been sized by OnEnabled, or the modulo is by zero.
    return points_[(first_ + i) % points_.size()];
}

float Trail::WidthAt(const Point& p) const {
    float t = time > 0 ? mathf::Clamp01(p.age / time) : 1;
    return startWidth + (endWidth - startWidth) * t;
}

void Trail::Clear() {
    first_ = 0;
    count_ = 0;
}

void Trail::Simulate(float dt) {
    if (points_.empty()) return;
    const int cap = static_cast<int>(points_.size());
    for (int i = 0; i < count_; ++i)
        points_[(first_ + i) % cap].age += dt;
    // Points are stored oldest first and age equally, so the search can stop at the first one
    // still young enough.
    while (count_ > 0 && PointAt(0).age > time) {
        first_ = (first_ + 1) % cap;
        --count_;
    }
    // Checked after the ageing, so a trail that no longer emits still fades away.
    if (!emitting) return;
    Vector3 here = GetTransform().Position();
    if (count_ > 0 &&
        Vector3::Distance(PointAt(count_ - 1).position, here) < std::max(minVertexDistance, 0.0f))
        return;
    // A full ring gives up its oldest point, shortening the tail before its time is up.
    if (count_ == cap) {
        first_ = (first_ + 1) % cap;
        --count_;
    }
    points_[(first_ + count_) % cap] = {here, 0};
    ++count_;
}

void EffectsSystem::Add(ParticleSystem& p) {
    // Every enable calls this; a second entry would step the same system twice a frame.
    if (std::find(particles_.begin(), particles_.end(), &p) == particles_.end())
        particles_.push_back(&p);
}

void EffectsSystem::Add(Trail& t) {
    if (std::find(trails_.begin(), trails_.end(), &t) == trails_.end()) trails_.push_back(&t);
}

void EffectsSystem::ComponentFreed(Component& c) {
    // The lists hold plain pointers, so a freed component must leave them before the next Animate.
    if (auto* p = dynamic_cast<ParticleSystem*>(&c)) std::erase(particles_, p);
    if (auto* t = dynamic_cast<Trail*>(&c)) std::erase(trails_, t);
}

void EffectsSystem::Animate(float deltaTime) {
    // Finished systems are skipped but stay listed, so Play revives them without registering
    // again.
    for (ParticleSystem* p : particles_)
        if (p->IsLive() && p->IsActiveAndEnabled() && p->IsAlive()) p->Simulate(deltaTime);
    for (Trail* t : trails_)
        if (t->IsLive() && t->IsActiveAndEnabled()) t->Simulate(deltaTime);
}

}  // namespace fps
