#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/platform/Screen.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/core/StoredKeys.h"
#include "game/localization/I18n.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionActivator.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionValue.h"
#include "game/missions/ui/MissionViewItem.h"
#include "game/missions/ui/MissionWindow.h"
#include "game/missions/ui/SubmissionViewItem.h"
#include "game/missions/ui/TargetPointer.h"
#include "tests/game/missions/MissionTestSupport.h"
#include "tests/harness/TestWorld.h"

namespace missions_test {
namespace {

using fps::Vector3;
using Strings = std::vector<std::string>;

// The level fixture next to this test (missions/level): a player with a
// camera, three waypoints, two radio masts, a truck, a bunker with two
// activators and an ambush activator, the mission HUD and the manager, which
// starts "Patrol" (walk the route, then bring down the masts; followed by
// "Extract").
class LevelScenarioTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTypes();
        fps::RegisterPhysicsTypes();
        I18n::Reset();
        fps::Preferences::Current().DeleteKey(PrefsKeys::ForcedLocale);
        fps::Screen::SetSize(800, 600);
        root = fps::test::FixturePath(FPS_TEST_SOURCE_DIR, "missions/level");
        fps::WorldOptions options;
        options.contentRoot = root;
        world = std::make_unique<fps::World>(options);
        ASSERT_TRUE(world->LoadSceneFile(root + "/scenes/Level.json", "Level"));
        ASSERT_TRUE(log.Texts(fps::LogLevel::Error).empty()) << log.Texts().front();
        manager = world->FindObjectOfType<MissionManager>();
        window = world->FindObjectOfType<MissionWindow>();
        pointer = world->FindObjectOfType<TargetPointer>();
        ASSERT_TRUE(manager && window && pointer);
    }
    void TearDown() override {
        world.reset();
        I18n::Reset();
        fps::Screen::SetSize(1920, 1080);
    }

