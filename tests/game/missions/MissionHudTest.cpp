#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionValue.h"
#include "game/missions/ui/MissionViewItem.h"
#include "game/missions/ui/MissionWindow.h"
#include "game/missions/ui/SubmissionViewItem.h"
#include "game/missions/ui/TargetPointer.h"
#include "tests/game/missions/MissionTestSupport.h"

namespace missions_test {
namespace {

// Two missions over destroy conditions: "Recon" (stages "Look" with no
// condition, then "Tag" over markers T1, T2) and "Strike" (one stage "Hit"
// over S1), with their titles translated.
class MissionHudTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        WriteHudTemplates();
        // Title keys are built from the mission name and the stage's _title: stage "Look" of Recon
        // is looked up as "Recon.Look.Name". Changing a stage title in the mission asset below
        // means changing its key here too.
        Write("resources/Locales/en.json", R"({"Recon.Name": "Scout the camp",
            "Recon.Look.Name": "Look around", "Recon.Tag.Name": "Tag the trucks"})");
        Write("assets/c/t.json",
              R"({"type": "DestroyMissionCondition", "fields": {"_targetsKeys": ["t"]}})");
        Write("assets/c/s.json",
              R"({"type": "DestroyMissionCondition", "fields": {"_targetsKeys": ["s"]}})");
        Write("assets/m/Recon.json", R"({"type": "Mission", "fields": {"_stages": [
            {"_title": "Look"}, {"_title": "Tag", "_conditions": ["c/t"]}]}})");
        Write("assets/m/Strike.json", R"({"type": "Mission", "fields": {"_stages": [
            {"_title": "Hit", "_conditions": ["c/s"]}]}})");
    }
    // The manager gets no start mission, so nothing runs until a test calls Start(). T1 and T2
    // share the key "t", which makes one condition wait for both; T1 is the first one pointed at.
    void Level() {
        ASSERT_TRUE(LoadScene("Level", R"({"objects": [)" + HudObjects() + R"(,
            {"name": "T1", "position": [0, 0, 5], "components": [{"type": "MissionKey", "fields": {"_key": "t"}}]},
            {"name": "T2", "position": [0, 0, 6], "components": [{"type": "MissionKey", "fields": {"_key": "t"}}]},
            {"name": "S1", "position": [0, 0, 7], "components": [{"type": "MissionKey", "fields": {"_key": "s"}}]},
            {"name": "Missions", "components": [{"type": "MissionManager",
                                                 "fields": {"_missionView": "window"}}]}]})"));
        manager = world().FindObjectOfType<MissionManager>();
        window = world().FindObjectOfType<MissionWindow>();
        pointer = world().FindObjectOfType<TargetPointer>();
        world().Step();
    }
    // Finds a mission by its asset name among the active ones. A won mission has left that list,
    // so null also serves as the check that it is over; dereference the result only while the
    // mission must still be running.
    MissionValue* Running(const char* name) {
        for (MissionValue* r : manager->ActiveMissions())
            if (r->Origin()->name() == name) return r;
        return nullptr;
    }
    // Goes straight to the manager, with no activator and no start or finish list involved.
    void Start(const char* name) { manager->StartMission(Load<Mission>(std::string("m/") + name)); }
    // Reads the active flag of the pointer's object, since hiding is a separate matter from which
    // target is set.
    bool PointerShown() {
        return world().Find("Hud")->GetTransform().Find("Pointer")->Owner().ActiveSelf();
    }
    fps::Transform* At(const char* name) { return &world().Find(name)->GetTransform(); }

    // Found in the scene by Level() and owned by the world; null before that call.
    MissionManager* manager = nullptr;
    MissionWindow* window = nullptr;
    TargetPointer* pointer = nullptr;
};

