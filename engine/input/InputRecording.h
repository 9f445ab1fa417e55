#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"

namespace fps {

// Every frame's input of one run, with what it takes to run it again the
// same way: the seed and the fixed frame time. Stored as a small binary
// file with a checksum, so a damaged or foreign file is recognised.
struct InputRecording {
    std::uint64_t seed = 0;
    float frameTime = 1.0f / 60.0f;
    // The scene the run started in (informative).
    std::string scene;
    std::vector<std::vector<InputEvent>> frames;

    // Writes atomically (temporary file, then rename). False with `error` set on failure.
    bool Save(const std::string& path, std::string& error) const;
    // False with `error` set (the file is left alone) when the file is
    // missing, not a recording, of another version, truncated or damaged.
    static bool Load(const std::string& path, InputRecording& out, std::string& error);

    // The bytes of the file and their reading.
    std::string Encode() const;
    static bool Decode(const std::string& bytes, InputRecording& out, std::string& error);
};

// Appends each input step's events to a recording.
class InputRecorder : public InputObserver {
public:
    explicit InputRecorder(InputRecording& target) : target_(target) {}
    void OnInputFrame(const std::vector<InputEvent>& events) override {
        target_.frames.push_back(events);
    }

private:
    InputRecording& target_;
};

}  // namespace fps