    fps::SceneObject& Obj(const char* name) {
        fps::SceneObject* o = world->Find(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    fps::Transform* At(const char* name) { return &Obj(name).GetTransform(); }
    void Move(const char* name, Vector3 p) { Obj(name).GetTransform().SetPosition(p); }
    void MovePlayerTo(const char* marker) { Move("Player", At(marker)->Position()); }
    void StepPhysics(int n) {
        auto target = world->Clock().PhysicsStepCount() + static_cast<std::uint64_t>(n);
        while (world->Clock().PhysicsStepCount() < target)
            world->Step();
    }
    Strings Missions() const {
        Strings names;
        for (MissionValue* r : manager->ActiveMissions())
            names.push_back(r->Origin()->name());
        return names;
    }
    MissionValue* Running(const std::string& name) const {
        for (MissionValue* r : manager->ActiveMissions())
            if (r->Origin()->name() == name) return r;
        return nullptr;
    }
    // "<title>: <stage row title> [done]/[open], ..." for a mission's HUD row.
    std::string Row(const std::string& mission) {
        MissionValue* r = Running(mission);
        MissionViewItem* item = r ? window->RowOf(*r) : nullptr;
        if (!item) return "(no row)";
        std::string s = item->TitleText()->GetText() + ":";
        for (SubmissionViewItem* stage : item->Rows()) {
            bool done = stage->CompliteMarker()->Owner().ActiveSelf();
            bool open = stage->NotCompliteMarker()->Owner().ActiveSelf();
            s += " " + stage->TitleText()->GetText() + (done ? " [done]" : "") +
                 (open ? " [open]" : "");
        }
        return s;
    }
    bool PointerShown() { return Obj("Hud").GetTransform().Find("Pointer")->Owner().ActiveSelf(); }
    int LineIndex(const std::string& text) {
        auto lines = log.Texts(fps::LogLevel::Info);
        auto it = std::find(lines.begin(), lines.end(), text);
        return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
    }

    fps::LogCapture log;
    std::string root;
    std::unique_ptr<fps::World> world;
    MissionManager* manager = nullptr;
    MissionWindow* window = nullptr;
    TargetPointer* pointer = nullptr;
};

TEST_F(LevelScenarioTest, PatrolThenChainedExtraction) {
    // Before the first frame nothing runs; the manager starts Patrol on it.
    EXPECT_TRUE(Missions().empty());
    world->Step();
    EXPECT_EQ(Missions(), (Strings{"Patrol"}));
    EXPECT_EQ(Row("Patrol"),
              "Patrol the valley: Walk the route [open] Bring down the radio masts [open]");
    EXPECT_EQ(pointer->Target(), At("WP1"));
    EXPECT_TRUE(PointerShown());

    // The pointer is drawn straight ahead, over the first waypoint.
    auto* pointerRect = At("Hud")->Find("Pointer")->Owner().GetComponent<fps::RectTransform>();
    auto* pointerImage = pointerRect->GetComponent<fps::Image>();
    world->Step();
    EXPECT_EQ(pointerImage->GetSprite()->Name(), "OnScreen");
    EXPECT_NEAR(pointerRect->Position().x, 400, 0.01f);
    EXPECT_LT(pointerRect->Position().y, 300);  // the waypoint is below eye height

    // Waypoints go in key order: standing on the second one first counts for nothing.
    MovePlayerTo("WP2");
    StepPhysics(3);
    EXPECT_EQ(pointer->Target(), At("WP1"));
    MovePlayerTo("WP1");
    StepPhysics(1);
    EXPECT_EQ(pointer->Target(), At("WP2"));
    MovePlayerTo("WP2");
    StepPhysics(1);
    EXPECT_EQ(pointer->Target(), At("WP3"));
    EXPECT_EQ(LineIndex("Waypoints - StageComplite"), -1);

    // 1.9 m from the last waypoint is within 2 m: the first stage completes.
    Move("Player", At("WP3")->Position() + Vector3{1.9f, 0, 0});
    StepPhysics(1);
    EXPECT_NE(LineIndex("Waypoints - StageComplite"), -1);
    EXPECT_EQ(Row("Patrol"),
              "Patrol the valley: Walk the route [done] Bring down the radio masts [open]");
    // Now the masts, in the level's order.
    EXPECT_EQ(pointer->Target(), At("MastNorth"));
    world->Step();
    EXPECT_EQ(pointerImage->GetSprite()->Name(), "OnScreen");

    world->Destroy(Obj("MastNorth"));
    StepPhysics(1);
    EXPECT_EQ(pointer->Target(), At("MastSouth"));
    EXPECT_EQ(Missions(), (Strings{"Patrol"}));
    world->Step();
    // Behind the player and higher than the eyes: held at the top edge with
    // the other icon.
    EXPECT_EQ(pointerImage->GetSprite()->Name(), "OffScreen");
    EXPECT_EQ(pointerRect->Position().y, 600 - 20);

    world->Destroy(Obj("MastSouth"));
    StepPhysics(1);
    int win = LineIndex("Patrol - Win");
    ASSERT_NE(win, -1);
    EXPECT_LT(LineIndex("Waypoints - StageComplite"), win);
    EXPECT_EQ(LineIndex("Masts - StageComplite"), -1);  // the last stage is told by the win
    EXPECT_EQ(Missions(), (Strings{"Extract"}));
    EXPECT_EQ(window->RowCount(), 1);
    EXPECT_EQ(Row("Extract"), "Get out: Reach the truck [open]");
    EXPECT_EQ(pointer->Target(), At("Truck"));
    EXPECT_TRUE(PointerShown());

    MovePlayerTo("Truck");
    StepPhysics(1);
    EXPECT_NE(LineIndex("Extract - Win"), -1);
    EXPECT_TRUE(Missions().empty());
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(PointerShown());
    world->Step();
    // The rows are gone from the HUD's bar as well.
    EXPECT_EQ(At("Hud")->Find("Bar")->ChildCount(), 0);
    EXPECT_TRUE(log.Texts(fps::LogLevel::Error).empty());
}

TEST_F(LevelScenarioTest, ActivatorsStartTheirMissionOnceAndOnlyForThePlayer) {
    world->Step();
    auto* door = Obj("BunkerDoor").GetComponent<MissionActivator>();
    auto* window2 = Obj("BunkerWindow").GetComponent<MissionActivator>();
    auto* ambush = Obj("Ambush").GetComponent<MissionActivator>();

    // An enemy walking into a volume starts nothing.
    Move("Enemy", At("Ambush")->Position());
    StepPhysics(2);
    EXPECT_EQ(Missions(), (Strings{"Patrol"}));
    EXPECT_FALSE(ambush->WasActive());

    // The player at the door: Bunker starts and the door's start list opens the gate.
    fps::Ref<fps::SceneObject> gate(&Obj("Gate"));
    MovePlayerTo("BunkerDoor");
    StepPhysics(1);
    EXPECT_EQ(Missions(), (Strings{"Patrol", "Bunker"}));
    EXPECT_TRUE(door->WasActive());
    EXPECT_FALSE(gate);
    // Untranslated titles show their keys.
    EXPECT_EQ(Row("Bunker"), "Bunker.Name: Bunker.Clear.Name [open]");
    EXPECT_EQ(pointer->Target(), At("Guard"));

    // The second activator of the running mission starts nothing, yet is spent.
    MovePlayerTo("BunkerWindow");
    StepPhysics(1);
    EXPECT_EQ(Missions(), (Strings{"Patrol", "Bunker"}));
    EXPECT_TRUE(window2->WasActive());

    // Leaving and entering the door again: it fired once and stays quiet.
    world->Destroy(Obj("Guard"));
    StepPhysics(1);
    EXPECT_NE(LineIndex("Bunker - Win"), -1);
    EXPECT_EQ(Missions(), (Strings{"Patrol"}));
    Move("Player", {0, 0, 0});
    StepPhysics(1);
    MovePlayerTo("BunkerDoor");
    StepPhysics(1);
    EXPECT_EQ(Missions(), (Strings{"Patrol"}));

    // The ambush volume still answers the player, as the enemy never set it off.
    MovePlayerTo("Ambush");
    StepPhysics(1);
    EXPECT_TRUE(ambush->WasActive());
    // Bunker won once already; started again its conditions bind anew (no guard left).
    EXPECT_EQ(Missions(), (Strings{"Patrol", "Bunker"}));
    StepPhysics(1);
    EXPECT_EQ(Missions(), (Strings{"Patrol"}));
    EXPECT_EQ(log.Count("Bunker - Win"), 2);
}

}  // namespace
}  // namespace missions_test
