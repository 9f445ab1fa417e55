/*
 * Tests the conditions that decide when a mission step is done and which target is pointed at
 * meanwhile. A condition is loaded from JSON or adopted into the world's assets, gets its key
 * list, and is then given the scene's MissionKey markers through Init. After that Calculate tells
 * whether it holds, CurrentTarget names the marker to point at, and a subscriber counts target
 * changes. Destruction matters throughout: world().Destroy marks objects, while handlers usually
 * run in the following Step.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/missions/DestroyMissionCondition.h"
#include "game/missions/DistanceMissionCondition.h"
#include "game/missions/MissionKey.h"
#include "game/missions/TakeMissionCondition.h"
#include "tests/game/missions/MissionTestSupport.h"

namespace missions_test {
namespace {

using fps::Vector3;
using Keys = std::vector<MissionKey*>;

// Adds nothing to MissionTest; it gives these tests a suite name and serves as the base of the
// parameterised suite below.
class ConditionTest : public MissionTest {};

TEST_F(ConditionTest, DestroyTargetsFollowTheKeyListStablyAndShrinkOnDestruction) {
    // The keys are deliberately not in alphabetical order, so sorting by name instead of by list
    // position would show.
    Write("assets/c/Destroy.json", R"({"type": "DestroyMissionCondition",
                                       "fields": {"_targetsKeys": ["B", "A"]}})");
    auto* cond = Load<DestroyMissionCondition>("c/Destroy");
    ASSERT_NE(cond, nullptr);
    MissionKey* a1 = MakeMarker("A1", "A");
    MissionKey* b1 = MakeMarker("B1", "B");
    MissionKey* a2 = MakeMarker("A2", "A");
    int changes = 0;
    cond->SubscribeChangeTarget([&] { ++changes; });
    cond->Init({a1, b1, a2});
    // Key B comes first in the list, so b1 leads although it was passed second. a1 and a2 share a
    // key and keep the order in which they were passed.
    EXPECT_EQ(cond->Targets(), (Keys{b1, a1, a2}));
    EXPECT_EQ(cond->CurrentTarget(), &b1->GetTransform());

    // Destroying the last target first: the pointer stays, the change is told.
    world().Destroy(a2->Owner());
    // Marker destruction is reported during the step, so the change count is read after it.
    world().Step();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(cond->Targets(), (Keys{b1, a1}));
    EXPECT_EQ(cond->CurrentTarget(), &b1->GetTransform());
    EXPECT_FALSE(cond->Calculate(nullptr));

    // Now the current target itself goes, so the pointer moves on to a1, the one that remains.
    world().Destroy(b1->Owner());
    world().Step();
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(cond->CurrentTarget(), &a1->GetTransform());
    EXPECT_FALSE(cond->Calculate(nullptr));

    // Only the marker component goes; that counts too.
    world().Destroy(*a1);
    world().Step();
    EXPECT_EQ(changes, 3);
    // With the last marker gone there is nothing to point at, and the condition holds.
    EXPECT_EQ(cond->CurrentTarget(), nullptr);
    EXPECT_TRUE(cond->Calculate(nullptr));
}

TEST_F(ConditionTest, DestroyConditionWithoutMarkersHoldsAtOnce) {
    Write("assets/c/Destroy.json", R"({"type": "DestroyMissionCondition",
                                       "fields": {"_targetsKeys": ["missing"]}})");
    auto* cond = Load<DestroyMissionCondition>("c/Destroy");
    // No marker matches the key, so nothing is left to destroy. The condition counts as met
    // instead of blocking the mission for good.
    cond->Init({});
    EXPECT_TRUE(cond->Calculate(nullptr));
    EXPECT_EQ(cond->CurrentTarget(), nullptr);
}

TEST_F(ConditionTest, DestroyedMarkerIsNotPointedAtBeforeItsHandlerRuns) {
    // Built in code instead of loaded from a file. Adopt takes over ownership through the
    // unique_ptr, so the raw pointer is only borrowed from the assets.
    auto* cond = static_cast<DestroyMissionCondition*>(
        world().Assets().Adopt("c/D", std::make_unique<DestroyMissionCondition>()));
    cond->SetTargetsKeys({"A"});
    MissionKey* a1 = MakeMarker("A1", "A");
    MissionKey* a2 = MakeMarker("A2", "A");
    cond->Init({a1, a2});
    world().Destroy(a1->Owner());  // handlers wait for the end of the frame
    // Asked before any Step: a1 is still in the world's queue, yet the condition must already skip
    // it and point at a2.
    EXPECT_EQ(cond->CurrentTarget(), &a2->GetTransform());
}

TEST_F(ConditionTest, MarkerOnANeverActiveObjectStillCountsWhenDestroyed) {
    auto* cond = static_cast<DestroyMissionCondition*>(
        world().Assets().Adopt("c/D", std::make_unique<DestroyMissionCondition>()));
    cond->SetTargetsKeys({"A"});
    fps::SceneObject& hidden = world().CreateObject("Hidden");
    // Must come before AddComponent: a component added to an inactive object is not created, which
    // is the state this test needs.
    hidden.SetActive(false);
    MissionKey* key = hidden.AddComponent<MissionKey>();
    key->SetKey("A");
    int changes = 0;
    cond->SubscribeChangeTarget([&] { ++changes; });
    cond->Init({key});
    world().Destroy(hidden);
    world().Step();  // no destruction handler for a component never created
    // Since no handler announces this marker's end, the condition has to find out in another way
    // that it is gone. Relying on the event alone would leave the mission stuck.
    EXPECT_TRUE(cond->Calculate(nullptr));
    // The change is still told exactly once, as for a marker that announces its own destruction.
    EXPECT_EQ(changes, 1);
}

// Four causes are tried: destroying the component, destroying its object, calling the marker's
// "Destroy" operation by name, and unloading the scene. The handler reads the owner's name, so the
// owner must still be usable while Destroying is raised.
TEST_F(ConditionTest, MarkerTellsItsDestructionByAnyCause) {
    MissionKey* alone = MakeMarker("Alone", "k");
    MissionKey* withObject = MakeMarker("WithObject", "k");
    MissionKey* byOperation = MakeMarker("ByOperation", "k");
    MissionKey* byUnload = MakeMarker("ByUnload", "k");
    std::vector<std::string> told;
    for (MissionKey* k : {alone, withObject, byOperation, byUnload})
        k->Destroying.Subscribe([&told](MissionKey& m) { told.push_back(m.Owner().Name()); });

    world().Destroy(*alone);
    world().Destroy(withObject->Owner());
    EXPECT_TRUE(fps::InvokeOperation(*byOperation, "Destroy"));
    // The operation destroys the whole object and not just the marker component, and the object
    // stops being live at once.
    EXPECT_FALSE(byOperation->Owner().IsLive());
    world().Step();
    // Handlers run in the order of destruction. The exact list also shows that the untouched
    // ByUnload marker has told nothing so far.
    EXPECT_EQ(told, (std::vector<std::string>{"Alone", "WithObject", "ByOperation"}));
    // Replacing the scene raises the event during the call itself, with no Step needed.
    world().ResetActiveScene("Next");
    EXPECT_EQ(told.back(), "ByUnload");
}

// The type is a plain int because it is written as a number into the JSON of the asset.
struct DistanceCase {
    const char* what;
    int type;
    Vector3 player;  // the waypoint is at the origin; _distance is 5
    bool reached;
};

// gtest finds this function by its name and the argument's type, and prints the description in
// place of the raw bytes of the struct.
void PrintTo(const DistanceCase& c, std::ostream* os) {
    *os << c.what;
}

class DistanceThresholdTest : public ConditionTest,
                              public ::testing::WithParamInterface<DistanceCase> {};

// Runs one evaluation for each case, with a single waypoint. Type 0 is reached when the distance
// is below 5 and type 1 when it is above 5, so a player at exactly 5 reaches neither.
TEST_P(DistanceThresholdTest, WaypointCountsAsReachedBySide) {
    const DistanceCase& c = GetParam();
    Write("assets/c/Reach.json", R"({"type": "DistanceMissionCondition", "fields": {
        "_distance": 5, "_conditionType": )" +
                                     std::to_string(c.type) + R"(, "_targetsKeys": ["wp"]}})");
    auto* cond = Load<DistanceMissionCondition>("c/Reach");
    ASSERT_NE(cond, nullptr);
    MissionKey* wp = MakeMarker("WP", "wp", {0, 0, 0});
    kx_PlayerReferences* player = MakePlayer(c.player);
    int changes = 0;
    cond->SubscribeChangeTarget([&] { ++changes; });
    cond->Init({wp});
    EXPECT_EQ(cond->Calculate(player), c.reached);
    // The index counts waypoints already passed: 1 is one past the only waypoint, so a reached
    // case ends with the list used up.
    EXPECT_EQ(cond->TargetIndex(), c.reached ? 1 : 0);
    EXPECT_EQ(changes, c.reached ? 1 : 0);
}

TEST_F(ConditionTest, AConditionTypeOutsideItsValuesIsALoadError) {
    Write("assets/c/Reach.json", R"({"type": "DistanceMissionCondition", "fields": {
        "_distance": 5, "_conditionType": 2, "_targetsKeys": ["wp"]}})");
    // A value that the enum does not have rejects the whole asset; it does not fall back to a
    // default.
    EXPECT_EQ(Load<DistanceMissionCondition>("c/Reach"), nullptr);
    const auto errors = log().Texts(fps::LogLevel::Error);
    // Fatal because errors[0] is read next. The message must name both the file and the path of
    // the field, so that whoever edits the content can find it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Reach.json"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("/fields/_conditionType"), std::string::npos) << errors[0];
}

// Positions are chosen so the distances are easy to check: {3, 0, 4} and {0, 3, 4} both give the
// root of 9 + 16, exactly 5. The generated names use the index because gtest allows only letters,
// digits and underscores there, which the descriptions would break.
INSTANTIATE_TEST_SUITE_P(
    BothSides, DistanceThresholdTest,
    ::testing::Values(
        DistanceCase{"closer than: exactly at the distance is not closer", 0, {0, 0, 5}, false},
        DistanceCase{"closer than: just inside", 0, {0, 0, 4.99f}, true},
        // Height counts: 4 m across but 5 m in a straight line.
        DistanceCase{"closer than: the distance is three-dimensional", 0, {0, 3, 4}, false},
        DistanceCase{"closer than: far away", 0, {30, 0, 0}, false},
        DistanceCase{"no further than: just outside", 1, {0, 0, 5.01f}, true},
        DistanceCase{"no further than: exactly at the distance", 1, {3, 0, 4}, false},
        DistanceCase{"no further than: inside", 1, {0, 0, 4}, false},
        DistanceCase{"an unknown type never counts, near", 7, {0, 0, 0}, false},
        DistanceCase{"an unknown type never counts, far", 7, {0, 0, 100}, false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(ConditionTest, WaypointsAreTakenOneAfterAnotherInKeyOrder) {
    auto* cond = static_cast<DistanceMissionCondition*>(
        world().Assets().Adopt("c/R", std::make_unique<DistanceMissionCondition>()));
    // The distance of 2 is much smaller than the 10 between neighbouring waypoints, so a player
    // standing on one of them is not near another.
    cond->Configure(2, DistanceMissionCondition::ConditionType::CloserThan, {"w1", "w2", "w3"});
    // Given out of order: the key list decides.
    MissionKey* w3 = MakeMarker("W3", "w3", {0, 0, 30});
    MissionKey* w1 = MakeMarker("W1", "w1", {0, 0, 10});
    MissionKey* w2 = MakeMarker("W2", "w2", {0, 0, 20});
    kx_PlayerReferences* player = MakePlayer();
    int changes = 0;
    cond->SubscribeChangeTarget([&] { ++changes; });
    cond->Init({w3, w1, w2});
    EXPECT_EQ(cond->CurrentTarget(), &w1->GetTransform());

    // Standing on the third waypoint reaches nothing: the first comes first.
    player->GetTransform().SetPosition({0, 0, 30});
    // Only the current waypoint is measured. From z = 30 the first one at z = 10 is 20 away, so
    // nothing is reached and no change is told.
    EXPECT_FALSE(cond->Calculate(player));
    EXPECT_EQ(changes, 0);

    std::vector<bool> results;
    std::vector<fps::Transform*> pointedAt;
    for (MissionKey* w : {w1, w2, w3}) {
        // Puts the player exactly on the waypoint, then records the result and the target after
        // each evaluation.
        player->GetTransform().SetPosition(w->GetTransform().Position());
        results.push_back(cond->Calculate(player));
        pointedAt.push_back(cond->CurrentTarget());
    }
    // Reaching w1 moves the pointer to w2, reaching w2 moves it to w3, and after w3 no target is
    // left.
    EXPECT_EQ(pointedAt,
              (std::vector<fps::Transform*>{&w2->GetTransform(), &w3->GetTransform(), nullptr}));
    // Reaching a waypoint is not enough for the condition to hold; true comes with the last one.
    EXPECT_EQ(results, (std::vector<bool>{false, false, true}));
    // One change for each waypoint, including the last, where the target becomes null.
    EXPECT_EQ(changes, 3);
    EXPECT_EQ(cond->CurrentTarget(), nullptr);
    EXPECT_TRUE(cond->Calculate(player));  // holds from then on, quietly
    EXPECT_EQ(changes, 3);

    // A new start begins again from the first waypoint.
    cond->Init({w1, w2, w3});
    // Init must clear the progress of the earlier run, because the same condition object is used
    // again when a mission restarts.
    EXPECT_EQ(cond->TargetIndex(), 0);
    EXPECT_EQ(cond->CurrentTarget(), &w1->GetTransform());
}

TEST_F(ConditionTest, OneWaypointPerEvaluationEvenWhenSeveralAreReached) {
    auto* cond = static_cast<DistanceMissionCondition*>(
        world().Assets().Adopt("c/R", std::make_unique<DistanceMissionCondition>()));
    // The distance of 100 is meant to cover both waypoints from one spot, and the shared key keeps
    // them in the order passed to Init.
    cond->Configure(100, DistanceMissionCondition::ConditionType::CloserThan, {"w"});
    MissionKey* a = MakeMarker("A", "w", {0, 0, 1});
    MissionKey* b = MakeMarker("B", "w", {0, 0, 2});
    kx_PlayerReferences* player = MakePlayer();
    cond->Init({a, b});
    // Both are in reach, but one call takes only the first. The second needs another evaluation,
    // so each target gets its turn as the current one.
    EXPECT_FALSE(cond->Calculate(player));
    EXPECT_EQ(cond->CurrentTarget(), &b->GetTransform());
    EXPECT_TRUE(cond->Calculate(player));
}

TEST_F(ConditionTest, DistanceWithoutPlayerOrWaypoints) {
    auto* cond = static_cast<DistanceMissionCondition*>(
        world().Assets().Adopt("c/R", std::make_unique<DistanceMissionCondition>()));
    cond->Configure(5, DistanceMissionCondition::ConditionType::NoFurtherThan, {"w"});
    cond->Init({});
    // With an empty list the missing player does not matter, because there is nothing to measure.
    EXPECT_TRUE(cond->Calculate(nullptr));  // no waypoint found: holds at once

    MissionKey* w = MakeMarker("W", "w", {0, 0, 100});
    MissionKey* next = MakeMarker("Next", "w", {0, 0, 200});
    cond->Init({w, next});
    EXPECT_FALSE(cond->Calculate(nullptr));  // no player: nothing is reached
    // A waypoint whose object is gone is passed over rather than waited for.
    world().Destroy(w->Owner());
    // The player is still missing, so the destroyed waypoint is skipped without measuring any
    // distance. The next one still exists and keeps the condition from holding.
    EXPECT_FALSE(cond->Calculate(nullptr));
    EXPECT_EQ(cond->CurrentTarget(), &next->GetTransform());
}

TEST_F(ConditionTest, TakeConditionNeverHoldsAndNamesNoTarget) {
    Write("assets/c/Take.json", R"({"type": "TakeMissionCondition",
                                    "fields": {"_targetsKeys": ["item"]}})");
    auto* cond = Load<TakeMissionCondition>("c/Take");
    ASSERT_NE(cond, nullptr);
    MissionKey* item = MakeMarker("Item", "item");
    kx_PlayerReferences* player = MakePlayer();
    cond->Init({item});
    // The marker is found and counted, which shows that the false result below does not come from
    // an empty list.
    EXPECT_EQ(cond->ItemCount(), 1);
    // Contrast with the destroy and distance conditions, which hold once their markers are dealt
    // with: here a matching marker and a player still give false.
    EXPECT_FALSE(cond->Calculate(player));
    EXPECT_EQ(cond->CurrentTarget(), nullptr);
    EXPECT_EQ(cond->TargetsKeys(), (std::vector<std::string>{"item"}));
}

}  // namespace
}  // namespace missions_test
