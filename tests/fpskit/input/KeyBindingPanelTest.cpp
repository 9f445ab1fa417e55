// The controls screen: rebinding an action by pressing a key, Escape, marked
// clashes, and applying to (or reverting from) the stored key map.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/CoreTypes.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInput.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/FpskitTypes.h"
#include "fpskit/input/kx_InputData.h"
#include "fpskit/input/kx_KeyBindingPanel.h"
#include "fpskit/input/kx_KeyBindingRow.h"
#include "tests/harness/TestWorld.h"

namespace {

using fps::KeyCode;

// Runs the controls screen as a player would: a row starts a rebind, the next key pressed becomes
// the action's primary key in the working key map, and labels, clash colours and the note follow.
// Apply writes that map to the preferences, while Revert and Close go back to the stored one.
// Screen builds the panel and its rows over kx_InputData, which loads its map from the
// preferences, so the fixture clears the stored key around every test. StartRebind() has to come
// before the press, and a Step has to pass for the key to be seen.
constexpr const char* kStoreKey = "vanta.input.bindings.0";

void ClearStored() {
    fps::Preferences::Current().DeleteKey(kStoreKey);
}

// A panel with rows for Forward, Jump and Fire over the shipped key map.
struct Screen {
    // Owns the objects that the raw pointers below refer to, so they are good only as long as this
    // Screen lives.
    fps::test::TestWorld tw;
    kx_KeyBindingPanel* panel = nullptr;
    fps::SceneObject* note = nullptr;
    std::vector<kx_KeyBindingRow*> rows;

    Screen() {
        fps::World& w = tw.world();
        fps::SceneObject& root = w.CreateObject("Controls");
        // Kept inactive until Open(), so that the rows have their texts and the panel its note
        // before the screen is shown.
        root.SetActive(false);
        note = &w.CreateObject("Note", &root.GetTransform());
        note->SetActive(false);
        for (const char* name : {"Forward", "Jump", "Fire"}) {
            fps::SceneObject& o = w.CreateObject(std::string("Row") + name, &root.GetTransform());
            auto* row = o.AddComponent<kx_KeyBindingRow>();
            row->KeyName = name;
            row->background = o.AddComponent<fps::Image>();
            fps::SceneObject& n = w.CreateObject("Name", &o.GetTransform());
            row->nameText = n.AddComponent<fps::Text>();
            fps::SceneObject& k = w.CreateObject("Key", &o.GetTransform());
            row->keyText = k.AddComponent<fps::Text>();
            fps::SceneObject& s = w.CreateObject("Second", &o.GetTransform());
            row->alternativeText = s.AddComponent<fps::Text>();
            rows.push_back(row);
        }
        panel = root.AddComponent<kx_KeyBindingPanel>();
        panel->conflictNote = note;
        // Comes before Open(), so that the rows show the map loaded here.
        kx_InputData::Instance()->Initialize();
        panel->Open();
        w.Step();
    }
    kx_KeyBindingRow& row(const char* name) {
        for (kx_KeyBindingRow* r : rows)
            if (r->KeyName == name) return *r;
        // An unknown name gets the first row, Forward, so pass one of the three names built above.
        return *rows.front();
    }
    std::string keyLabel(const char* name) { return row(name).keyText->GetText(); }
    std::string secondLabel(const char* name) { return row(name).alternativeText->GetText(); }
    fps::Color nameColor(const char* name) { return row(name).nameText->GetColor(); }
    ButtonData& binding(const char* name) {
        return *kx_InputData::Instance()->FindBindingQuietly(name);
    }
    // Takes two frames, down and then up, so the same key counts as a new press the next time.
    void press(KeyCode k) {
        tw.world().System<fps::Input>().Scripted().PressKey(k);
        tw.world().Step();
        tw.world().System<fps::Input>().Scripted().ReleaseKey(k);
        tw.world().Step();
    }
    void rebind(const char* name, KeyCode k) {
        row(name).StartRebind();
        press(k);
    }
};

class KeyBindingPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fps::RegisterCoreTypes();
        fps::RegisterUiTypes();
        RegisterFpskitTypes();
    }
    void SetUp() override { ClearStored(); }
    void TearDown() override { ClearStored(); }
};

