// The key map: binding lookup, derived axes, stored key maps and bad content.
#include <gtest/gtest.h>

#include "engine/core/CoreTypes.h"
#include "engine/core/Preferences.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Input.h"
#include "fpskit/input/kx_InputData.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::KeyCode;

// Checks the key map end to end: scripted key presses go in, and the answers of kx_Input and
// kx_GameInput come out. A test creates its world first, since script() reaches the current
// fps::Input, then presses keys and steps the world before it asks. Some tests use the shipped
// bindings, others write small mappings into temporary content or put a stored map in the
// preferences before initializing. Preferences and the blocked flag are shared between tests, so
// the fixture resets both.
class InputDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fps::RegisterCoreTypes();
        RegisterFpskitTypes();
    }
    // A stored map left behind by an earlier run would replace the default bindings that the tests
    // start from.
    void SetUp() override { ClearStored(); }
    // googletest runs this after a failed ASSERT too, so neither a stored map nor a blocked state
    // reaches the next test.
    void TearDown() override {
        ClearStored();
        kx_GameInput::SetBlocked(false);
    }
    // The number at the end is the index of the mapping in use: 0 for the first option, 1 after
    // ChangeMapped(1). A test that saves under a new index needs its key added here.
    static void ClearStored() {
        fps::Preferences::Current().DeleteKey("vanta.input.bindings");
        fps::Preferences::Current().DeleteKey("vanta.input.bindings.0");
        fps::Preferences::Current().DeleteKey("vanta.input.bindings.1");
    }
    void Press(KeyCode k) { script().PressKey(k); }
    void Release(KeyCode k) { script().ReleaseKey(k); }
    fps::ScriptedInput& script() { return fps::Input::Current()->Scripted(); }
};

TEST_F(InputDataTest, ShippedKeyboardMapping) {
    fps::test::TestWorld tw;
    kx_Input::Initialize();
    kx_InputData* data = kx_InputData::Instance();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->MappedBindingKey(), "vanta.input.bindings.0");
    EXPECT_FALSE(kx_Input::isGamePad());

    // What a PC player expects of each action.
    struct Case {
        bool (*action)(GameInputType);
        KeyCode key;
        const char* what;
    } cases[] = {
        {kx_GameInput::Fire, KeyCode::Mouse0, "fire"},
        {kx_GameInput::Aim, fps::MouseButton(1), "aim"},
        {kx_GameInput::Reload, KeyCode::R, "reload"},
        {kx_GameInput::Jump, KeyCode::Space, "jump"},
        {kx_GameInput::Crouch, KeyCode::C, "crouch"},
        {kx_GameInput::Crouch, KeyCode::LeftControl, "crouch on ctrl"},
        {kx_GameInput::Run, KeyCode::LeftShift, "run"},
        {kx_GameInput::Interact, KeyCode::E, "interact"},
        {kx_GameInput::QuickMelee, KeyCode::V, "quick knife"},
        {kx_GameInput::QuickNade, KeyCode::G, "quick grenade"},
        {kx_GameInput::SwitchFireMode, KeyCode::B, "fire mode"},
        {kx_GameInput::Pause, KeyCode::Escape, "pause"},
        {kx_GameInput::Pause, KeyCode::P, "pause on P"},
    };
    // Each key goes through two frames. For R: after the press and a Step, Down and Hold are true
    // and Up is false; after the release and a Step, Up is true and Hold is false. The release
    // also keeps Crouch on LeftControl from passing because C is still down.
    for (const Case& c : cases) {
        Press(c.key);
        tw.world().Step();
        EXPECT_TRUE(c.action(GameInputType::Down)) << c.what;
        EXPECT_TRUE(c.action(GameInputType::Hold)) << c.what;
        EXPECT_FALSE(c.action(GameInputType::Up)) << c.what;
        Release(c.key);
        tw.world().Step();
        EXPECT_TRUE(c.action(GameInputType::Up)) << c.what;
        EXPECT_FALSE(c.action(GameInputType::Hold)) << c.what;
    }
    for (int slot = 1; slot <= 4; ++slot) {
        // Digit key codes equal their character codes, so slot 3 gives '0' + 3 = 51, the code of
        // '3'.
        Press(static_cast<KeyCode>('0' + slot));
        tw.world().Step();
        EXPECT_TRUE(kx_GameInput::WeaponSlot(slot)) << slot;
        EXPECT_FALSE(kx_GameInput::WeaponSlot(slot == 1 ? 2 : 1)) << slot;
        Release(static_cast<KeyCode>('0' + slot));
        tw.world().Step();
    }
    // An unknown binding also answers false, so this makes sure that no query above asked for a
    // name the shipped map lacks.
    EXPECT_EQ(tw.log().Count("has not been mapped"), 0);
    EXPECT_EQ(kx_Input::GetButtonName("Jump"), "space");
}

