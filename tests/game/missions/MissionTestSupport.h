#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/World.h"
#include "tests/harness/TestWorld.h"

class kx_PlayerReferences;
class MissionKey;
class Mission;

namespace missions_test {

// Registers every type the mission tests name in content.
void RegisterTypes();

// A world over a temporary content folder that each test fills with the
// mission and condition assets it needs.
class MissionTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    fps::World& world() { return tw->world(); }
    fps::LogCapture& log() { return tw->log(); }
    void Write(const std::string& path, const std::string& text) { tw->WriteContent(path, text); }
    template <class T>
    T* Load(const std::string& path) {
        return world().Assets().Load<T>(path);
    }
    // Writes "scenes/<name>.json" and makes it the active scene.
    bool LoadScene(const std::string& name, const std::string& text);
    kx_PlayerReferences* MakePlayer(fps::Vector3 position = {});
    MissionKey* MakeMarker(const std::string& name, const std::string& key,
                           fps::Vector3 position = {});
    void StepPhysics(int n) { tw->StepPhysics(n); }
    // The mission-row templates of the level fixture, copied into this content.
    void WriteHudTemplates();
    // Scene objects (JSON, comma-separated) for a main camera at the origin, a
    // HUD canvas "Hud" with a MissionWindow (id "window"), its bar and pointer,
    // and a Localizator.
    static std::string HudObjects();

    std::unique_ptr<fps::test::TestWorld> tw;
};

}  // namespace missions_test