TEST_F(MissionHudTest, RowShowsLocalisedTitlesAndMarksCompletedStages) {
    Level();
    Start("Recon");
    MissionViewItem* row = window->RowOf(*Running("Recon"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->TitleText()->GetText(), "Scout the camp");
    std::vector<SubmissionViewItem*> stages = row->Rows();
    ASSERT_EQ(stages.size(), 2u);
    EXPECT_EQ(stages[0]->TitleText()->GetText(), "Look around");
    EXPECT_EQ(stages[1]->TitleText()->GetText(), "Tag the trucks");
    // The row is a copy placed under the HUD's bar, its stages under its own bar.
    EXPECT_EQ(row->GetTransform().Parent(), world().Find("Hud")->GetTransform().Find("Bar"));
    EXPECT_EQ(stages[0]->GetTransform().Parent(), row->GetTransform().Find("Stages"));

    // The pair is (open marker shown, done marker shown): (true, false) is an open stage and
    // (false, true) a completed one.
    auto done = [](SubmissionViewItem* s) {
        return std::make_pair(s->NotCompliteMarker()->Owner().ActiveSelf(),
                              s->CompliteMarker()->Owner().ActiveSelf());
    };
    // Starting a mission evaluates nothing, so even a stage without conditions is still open until
    // the next physics step.
    EXPECT_EQ(done(stages[0]), std::make_pair(true, false));
    StepPhysics(1);  // "Look" has no condition: complete at once
    EXPECT_EQ(done(stages[0]), std::make_pair(false, true));
    EXPECT_EQ(done(stages[1]), std::make_pair(true, false));

    // The last stage's completion is the win, which removes the whole row.
    fps::Ref<MissionViewItem> kept(row);
    // The references turn false once their objects are destroyed, whereas the raw pointers in row
    // and stages must not be touched after the win.
    fps::Ref<SubmissionViewItem> lastStage(stages[1]);
    world().Destroy(*world().Find("T1"));
    world().Destroy(*world().Find("T2"));
    StepPhysics(1);
    EXPECT_FALSE(kept);
    EXPECT_FALSE(lastStage);
    EXPECT_EQ(window->RowCount(), 0);
}

TEST_F(MissionHudTest, StageRowMissingAMarkerStaysAsItIs) {
    // Replaces the fixture's stage template with one that has an open marker but no done marker,
    // so it must be written before the level loads.
    Write("templates/StageRow.json", R"({"name": "StageRow", "components": [
        {"type": "SubmissionViewItem", "fields": {"_title": "title", "_notCompliteMarker": "open"}}],
        "children": [{"name": "Title", "id": "title", "components": [{"type": "Text"}]},
                     {"name": "Open", "id": "open", "components": [{"type": "Image"}]}]})");
    Level();
    Start("Recon");
    SubmissionViewItem* look = window->RowOf(*Running("Recon"))->Rows().at(0);
    StepPhysics(1);
    // "Look" completed in that step, yet the open marker stays on: with no done marker to show in
    // its place, the row is left alone.
    EXPECT_TRUE(look->NotCompliteMarker()->Owner().ActiveSelf());
}

TEST_F(MissionHudTest, PointerFollowsTheLatestMissionAndHidesOnAWin) {
    Level();
    Start("Recon");
    StepPhysics(1);  // "Look" done: the pointer moves on to the trucks
    EXPECT_EQ(pointer->Target(), At("T1"));
    Start("Strike");
    // Recon is still running with T1 alive, but the mission started last takes the pointer over.
    EXPECT_EQ(pointer->Target(), At("S1"));

    world().Destroy(*world().Find("S1"));
    StepPhysics(1);
    EXPECT_EQ(Running("Strike"), nullptr);
    EXPECT_FALSE(PointerShown());
    // Recon stays active all this time; further steps without a change of target do not bring the
    // pointer back.
    StepPhysics(3);
    EXPECT_FALSE(PointerShown());

    // Recon changing its target brings the pointer back.
    world().Destroy(*world().Find("T1"));
    world().Step();
    EXPECT_TRUE(PointerShown());
    EXPECT_EQ(pointer->Target(), At("T2"));
}

TEST_F(MissionHudTest, LayoutIsRedoneOverSixFramesAndEndsAsItBegan) {
    Level();
    auto* group = world()
                      .Find("Hud")
                      ->GetTransform()
                      .Find("Bar")
                      ->Owner()
                      .GetComponent<fps::VerticalLayoutGroup>();
    // Taken from the group itself, so the test does not depend on which value the template sets.
    bool initial = group->ChildForceExpandHeight();
    // Strike neither completes a stage nor wins here, so one routine runs.
    Start("Strike");
    std::vector<bool> flags;
    for (int i = 0; i < 7; ++i) {
        world().Step();
        flags.push_back(group->ChildForceExpandHeight() != initial);
    }
    // Entry i tells whether the flag differs from its initial value after frame i. Six flips give
    // true, false three times over; being even in number they end on the initial value, and the
    // seventh frame shows that flipping has stopped.
    EXPECT_EQ(flags, (std::vector<bool>{true, false, true, false, true, false, false}));

    // Two at once (a new row and a completed stage) flip it twice a frame.
    Start("Recon");
    StepPhysics(1);
    // Two flips within one frame cancel out, so the value seen after each frame is the initial
    // one.
    for (int i = 0; i < 7; ++i) {
        world().Step();
        EXPECT_EQ(group->ChildForceExpandHeight(), initial);
    }
}

