/*
 * Runs missions from small JSON assets in a temporary content folder and checks the record that
 * tracks their progress. A typical test writes a mission whose stages name the shared condition
 * assets, places markers, then builds a MissionValue from both. Calculate is polled to complete
 * stages, while destroying a marker and stepping the world makes the conditions report target
 * changes through their stage to the record. Conditions are shared assets that keep state, so a
 * test can load one by path and read what the record did to it. The Journal subscribes after
 * construction and so sees only later events.
 */
#include <gtest/gtest.h>

#include "engine/core/EventList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/missions/DestroyMissionCondition.h"
#include "game/missions/DistanceMissionCondition.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionKey.h"
#include "game/missions/MissionValue.h"
#include "tests/game/missions/MissionTestSupport.h"

namespace missions_test {
namespace {

using Strings = std::vector<std::string>;

// Records what a mission record announces, as "StageComplite <title>",
// "Win" and "ChangeTarget".
struct Journal {
    // One list for all three events, so a comparison checks their order and that nothing extra was
    // raised.
    Strings events;
    // The callbacks keep this journal's address, so it must not move or die while the record can
    // still raise events.
    void Watch(MissionValue& record) {
        record.StageComplite.Subscribe(
            [this](Stage& s, MissionValue&) { events.push_back("StageComplite " + s.Title()); });
        record.Win.Subscribe([this](MissionValue&) { events.push_back("Win"); });
        record.ChangeTarget.Subscribe([this](MissionValue&) { events.push_back("ChangeTarget"); });
    }
};

class MissionModelTest : public MissionTest {
protected:
    // The base runs first because it creates the content folder that Write needs.
    void SetUp() override {
        MissionTest::SetUp();
        Write("assets/c/DestroyA.json",
              R"({"type": "DestroyMissionCondition", "fields": {"_targetsKeys": ["A"]}})");
        Write("assets/c/DestroyB.json",
              R"({"type": "DestroyMissionCondition", "fields": {"_targetsKeys": ["B"]}})");
        Write("assets/c/ReachW.json", R"({"type": "DistanceMissionCondition", "fields": {
                  "_distance": 1, "_targetsKeys": ["W"]}})");
        Write("assets/c/Take.json",
              R"({"type": "TakeMissionCondition", "fields": {"_targetsKeys": ["I"]}})");
    }
    // Takes the stages as the text of a JSON array and pastes it into the asset. The name becomes
    // the file name, so use a different one for each mission in a test. The check is an EXPECT
    // because gtest's ASSERT forms need a function returning void.
    Mission* MissionWith(const std::string& name, const std::string& stages) {
        Write("assets/m/" + name + ".json",
              R"({"type": "Mission", "fields": {"_stages": )" + stages + "}}");
        Mission* m = Load<Mission>("m/" + name);
        EXPECT_NE(m, nullptr);
        return m;
    }
};

TEST_F(MissionModelTest, StagesCompleteOnePerEvaluationAndTheLastOnlyWins) {
    // Three stages that hold at once for different reasons: no condition list, an empty list, and
    // a destroy condition with nothing to destroy.
    Mission* m = MissionWith("Three", R"([{"_title": "First"}, {"_title": "Second",
        "_conditions": []}, {"_title": "Third", "_conditions": ["c/DestroyA"]}])");
    MissionValue record(m, {}, {}, true);
    Journal j;
    j.Watch(record);
    Strings afterEach;
    for (int i = 0; i < 4; ++i) {
        bool completed = record.Calculate(nullptr);
        afterEach.push_back((completed ? "yes:" : "no:") + std::to_string(record.StageIndex()));
    }
    // Every stage holds from the start (no markers with key A exist), yet it
    // takes three evaluations; a fourth finds nothing left to complete.
    EXPECT_EQ(afterEach, (Strings{"yes:1", "yes:2", "yes:3", "no:3"}));
    EXPECT_EQ(j.events, (Strings{"StageComplite First", "StageComplite Second", "Win"}));
    // The index is now 3, one past the last stage, and asking for a target must still work.
    EXPECT_EQ(record.CurrentTarget(), nullptr);
}

TEST_F(MissionModelTest, OneStageMissionOnlyWins) {
    Mission* m = MissionWith("One", R"([{"_title": "Only", "_conditions": ["c/DestroyA"]}])");
    MissionKey* a = MakeMarker("A1", "A");
    MissionValue record(m, {a}, {}, true);
    Journal j;
    j.Watch(record);
    EXPECT_EQ(record.CurrentTarget(), &a->GetTransform());
    EXPECT_FALSE(record.Calculate(nullptr));
    world().Destroy(a->Owner());
    world().Step();
    EXPECT_TRUE(record.Calculate(nullptr));
    // ChangeTarget comes from the marker's removal, before the second Calculate; Win comes from
    // that call. The last stage raises no StageComplite.
    EXPECT_EQ(j.events, (Strings{"ChangeTarget", "Win"}));
    EXPECT_EQ(record.CurrentTarget(), nullptr);
}