TEST_F(InputDataTest, MovementAxesFromBindings) {
    fps::test::TestWorld tw;
    struct Case {
        std::vector<KeyCode> held;
        float vertical, horizontal;
    } cases[] = {
        {{}, 0, 0},
        {{KeyCode::W}, 1, 0},
        {{KeyCode::S}, -1, 0},
        {{KeyCode::W, KeyCode::S}, 0.5f, 0},  // both: 0.5, as the key map rule says
        {{KeyCode::D}, 0, 1},
        {{KeyCode::A, KeyCode::LeftArrow}, 0, -1},
        {{KeyCode::A, KeyCode::D, KeyCode::UpArrow}, 1, 0.5f},
    };
    // One Step is enough for the full value, as these axes come from the bindings without
    // smoothing. In the last row, A and D together give 0.5 horizontally while UpArrow alone gives
    // 1 vertically.
    for (const Case& c : cases) {
        for (KeyCode k : c.held)
            Press(k);
        tw.world().Step();
        EXPECT_EQ(kx_GameInput::Vertical(), c.vertical);
        EXPECT_EQ(kx_GameInput::Horizontal(), c.horizontal);
        for (KeyCode k : c.held)
            Release(k);
        tw.world().Step();
    }
}

TEST_F(InputDataTest, UnmappedBindingLogsAndAnswersFalse) {
    fps::test::TestWorld tw;
    EXPECT_FALSE(kx_Input::isButton("Teleport"));
    EXPECT_TRUE(tw.log().Contains(
        "Key <color=yellow>Teleport</color> has not been mapped in the InputManager."));
    EXPECT_EQ(kx_Input::GetButtonName("Teleport"), "None");
}

TEST_F(InputDataTest, BlockedInputAnswersOnlyPause) {
    fps::test::TestWorld tw;
    kx_GameInput::SetBlocked(true);
    Press(KeyCode::Mouse0);
    Press(KeyCode::Escape);
    Press(KeyCode::W);
    tw.world().Step();
    EXPECT_FALSE(kx_GameInput::Fire(GameInputType::Down));
    EXPECT_EQ(kx_GameInput::Vertical(), 0);
    EXPECT_TRUE(kx_GameInput::Pause(GameInputType::Down));
    EXPECT_FALSE(kx_GameInput::PlayerHasFocus());
}

// Keyboard mapping (inputType 0) with three bindings. Trigger takes its primary press from the
// Horizontal axis reaching 1, with t as a second way in.
const char* kTinyMapping = R"({"type": "ButtonMapped", "fields": {"inputType": 0, "mapped":
  {"ButtonMap": [{"KeyName": "Fire", "PrimaryKey": "mouse 0"},
                 {"KeyName": "Jump", "PrimaryKey": "space"},
                 {"KeyName": "Trigger", "PrimaryIsAxis": true, "PrimaryAxis": "Horizontal",
                  "AxisValue": 1, "AlternativeKey": "t"}]}}})";
const char* kPadMapping = R"({"type": "ButtonMapped", "fields": {"inputType": 1, "mapped":
  {"ButtonMap": [{"KeyName": "Jump", "PrimaryKey": "joystick button 0"}]}}})";
