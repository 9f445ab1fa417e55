/*
 * Hands out queued events first and then at most one recorded frame per Poll, appending to the
 * caller's list, so existing entries stay.
 */
#include "engine/input/ScriptedInput.h"

namespace fps {

void ScriptedInput::Play(std::vector<std::vector<InputEvent>> frames) {
    frames_ = std::move(frames);
    next_ = 0;
}

void ScriptedInput::Poll(std::vector<InputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
    if (next_ < frames_.size()) {
        const auto& f = frames_[next_++];
        out.insert(out.end(), f.begin(), f.end());
    }
}

}  // namespace fps
