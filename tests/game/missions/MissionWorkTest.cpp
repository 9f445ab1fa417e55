// A mission of many stages costs in proportion to its stages: its start, its
// HUD rows and every physics step, counted by the missions' work tally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionValue.h"
#include "game/missions/MissionWork.h"
#include "game/missions/ui/MissionViewItem.h"
#include "game/missions/ui/MissionWindow.h"
#include "game/missions/ui/SubmissionViewItem.h"
#include "tests/game/missions/MissionTestSupport.h"

namespace missions_test {
namespace {

struct LongRun {
    MissionWork start;  // loading the level and starting the mission
    MissionWork play;   // every physics step until the mission is won
    int steps = 0;
    int rows = 0;
    bool won = false;
};

// Stage i of mission "m/Long<stages>" is won by destroying the marker of key "k<i>",
// so every stage has its own condition and its own marker, as a long level
// would.
class MissionWorkTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        WriteHudTemplates();
    }
    LongRun Play(int stages) {
        std::string list, markers;
        for (int i = 0; i < stages; ++i) {
            const std::string key = "k" + std::to_string(i);
            Write("assets/c/" + key + ".json",
                  R"({"type": "DestroyMissionCondition", "fields": {"_targetsKeys": [")" + key +
                      R"("]}})");
            list += std::string(i ? "," : "") + R"({"_title": "S)" + std::to_string(i) +
                    R"(", "_conditions": ["c/)" + key + R"("]})";
            markers += R"({"name": "M)" + std::to_string(i) +
                       R"(", "components": [{"type": "MissionKey", "fields": {"_key": ")" + key +
                       R"("}}]},)";
        }
        // Assets stay loaded, so each length is a mission of its own.
        const std::string asset = "m/Long" + std::to_string(stages);
        Write("assets/" + asset + ".json",
              R"({"type": "Mission", "fields": {"_stages": [)" + list + "]}}");
        LongRun run;
        MissionWork::Reset();
        const std::string manager =
            R"({"name": "Missions", "components": [{"type": "MissionManager",
            "fields": {"_startMission": ")" +
            asset + R"(", "_missionView": "window"}}]})";
        EXPECT_TRUE(
            LoadScene("Level", R"({"objects": [)" + HudObjects() + "," + markers + manager + "]}"))
            << ::testing::PrintToString(log().Texts());
        MissionManager* missions = world().FindObjectOfType<MissionManager>();
        world().Step();
        run.start = MissionWork::Tally();
        if (!missions || missions->ActiveMissions().size() != 1) return run;
        MissionValue* mission = missions->ActiveMissions()[0];
        auto* window = world().FindObjectOfType<MissionWindow>();
        MissionViewItem* item = window ? window->RowOf(*mission) : nullptr;
        run.rows = item ? static_cast<int>(item->Rows().size()) : 0;

        for (int i = 0; i < stages; ++i)
            world().Destroy(*world().Find("M" + std::to_string(i)));
        MissionWork::Reset();
        while (!missions->AllMissionsWon() && run.steps < 2 * stages + 10) {
            StepPhysics(1);
            ++run.steps;
        }
        run.play = MissionWork::Tally();
        run.won = missions->AllMissionsWon();
        return run;
    }
};

TEST_F(MissionWorkTest, TwiceTheStagesIsAboutTwiceTheWork) {
    constexpr int kStages = 150;
    const LongRun small = Play(kStages);
    const LongRun large = Play(2 * kStages);
    for (const LongRun* r : {&small, &large}) {
        ASSERT_TRUE(r->won);
        EXPECT_EQ(r->rows, r == &small ? kStages : 2 * kStages);
    }
    // Linear work a·n + b at most doubles when n doubles; a square would
    // come near four times. The margin allows for the fixed parts.
    struct Tally {
        const char* what;
        std::uint64_t small, large;
    } tallies[] = {
        {"markers matched at the start", small.start.markersMatched, large.start.markersMatched},
        {"rows visited at the start", small.start.rowsVisited, large.start.rowsVisited},
        {"rows visited while playing", small.play.rowsVisited, large.play.rowsVisited},
        {"conditions evaluated while playing", small.play.conditionsEvaluated,
         large.play.conditionsEvaluated},
    };
    for (const Tally& t : tallies) {
        EXPECT_GT(t.small, 0u) << t.what;
        EXPECT_LE(t.large, 2 * t.small + t.small / 10)
            << t.what << ": " << t.small << " then " << t.large;
    }
}

// Each physics step asks only the current stage's condition: one stage
// completes per step, and the stages after it are not looked at.
TEST_F(MissionWorkTest, AStepEvaluatesOnlyTheCurrentStage) {
    const LongRun r = Play(120);
    ASSERT_TRUE(r.won);
    EXPECT_GE(r.steps, 120) << "one stage per step";
    EXPECT_LE(r.play.conditionsEvaluated, static_cast<std::uint64_t>(r.steps));
    EXPECT_EQ(r.start.conditionsEvaluated, 0u) << "starting evaluates nothing";
}

}  // namespace
}  // namespace missions_test