// Mapped is the mapping in use at the start; the position in mappedOptions is the index
// ChangeMapped() takes, so 0 is Tiny and 1 is Pad.
const char* kManager = R"({"type": "kx_InputData", "fields": {"Mapped": "input/Tiny",
  "mappedOptions": ["input/Tiny", "input/Pad"]}})";

// The files are written once the temporary content exists, and the caller runs
// kx_Input::Initialize() afterwards so that the manager and its mappings come from them.
std::unique_ptr<fps::test::TestWorld> TinyWorld() {
    auto tw = fps::test::TestWorld::WithTempContent();
    tw->WriteContent("assets/input/Tiny.json", kTinyMapping);
    tw->WriteContent("assets/input/Pad.json", kPadMapping);
    tw->WriteContent("resources/InputManager.json", kManager);
    return tw;
}

TEST_F(InputDataTest, StoredKeyMapReplacesTheDefaultAndSavesBack) {
    auto tw = TinyWorld();
    // Must be stored before Initialize(), which reads it. Keys may be given by name or by number;
    // if the number 32 were refused, the whole map would be dropped and the mouse would still fire
    // below.
    fps::Preferences::Current().SetString(
        "vanta.input.bindings.0",
        R"({"ButtonMap": [{"KeyName": "Fire", "PrimaryKey": "f"}, {"KeyName": "Jump",
           "PrimaryKey": 32}]})");
    kx_Input::Initialize();
    Press(KeyCode::Mouse0);
    tw->world().Step();
    EXPECT_FALSE(kx_GameInput::Fire(GameInputType::Hold)) << "rebound away from the mouse";
    Press(fps::KeyCodeFromName("f"));
    tw->world().Step();
    EXPECT_TRUE(kx_GameInput::Fire(GameInputType::Down));

    // Rebind in the working copy, save, and read it back in a fresh run.
    kx_InputData* data = kx_InputData::Instance();
    // The pointer leads into the working copy, so this changes the live binding while the
    // preferences keep the old text until SaveMappedInstance().
    data->FindBinding("Jump")->PrimaryKey = KeyCode::E;
    data->SaveMappedInstance();
    const std::string stored = fps::Preferences::Current().GetString("vanta.input.bindings.0");
    EXPECT_NE(stored.find("\"PrimaryKey\":\"e\""), std::string::npos) << stored;
    // Z is never saved, so the revert has to bring back E, the last saved key, and not the
    // mapping's own space.
    data->FindBinding("Jump")->PrimaryKey = KeyCode::Z;
    data->RevertMappedInstance();
    EXPECT_EQ(data->FindBinding("Jump")->PrimaryKey, KeyCode::E) << "unsaved change dropped";

    // Switching to the gamepad mapping uses its own stored key.
    data->ChangeMapped(1);
    EXPECT_EQ(data->MappedBindingKey(), "vanta.input.bindings.1");
    EXPECT_TRUE(kx_Input::isGamePad());
    EXPECT_EQ(data->FindBinding("Jump")->PrimaryKey, fps::JoystickButton(0));
    data->ChangeMapped(5);
    EXPECT_TRUE(tw->log().Contains("Input mapping 5 does not exist"));
    EXPECT_TRUE(kx_Input::isGamePad());
}

