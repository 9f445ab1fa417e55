/*
 * Turns the autopilot's wishes to walk, turn, fire, reload and aim into scripted input, choosing
 * keys and mouse or fingers afresh on each call by asking Touch(). In touch mode the on-screen
 * control is looked up through a roster for each press, and the finger goes to the middle of its
 * rectangle. The held flags for keys and sights belong to the callers, while the look finger's
 * place is kept here from one turn to the next.
 */
#include "app/AutopilotHands.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/platform/Screen.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/input/kx_MobileButtonLayers.h"
#include "fpskit/input/kx_TouchHelper.h"

namespace {
// How far the stick is pushed: walking, not running (past 0.8 runs).
constexpr float kStickPush = 0.7f;

fps::Vector2 Centre(const fps::RectTransform& rect) {
    const fps::UiRect r = rect.WorldRect();
    return {r.x + r.width / 2, r.y + r.height / 2};
}
}  // namespace

void AutopilotHands::Reflect(fps::TypeBuilder<AutopilotHands>&) {}

AutopilotHands& AutopilotHands::On(fps::SceneObject& body) {
    if (auto* hands = body.GetComponent<AutopilotHands>()) return *hands;
    return *body.AddComponent<AutopilotHands>();
}

bool AutopilotHands::Touch() {
    return kx_GameInput::isMobile();
}

fps::ScriptedInput& AutopilotHands::Input() {
    return GetWorld().System<fps::Input>().Scripted();
}

void AutopilotHands::Key(fps::KeyCode key, bool down) {
    if (down)
        Input().PressKey(key);
    else
        Input().ReleaseKey(key);
}

// The flag has to stay in step with the key: if it were changed elsewhere, the early return would
// skip the press or the release.
void AutopilotHands::Hold(fps::KeyCode key, bool& held, bool hold) {
    if (hold == held) return;
    held = hold;
    Key(key, hold);
}

bool AutopilotHands::Button(int finger, const char* name, bool down) {
    // Lifting comes before the lookup, so a finger can be let go even when the button is no longer
    // there.
    if (!down) {
        Input().LiftFinger(finger);
        return true;
    }
    const auto* layers = buttonLayers_.First(GetWorld());
    const fps::Transform* button = layers ? layers->GetTransform().Find(name) : nullptr;
    const auto* rect = button ? button->Owner().GetComponent<fps::RectTransform>() : nullptr;
    if (!rect) return false;
    Input().FingerDown(finger, Centre(*rect));
    return true;
}

bool AutopilotHands::Trigger(int finger, bool down) {
    if (Touch()) return Button(finger, "Fire", down);
    Key(fps::KeyCode::Mouse0, down);
    return true;
}

bool AutopilotHands::Reload(int finger, bool down) {
    if (Touch()) return Button(finger, "Reload", down);
    Key(fps::KeyCode::R, down);
    return true;
}

// With touch, wanting the sights up while isAim is false takes two calls: the first puts the
// finger down and sets `held`, the second lifts it whatever `aim` says. It must therefore be
// called again after a tap starts. If the button is missing, `held` stays false and the next call
// tries again.
void AutopilotHands::Sights(bool& held, bool aim) {
    if (!Touch()) {
        Hold(fps::MouseButton(1), held, aim);
        return;
    }
    // A tap: the finger lifts the frame after it went down.
    if (held) {
        Input().LiftFinger(kSightsFinger);
        held = false;
        return;
    }
    const kx_TouchHelper* helper = kx_TouchHelper::Instance();
    if (helper && helper->isAim != aim) held = Button(kSightsFinger, "Aim", true);
}

void AutopilotHands::PushStick(bool push) {
    if (!Touch()) {
        Key(fps::KeyCode::W, push);
        return;
    }
    const kx_Joystick* stick = sticks_.First(GetWorld());
    const auto* back = stick ? stick->GetComponent<fps::RectTransform>() : nullptr;
    if (!back) return;
    if (!push) {
        Input().LiftFinger(kStickFinger);
        return;
    }
    const fps::UiRect r = back->WorldRect();
    const fps::Vector2 centre = Centre(*back);
    Input().FingerDown(kStickFinger, centre);
    // For a joystick 200 high, the finger ends 70 above the centre.
    Input().DragFinger(kStickFinger, {centre.x, centre.y + kStickPush * r.height / 2});
}

bool AutopilotHands::Negligible(float yaw, float pitchUp) {
    return std::fabs(yaw) <= 1e-4f && std::fabs(pitchUp) <= 1e-4f;
}

void AutopilotHands::Turn(float yaw, float pitchUp, float sensitivity, float dt) {
    // The sensitivity is a divisor in both branches below.
    if (sensitivity <= 0) return;
    if (!Touch()) {
        // The look turns by sensitivity × "Mouse X" (and "Mouse Y" upward),
        // which are 0.1 per pixel.
        const float perPixel = sensitivity * fps::Input::kMouseSensitivity;
        // At sensitivity 2 a pixel turns the view 0.2 degrees, so a yaw of 10 moves the mouse 50
        // pixels.
        Input().MoveMouse({yaw / perPixel, pitchUp / perPixel});
        return;
    }
    if (Negligible(yaw, pitchUp)) return;
    // A drag turns by pixels × sensitivity × frame time.
    TurnFinger({yaw / (sensitivity * dt), pitchUp / (sensitivity * dt)});
}

// Only a call that drags turns the view; the pixels asked for in a call that lifts or places the
// finger are dropped, not saved up. On a screen 1000 wide, a finger at 900 asked to move 80 would
// pass 950, so this call lifts it, the next puts it down at 600 and the third drags.
void AutopilotHands::TurnFinger(fps::Vector2 pixels) {
    // The finger starts again mid-screen before it would run off the edge.
    const float width = static_cast<float>(fps::Screen::Width());
    const float height = static_cast<float>(fps::Screen::Height());
    const fps::Vector2 home{width * 0.6f, height * 0.5f};
    const fps::Vector2 next{lookAt_.x + pixels.x, lookAt_.y + pixels.y};
    if (lookDown_ && (next.x < width * 0.4f || next.x > width * 0.95f || next.y < height * 0.1f ||
                      next.y > height * 0.9f)) {
        Input().LiftFinger(kLookFinger);
        lookDown_ = false;
        return;
    }
    if (!lookDown_) {
        Input().FingerDown(kLookFinger, home);
        lookAt_ = home;
        lookDown_ = true;
        return;
    }
    // The next call measures its offset from here, so this must follow each drag.
    lookAt_ = next;
    Input().DragFinger(kLookFinger, lookAt_);
}