TEST_F(KeyBindingPanelTest, RowsShowTheKeysAsKeyCaps) {
    Screen s;
    EXPECT_EQ(s.keyLabel("Forward"), "W");
    EXPECT_EQ(s.secondLabel("Forward"), "Up");
    // Labels are key caps, not the stored names: "Space" rather than "space", and an empty text
    // where there is no second key.
    EXPECT_EQ(s.keyLabel("Jump"), "Space");
    EXPECT_EQ(s.secondLabel("Jump"), "");
    EXPECT_EQ(s.keyLabel("Fire"), "Left mouse");
    EXPECT_FALSE(s.note->ActiveSelf());
}

TEST_F(KeyBindingPanelTest, ThePressedKeyBecomesTheActionsKey) {
    Screen s;
    s.row("Jump").StartRebind();
    EXPECT_TRUE(s.panel->Pending());
    EXPECT_EQ(s.keyLabel("Jump"), "Press a key");
    EXPECT_EQ(s.nameColor("Jump"), s.panel->pendingColor);
    s.tw.world().Step();
    EXPECT_TRUE(s.panel->Pending()) << "no key yet";
    s.press(KeyCode::Z);
    EXPECT_FALSE(s.panel->Pending());
    EXPECT_EQ(s.binding("Jump").PrimaryKey, KeyCode::Z);
    EXPECT_EQ(s.keyLabel("Jump"), "Z");
    EXPECT_TRUE(s.panel->HasUnappliedChanges());

    // The game's query answers on the new key at once.
    fps::ScriptedInput& keys = s.tw.world().System<fps::Input>().Scripted();
    keys.PressKey(KeyCode::Z);
    s.tw.world().Step();
    EXPECT_TRUE(kx_InputData::Instance()->GetButtonDown("Jump"));
    keys.ReleaseKey(KeyCode::Z);
    // Z is let go in the same frame, so only the old key could answer, and it no longer does.
    keys.PressKey(KeyCode::Space);
    s.tw.world().Step();
    EXPECT_FALSE(kx_InputData::Instance()->GetButtonDown("Jump"));
}

TEST_F(KeyBindingPanelTest, EscapeCancelsAPendingRebind) {
    Screen s;
    s.rebind("Jump", KeyCode::Escape);
    EXPECT_FALSE(s.panel->Pending());
    EXPECT_EQ(s.binding("Jump").PrimaryKey, KeyCode::Space);
    EXPECT_EQ(s.keyLabel("Jump"), "Space");
    EXPECT_FALSE(s.panel->HasUnappliedChanges());
    // A later key goes nowhere.
    s.press(KeyCode::Z);
    EXPECT_EQ(s.binding("Jump").PrimaryKey, KeyCode::Space);
}

// Which rows are marked when Jump moves to a key.
TEST_F(KeyBindingPanelTest, ActionsSharingAKeyAreBothMarked) {
    // A clash counts when either key of another action matches, which is why Forward is marked for
    // UpArrow. Crouch has no row to mark, yet its key C still marks Jump, so the check reaches
    // past the rows into the key map.
    struct Case {
        KeyCode key;
        std::vector<const char*> marked;
        const char* what;
    } cases[] = {
        {KeyCode::W, {"Forward", "Jump"}, "Forward's key"},
        {KeyCode::UpArrow, {"Forward", "Jump"}, "Forward's second key"},
        {KeyCode::Mouse0, {"Jump", "Fire"}, "Fire's button"},
        {KeyCode::C, {"Jump"}, "Crouch's key, Crouch has no row"},
        {KeyCode::Z, {}, "a free key"},
    };
    for (const Case& c : cases) {
        Screen s;
        s.rebind("Jump", c.key);
        // A taken key is still accepted; the clash is shown, not refused.
        ASSERT_EQ(s.binding("Jump").PrimaryKey, c.key) << c.what;
        for (const char* name : {"Forward", "Jump", "Fire"}) {
            const bool marked = std::find_if(c.marked.begin(), c.marked.end(), [&](const char* m) {
                                    return std::string(m) == name;
                                }) != c.marked.end();
            EXPECT_EQ(s.panel->InConflict(name), marked) << c.what << ": " << name;
            EXPECT_EQ(s.nameColor(name), marked ? s.panel->conflictColor : s.panel->normalColor)
                << c.what << ": " << name;
            EXPECT_EQ(s.row(name).background->GetColor(),
                      marked ? s.panel->conflictRowColor : s.panel->rowColor)
                << c.what << ": " << name;
        }
        EXPECT_EQ(s.note->ActiveSelf(), !c.marked.empty()) << c.what;
        // Moving it back clears the marks.
        s.rebind("Jump", KeyCode::Space);
        EXPECT_FALSE(s.panel->AnyConflict()) << c.what;
        EXPECT_FALSE(s.note->ActiveSelf()) << c.what;
    }
}

