/*
 * Probes along the camera's forward axis and tells objects and named triggers when they come into
 * view or leave it. Activers held in a list switch the probe on; while it runs, the frame tick
 * spaces out the casts. A hit goes to Detect, which picks the component to notify, and then to the
 * trigger named like the hit object. A miss goes to LoseCurrent and turns the triggers off.
 * m_currentDetectedItem carries the last target from one cast to the next.
 */
#include "fpskit/player/kx_CameraRay.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Physics.h"

void kx_CameraRay::Reflect(fps::TypeBuilder<kx_CameraRay>& b) {
    b.Field("CheckFrameRate", &kx_CameraRay::CheckFrameRate);
    b.Field("castMethod", &kx_CameraRay::castMethod);
    b.Field("DistanceCheck", &kx_CameraRay::DistanceCheck);
    b.Field("DetectLayers", &kx_CameraRay::DetectLayers);
    b.Field("boxDimesion", &kx_CameraRay::boxDimesion);
}

void kx_CameraRayDetectableEvent::Reflect(fps::TypeBuilder<kx_CameraRayDetectableEvent>& b) {
    b.Field("onDetected", &kx_CameraRayDetectableEvent::onDetected);
    b.Field("onUndetected", &kx_CameraRayDetectableEvent::onUndetected);
}

void kx_CameraRayActiveTrigger::Reflect(fps::TypeBuilder<kx_CameraRayActiveTrigger>& b) {
    b.Operation("SetDetectionActive", &kx_CameraRayActiveTrigger::SetDetectionActive);
}

void kx_CameraRay::OnCreate() {
    kx_Behaviour::OnCreate();
    if (CheckFrameRate < 1) CheckFrameRate = 1;
    activers.reserve(8);
}

// The target is stored as a component, so the interface is recovered by a cross-cast; an empty
// reference gives null, which callers test for.
IRayDetectable* kx_CameraRay::Current() const {
    return dynamic_cast<IRayDetectable*>(m_currentDetectedItem.Get());
}

void kx_CameraRay::SetCurrentlyDetecting(bool detecting) {
    isChecking = detecting;
    if (!detecting)
        if (IRayDetectable* d = Current()) d->OnUnDetectedByPlayer();
}

// The probe stays on while at least one id is listed. A duplicate id is exchanged for the next
// counter value, so the caller must keep the returned id to remove its own entry.
std::uint8_t kx_CameraRay::SetActiver(bool add, std::uint8_t id) {
    if (add) {
        if (std::find(activers.begin(), activers.end(), id) != activers.end()) {
            ++increaseCounter;
            id = increaseCounter;
        }
        activers.push_back(id);
        SetCurrentlyDetecting(true);
        return id;
    }
    auto it = std::find(activers.begin(), activers.end(), id);
    if (it != activers.end()) activers.erase(it);
    if (activers.empty()) SetCurrentlyDetecting(false);
    return id;
}

std::uint8_t kx_CameraRay::AddTrigger(const CameraRayTriggerInfo& info) {
    if (triggers.find(info.Name) != triggers.end()) return 0;
    triggers.emplace(info.Name, info.Callback);
    return SetActiver(true, info.ID);
}

void kx_CameraRay::RemoveTrigger(const CameraRayTriggerInfo& info) {
    auto it = triggers.find(info.Name);
    if (it == triggers.end()) return;
    triggers.erase(it);
    SetActiver(false, info.ID);
}

void kx_CameraRay::OnFrameTick() {
    if (!isChecking) {
        // Starting from zero again makes the next activation cast on its first tick. With
        // CheckFrameRate 5, casts then fall on ticks 0, 5 and 10.
        currentFrame = 0;
        return;
    }
    if (currentFrame == 0) Cast();
    currentFrame = (currentFrame + 1) % std::max(1, CheckFrameRate);
}

void kx_CameraRay::LoseCurrent() {
    if (IRayDetectable* d = Current()) d->OnUnDetectedByPlayer();
    m_currentDetectedItem.Reset();
}

void kx_CameraRay::Detect(const fps::RaycastHit& hit) {
    fps::Transform* t = hit.transform.Get();
    IRayDetectable* found = nullptr;
    fps::Component* foundComponent = nullptr;
    if (t)
        for (const auto& c : t->Owner().Components())
            if (auto* d = dynamic_cast<IRayDetectable*>(c.get()); d && c->IsLive()) {
                found = d;
                foundComponent = c.get();
                break;
            }
    if (!found) {
        LoseCurrent();
        return;
    }
    // The old target is told only when another one replaces it; a target that stays in view gets
    // OnRayDetectedByPlayer again at each cast.
    if (IRayDetectable* old = Current(); old && old != found) old->OnUnDetectedByPlayer();
    m_currentDetectedItem.Reset(foundComponent);
    found->OnRayDetectedByPlayer();
}

void kx_CameraRay::Cast() {
    const fps::Transform& cam = GetTransform();
    const fps::Vector3 origin = cam.Position();
    fps::Vector3 forward = cam.Forward();
    bool hit = false;
    if (castMethod == CastMethod::Box || castMethod == CastMethod::Both)
        hit = fps::Physics::BoxCast(origin, boxDimesion, forward, RayHit, cam.Rotation(),
                                    RayDistance(), DetectLayers);
    // Both tries the box first and falls back to the ray only when the box missed.
    if (castMethod == CastMethod::Ray || (castMethod == CastMethod::Both && !hit)) {
        forward = forward.Magnitude() < 0.00001f ? fps::Vector3{} : forward.Normalized();
        hit = fps::Physics::Raycast(origin, forward, RayHit, RayDistance(), DetectLayers);
    }
    if (hit) {
        hasDectected = true;
        Detect(RayHit);
        if (fps::Transform* t = RayHit.transform.Get()) {
            auto it = triggers.find(t->Owner().Name());
            if (it != triggers.end() && it->second) it->second(true);
        }
        return;
    }
    LoseCurrent();
    // hasDectected limits the false calls to the first miss after a hit, rather than one per cast.
    if (!triggers.empty() && hasDectected)
        for (auto& [name, callback] : triggers)
            if (callback) callback(false);
    hasDectected = false;
}
