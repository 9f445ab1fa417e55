// The match manager starts the input layer: the player's stored key map is in use from the
// level's first frame.
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_InputData.h"
#include "fpskit/match/kx_GameManager.h"
#include "tests/harness/TestWorld.h"

namespace {

TEST(GameManagerInputTest, CreationAppliesTheStoredKeyMap) {
    fps::RegisterCoreTypes();
    RegisterFpskitTypes();
    fps::test::TestWorld tw;
    // A key map loaded before the player rebound Fire.
    ASSERT_NE(kx_InputData::Instance(), nullptr);
    kx_InputData::Instance()->Initialize();
    fps::Preferences::Current().SetString(
        "vanta.input.bindings.0", R"({"ButtonMap": [{"KeyName": "Fire", "PrimaryKey": "f"}]})");
    tw.world().CreateObject("Manager").AddComponent<kx_GameManager>();
    auto& keys = tw.world().System<fps::Input>().Scripted();
    keys.PressKey(fps::KeyCodeFromName("f"));
    tw.world().Step();
    EXPECT_TRUE(kx_GameInput::Fire(GameInputType::Down));
    fps::Preferences::Current().DeleteKey("vanta.input.bindings.0");
}

}  // namespace
