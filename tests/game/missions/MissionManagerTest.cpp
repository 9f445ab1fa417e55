#include <gtest/gtest.h>

#include "engine/core/EventList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionActivator.h"
#include "game/missions/MissionKey.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionValue.h"
#include "game/missions/ui/MissionWindow.h"
#include "tests/game/missions/MissionTestSupport.h"
#include "tests/harness/AllocationCounter.h"

namespace missions_test {
namespace {

using Strings = std::vector<std::string>;

// Missions over destroy conditions, so tests drive them by destroying markers:
//   Alpha: one stage "AlphaOne" (key a), followed by Bravo;
//   Bravo: one stage "BravoOne" (key b);
//   Charlie: stages "CharlieOne" (no condition) and "CharlieTwo" (key c);
//   Empty: no stages at all.
class MissionManagerTest : public MissionTest {
protected:
    void SetUp() override {
        MissionTest::SetUp();
        WriteHudTemplates();
        for (const char* k : {"a", "b", "c"})
            Write(std::string("assets/c/") + k + ".json",
                  std::string(
                      R"({"type": "DestroyMissionCondition", "fields": {"_targetsKeys": [")") +
                      k + R"("]}})");
        Write("assets/m/Alpha.json", R"({"type": "Mission", "fields": {"_stages": [
            {"_title": "AlphaOne", "_conditions": ["c/a"]}], "_nextMission": "m/Bravo"}})");
        Write("assets/m/Bravo.json", R"({"type": "Mission", "fields": {"_stages": [
            {"_title": "BravoOne", "_conditions": ["c/b"]}]}})");
        Write("assets/m/Charlie.json", R"({"type": "Mission", "fields": {"_stages": [
            {"_title": "CharlieOne"}, {"_title": "CharlieTwo", "_conditions": ["c/c"]}]}})");
        Write("assets/m/Empty.json", R"({"type": "Mission", "fields": {"_stages": []}})");
    }
    // A level with markers A1, A2 (a), B1 (b), C1 (c), two activators for
    // Alpha, and a manager with the given start mission (or none).
    void Level(const std::string& startMission = "") {
        std::string start = startMission.empty() ? "null" : "\"" + startMission + "\"";
        ASSERT_TRUE(LoadScene("Level", R"({"objects": [)" + HudObjects() + R"(,
            {"name": "A1", "components": [{"type": "MissionKey", "fields": {"_key": "a"}}]},
            {"name": "A2", "components": [{"type": "MissionKey", "fields": {"_key": "a"}}]},
            {"name": "B1", "components": [{"type": "MissionKey", "fields": {"_key": "b"}}]},
            {"name": "C1", "components": [{"type": "MissionKey", "fields": {"_key": "c"}}]},
            {"name": "First", "components": [{"type": "MissionActivator",
                                             "fields": {"_mission": "m/Alpha"}}]},
            {"name": "Second", "active": false, "components": [{"type": "MissionActivator",
                                             "fields": {"_mission": "m/Alpha"}}]},
            {"name": "Missions", "components": [{"type": "MissionManager", "fields": {
                "_startMission": )" + start +
                                           R"(, "_missionView": "window"}}]}]})"));
        manager = world().FindObjectOfType<MissionManager>();
        window = world().FindObjectOfType<MissionWindow>();
        std::vector<MissionActivator*> activators;
        world().FindObjectsOfType(activators, true);  // the second one is inactive
        ASSERT_EQ(activators.size(), 2u);
        first = activators[0];
        second = activators[1];
        world().Step();
    }
    Strings Missions() const {
        Strings names;
        for (MissionValue* r : manager->ActiveMissions())
            names.push_back(r->Origin()->name());
        return names;
    }
    void Kill(const char* name) {
        world().Destroy(*world().Find(name));
        world().Step();
    }
    // The manager's own lines, in order.
    Strings MissionLines() const {
        Strings out;
        for (const std::string& line : tw->log().Texts(fps::LogLevel::Info))
            if (line.ends_with(" - Win") || line.ends_with(" - StageComplite")) out.push_back(line);
        return out;
    }
    Mission* M(const char* name) { return Load<Mission>(std::string("m/") + name); }

    MissionManager* manager = nullptr;
    MissionWindow* window = nullptr;
    MissionActivator* first = nullptr;
    MissionActivator* second = nullptr;
};

TEST_F(MissionManagerTest, StartsTheFirstMissionBeforeTheFirstFrame) {
    Level("m/Charlie");
    EXPECT_EQ(Missions(), (Strings{"Charlie"}));
    EXPECT_EQ(window->RowCount(), 1);
}

TEST_F(MissionManagerTest, MissionWithoutStagesIsRefusedWithAnError) {
    Level();
    fps::EventList onStart;
    int started = 0;
    onStart.AddListener([&] { ++started; });
    manager->StartMission(M("Empty"), MissionCallback(onStart), {});
    auto errors = log().Texts(fps::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Empty'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("m/Empty"), std::string::npos) << errors[0];
    EXPECT_EQ(started, 0);
    EXPECT_TRUE(Missions().empty());
    EXPECT_EQ(window->RowCount(), 0);
    StepPhysics(2);  // nothing to evaluate, nothing breaks
}

TEST_F(MissionManagerTest, UnknownFieldInAMissionAssetIsOneErrorWithFileAndPlace) {
    Write("assets/m/Typo.json", R"({"type": "Mission", "fields": {"_stages": [
        {"_title": "One", "_condition": ["c/a"]}]}})");
    EXPECT_EQ(Load<Mission>("m/Typo"), nullptr);
    EXPECT_EQ(Load<Mission>("m/Typo"), nullptr);  // reported once per run
    auto errors = log().Texts(fps::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("m/Typo.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("/fields/_stages/0/_condition"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("unknown field"), std::string::npos) << errors[0];

    // A level that names it fails to load, saying why.
    log().Clear();
    EXPECT_FALSE(LoadScene("Bad", R"({"objects": [{"name": "Missions", "components": [
        {"type": "MissionManager", "fields": {"_startMission": "m/Typo"}}]}]})"));
    errors = log().Texts(fps::LogLevel::Error);
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors.back().find("Bad.json"), std::string::npos) << errors.back();
    EXPECT_NE(errors.back().find("m/Typo"), std::string::npos) << errors.back();
}

