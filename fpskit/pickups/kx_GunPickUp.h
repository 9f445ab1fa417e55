#pragma once

#include <cstdint>

#include "engine/core/EnumValues.h"
#include "engine/core/EventList.h"
#include "fpskit/core/kx_Behaviour.h"
#include "fpskit/player/kx_CameraRay.h"

namespace fps {
class Collider;
}
class kx_PlayerReferences;
struct GunPickUpData;

// The rounds a dropped weapon carries.
struct kx_GunPickUpAmmunition {
    FPS_RECORD(kx_GunPickUpAmmunition)
    int Clips = 0;
    int Bullets = 0;
};

class kx_GunPickUpBase : public kx_Behaviour {
    FPS_TYPE(kx_GunPickUpBase, kx_Behaviour)
public:
    int GunID = 0;
    kx_GunPickUpAmmunition Ammunition;
    bool AutoDestroy = true;
    virtual void PickUp() = 0;
};

// A weapon lying in the level. Taking it raises its own list only: this
// game hands no weapon over, and the pick-up stays.
class kx_GunPickUp : public kx_GunPickUpBase, public IRayDetectable {
    FPS_TYPE(kx_GunPickUp, kx_GunPickUpBase)
public:
    enum class DetectMode : std::int32_t { Raycast = 0, Trigger = 1 };

    DetectMode m_DetectMode = DetectMode::Raycast;
    bool PickupOnCollide = true;
    float DestroyIn = 15;
    fps::EventList onPickUp;
    bool isFocus = false;
    fps::Ref<kx_PlayerReferences> localPlayerIn;
    bool localInsideTrigger = false;
    std::uint8_t uniqueLocal = 0;

    void PickUp() override;
    void OnRayDetectedByPlayer() override { isFocus = true; }
    void OnUnDetectedByPlayer() override { isFocus = false; }
    void DestroyAfter(float delay);
    void EnableCollidePickup();
    void OnFrameTick() override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroyed() override;
    void OnTriggerEnter(fps::Collider& other) override;
    void OnTriggerExit(fps::Collider& other) override;
};

// The level's weapon pick-up service; its hand-over and weapon drop do
// nothing in this game.
class kx_GunPickUpManager : public kx_Behaviour {
    FPS_TYPE(kx_GunPickUpManager, kx_Behaviour)
public:
    float ForceImpulse = 350;
    fps::Ref<kx_GunPickUp> LastTrigger;

    static kx_GunPickUpManager* Instance();
    // Hands a taken pick-up in: nothing receives it in this game.
    void SendPickUp(const GunPickUpData& data);
    void ThrowGun() {}
};

FPS_ENUM_RANGE(kx_GunPickUp::DetectMode, Raycast, Trigger)
