#pragma once

#include "app/AutopilotRoster.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace fps {
class ScriptedInput;
class SceneObject;
}  // namespace fps
class kx_Joystick;
class kx_MobileButtonLayers;

// The autopilot's hands on the input layer: keys and the mouse, or fingers
// on the on-screen controls (--touch). Both halves of the autopilot share
// the one pair on the player, so the view has one look finger whoever turns
// it, and the fighting half says here when it has taken the controls.
class AutopilotHands : public fps::Component {
    FPS_TYPE(AutopilotHands, fps::Component)

public:
    // Fingers on the touch controls. Each half keeps a fire finger of its
    // own: in the frame where the fight changes hands both triggers may be
    // held, and one half's lift must not let go of the other's. A reload is
    // a press that lifts the next frame, so the halves share its finger.
    static constexpr int kStickFinger = 1;
    static constexpr int kLookFinger = 2;
    static constexpr int kWalkerFireFinger = 3;
    static constexpr int kReloadFinger = 4;
    static constexpr int kGunnerFireFinger = 5;
    static constexpr int kSightsFinger = 6;

    // The hands on `body`, put there by whichever half asks first.
    static AutopilotHands& On(fps::SceneObject& body);

    // The on-screen controls are in use (the mobile flag).
    static bool Touch();

    void Key(fps::KeyCode key, bool down);
    // Presses or lets go of `key`, unless `held` already says so.
    void Hold(fps::KeyCode key, bool& held, bool hold);
    // Puts `finger` on the middle of the on-screen button `name`, false
    // (and nothing pressed) without that button; or lifts it.
    bool Button(int finger, const char* name, bool down);
    // The trigger: the fire button, or `finger` on the on-screen one. False
    // when there is no on-screen button to press.
    bool Trigger(int finger, bool down);
    // The reload key, or `finger` on the on-screen reload button.
    bool Reload(int finger, bool down);
    // Aims down the sights or stops: holds the aim button, or, on the touch
    // controls, taps the on-screen aim button (a toggle) while the sights are
    // not as wanted. `held` keeps the button's state between frames.
    void Sights(bool& held, bool aim);
    // Walks forward: the forward key, or the stick finger pushing the
    // joystick up (walking, not running).
    void PushStick(bool push);
    // Turns the view by `yaw` degrees to the right and `pitchUp` degrees up
    // this frame: the mouse, or the look finger dragged across the free
    // screen (which skips turns too small to drag).
    void Turn(float yaw, float pitchUp, float sensitivity, float dt);
    // Both turns are too small to matter.
    static bool Negligible(float yaw, float pitchUp);

    // The fighting half has the view, the trigger and the feet; the walking
    // half lets go of them meanwhile.
    void SetFighting(bool fighting) { fighting_ = fighting; }
    bool Fighting() const { return fighting_; }

private:
    fps::ScriptedInput& Input();
    void TurnFinger(fps::Vector2 pixels);

    bool fighting_ = false;
    // The look finger's place while it is down.
    bool lookDown_ = false;
    fps::Vector2 lookAt_;
    AutopilotRoster<kx_MobileButtonLayers> buttonLayers_;
    AutopilotRoster<kx_Joystick> sticks_;
};
