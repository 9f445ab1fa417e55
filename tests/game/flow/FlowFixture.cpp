/*
 * Sets up what the flow tests share and takes it down in a safe order: component types, a private
 * preferences file, a simulated ad SDK, and last the world that uses them. Ad answers come from
 * the SDK's own thread, so both stepping helpers wait for it to go idle before each frame, which
 * keeps the tests repeatable.
 */
#include "tests/game/flow/FlowFixture.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Preferences.h"
#include "game/GameTypes.h"

namespace flowtest {

FlowFixture::FlowFixture(fps::SimulatedAdSettings ads) {
    fps::RegisterCoreTypes();
    RegisterGameTypes();
    tempDir_ = fps::test::MakeTempDir();
    prefsPath_ = tempDir_ + "/prefs.json";
    // The path has to change before DeleteAll, or the wipe would hit the preferences in use until
    // then.
    fps::Preferences::SetCurrentPath(prefsPath_);
    fps::Preferences::Current().DeleteAll();
    auto sdk = std::make_unique<fps::SimulatedAdSdk>(ads);
    // Keeps a borrowed pointer, since ownership moves to AdSdk on the next line; it must not be
    // used once SetCurrent(nullptr) has run.
    sdk_ = sdk.get();
    fps::AdSdk::SetCurrent(std::move(sdk));
    tw = fps::test::TestWorld::WithTempContent();
}

FlowFixture::~FlowFixture() {
    // The SDK's thread may still be answering a request and logging into the
    // world's log capture: stop it, and run what it handed over, while the
    // world is still there.
    sdk_->WaitIdle();
    fps::AdSdk::SetCurrent(nullptr);
    fps::MainThreadQueue::Drain();
    tw.reset();
    fps::Preferences::SetCurrentPath("");
    fps::test::RemoveTree(tempDir_);
}

bool FlowFixture::StepUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        sdk_->WaitIdle();
        if (done()) return true;
        world().Step();
    }
    // The last frame may have made the condition true, so it is tested once more after the loop.
    sdk_->WaitIdle();
    return done();
}

void FlowFixture::StepSettled(int frames) {
    for (int i = 0; i < frames; ++i) {
        sdk_->WaitIdle();
        world().Step();
    }
}

const char* kResultLevel = R"({"objects": [
  {"name": "Services", "components": [{"type": "AdsManager"}]},
  {"name": "Controls", "id": "controls"},
  {"name": "PausePanel", "id": "pausePanel", "active": false},
  {"name": "SettingsPanel", "id": "settingsPanel", "active": false},
  {"name": "Pause", "components": [{"type": "PauseManager", "fields": {
      "mobileControles": "controls", "menuPause": "pausePanel", "settingsMenu": "settingsPanel"}}]},
  {"name": "Dollars", "id": "dollars", "components": [{"type": "Text"}]},
  {"name": "Exp", "id": "exp", "components": [{"type": "Text"}]},
  {"name": "Results", "components": [
      {"type": "ResultCounter", "fields": {"textAmountDollars": "dollars", "textAmountEXP": "exp"}},
      {"type": "MissionResult"}]}
]})";

}  // namespace flowtest
