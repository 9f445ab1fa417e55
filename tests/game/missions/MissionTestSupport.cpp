/*
 * Builds the environment the mission tests run in: a fresh world over temporary content, a fixed
 * screen size, and scene text written to disk before it is loaded. Fixture setup registers the
 * component types first, since scenes and assets name them by string, and creates the world before
 * anything is written through it. Scene helpers then add players, markers and HUD objects to that
 * one world, which teardown destroys.
 */
#include "tests/game/missions/MissionTestSupport.h"

#include <fstream>
#include <sstream>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/UiTypes.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/localization/I18n.h"
#include "game/localization/LocalizationTypes.h"
#include "game/missions/MissionKey.h"
#include "game/missions/MissionTypes.h"

namespace missions_test {

void RegisterTypes() {
    fps::Register<kx_PlayerReferences>();
    fps::RegisterUiTypes();
    fps::RegisterRenderTypes();
    RegisterMissionTypes();
    RegisterLocalizationTypes();
}

// The locale file goes in last because Write needs the world in tw. Its empty object supplies no
// translations.
void MissionTest::SetUp() {
    RegisterTypes();
    I18n::Reset();
    fps::Screen::SetSize(800, 600);
    tw = fps::test::TestWorld::WithTempContent();
    Write("resources/Locales/en.json", "{}");
}

// Screen size and I18n state outlive the fixture, so both are put back for whichever test runs
// next.
void MissionTest::TearDown() {
    tw.reset();
    I18n::Reset();
    fps::Screen::SetSize(1920, 1080);
}

bool MissionTest::LoadScene(const std::string& name, const std::string& text) {
    std::string path = "scenes/" + name + ".json";
    Write(path, text);
    return world().LoadSceneFile(tw->contentRoot() + "/" + path, name);
}

kx_PlayerReferences* MissionTest::MakePlayer(fps::Vector3 position) {
    fps::SceneObject& o = world().CreateObject("Player");
    o.GetTransform().SetPosition(position);
    return o.AddComponent<kx_PlayerReferences>();
}

// The key is set after AddComponent returns, so it is not yet there while the component is being
// added.
MissionKey* MissionTest::MakeMarker(const std::string& name, const std::string& key,
                                    fps::Vector3 position) {
    fps::SceneObject& o = world().CreateObject(name);
    o.GetTransform().SetPosition(position);
    MissionKey* k = o.AddComponent<MissionKey>();
    k->SetKey(key);
    return k;
}

void MissionTest::WriteHudTemplates() {
    for (const char* name : {"MissionRow", "StageRow"}) {
        std::ifstream in(fps::test::FixturePath(FPS_TEST_SOURCE_DIR, "missions/level/templates/") +
                         name + ".json");
        std::stringstream text;
        text << in.rdbuf();
        // A missing fixture file also reads as empty text and fails here. ASSERT leaves only this
        // function, so the caller's SetUp carries on.
        ASSERT_FALSE(text.str().empty()) << name;
        Write(std::string("templates/") + name + ".json", text.str());
    }
}

// The text has no enclosing brackets or trailing comma; callers supply both. Ids such as "window"
// and "bar" link the objects, so renaming one means changing each reference.
std::string MissionTest::HudObjects() {
    return R"(
    {"name": "Eye", "tag": "MainCamera", "components": [{"type": "Camera"}]},
    {"name": "Hud", "id": "hud", "components": [
        {"type": "Canvas"},
        {"type": "MissionWindow", "id": "window", "fields": {"_missionBar": "bar",
            "_itemTemplate": {"template": "MissionRow"}, "_pointer": "pointer"}},
        {"type": "TargetPointer", "id": "pointer", "fields": {"_pointerUI": "pointerRect"}}],
     "children": [
        {"name": "Bar", "id": "bar", "components": [{"type": "RectTransform"},
            {"type": "VerticalLayoutGroup"}]},
        {"name": "Pointer", "id": "pointerRect", "active": false,
         "components": [{"type": "RectTransform"}, {"type": "Image"}]}]},
    {"name": "Texts", "components": [{"type": "Localizator", "fields": {"_uiCanvas": "hud"}}]})";
}

}  // namespace missions_test