TEST_F(MissionManagerTest, ARunningMissionIsNotStartedTwice) {
    Level();
    int firstStarts = 0, secondStarts = 0;
    first->OnStart.AddListener([&] { ++firstStarts; });
    second->OnStart.AddListener([&] { ++secondStarts; });
    first->ActiveMission();
    second->ActiveMission();
    EXPECT_EQ(Missions(), (Strings{"Alpha"}));
    EXPECT_EQ(firstStarts, 1);
    EXPECT_EQ(secondStarts, 0);
    EXPECT_TRUE(second->WasActive());
    EXPECT_EQ(window->RowCount(), 1);
}

TEST_F(MissionManagerTest, WinChainsTheFollowUpBeforeFinishing) {
    Level();
    Strings runningAtFinish;
    int rowsAtFinish = -1;
    first->OnFinish.AddListener([&] {
        runningAtFinish = Missions();
        rowsAtFinish = window->RowCount();
    });
    first->ActiveMission();
    Kill("A1");
    StepPhysics(2);
    EXPECT_EQ(Missions(), (Strings{"Alpha"}));
    Kill("A2");
    StepPhysics(1);
    EXPECT_TRUE(log().Contains("Alpha - Win"));
    // Bravo was already running (with its row) when Alpha's finish list ran.
    EXPECT_EQ(runningAtFinish, (Strings{"Alpha", "Bravo"}));
    EXPECT_EQ(rowsAtFinish, 2);
    EXPECT_EQ(Missions(), (Strings{"Bravo"}));
    EXPECT_EQ(window->RowCount(), 1);
    ASSERT_NE(window->RowOf(*manager->ActiveMissions()[0]), nullptr);
}

TEST_F(MissionManagerTest, MarkersGoneBeforeTheStartAreLeftOut) {
    Level();  // the markers were collected before the first frame
    Kill("A1");
    first->ActiveMission();
    std::vector<MissionKey*> bound = manager->GetMissionParameters(M("Alpha"));
    ASSERT_EQ(bound.size(), 1u);
    EXPECT_EQ(bound[0]->Owner().Name(), "A2");
    Kill("A2");
    StepPhysics(1);
    EXPECT_TRUE(log().Contains("Alpha - Win"));
}

TEST_F(MissionManagerTest, ActivatorFiringWhileTheManagerIsOffStartsNothing) {
    Level();
    manager->SetEnabled(false);
    first->ActiveMission();
    EXPECT_TRUE(first->WasActive());
    EXPECT_TRUE(Missions().empty());
    manager->SetEnabled(true);
    first->ActiveMission();  // the level-event call does not look at the flag
    EXPECT_EQ(Missions(), (Strings{"Alpha"}));
}

TEST_F(MissionManagerTest, MissionsOfOneStepAreHandledInStartOrder) {
    Level();
    Kill("C1");  // Charlie will hold throughout
    manager->StartMission(M("Charlie"));
    first->ActiveMission();
    world().Destroy(*world().Find("A1"));
    world().Destroy(*world().Find("A2"));
    log().Clear();
    StepPhysics(1);
    // Charlie completes its first stage and Alpha wins, in start order;
    // Bravo, started during the pass, waits for the next step.
    EXPECT_EQ(MissionLines(), (Strings{"CharlieOne - StageComplite", "Alpha - Win"}));
    EXPECT_EQ(Missions(), (Strings{"Charlie", "Bravo"}));
    log().Clear();
    StepPhysics(1);
    EXPECT_EQ(MissionLines(), (Strings{"Charlie - Win"}));
    EXPECT_EQ(Missions(), (Strings{"Bravo"}));
}