// Codes with no name (a key of a layout the name table does not list, a
// mouse or pad button past the named ones) are stored by number and read back
// as the same code; named ones stay names.
TEST_F(InputDataTest, StoredKeyMapKeepsCodesThatHaveNoName) {
    auto tw = TinyWorld();
    kx_Input::Initialize();
    kx_InputData* data = kx_InputData::Instance();
    // Covers gaps in the name table up to the highest code, kKeyCodeCount - 1. '!' for example is
    // 33 and is stored as "PrimaryKey":33.
    const KeyCode unnamed[] = {static_cast<KeyCode>('!'), static_cast<KeyCode>(280),
                               fps::MouseButton(9), fps::JoystickButton(25),
                               static_cast<KeyCode>(fps::kKeyCodeCount - 1)};
    for (KeyCode code : unnamed) {
        const int number = static_cast<int>(code);
        ASSERT_EQ(fps::KeyCodeName(code), "None") << number;
        // Looked up in each round, because the revert at the end of the previous one reloads the
        // map and an older pointer may no longer belong to it.
        ButtonData* jump = data->FindBinding("Jump");
        jump->PrimaryKey = code;
        jump->AlternativeKey = KeyCode::E;
        data->SaveMappedInstance();
        const std::string stored = fps::Preferences::Current().GetString("vanta.input.bindings.0");
        EXPECT_NE(stored.find("\"PrimaryKey\":" + std::to_string(number)), std::string::npos)
            << stored;
        EXPECT_NE(stored.find("\"AlternativeKey\":\"e\""), std::string::npos) << stored;
        // Without this overwrite the check after the revert would pass even if nothing had been
        // read back.
        jump->PrimaryKey = KeyCode::Z;
        data->RevertMappedInstance();
        EXPECT_FALSE(tw->log().Contains("the default bindings are used")) << number;
        EXPECT_EQ(data->FindBinding("Jump")->PrimaryKey, code) << number;
        EXPECT_EQ(data->FindBinding("Jump")->AlternativeKey, KeyCode::E) << number;
    }
    // No key at all stays "None", as stored maps have always held it.
    data->FindBinding("Jump")->AlternativeKey = KeyCode::None;
    data->SaveMappedInstance();
    // KeyCodeName() gives "None" for unnamed codes as well, so saving has to tell the two apart:
    // no key becomes the text, an unnamed code its number.
    EXPECT_NE(fps::Preferences::Current()
                  .GetString("vanta.input.bindings.0")
                  .find("\"AlternativeKey\":\"None\""),
              std::string::npos);
}

TEST_F(InputDataTest, GamepadMappingReadsTheSticksAndTheStartButton) {
    auto tw = TinyWorld();
    kx_Input::Initialize();
    kx_InputData::Instance()->ChangeMapped(1);
    ASSERT_TRUE(kx_Input::isGamePad());
    script().SetGamepadPresent(true);
    // Axis 1 feeds Vertical and axis 0 Horizontal. W alone would give 1, so reading 0.8 shows that
    // the stick wins.
    script().SetGamepadAxis(1, 0.8f);
    script().SetGamepadAxis(0, -0.4f);
    Press(KeyCode::W);
    tw->world().Step();
    EXPECT_FLOAT_EQ(kx_GameInput::Vertical(), 0.8f) << "the stick overrides the key";
    EXPECT_FLOAT_EQ(kx_GameInput::Horizontal(), -0.4f);
    EXPECT_FALSE(kx_GameInput::Pause(GameInputType::Down));
    Press(KeyCode::Escape);
    tw->world().Step();
    EXPECT_FALSE(kx_GameInput::Pause(GameInputType::Down)) << "Escape is not the pad's pause";
    Press(fps::JoystickButton(7));
    tw->world().Step();
    EXPECT_TRUE(kx_GameInput::Pause(GameInputType::Down));
    EXPECT_TRUE(kx_Input::isStartPad());
    // The button is still held in this second frame, where a keyboard action such as Fire would
    // answer Hold.
    tw->world().Step();
    EXPECT_FALSE(kx_GameInput::Pause(GameInputType::Hold)) << "the pad's pause is a press only";
}

