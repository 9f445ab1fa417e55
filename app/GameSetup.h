#pragma once

#include <cstdint>
#include <string>

#include "app/AppOptions.h"
#include "engine/input/InputRecording.h"

namespace fps {
class SceneObject;
class SimulatedAdSdk;
class World;
struct SimulatedAdSettings;
}  // namespace fps

// Registers every reflected type the game's content may name.
void RegisterAllTypes();

// The template of the on-screen controls.
inline constexpr const char* kTouchControlsTemplate = "OnScreenControls";
// Places the on-screen controls in the level and lets the mouse act as a
// finger (--touch). Null when the template cannot be loaded (logged).
fps::SceneObject* AddTouchControls(fps::World& world);

// What a run starts from: its seed, its input mode and, for a replay, the recording.
struct GameStart {
    bool replaying = false;
    fps::InputRecording replay;
    std::uint64_t seed = 1;
    // The on-screen touch controls: --touch, else a replay's recorded mode.
    bool mobile = false;
    // --difficulty, else the stored one.
    Difficulty difficulty = kDefaultDifficulty;
};

// The start every runner makes, in this order: the log levels shown, the
// replay (when there is one), the mobile flag, the reflected types, the
// random seed (the replay's, else the options'), where the preferences are
// stored, and the difficulty. False, with `error` naming the file, when the
// replay is refused.
bool StartGame(const AppOptions& options, GameStart& start, std::string& error);

// Scales the soldiers' statistics of `world` to `difficulty`, before the
// first scene loads or at any time after (the soldiers already placed fight
// on at the new one). False, with the asset's error logged, when the
// difficulty's content cannot be loaded; the statistics stay as they were.
bool ApplyDifficulty(fps::World& world, Difficulty difficulty);
// A choice in the settings: stored, and applied at once.
bool ChangeDifficulty(fps::World& world, Difficulty difficulty);

// Puts the autopilot's two halves on `player`, aiming in the options' style
// (a human's aim error drawn from `seed`).
void AddAutopilot(fps::SceneObject& player, AutopilotStyle style, std::uint64_t seed);

// Once the start scene (and the touch controls) are loaded: for a replay,
// whether this run is what was recorded (the scene, the input mode and the
// content read so far); false with `error` naming in one line what differs.
bool CheckReplay(const AppOptions& options, const GameStart& start, const std::string& scene,
                 std::string& error);
// A recording of this run, at the same point: the seed, frame time, scene,
// input mode and the content read so far.
void DescribeRecording(const GameStart& start, const std::string& scene, float frameTime,
                       fps::InputRecording& recording);

// The scene a run loads: the options', else the replay's, else `fallback`.
std::string StartScene(const AppOptions& options, const GameStart& start, const char* fallback);

// Installs a simulated ad SDK, reporting to the analytics file beside the
// stored preferences, for as long as it lives; the next run starts from a
// fresh SDK, not from this one's ads.
class ScopedAdSdk {
public:
    explicit ScopedAdSdk(const fps::SimulatedAdSettings& settings);
    ~ScopedAdSdk();
    ScopedAdSdk(const ScopedAdSdk&) = delete;
    ScopedAdSdk& operator=(const ScopedAdSdk&) = delete;

    // Owned by the ad layer while this guard lives.
    fps::SimulatedAdSdk& Sdk() { return *sdk_; }

private:
    fps::SimulatedAdSdk* sdk_ = nullptr;
};