TEST_F(MissionManagerTest, WonMissionCanRunAgainWithItsMarkersBoundAnew) {
    Level();
    manager->StartMission(M("Bravo"));
    Kill("B1");
    StepPhysics(1);
    EXPECT_TRUE(Missions().empty());
    manager->StartMission(M("Bravo"));  // no marker left: holds at once
    EXPECT_EQ(Missions(), (Strings{"Bravo"}));
    StepPhysics(1);
    EXPECT_EQ(log().Count("Bravo - Win"), 2);
}

// Its own follow-up is still running when its win chains to it, so the start
// would be skipped without a word: it is refused with an error instead.
TEST_F(MissionManagerTest, AMissionThatFollowsItselfIsRefusedWithAnError) {
    Write("assets/m/Loop.json", R"({"type": "Mission", "fields": {"_stages": [
        {"_title": "LoopOne", "_conditions": ["c/b"]}], "_nextMission": "m/Loop"}})");
    Level();
    manager->StartMission(M("Loop"));
    Kill("B1");
    StepPhysics(1);
    EXPECT_EQ(MissionLines(), (Strings{"Loop - Win"}));
    const auto errors = log().Texts(fps::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("'Loop'"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("names itself as its follow-up"), std::string::npos) << errors[0];
    EXPECT_TRUE(Missions().empty());
    EXPECT_EQ(window->RowCount(), 0);
    EXPECT_FALSE(manager->AllMissionsWon()) << "the activators' Alpha has not run";
}

// The level is won only when every mission it can run has been won: the first
// one, the activators' missions and their follow-ups.
TEST_F(MissionManagerTest, AllMissionsWonWaitsForEveryMissionOfTheLevel) {
    Level("m/Charlie");
    auto names = [this] {
        Strings out;
        for (Mission* m : manager->LevelMissions())
            out.push_back(m->name());
        return out;
    };
    EXPECT_EQ(names(), (Strings{"Charlie", "Alpha", "Bravo"}));
    EXPECT_FALSE(manager->AllMissionsWon());
    Kill("C1");
    StepPhysics(2);
    EXPECT_TRUE(Missions().empty());
    EXPECT_FALSE(manager->AllMissionsWon()) << "Alpha has not run yet";
    first->ActiveMission();
    Kill("A1");
    Kill("A2");
    StepPhysics(1);
    EXPECT_EQ(Missions(), (Strings{"Bravo"}));
    EXPECT_FALSE(manager->AllMissionsWon());
    Kill("B1");
    StepPhysics(1);
    EXPECT_EQ(manager->WonMissions(), 3);
    EXPECT_TRUE(manager->AllMissionsWon());
}

TEST_F(MissionManagerTest, DestroyedManagerLeavesItsMissionsUnhooked) {
    Level();
    first->ActiveMission();
    world().Destroy(manager->Owner());
    world().Step();
    Kill("A1");
    Kill("A2");  // the HUD still follows; nobody evaluates or logs a win
    StepPhysics(2);
    EXPECT_FALSE(log().Contains("Alpha - Win"));
    EXPECT_EQ(window->RowCount(), 1);
}

// The steps of running missions and the questions asked every frame use
// storage the manager keeps, and the level's list still follows new missions.
TEST_F(MissionManagerTest, StepsAndPerFrameQuestionsAllocateNothing) {
    Write("assets/m/Delta.json", R"({"type": "Mission", "fields": {"_stages": [
        {"_title": "DeltaOne", "_conditions": ["c/c"]}]}})");
    Level("m/Charlie");
    first->ActiveMission();
    StepPhysics(3);
    ASSERT_EQ(Missions(), (Strings{"Charlie", "Alpha"}));
    ASSERT_EQ(manager->LevelMissions().size(), 3u);  // the list's storage is made here
    long allocations = 0;
    std::size_t listed = 0;
    bool won = false;
    {
        const fps::test::AllocationCounter count;
        for (int i = 0; i < 20; ++i) {
            StepPhysics(1);
            listed += manager->LevelMissions().size();
            won |= manager->AllMissionsWon();
        }
        allocations = count.Count();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(listed, 20 * 3u);
    EXPECT_FALSE(won);

    manager->StartMission(M("Delta"));
    Strings names;
    for (Mission* m : manager->LevelMissions())
        names.push_back(m->name());
    EXPECT_EQ(names, (Strings{"Charlie", "Alpha", "Bravo", "Delta"}));
}

}  // namespace
}  // namespace missions_test
