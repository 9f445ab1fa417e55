#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"

namespace fps {

// A timed burst of particles, `time` seconds into each cycle.
struct ParticleBurst {
    FPS_RECORD(ParticleBurst)
    float time = 0;
    int count = 10;
};

// One live particle, in world space.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0;
    float lifetime = 1;
    float size = 1;
    Color color;
};

// Particle effect data and its simulation. The simulation is stepped by the
// world's effects system after the frame's work (also headless), so the
// number of living particles is known without drawing them; the desktop
// front end draws them. Particles live in a fixed buffer of `maxParticles`
// made once, so playing an effect allocates nothing.
class ParticleSystem : public Component {
    FPS_TYPE(ParticleSystem, Component)
public:
    // Seconds of one cycle; looping systems start a new cycle after it.
    float duration = 1;
    bool looping = false;
    bool playOnEnable = false;
    // Particles per second while the cycle runs.
    float emissionRate = 0;
    std::vector<ParticleBurst> bursts;
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 0.1f;
    // Half-angle of the emission cone about the object's forward axis, degrees.
    float coneAngle = 25;
    float gravityModifier = 0;
    Color startColor;
    // Colour at the end of a particle's life; it blends from startColor.
    Color endColor{1, 1, 1, 0};
    int maxParticles = 256;

    // `withChildren` also plays the systems below this object.
    void Play(bool withChildren = true);
    // Stops emitting; living particles finish their lives.
    void Stop(bool withChildren = true);
    // The same with children, for content callback lists.
    void PlayAll();
    void StopAll();
    // Also removes every living particle.
    void Clear();
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    // Playing, or with particles still alive.
    bool IsAlive() const { return playing_ || count_ > 0; }
    int ParticleCount() const { return count_; }
    const Particle& ParticleAt(int i) const { return particles_[i]; }
    // The colour of a particle at its age.
    Color ColorAt(const Particle& p) const;
    void Simulate(float dt);

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    void Reserve();
    std::vector<Particle> particles_;
    int count_ = 0;
    bool playing_ = false;
    float cycleTime_ = 0;
    float emitCarry_ = 0;
    int nextBurst_ = 0;
};

// A ribbon behind a moving object: the points it passed in the last `time`
// seconds, narrowing from `startWidth` to `endWidth`.
class Trail : public Component {
    FPS_TYPE(Trail, Component)
public:
    float time = 0.2f;
    float startWidth = 0.05f;
    float endWidth = 0;
    // New point after moving this far, metres.
    float minVertexDistance = 0.1f;
    bool emitting = true;
    int maxPoints = 64;

    struct Point {
        Vector3 position;
        float age = 0;
    };
    int PointCount() const { return count_; }
    // 0 is the oldest.
    const Point& PointAt(int i) const;
    float WidthAt(const Point& p) const;
    void Clear();
    void Simulate(float dt);

protected:
    void OnEnabled() override;

private:
    std::vector<Point> points_;
    int first_ = 0;
    int count_ = 0;
};

// Steps every playing particle system and trail once per frame (scaled time).
class EffectsSystem : public WorldSystem {
public:
    static constexpr SystemOrder kOrder = SystemOrder::Effects;
    explicit EffectsSystem(World& world) : world_(world) {}
    void Animate(float deltaTime) override;
    void ComponentFreed(Component& c) override;
    void Add(ParticleSystem& p);
    void Add(Trail& t);

private:
    World& world_;
    std::vector<ParticleSystem*> particles_;
    std::vector<Trail*> trails_;
};

}  // namespace fps
