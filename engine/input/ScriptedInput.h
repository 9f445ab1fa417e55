#pragma once

#include <cstddef>
#include <vector>

#include "engine/input/InputBackend.h"

namespace fps {

// A backend driven by code. Every call queues an event that takes effect at
// the next input step of the frame, in the order of the calls. A press and a
// release queued for the same step both count: the key reads as pressed and
// released in that frame and is not held after it.
class ScriptedInput : public InputBackend {
public:
    void PressKey(KeyCode key) { Queue({InputEvent::Kind::KeyDown, static_cast<int>(key), {}}); }
    void ReleaseKey(KeyCode key) { Queue({InputEvent::Kind::KeyUp, static_cast<int>(key), {}}); }
    // Relative motion in pixels; the "Mouse X" / "Mouse Y" axes follow it.
    void MoveMouse(Vector2 delta) { Queue({InputEvent::Kind::MouseMove, 0, delta}); }
    // Wheel notches, y away from the user; the "Mouse ScrollWheel" axis follows y.
    void ScrollWheel(Vector2 notches) { Queue({InputEvent::Kind::MouseScroll, 0, notches}); }
    // Places the pointer (screen pixels, y up).
    void SetMousePosition(Vector2 position) { Queue({InputEvent::Kind::MouseTo, 0, position}); }
    void FingerDown(int fingerId, Vector2 position) {
        Queue({InputEvent::Kind::FingerDown, fingerId, position});
    }
    void DragFinger(int fingerId, Vector2 position) {
        Queue({InputEvent::Kind::FingerMove, fingerId, position});
    }
    void LiftFinger(int fingerId) { Queue({InputEvent::Kind::FingerUp, fingerId, {}}); }
    void CancelFinger(int fingerId) { Queue({InputEvent::Kind::FingerCancel, fingerId, {}}); }
    void SetGamepadAxis(int axis, float value) {
        Queue({InputEvent::Kind::GamepadAxis, axis, {value, 0}});
    }
    void SetGamepadPresent(bool present) {
        Queue({InputEvent::Kind::GamepadPresent, present ? 1 : 0, {}});
    }
    void Queue(const InputEvent& e) { pending_.push_back(e); }

    // A recorded run: frame i's events are handed out at the i-th input step
    // from now, after the events queued by the calls above.
    void Play(std::vector<std::vector<InputEvent>> frames);
    bool Playing() const { return next_ < frames_.size(); }
    std::size_t FramesLeft() const { return frames_.size() - next_; }

    void Poll(std::vector<InputEvent>& out) override;

private:
    std::vector<InputEvent> pending_;
    std::vector<std::vector<InputEvent>> frames_;
    std::size_t next_ = 0;
};

}  // namespace fps
