/*
 * Plays footstep sounds matched to the ground below the player. UpdateStep paces the steps by time
 * and speed, a downward ray yields a surface tag, and the library maps that tag to a group from
 * which one clip is drawn at random. The audio source that plays it is set up in OnCreate, so that
 * has to run before a step can be heard.
 */
#include "fpskit/player/kx_Footstep.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "fpskit/player/kx_AudioController.h"

void kx_FootStepGroup::Reflect(fps::TypeBuilder<kx_FootStepGroup>& b) {
    b.Field("Tag", &kx_FootStepGroup::Tag);
    b.Field("StepSounds", &kx_FootStepGroup::StepSounds);
}

void kx_FootStepsLibrary::Reflect(fps::TypeBuilder<kx_FootStepsLibrary>& b) {
    b.Field("Groups", &kx_FootStepsLibrary::Groups);
    b.Field("pitchRange", &kx_FootStepsLibrary::pitchRange);
}

const kx_FootStepGroup* kx_FootStepsLibrary::GroupFor(const std::string& tag) const {
    // The first match wins, so a later group with the same tag is not reached. The returned
    // pointer aims into Groups and goes stale if that vector changes.
    for (const kx_FootStepGroup& g : Groups)
        if (g.Tag == tag) return &g;
    return Groups.empty() ? nullptr : &Groups.front();
}

void kx_TerrainSurfaces::Reflect(fps::TypeBuilder<kx_TerrainSurfaces>&) {}

void kx_Footstep::Reflect(fps::TypeBuilder<kx_Footstep>& b) {
    b.Field("footStepsLibrary", &kx_Footstep::footStepsLibrary);
    b.Field("surfaceLayers", &kx_Footstep::surfaceLayers);
    b.Field("stepsVolume", &kx_Footstep::stepsVolume);
    b.Field("walkSpeed", &kx_Footstep::walkSpeed);
    b.Field("walkStepRate", &kx_Footstep::walkStepRate);
    b.Field("runStepRate", &kx_Footstep::runStepRate);
    b.Field("crouchStepRate", &kx_Footstep::crouchStepRate);
    b.Field("volumeMultiplier", &kx_Footstep::volumeMultiplier);
}

void kx_Footstep::OnCreate() {
    kx_Behaviour::OnCreate();
    fps::AudioSource* s = GetComponent<fps::AudioSource>();
    if (!s) s = Owner().AddComponent<fps::AudioSource>();
    s->playOnEnable = false;
    s->spatialBlend = 1;
    const kx_AudioController* ac = kx_AudioController::Instance();
    const float maxDistance = ac ? ac->maxFootstepDistance : 30.0f;
    s->maxDistance = maxDistance;
    // Scales with the maximum: the fallback of 30 gives 2.7.
    s->minDistance = maxDistance * 0.09f;
    source_.Reset(s);
    // Takes the configured rate; the member's initial 0.44 would otherwise pace the second step.
    currentRate_ = walkStepRate;
}

bool kx_Footstep::DetectSurface(std::string& tag) const {
    fps::RaycastHit hit;
    const fps::Vector3 from = GetTransform().Position();
    if (!fps::Physics::Raycast(from, {0, -1, 0}, hit, 5, surfaceLayers, fps::QueryTriggers::Ignore))
        return false;
    fps::Collider* c = hit.collider.Get();
    if (!c) return false;
    // A terrain component takes precedence over the object's own tag, since its surface can vary
    // with the hit point.
    if (const auto* terrain = c->Owner().GetComponent<kx_TerrainSurfaces>())
        tag = terrain->SurfaceTagAt(hit.point);
    else
        tag = c->Owner().Tag();
    return true;
}

void kx_Footstep::DetectAndPlaySurface() {
    std::string tag;
    if (DetectSurface(tag)) PlayStepForTag(tag);
}

void kx_Footstep::PlayStepForTag(const std::string& tag) {
    const kx_FootStepsLibrary* lib = footStepsLibrary.Get();
    const kx_FootStepGroup* group = lib ? lib->GroupFor(tag) : nullptr;
    // Recorded before the early return, so a step without a sound still counts, while lastClip,
    // lastPitch and lastVolume keep their older values.
    lastTag = tag;
    ++stepsPlayed;
    if (!group || group->StepSounds.empty()) return;
    const auto& clip = group->StepSounds[static_cast<std::size_t>(
        fps::Random::Range(0, static_cast<int>(group->StepSounds.size())))];
    lastClip = clip.Get();
    lastPitch = fps::Random::Range(lib->pitchRange.x, lib->pitchRange.y);
    lastVolume = stepsVolume * volumeMultiplier;
    if (fps::AudioSource* s = source_.Get()) {
        s->pitch = lastPitch;
        if (lastClip) s->PlayOneShot(lastClip, lastVolume);
    }
}

void kx_Footstep::UpdateStep(float speed) {
    const double now = fps::Time::Now();
    if (now - lastStepTime_ <= currentRate_) return;
    // Stamped before detection, so a step over empty space also uses up its interval.
    lastStepTime_ = now;
    DetectAndPlaySurface();
    // Sets the wait before the next step, not this one. With walkSpeed 4, speeds above 5 wait
    // runStepRate, below 3 crouchStepRate, and 3 to 5 inclusive walkStepRate.
    if (speed > walkSpeed + 1)
        currentRate_ = runStepRate;
    else if (speed < walkSpeed - 1)
        currentRate_ = crouchStepRate;
    else
        currentRate_ = walkStepRate;
}
