#pragma once

#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "fpskit/core/kx_Behaviour.h"

namespace fps {
class Canvas;
class SceneObject;
}  // namespace fps

enum class FPSMobileButton {
    MovementJoystick = 0,
    Fire = 1,
    FireHold = 2,
    FireReleased = 3,
    Reload = 4,
    Aim = 5,
    Jump = 6,
    Crouch = 7,
    Kit = 8,
    Pause = 9,
    WeaponLeft = 10,
    WeaponRight = 11,
    Chat = 12,
    Voice = 13,
};

// The on-screen controls' hub: their buttons call its operations, which
// raise the static lists below, and it keeps the fingers that are on
// controls away from the look.
class kx_TouchHelper : public kx_Behaviour {
    FPS_TYPE(kx_TouchHelper, kx_Behaviour)

public:
    static inline fps::CallbackList<> OnFireClick;
    static inline fps::CallbackList<> OnReload;
    static inline fps::CallbackList<> OnCrouch;
    static inline fps::CallbackList<> OnJump;
    static inline fps::CallbackList<> OnKit;
    static inline fps::CallbackList<> OnPause;
    static inline fps::CallbackList<fps::Vector2> OnVehicleDirection;
    static inline fps::CallbackList<bool> OnTransmit;
    static inline fps::CallbackList<FPSMobileButton> onMobileButton;
    // The finger used for looking, or -1.
    static inline int m_Touch = -1;

    fps::Ref<fps::SceneObject> PushToTalkButton;
    bool FireDown = false;
    bool isAim = false;
    fps::Ref<fps::Canvas> m_Canvas;
    fps::Vector2 VehicleInput{};
    // Fingers on controls; they never drive the look.
    std::vector<int> ActiveIgnoreTouches;

    // The scene's helper, found on first use and cached.
    static kx_TouchHelper* Instance();

    void OnFireClicked();
    void OnReloadClicked();
    void OnCrouchClicked();
    void OnJumpClicked();
    void OnKitClicked();
    void OnPauseClick();
    void OnChat();
    void EnableMicro(bool yes);
    void SetAim();
    void OnPushToTalkChange(bool active);
    // The fire button's press and release bindings.
    void OnFirePressed();
    void OnFireReleased();

    // The finger that drives the look, or -1. Ids in ActiveIgnoreTouches
    // whose fingers are no longer on screen are dropped: their release was
    // lost (controls hidden mid-press) and the id may come back for a free finger.
    int GetUsableTouch();

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    void Raise(fps::CallbackList<>& list, FPSMobileButton button);
    void Unsubscribe();

    fps::CallbackToken spawnToken_ = 0, roundEndToken_ = 0, pauseToken_ = 0, deathToken_ = 0;
};
