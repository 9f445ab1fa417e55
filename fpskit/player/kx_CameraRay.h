#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "fpskit/player/kx_PlayerParts.h"

// Told when the player's camera probe starts and stops looking at it.
class IRayDetectable {
public:
    virtual ~IRayDetectable() = default;
    virtual void OnRayDetectedByPlayer() = 0;
    virtual void OnUnDetectedByPlayer() = 0;
};

// A named trigger of the probe: its callback hears true when the probe hits
// an object of that name and false when a cast misses after a hit.
struct CameraRayTriggerInfo {
    std::string Name;
    std::uint8_t ID = 0;
    std::function<void(bool)> Callback;
};

enum class CastMethod { Ray = 0, Box = 1, Both = 2 };

// The short probe from the player's camera that finds what the player looks
// at. It only runs while an activer asks for it, one cast every
// CheckFrameRate frames.
class kx_CameraRay : public kx_CameraRayBase {
    FPS_TYPE(kx_CameraRay, kx_CameraRayBase)

public:
    using DetecableInfo = CameraRayTriggerInfo;

    int CheckFrameRate = 5;
    CastMethod castMethod = CastMethod::Box;
    float DistanceCheck = 2;
    fps::LayerMask DetectLayers = fps::kDefaultQueryLayers;
    fps::Vector3 boxDimesion{0.15f, 0.15f, 0.1f};
    bool isChecking = false;
    int currentFrame = 0;
    fps::RaycastHit RayHit;
    fps::Ref<fps::Component> m_currentDetectedItem;
    std::vector<std::uint8_t> activers;
    std::map<std::string, std::function<void(bool)>, std::less<>> triggers;
    bool hasDectected = false;
    std::uint8_t increaseCounter = 0;

    float RayDistance() const { return DistanceCheck + ExtraRayDistance; }

    bool IsCurrentlyDetecting() const override { return isChecking; }
    void SetCurrentlyDetecting(bool detecting) override;
    std::uint8_t AddTrigger(const CameraRayTriggerInfo& info) override;
    void RemoveTrigger(const CameraRayTriggerInfo& info) override;
    std::uint8_t SetActiver(bool add, std::uint8_t id) override;

    void OnFrameTick() override;
    // One cast now.
    void Cast();

protected:
    void OnCreate() override;

private:
    IRayDetectable* Current() const;
    void Detect(const fps::RaycastHit& hit);
    void LoseCurrent();
};

// A scene object that raises editor-wired calls when looked at and away from.
class kx_CameraRayDetectableEvent : public fps::Component, public IRayDetectable {
    FPS_TYPE(kx_CameraRayDetectableEvent, fps::Component)

public:
    fps::EventList onDetected;
    fps::EventList onUndetected;

    void OnRayDetectedByPlayer() override { onDetected.Raise(); }
    void OnUnDetectedByPlayer() override { onUndetected.Raise(); }
};

// A trigger volume that switches the probe on; its handlers do nothing in this game.
class kx_CameraRayActiveTrigger : public fps::Component {
    FPS_TYPE(kx_CameraRayActiveTrigger, fps::Component)

public:
    void SetDetectionActive(bool active) { (void)active; }
};