TEST_F(MissionModelTest, CurrentTargetIsTheFirstConditionThatNamesOne) {
    Mission* m = MissionWith("Two", R"([{"_title": "S", "_conditions":
        ["c/Take", "c/DestroyA", "c/DestroyB"]}])");
    MissionKey* item = MakeMarker("Item", "I");
    MissionKey* b = MakeMarker("B1", "B");
    MissionKey* a = MakeMarker("A1", "A");
    // B is handed over before A, yet A is the target: the order of the conditions decides, not
    // that of the markers. The take condition is passed over although its item marker is in the
    // list.
    MissionValue record(m, {item, b, a}, {}, true);
    EXPECT_EQ(record.CurrentTarget(), &a->GetTransform());
    world().Destroy(a->Owner());
    world().Step();
    EXPECT_EQ(record.CurrentTarget(), &b->GetTransform());
    world().Destroy(b->Owner());
    world().Step();
    EXPECT_EQ(record.CurrentTarget(), nullptr);
    // The take condition comes first and never holds: the stage never completes.
    EXPECT_FALSE(record.Calculate(nullptr));
    EXPECT_EQ(record.StageIndex(), 0);
}

TEST_F(MissionModelTest, ConditionAfterAnUnmetOneDoesNotAdvance) {
    Mission* m = MissionWith("Order", R"([{"_title": "S", "_conditions":
        ["c/DestroyA", "c/ReachW"]}])");
    MissionKey* a = MakeMarker("A1", "A");
    MissionKey* w = MakeMarker("W1", "W", {0, 0, 0});
    kx_PlayerReferences* player = MakePlayer({0, 0, 0});  // standing on the waypoint
    MissionValue record(m, {a, w}, {}, true);
    // Loading the path again gives the same object the mission uses, so its progress can be read
    // here.
    auto* reach = Load<DistanceMissionCondition>("c/ReachW");
    // The player is at distance 0 from W, within the limit of 1, so the second condition would
    // advance if it were asked. The unmet first one ends the evaluation before that.
    EXPECT_FALSE(record.Calculate(player));
    EXPECT_EQ(reach->TargetIndex(), 0);  // not asked while the target stands
    world().Destroy(a->Owner());
    world().Step();
    EXPECT_TRUE(record.Calculate(player));  // both now hold within one evaluation
    EXPECT_EQ(reach->TargetIndex(), 1);
}

TEST_F(MissionModelTest, TargetChangesOfEveryStageAreToldButTheCurrentStageIsPointedAt) {
    Mission* m = MissionWith("Later", R"([{"_title": "Now", "_conditions": ["c/DestroyA"]},
        {"_title": "Then", "_conditions": ["c/DestroyB"]}])");
    MissionKey* a = MakeMarker("A1", "A");
    MissionKey* b1 = MakeMarker("B1", "B");
    MissionKey* b2 = MakeMarker("B2", "B");
    MissionValue record(m, {a, b1, b2}, {}, true);
    Journal j;
    j.Watch(record);
    world().Destroy(b1->Owner());  // a marker of the stage after the current one
    world().Step();
    // ChangeTarget says that some stage's targets changed, not that CurrentTarget moved. The
    // record is still at stage 0, whose marker A1 stands, so a listener has to read the target
    // again.
    EXPECT_EQ(j.events, (Strings{"ChangeTarget"}));
    EXPECT_EQ(record.CurrentTarget(), &a->GetTransform());
}

TEST_F(MissionModelTest, KeysOfEveryStageInOrderWithRepeats) {
    Mission* m = MissionWith("Keys", R"([{"_title": "1", "_conditions": ["c/DestroyA", "c/Take"]},
        {"_title": "2", "_conditions": ["c/DestroyA", "c/ReachW"]}])");
    // Stage by stage, then condition by condition: A and I, then A and W. The second A is kept.
    EXPECT_EQ(m->GetTargetsKeys(), (Strings{"A", "I", "A", "W"}));
    EXPECT_EQ(m->StageCount(), 2);
    EXPECT_EQ(m->Stages()[1].ConditionsCount(), 2);
}