TEST_F(InputDataTest, AxisBoundPrimaryReportsItsPressOnce) {
    auto tw = TinyWorld();
    kx_Input::Initialize();
    Press(KeyCode::D);
    // Step until the smoothed axis reaches exactly 1.
    for (int i = 0; i < 40; ++i)
        tw->world().Step();
    // The binding's AxisValue is 1 and the axis climbs over several frames, so the queries below
    // mean something only once it has arrived.
    ASSERT_EQ(fps::Input::Current()->GetAxis("Horizontal"), 1);
    EXPECT_TRUE(kx_Input::isButtonDown("Trigger"));
    // Same frame, same question: the first query has used up the press, so calling code gets it
    // once per push of the axis.
    EXPECT_FALSE(kx_Input::isButtonDown("Trigger")) << "downState holds the press back";
    EXPECT_TRUE(kx_Input::isButton("Trigger"));
    // The alternative key still reports its own press while the axis is held.
    Press(fps::KeyCodeFromName("t"));
    tw->world().Step();
    EXPECT_TRUE(kx_Input::isButtonDown("Trigger"));
    // Releasing the axis re-arms the press.
    Release(KeyCode::D);
    tw->world().StepFrames(40);
    // t is still down as well, but its press frame is long past, so neither source reports one.
    EXPECT_FALSE(kx_Input::isButtonDown("Trigger"));
    Press(KeyCode::D);
    tw->world().StepFrames(40);
    EXPECT_TRUE(kx_Input::isButtonDown("Trigger"));
}

TEST_F(InputDataTest, MalformedStoredKeyMapIsIgnoredAndKept) {
    struct Case {
        const char* stored;
        const char* where;
    } cases[] = {
        {R"({"ButtonMap": [{"KeyName": "Fire", "PrimaryKey": "flux capacitor"}]})",
         "/ButtonMap/0/PrimaryKey"},
        {R"({"ButtonMap": [{"KeyName": "Fire", "PrimaryKey": )", ":1:50:"},
        {R"({"ButtonMap": 3})", "/ButtonMap"},
    };
    for (const Case& c : cases) {
        auto tw = TinyWorld();
        fps::Preferences::Current().SetString("vanta.input.bindings.0", c.stored);
        kx_Input::Initialize();
        const auto errors = tw->log().Texts(fps::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.stored;
        EXPECT_NE(errors[0].find("vanta.input.bindings.0"), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.where), std::string::npos) << errors[0];
        EXPECT_EQ(fps::Preferences::Current().GetString("vanta.input.bindings.0"), c.stored)
            << "left for the player to rebind";
        Press(KeyCode::Mouse0);
        tw->world().Step();
        EXPECT_TRUE(kx_GameInput::Fire(GameInputType::Down)) << "the default bindings answer";
    }
}

TEST_F(InputDataTest, MissingOrBrokenInputManager) {
    struct Case {
        const char* what;
        const char* manager;
        const char* where;
    } cases[] = {
        {"missing", nullptr, "InputManager"},
        {"not JSON", "{\"type\": \"kx_InputData\", \"fields\": {", "InputManager"},
        {"bad field", R"({"type": "kx_InputData", "fields": {"runWithButton": "yes"}})",
         "/fields/runWithButton"},
        {"missing mapping", R"({"type": "kx_InputData", "fields": {"Mapped": "input/Nope"}})",
         "/fields/Mapped"},
    };
    for (const Case& c : cases) {
        auto tw = fps::test::TestWorld::WithTempContent();
        if (c.manager) tw->WriteContent("resources/InputManager.json", c.manager);
        kx_Input::Initialize();
        Press(KeyCode::Mouse0);
        Press(KeyCode::W);
        tw->world().Step();
        EXPECT_FALSE(kx_GameInput::Fire(GameInputType::Down)) << c.what;
        EXPECT_FALSE(kx_Input::isButton("Fire")) << c.what;
        EXPECT_EQ(kx_GameInput::Vertical(), 0) << c.what;
        EXPECT_EQ(kx_GameInput::Horizontal(), 0) << c.what;
        EXPECT_FALSE(kx_GameInput::Run(GameInputType::Hold)) << c.what;
        // Read after the queries above, so the single error also shows that they add none of their
        // own.
        const auto errors = tw->log().Texts(fps::LogLevel::Error);
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_NE(errors[0].find(c.where), std::string::npos) << c.what << ": " << errors[0];
    }
}

}  // namespace
