#pragma once

#include <string>

#include "app/GameSetup.h"
#include "engine/core/Preferences.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/input/kx_Input.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {

// What a test that loads a shipped level needs around its world: every
// type registered, the kit's static hub and game data fresh, and stored
// preferences in a folder of the test's own, removed afterwards.
class LevelTestEnvironment {
public:
    LevelTestEnvironment() {
        RegisterAllTypes();
        dir_ = MakeTempDir();
        Preferences::SetCurrentPath(dir_ + "/prefs.json");
        kx_GameData::ResetInstance();
        kx_Input::Initialize();
    }
    ~LevelTestEnvironment() {
        kx_GameData::ResetInstance();
        Preferences::SetCurrentPath("");
        RemoveTree(dir_);
    }
    LevelTestEnvironment(const LevelTestEnvironment&) = delete;
    LevelTestEnvironment& operator=(const LevelTestEnvironment&) = delete;

    const std::string& Dir() const { return dir_; }

private:
    std::string dir_;
};

}  // namespace fps::test
