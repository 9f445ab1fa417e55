#pragma once

#include <vector>

#include "engine/input/InputEvent.h"

namespace fps {

// Where the input system gets the player's devices from: the scripted
// backend (tests, the autopilot, replays) or a desktop window.
class InputBackend {
public:
    virtual ~InputBackend() = default;
    // Appends the events since the previous call, in the order they happened.
    virtual void Poll(std::vector<InputEvent>& out) = 0;
};

}  // namespace fps
