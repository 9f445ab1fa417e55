/*
 * Turns the raw events of an input backend into state that game code can query during a frame:
 * keys held, pressed and released, mouse movement, touches and smoothed axes. Once per frame
 * UpdateInput drops what lasted only one frame, polls the backend, applies the events in order and
 * then moves the axes. The queries by name read that state, so answers stay the same until the
 * next update. With mouse-as-touch on, the left button also drives a touch through the same finger
 * functions as real touches.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/input/InputBackend.h"
#include "engine/input/ScriptedInput.h"

namespace fps {

Input::Input(World& world) : world_(world) {
    events_.reserve(64);
    touches_.reserve(10);
}

Input::~Input() = default;

// Null when no world is running; otherwise the first call creates the system in that world.
Input* Input::Current() {
    World* w = World::CurrentOrNull();
    return w ? &w->System<Input>() : nullptr;
}

void Input::SetBackend(std::unique_ptr<InputBackend> backend) {
    backend_ = std::move(backend);
}

// Any other kind of backend is destroyed and replaced here. The reference lasts only until the
// backend is next replaced.
ScriptedInput& Input::Scripted() {
    if (auto* s = dynamic_cast<ScriptedInput*>(backend_.get())) return *s;
    backend_ = std::make_unique<ScriptedInput>();
    return static_cast<ScriptedInput&>(*backend_);
}

void Input::UpdateInput() {
    down_.reset();
    up_.reset();
    mouseDelta_ = {};
    mouseScrollDelta_ = {};
    // Ended touches go before pending ends are promoted below; the other way round, a promoted end
    // would be erased before anyone could read it.
    std::erase_if(touches_, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : touches_) {
        t.phase = t.endPending ? t.pendingPhase : TouchPhase::Stationary;
        t.endPending = false;
        t.deltaPosition = {};
    }

    events_.clear();
    if (backend_) backend_->Poll(events_);
    for (const InputEvent& e : events_)
        Apply(e);
    if (observer_) observer_->OnInputFrame(events_);

    // Unscaled time, so the game's time scale does not change how fast the axes respond.
    const float dt = world_.Clock().UnscaledDeltaTime();
    for (VirtualAxis* a : {&horizontal_, &vertical_}) {
        const float target = RawOf(*a);
        // A stick past its dead zone overrides the keys and skips smoothing. Its value is stored,
        // so with no key held the axis falls back from there once the stick is let go.
        if (gamepadPresent_ && std::fabs(gamepadAxes_[a->gamepadAxis]) >= kGamepadDead) {
            a->value = gamepadAxes_[a->gamepadAxis];
            continue;
        }
        if (target != 0) {
            // Reversing snaps through zero, as a person letting go and pushing back would.
            if (a->value * target < 0) a->value = 0;
            a->value = std::clamp(a->value + target * kAxisSensitivity * dt, -1.0f, 1.0f);
        } else {
            // Stops at zero instead of overshooting: with a fall of 0.05, a value of 0.03 becomes
            // 0, not -0.02.
            const float fall = kAxisGravity * dt;
            a->value =
                std::fabs(a->value) <= fall ? 0.0f : a->value - std::copysign(fall, a->value);
        }
        if (std::fabs(a->value) < kAxisDead) a->value = 0;
    }
}

void Input::Apply(const InputEvent& e) {
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp: {
            const KeyCode key = static_cast<KeyCode>(e.id);
            // Must come before the lookups below, which use the id as an index.
            if (!IsValidKey(key)) return;
            const bool press = e.kind == K::KeyDown;
            // Only a change of state counts, so a repeated KeyDown for a held key is no new press.
            // A press and release in one poll set both flags and leave the key not held.
            if (press && !held_[e.id]) down_[e.id] = true;
            if (!press && held_[e.id]) up_[e.id] = true;
            held_[e.id] = press;
            if (mouseAsTouch_ && key == KeyCode::Mouse0) {
                if (press)
                    FingerDown(kMouseFinger, mousePosition_);
                else
                    FingerEnd(kMouseFinger, TouchPhase::Ended);
            }
            return;
        }
        case K::MouseMove:
            mouseDelta_ = mouseDelta_ + e.value;
            mousePosition_ = mousePosition_ + e.value;
            if (mouseAsTouch_ && held_[Index(KeyCode::Mouse0)])
                FingerMove(kMouseFinger, mousePosition_);
            return;
        case K::MouseScroll:
            mouseScrollDelta_ = mouseScrollDelta_ + e.value;
            return;
        // Sets the position without touching mouseDelta_, so the "Mouse X" and "Mouse Y" axes do
        // not react to it.
        case K::MouseTo:
            mousePosition_ = e.value;
            if (mouseAsTouch_ && held_[Index(KeyCode::Mouse0)])
                FingerMove(kMouseFinger, mousePosition_);
            return;
        case K::FingerDown:
            FingerDown(e.id, e.value);
            return;
        case K::FingerMove:
            FingerMove(e.id, e.value);
            return;
        case K::FingerUp:
            FingerEnd(e.id, TouchPhase::Ended);
            return;
        case K::FingerCancel:
            FingerEnd(e.id, TouchPhase::Canceled);
            return;
        case K::GamepadAxis:
            if (e.id == 0 || e.id == 1) gamepadAxes_[e.id] = std::clamp(e.value.x, -1.0f, 1.0f);
            return;
        case K::GamepadPresent:
            gamepadPresent_ = e.id != 0;
            // Stick values persist between frames, so they are cleared here to keep an old tilt
            // from returning when a gamepad is present again.
            if (!gamepadPresent_) gamepadAxes_[0] = gamepadAxes_[1] = 0;
            return;
    }
}

void Input::FingerDown(int id, Vector2 position) {
    for (Touch& t : touches_)
        if (t.fingerId == id) {
            // A finger that lifted and came back within one step is a new
            // touch; one already down just moves.
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) {
                t = Touch{id, TouchPhase::Began, position, {}, false, TouchPhase::Ended};
            } else {
                FingerMove(id, position);
            }
            return;
        }
    touches_.push_back({id, TouchPhase::Began, position, {}, false, TouchPhase::Ended});
}

void Input::FingerMove(int id, Vector2 position) {
    for (Touch& t : touches_)
        if (t.fingerId == id) {
            if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled || t.endPending)
                return;
            // Sums all moves of the frame: from x 0 to 3 and then to 5 gives a delta of 5. Moves
            // for an unknown finger are ignored.
            t.deltaPosition = t.deltaPosition + (position - t.position);
            t.position = position;
            // A touch that began this frame stays Began even if it also moved, so its start is not
            // hidden.
            if (t.phase != TouchPhase::Began) t.phase = TouchPhase::Moved;
            return;
        }
}

void Input::FingerEnd(int id, TouchPhase phase) {
    for (Touch& t : touches_)
        if (t.fingerId == id) {
            // A touch that starts and ends in one poll still shows both phases: Began in this
            // frame, the end phase in the next, and removal in the one after.
            if (t.phase == TouchPhase::Began) {
                t.endPending = true;
                t.pendingPhase = phase;
            } else {
                t.phase = phase;
            }
            return;
        }
}

const Touch* Input::FindTouch(int fingerId) const {
    for (const Touch& t : touches_)
        if (t.fingerId == fingerId) return &t;
    return nullptr;
}

// Gives -1, 0 or 1: two keys for the same direction count once, and opposite directions cancel
// out.
float Input::RawOf(const VirtualAxis& a) const {
    float v = 0;
    if (held_[Index(a.positive)] || held_[Index(a.altPositive)]) v += 1;
    if (held_[Index(a.negative)] || held_[Index(a.altNegative)]) v -= 1;
    return v;
}

Input::VirtualAxis* Input::FindAxis(std::string_view name) {
    if (name == "Horizontal") return &horizontal_;
    if (name == "Vertical") return &vertical_;
    return nullptr;
}

float Input::GetAxis(std::string_view name) {
    if (auto* a = FindAxis(name)) return a->value;
    if (name == "Mouse X") return mouseDelta_.x * kMouseSensitivity;
    if (name == "Mouse Y") return mouseDelta_.y * kMouseSensitivity;
    if (name == "Mouse ScrollWheel") return mouseScrollDelta_.y * kMouseSensitivity;
    ReportUnknown("axis", name);
    return 0;
}

// Skips the smoothing: keys give their full value at once, and the stick is used only past its
// dead zone. Mouse axes match GetAxis, since they are per-frame sums already.
float Input::GetAxisRaw(std::string_view name) {
    if (auto* a = FindAxis(name)) {
        if (gamepadPresent_ && std::fabs(gamepadAxes_[a->gamepadAxis]) >= kGamepadDead)
            return gamepadAxes_[a->gamepadAxis];
        return RawOf(*a);
    }
    if (name == "Mouse X") return mouseDelta_.x * kMouseSensitivity;
    if (name == "Mouse Y") return mouseDelta_.y * kMouseSensitivity;
    if (name == "Mouse ScrollWheel") return mouseScrollDelta_.y * kMouseSensitivity;
    ReportUnknown("axis", name);
    return 0;
}

KeyCode Input::KeyOf(std::string_view name) {
    const KeyCode k = KeyCodeFromName(name);
    if (k == KeyCode::None) ReportUnknown("key", name);
    return k;
}

KeyCode Input::FirstKeyDown() const {
    if (down_.none()) return KeyCode::None;
    // With several keys pressed in one frame, the lowest code wins; index 0 is not scanned.
    for (int i = 1; i < kKeyCodeCount; ++i)
        if (down_[static_cast<std::size_t>(i)]) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

bool Input::GetKey(std::string_view name) {
    return GetKey(KeyOf(name));
}
bool Input::GetKeyDown(std::string_view name) {
    return GetKeyDown(KeyOf(name));
}
bool Input::GetKeyUp(std::string_view name) {
    return GetKeyUp(KeyOf(name));
}

// Logs a name once in the lifetime of this object, so a bad lookup repeated every frame does not
// flood the log.
void Input::ReportUnknown(const char* what, std::string_view name) {
    if (reported_.find(name) != reported_.end()) return;
    reported_.emplace(name);
    Log::Error(std::string("Input ") + what + " '" + std::string(name) + "' is not set up");
}

}  // namespace fps