TEST_F(KeyBindingPanelTest, TheSecondKeyGoesWhenItBecomesThePrimary) {
    Screen s;
    // Forward starts as W with Up second. Once Up is the primary key the second slot is emptied,
    // so the action does not hold one key twice or clash with itself.
    s.rebind("Forward", KeyCode::UpArrow);
    EXPECT_EQ(s.binding("Forward").PrimaryKey, KeyCode::UpArrow);
    EXPECT_EQ(s.binding("Forward").AlternativeKey, KeyCode::None);
    EXPECT_EQ(s.secondLabel("Forward"), "");
    EXPECT_FALSE(s.panel->InConflict("Forward"));
}

TEST_F(KeyBindingPanelTest, ApplyStoresTheKeyMapAndANewWorldReadsIt) {
    {
        // The inner scope ends the first world before the next one starts, as closing and
        // restarting the game would.
        Screen s;
        s.rebind("Jump", KeyCode::Z);
        EXPECT_FALSE(fps::Preferences::Current().HasKey(kStoreKey)) << "stored before Apply";
        s.panel->Apply();
        EXPECT_FALSE(s.panel->HasUnappliedChanges());
        ASSERT_TRUE(fps::Preferences::Current().HasKey(kStoreKey));
    }
    fps::test::TestWorld restarted;
    // No Initialize() call here: the new world's instance has read the stored map by itself.
    kx_InputData* data = kx_InputData::Instance();
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->FindBindingQuietly("Jump"), nullptr);
    EXPECT_EQ(data->FindBindingQuietly("Jump")->PrimaryKey, KeyCode::Z);
    EXPECT_EQ(data->FindBindingQuietly("Forward")->PrimaryKey, KeyCode::W);
}

// Revert and closing without applying both go back to the stored map.
TEST_F(KeyBindingPanelTest, UnappliedChangesAreDroppedByRevertAndClose) {
    for (const bool close : {false, true}) {
        // The first round's Apply() leaves a map behind that the second would otherwise start
        // with.
        ClearStored();
        Screen s;
        // f is applied and G is not, so going back must give f. Mouse0, the shipped key, would
        // show that the defaults were loaded instead of the stored map.
        s.rebind("Fire", fps::KeyCodeFromName("f"));
        s.panel->Apply();
        s.rebind("Fire", KeyCode::G);
        ASSERT_EQ(s.binding("Fire").PrimaryKey, KeyCode::G);
        if (close)
            s.panel->Close();
        else
            s.panel->Revert();
        EXPECT_EQ(s.binding("Fire").PrimaryKey, fps::KeyCodeFromName("f"))
            << (close ? "close" : "revert");
        // Close also hides the screen while Revert leaves it open, and so the label is checked
        // only for Revert.
        EXPECT_EQ(s.panel->Owner().ActiveSelf(), !close);
        if (!close) {
            EXPECT_EQ(s.keyLabel("Fire"), "F");
        }
    }
}

TEST_F(KeyBindingPanelTest, TheFirstKeyDownIsTheLowestCodeOfThisFrame) {
    fps::test::TestWorld tw;
    fps::Input& input = tw.world().System<fps::Input>();
    EXPECT_EQ(input.FirstKeyDown(), KeyCode::None);
    // LeftShift goes down first, yet Z is answered because its code is lower; the order of presses
    // plays no part.
    input.Scripted().PressKey(KeyCode::LeftShift);
    input.Scripted().PressKey(KeyCode::Z);
    tw.world().Step();
    EXPECT_EQ(input.FirstKeyDown(), KeyCode::Z);
    tw.world().Step();
    EXPECT_EQ(input.FirstKeyDown(), KeyCode::None) << "held keys are not pressed again";
    // Mouse buttons count as keys here, and LeftShift and Z, still held, do not get in the way.
    input.Scripted().PressKey(fps::MouseButton(1));
    tw.world().Step();
    EXPECT_EQ(input.FirstKeyDown(), fps::MouseButton(1));
}

}  // namespace