// The shipped row templates: a mission of more stages than a row was drawn
// for grows its row, so no stage row lies over another, over its own title or
// over the next mission's row, through every frame of the layout's redo.
TEST_F(MissionHudTest, RowsGrowWithTheirStagesAndNeverOverlap) {
    // The rows and the marker pictures they show.
    for (const char* path : {"templates/MissionRow", "templates/StageRow",
                             "assets/sprites/StageOpen", "assets/sprites/StageDone"}) {
        std::ifstream in(std::string(FPS_CONTENT_DIR) + "/" + path + ".json");
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty()) << path;
        Write(std::string(path) + ".json", text.str());
    }
    Write("assets/m/Sweep.json", R"({"type": "Mission", "fields": {"_stages": [
        {"_title": "A", "_conditions": ["c/t"]}, {"_title": "B", "_conditions": ["c/t"]},
        {"_title": "C", "_conditions": ["c/t"]}, {"_title": "D", "_conditions": ["c/t"]}]}})");
    Level();
    // Four stages, two, one: the first row needs more room than the template's.
    Start("Sweep");
    Start("Recon");
    Start("Strike");
    const std::vector<MissionViewItem*> rows = {window->RowOf(*Running("Sweep")),
                                                window->RowOf(*Running("Recon")),
                                                window->RowOf(*Running("Strike"))};
    for (MissionViewItem* row : rows)
        ASSERT_NE(row, nullptr);
    ASSERT_EQ(rows[0]->Rows().size(), 4u);

    auto rect = [](const fps::Component* c) {
        return c->GetComponent<fps::RectTransform>()->WorldRect();
    };
    // Touching edges are fine; a shared area is not.
    auto overlap = [](const fps::UiRect& a, const fps::UiRect& b) {
        constexpr float e = 0.01f;
        return a.x + e < b.XMax() && b.x + e < a.XMax() && a.y + e < b.YMax() && b.y + e < a.YMax();
    };
    auto inside = [](const fps::UiRect& inner, const fps::UiRect& outer) {
        constexpr float e = 0.01f;
        return inner.x + e >= outer.x && inner.XMax() <= outer.XMax() + e &&
               inner.y + e >= outer.y && inner.YMax() <= outer.YMax() + e;
    };
    for (int frame = 0; frame < 7; ++frame) {
        world().Step();
        SCOPED_TRACE(frame);
        std::vector<fps::UiRect> stageRects;
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const fps::UiRect row = rect(rows[i]);
            for (std::size_t j = i + 1; j < rows.size(); ++j)
                EXPECT_FALSE(overlap(row, rect(rows[j]))) << "mission rows " << i << ", " << j;
            const fps::UiRect title = rect(rows[i]->TitleText());
            for (SubmissionViewItem* stage : rows[i]->Rows()) {
                const fps::UiRect r = rect(stage);
                EXPECT_GT(r.height, 0);
                EXPECT_TRUE(inside(r, row)) << "a stage row of mission " << i;
                EXPECT_FALSE(overlap(r, title)) << "a stage row of mission " << i;
                stageRects.push_back(r);
            }
        }
        ASSERT_EQ(stageRects.size(), 7u);
        for (std::size_t i = 0; i < stageRects.size(); ++i)
            for (std::size_t j = i + 1; j < stageRects.size(); ++j)
                EXPECT_FALSE(overlap(stageRects[i], stageRects[j]))
                    << "stage rows " << i << ", " << j;
    }
    // The one-stage row keeps the template's height.
    EXPECT_EQ(rows[2]->GetComponent<fps::RectTransform>()->Height(), 90);
}

}  // namespace
}  // namespace missions_test
