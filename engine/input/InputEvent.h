#pragma once

#include <cstdint>

#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace fps {

// One change of the player's devices, as a backend reports it. A frame's
// input is the ordered list of these since the previous input step; it is
// also what a recording stores.
struct InputEvent {
    enum class Kind : std::uint8_t {
        KeyDown = 0,
        KeyUp = 1,
        // Relative mouse motion in pixels (`value`).
        MouseMove = 2,
        // Absolute pointer position in screen pixels (`value`), y up.
        MouseTo = 3,
        FingerDown = 4,
        FingerMove = 5,
        FingerUp = 6,
        FingerCancel = 7,
        // A gamepad stick axis (`id`: 0 horizontal, 1 vertical) set to `value.x`.
        GamepadAxis = 8,
        // `id` 1 when a gamepad is connected, 0 when it is gone.
        GamepadPresent = 9,
        // Mouse wheel turned by `value` notches: y away from the user, x to the right.
        MouseScroll = 10,
    };
    static constexpr int kKindCount = 11;

    Kind kind = Kind::KeyDown;
    // Key code for key events, finger id for finger events, axis index.
    int id = 0;
    Vector2 value{};

    constexpr bool operator==(const InputEvent&) const = default;
};

}  // namespace fps
