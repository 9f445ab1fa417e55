#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/SimulatedAdSdk.h"
#include "tests/harness/TestWorld.h"

namespace flowtest {

// A world with its own content folder, stored preferences in a temporary
// folder and a simulated ad SDK answering as the test sets it.
class FlowFixture {
public:
    explicit FlowFixture(fps::SimulatedAdSettings ads = {});
    ~FlowFixture();

    fps::World& world() { return tw->world(); }
    fps::LogCapture& log() { return tw->log(); }
    fps::SimulatedAdSdk& sdk() { return *sdk_; }
    const std::string& prefsPath() const { return prefsPath_; }

    void Write(const std::string& relativePath, const std::string& text) {
        tw->WriteContent(relativePath, text);
    }
    // Steps frames, letting the SDK's thread settle before each one, until
    // `done` holds or `maxFrames` ran; returns whether it held.
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 600);
    void StepSettled(int frames);

    std::unique_ptr<fps::test::TestWorld> tw;

private:
    fps::SimulatedAdSdk* sdk_ = nullptr;
    std::string tempDir_;
    std::string prefsPath_;
};

// A level scene with the ad manager, the result screen, the pause menu and
// a settings panel, ids as the tests name them.
extern const char* kResultLevel;

}  // namespace flowtest