TEST_F(MissionModelTest, MarkerListedByTwoConditionsGoesToBoth) {
    // A separate asset with the same key is needed, since naming DestroyA twice would put one
    // shared object in the stage twice.
    Write("assets/c/DestroyA2.json",
          R"({"type": "DestroyMissionCondition", "fields": {"_targetsKeys": ["A"]}})");
    Mission* m = MissionWith("Both", R"([{"_title": "S", "_conditions":
        ["c/DestroyA", "c/DestroyA2"]}])");
    MissionKey* a = MakeMarker("A1", "A");
    MissionValue record(m, {a}, {}, true);
    EXPECT_EQ(Load<DestroyMissionCondition>("c/DestroyA")->Targets().size(), 1u);
    EXPECT_EQ(Load<DestroyMissionCondition>("c/DestroyA2")->Targets().size(), 1u);
}

TEST_F(MissionModelTest, NameIsCachedFromTheAssetNameWhenBlank) {
    // The raw string keeps the backslash, so the JSON parser turns it into a tab: the name is
    // whitespace but not empty.
    Write("assets/m/Blank.json", R"({"type": "Mission", "fields": {"_cachedName": "  \t "}})");
    Write("assets/m/Named.json", R"({"type": "Mission", "fields": {"_cachedName": "Kept"}})");
    Mission* blank = Load<Mission>("m/Blank");
    Mission* named = Load<Mission>("m/Named");
    EXPECT_EQ(blank->name(), "Blank");
    EXPECT_EQ(&blank->name(), &blank->name());  // the same cached string every time
    EXPECT_EQ(named->name(), "Kept");
    // Resetting drops the name given in the asset too, so the next read falls back to the asset's
    // own name.
    named->ResetCachedName();
    EXPECT_EQ(named->name(), "Named");
    named->set_name("Renamed");
    EXPECT_EQ(named->name(), "Renamed");
    EXPECT_EQ(named->EngineName(), "Renamed");
}

TEST_F(MissionModelTest, StopDeactivatesUnhooksAndRaisesTheFinishList) {
    Mission* m = MissionWith("Stop", R"([{"_title": "S", "_conditions": ["c/DestroyA"]}])");
    MissionKey* a1 = MakeMarker("A1", "A");
    MissionKey* a2 = MakeMarker("A2", "A");
    fps::EventList onFinish;
    int finished = 0;
    onFinish.AddListener([&] { ++finished; });
    MissionValue record(m, {a1, a2}, MissionCallback(onFinish), true);
    Journal j;
    j.Watch(record);
    // Stopping raises the finish list though the stage is unmet, and neither advances the index
    // nor announces a win.
    record.Stop();
    EXPECT_FALSE(record.IsActive());
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(record.StageIndex(), 0);
    EXPECT_EQ(m->Stages()[0].ChangeTarget.Count(), 0u);
    // The condition still follows its markers, but nobody is told any more.
    world().Destroy(a1->Owner());
    world().Step();
    EXPECT_TRUE(j.events.empty());
    EXPECT_EQ(Load<DestroyMissionCondition>("c/DestroyA")->Targets().size(), 1u);
}

TEST_F(MissionModelTest, FinishListOfADestroyedComponentIsNotRaised) {
    Mission* m = MissionWith("Owned", R"([{"_title": "S"}])");
    fps::SceneObject& o = world().CreateObject("Owner");
    MissionKey* owner = o.AddComponent<MissionKey>();
    fps::EventList onFinish;
    int finished = 0;
    onFinish.AddListener([&] { ++finished; });
    // With an owner given, the callback depends on that component being alive. The list itself is
    // a local that outlives the call, so a count of 0 can only come from the owner's destruction.
    // No step runs in between, so Destroy alone must be enough.
    MissionValue record(m, {}, MissionCallback(*owner, onFinish), true);
    world().Destroy(o);
    record.Stop();
    EXPECT_EQ(finished, 0);
}

TEST_F(MissionModelTest, RecordDroppedWithoutStopLeavesNoListenerBehind) {
    Mission* m = MissionWith("Dropped", R"([{"_title": "S", "_conditions": ["c/DestroyA"]}])");
    MissionKey* a = MakeMarker("A1", "A");
    {
        MissionValue record(m, {a}, {}, true);
        EXPECT_EQ(m->Stages()[0].ChangeTarget.Count(), 1u);
    }
    // The mission asset outlives the record, so the record's destructor has to unsubscribe;
    // otherwise the stage would call into a dead object on the next marker change.
    EXPECT_EQ(m->Stages()[0].ChangeTarget.Count(), 0u);
    world().Destroy(a->Owner());
    world().Step();  // the condition's change reaches the stage, and stops there
}

}  // namespace
}  // namespace missions_test
