#include "enemyai/anim/EnemyFootstep.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "fpskit/player/kx_Footstep.h"

void EnemyFootstep::Reflect(fps::TypeBuilder<EnemyFootstep>& b) {
    b.Field("footStepsLibrary", &EnemyFootstep::footStepsLibrary)
        .Field("surfaceLayers", &EnemyFootstep::surfaceLayers)
        .Field("volume", &EnemyFootstep::volume)
        .Field("minDistance", &EnemyFootstep::minDistance)
        .Field("maxDistance", &EnemyFootstep::maxDistance)
        .Operation("FootStep", &EnemyFootstep::FootStep)
        .Validate([](EnemyFootstep& f, fps::LoadContext& ctx) {
            if (f.volume < 0) return ctx.FailAt("volume", "volume must not be negative");
            // Equal distances pass, so 2 and 2 load, while 5 and 3 fail on maxDistance.
            if (f.minDistance < 0 || f.maxDistance < f.minDistance)
                return ctx.FailAt("maxDistance",
                                  "distances must satisfy 0 <= minDistance <= maxDistance");
            return true;
        });
}

namespace {
// The receivers of each world in creation order, so a new soldier finds its
// place among them without searching every component of the world.
struct Registry {
    std::vector<fps::Ref<EnemyFootstep>> steps;
};
Registry& RegistryOf(const fps::World& world) {
    static std::unordered_map<const fps::World*, Registry> registries;
    return registries[&world];
}
}  // namespace

void EnemyFootstep::OnCreate() {
    auto& steps = RegistryOf(GetWorld()).steps;
    // Gone ones go first: a new world may come at the address of an old one.
    std::erase_if(steps, [](const fps::Ref<EnemyFootstep>& s) { return !s; });
    const auto at = std::upper_bound(
        steps.begin(), steps.end(), InstanceId(),
        [](std::uint64_t id, const fps::Ref<EnemyFootstep>& s) { return id < s->InstanceId(); });
    steps.emplace(at, this);
}

void EnemyFootstep::OnDestroyed() {
    std::erase_if(RegistryOf(GetWorld()).steps,
                  [this](const fps::Ref<EnemyFootstep>& s) { return !s || s.Get() == this; });
}

void EnemyFootstep::OnStart() {
    // Seeded by what the level gives the soldier (its place among the active
    // soldiers, in creation order, and where it starts), so a level plays its
    // steps alike on every run.
    std::uint64_t index = 0;
    for (const fps::Ref<EnemyFootstep>& s : RegistryOf(GetWorld()).steps) {
        const EnemyFootstep* other = s.Get();
        if (other == this) break;
        if (other && other->IsLive() && !other->Owner().Dormant() &&
            other->Owner().ActiveInHierarchy())
            ++index;
    }
    const fps::Vector3 p = GetTransform().Position();
    const auto cm = [](float v) {
        return static_cast<std::uint64_t>(static_cast<std::int64_t>(std::lround(v * 100)));
    };
    random_.Seed((index + 1) * 0x9e3779b97f4a7c15ull ^ cm(p.x) * 0xc2b2ae3d27d4eb4full ^
                 cm(p.z) * 0x165667b19e3779f9ull);
}

std::string EnemyFootstep::SurfaceTag() const {
    // The soldier's own hit boxes are under its feet too.
    fps::LayerMask mask = surfaceLayers;
    // This drops the owner's whole layer, so ground placed on that layer is not found either.
    mask.bits &= ~fps::LayerMask::Of(Owner().Layer()).bits;
    // Starting 0.5 up keeps the ray from beginning inside the floor; its length of 2 reaches 1.5
    // below the position.
    const fps::Vector3 from = GetTransform().Position() + fps::Vector3::Up() * 0.5f;
    fps::RaycastHit hit;
    if (!fps::Physics::Raycast(from, {0, -1, 0}, hit, 2, mask, fps::QueryTriggers::Ignore))
        return {};
    const fps::Collider* c = hit.collider.Get();
    return c ? c->Owner().Tag() : std::string();
}

void EnemyFootstep::FootStep() {
    const kx_FootStepsLibrary* lib = footStepsLibrary.Get();
    const kx_FootStepGroup* group = lib ? lib->GroupFor(SurfaceTag()) : nullptr;
    if (!group || group->StepSounds.empty()) return;
    const int pick = random_.Range(0, static_cast<int>(group->StepSounds.size()));
    // Both draws come before the clip's null check, so an empty entry is silent but still advances
    // the generator.
    const float pitch = random_.Range(lib->pitchRange.x, lib->pitchRange.y);
    const fps::AudioClip* clip = group->StepSounds[static_cast<std::size_t>(pick)].Get();
    if (!clip) return;
    fps::VoiceParams p;
    p.clip = clip;
    p.volume = volume;
    p.pitch = pitch;
    p.spatialBlend = 1;
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    p.position = GetTransform().Position();
    GetWorld().System<fps::AudioSystem>().Play(p);
    lastClip = clip;
    lastPitch = pitch;
    ++stepsPlayed;
}
