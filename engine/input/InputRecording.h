#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/Input.h"
#include "engine/input/InputEvent.h"

namespace fps {

// Every frame's input of one run, with what it takes to run it again the
// same way: the seed, the fixed frame time, and what the run was played on
// (its scene, whether the touch controls were up, the content it loaded).
// Stored as a small binary file with a checksum, so a damaged or foreign
// file is recognised.
struct InputRecording {
    // Largest file read: an hour of play at 60 frames a second with a few
    // events each stays well below it.
    static constexpr std::size_t kMaxFileBytes = std::size_t{16} << 20;
    // The frame times a game runs at; anything else is a damaged file.
    static constexpr float kMinFrameTime = 1.0f / 1000;
    static constexpr float kMaxFrameTime = 1.0f / 10;

    std::uint64_t seed = 0;
    float frameTime = 1.0f / 60.0f;
    // The scene the run started in.
    std::string scene;
    // Whether the run played on the on-screen touch controls.
    bool touchControls = false;
    // ContentFingerprint() of the run once its scene was loaded.
    std::uint64_t contentFingerprint = 0;
    std::vector<std::vector<InputEvent>> frames;

    // Writes atomically (temporary file, then rename). False with `error` set on failure.
    bool Save(const std::string& path, std::string& error) const;
    // False with `error` set (naming the file and what is wrong; `out` is left
    // alone) when the path is missing or not a regular file, the file is too
    // large, not a recording, of another version, truncated or damaged.
    static bool Load(const std::string& path, InputRecording& out, std::string& error);

    // The bytes of the file and their reading. Counts are checked against
    // the bytes left before anything is allocated for them.
    std::string Encode() const;
    static bool Decode(const std::string& bytes, InputRecording& out, std::string& error);

    // Empty when a run of `runScene`, `runTouch` and `runContent` plays what
    // was recorded; otherwise one line naming what differs (the content only
    // when the scene and mode match, as those decide which files are read).
    std::string Mismatch(const std::string& runScene, bool runTouch,
                         std::uint64_t runContent) const;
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
