/*
 * Exercises the enemy state machine and its decisions by stepping a small arena world and checking
 * which state, counters and controller fields result. Most tests create states, actions and
 * decisions in code, wire them with transitions, place a bare enemy and then either step the world
 * or call a decision directly on the controller. States and decisions are shared between enemies,
 * while samples, timers and cover spots are kept per enemy, and several tests pin down that split.
 * The closing tests need no arena: they load content files and check the reported errors, or that
 * the shipped assets load.
 */
#include <gtest/gtest.h>

#include <string>

#include "enemyai/controller/AiStats.h"
#include "enemyai/decisions/CounterDecisions.h"
#include "enemyai/decisions/SensingDecisions.h"
#include "enemyai/machine/Action.h"
#include "enemyai/machine/State.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TemplateLibrary.h"
#include "tests/enemyai/ArenaFixture.h"

namespace fps::test {
namespace {

// Counts its calls, for the machine's order rules.
class CountingAction : public Action {
    FPS_TYPE(CountingAction, Action)
public:
    int acts = 0;
    int enables = 0;
    void Act(StateController&) override { ++acts; }
    void OnEnableAction(StateController&) override { ++enables; }
};
// FPS_TYPE declares Reflect, so a definition has to exist even though the counters expose no
// fields to content.
void CountingAction::Reflect(TypeBuilder<CountingAction>&) {}

// Answers what it is told and counts its calls.
class FixedDecision : public Decision {
    FPS_TYPE(FixedDecision, Decision)
public:
    // Read on every Decide, so a test can set it after the transitions are built. Left at false,
    // it sends the machine to the transition's falseState.
    bool answer = false;
    int decides = 0;
    int resets = 0;
    bool Decide(StateController&) override {
        ++decides;
        return answer;
    }
    void OnEnableDecision(StateController&) override { ++resets; }
};
void FixedDecision::Reflect(TypeBuilder<FixedDecision>&) {}

class MachineTest : public ArenaTest {
protected:
    // The base SetUp has to come first, because the later calls work in the world it creates.
    void SetUp() override {
        ArenaTest::SetUp();
        Register<CountingAction>();
        Register<FixedDecision>();
        BuildNav();
        Target({0, 0, 15});
    }
    // The transition refers to the decision and does not own it; the fixture keeps it alive
    // through Make. Passing one decision to two transitions therefore adds both uses to the same
    // counters. Giving remain as a state means staying in the current one for that answer.
    Transition To(Decision& d, State* yes, State* no) {
        Transition t;
        t.decision.Reset(&d);
        t.trueState.Reset(yes);
        t.falseState.Reset(no);
        return t;
    }
};

TEST_F(MachineTest, OnlyTheFirstMovingTransitionIsFollowedAndTheNewStateIsEntered) {
    auto& stay = Make<FixedDecision>();
    auto& move = Make<FixedDecision>();
    auto& later = Make<FixedDecision>();
    move.answer = true;
    auto& act = Make<CountingAction>();
    auto& nextAct = Make<CountingAction>();
    State& next = StateOf({&nextAct});
    State& first = StateOf({&act});
    // Evaluated in order: stay answers false and yields remain, so the search goes on; move
    // answers true and yields next, which ends it. The last transition leads to next on both
    // answers, so only its decides counter can show whether it was asked.
    first.transitions = {To(stay, &next, remain), To(move, &next, remain), To(later, &next, &next)};
    StateController& c = Bare("Enemy", {0, 0, 0}, &first);
    world().Step();
    EXPECT_EQ(act.enables, 1);
    // Resets run from the last transition to the first; all three ran once.
    EXPECT_EQ(stay.resets, 1);
    EXPECT_EQ(later.resets, 1);
    EXPECT_EQ(act.acts, 1);
    EXPECT_EQ(stay.decides, 1);
    EXPECT_EQ(move.decides, 1);
    EXPECT_EQ(later.decides, 0) << "not asked once the machine moved";
    EXPECT_EQ(c.currentState.Get(), &next);
    // Entering the new state enables its actions within the same step, but they act from the
    // following step on.
    EXPECT_EQ(nextAct.enables, 1);
    EXPECT_EQ(nextAct.acts, 0) << "the new state's actions start next frame";
    world().Step();
    EXPECT_EQ(nextAct.acts, 1);
}

TEST_F(MachineTest, RemainAndSelfTransitionsNeverReenterTheState) {
    auto& d = Make<FixedDecision>();
    d.answer = true;
    auto& act = Make<CountingAction>();
    State& s = StateOf({&act});
    // With d answering true, the first transition yields remain and the second yields the state
    // itself. Neither counts as a move, so evaluation runs through both: 5 frames times 2
    // transitions gives 10 calls, while the single entry leaves enables at 1.
    s.transitions = {To(d, remain, remain), To(d, &s, &s)};
    StateController& c = Bare("Enemy", {0, 0, 0}, &s);
    world().StepFrames(5);
    EXPECT_EQ(c.currentState.Get(), &s);
    EXPECT_EQ(act.enables, 1);
    EXPECT_EQ(act.acts, 5);
    EXPECT_EQ(d.decides, 10) << "both transitions evaluate every frame";
    EXPECT_EQ(d.resets, 2) << "a decision used twice is reset twice on entry";
}

TEST_F(MachineTest, TwoEnemiesInOneWaitStateEachLeaveAfterTheirOwnWait) {
    // Both enemies share this one decision object. The start and length of a wait live in each
    // controller's Memory, keyed by the decision, which is what keeps the two clocks apart.
    auto& wait = Make<WaitedDecision>();
    wait.maxTimeToWait = 3;
    State& done = StateOf({});
    State& waiting = StateOf({});
    waiting.transitions = {To(wait, &done, remain)};
    // A fixed seed makes the random draws repeat from run to run. The wait lengths are still read
    // back from memory instead of being written into the test.
    Random::Seed(7);
    StateController& a = Bare("A", {-3, 0, 0}, &waiting);
    world().Step();
    const double aStart = a.Memory(wait).start;
    const double aLength = a.Memory(wait).length;
    world().StepSeconds(1);
    StateController& b = Bare("B", {3, 0, 0}, &waiting);
    world().Step();
    const double bStart = b.Memory(wait).start;
    const double bLength = b.Memory(wait).length;
    // B enters about one second after A. The tolerance of 0.05 s is three frames at 60 per second
    // and absorbs the single steps around the one-second run.
    EXPECT_NEAR(bStart - aStart, 1.0, 0.05);
    EXPECT_EQ(a.Memory(wait).start, aStart) << "B's entry leaves A's clock alone";
    double aLeft = -1, bLeft = -1;
    // Up to 360 frames, or six seconds, which is twice maxTimeToWait. The value -1 means not left
    // yet, so only the first frame in which each enemy is seen in done gets recorded.
    for (int i = 0; i < 60 * 6; ++i) {
        world().Step();
        double now = world().Clock().Time();
        if (aLeft < 0 && a.currentState.Get() == &done) aLeft = now;
        if (bLeft < 0 && b.currentState.Get() == &done) bLeft = now;
    }
    // Asserted, because a leftover -1 would make the time comparisons below meaningless.
    ASSERT_GE(aLeft, 0);
    ASSERT_GE(bLeft, 0);
    const double frame = 1.0 / 60 + 1e-6;
    // The max sets a floor of one frame for very short waits: a length of 0.005 s expects start +
    // 0.0167, not start + 0.005. Leaving can only be observed on whole frames, hence the tolerance
    // of two.
    EXPECT_NEAR(aLeft, std::max(aStart + aLength, aStart + frame), 2 * frame);
    EXPECT_NEAR(bLeft, std::max(bStart + bLength, bStart + frame), 2 * frame);
}

TEST_F(MachineTest, SensingAtADeadTargetAnswersFalseWithoutLooking) {
    auto& look = Make<LookDecision>();
    auto& hear = Make<HearDecision>();
    auto& focus = Make<FocusDecision>();
    focus.sense = Sense::PERCEPTION;
    State& s = StateOf({});
    StateController& c = Bare("Enemy", {0, 0, 12}, &s);
    c.perceptionRadius = 10;
    c.nearRadius = 5;
    world().Step();
    focus.OnEnableDecision(c);
    EXPECT_TRUE(focus.Decide(c)) << "3 m away, in sight";
    targetHealth->dead = true;
    // The successful focus above marked the target as in sight. Clearing the mark here lets the
    // later check show that none of the three calls set it again.
    c.targetInSight = false;
    EXPECT_FALSE(look.Decide(c));
    EXPECT_FALSE(focus.Decide(c));
    EXPECT_FALSE(hear.Decide(c));
    EXPECT_FALSE(c.targetInSight);
    // A pending alert is still heard.
    c.variables.hearAlert = true;
    // The alert is answered before the target is examined, so the death does not matter, and that
    // one answer uses it up.
    EXPECT_TRUE(hear.Decide(c));
    EXPECT_FALSE(c.variables.hearAlert);
}

TEST_F(MachineTest, LookNeedsTheTargetStrictlyInsideTheCone) {
    auto& look = Make<LookDecision>();
    State& s = StateOf({});
    // Target at (0, 0, 15); the enemy at (-15, 0, 0) sees it 45 degrees to its right.
    StateController& c = Bare("Enemy", {-15, 0, 0}, &s);
    world().Step();
    struct Case {
        float viewAngle;
        bool seen;
    };
    // Half the view angle is compared with the 45 degrees to the target: 120 gives 60 and 92 gives
    // 46, both wide enough, while 88 gives 44 and misses.
    for (Case k : {Case{120, true}, Case{92, true}, Case{88, false}}) {
        c.viewAngle = k.viewAngle;
        c.GetTransform().SetRotation(Quaternion::LookRotation({0, 0, 1}));
        // Makes the decision work out the line of sight again instead of reusing an earlier
        // result.
        c.checkedOnLoop = false;
        EXPECT_EQ(look.Decide(c), k.seen) << k.viewAngle;
        EXPECT_EQ(c.targetInSight, k.seen);
    }
    // The last case did not see the target, so this also shows that a failed look keeps the
    // position stored by the last successful one.
    EXPECT_EQ(c.personalTarget, target->GetTransform().Position());
    // Behind cover the cone does not help.
    target->GetTransform().SetPosition({-6, 0, 3});
    // Enemy and target now stand 6 m apart with the enemy facing straight at the target. The angle
    // is 0 and the distance is far below the 21 m seen above, so only the blocked line can make
    // the look fail.
    c.GetTransform().SetPosition({-6, 0, -3});
    c.viewAngle = 120;
    c.checkedOnLoop = false;
    world().Step();
    c.checkedOnLoop = false;
    EXPECT_TRUE(c.BlockedSight());
    EXPECT_FALSE(look.Decide(c));
}

TEST_F(MachineTest, HearingNeedsTheTargetToMoveInsideThePerceptionRadius) {
    auto& hear = Make<HearDecision>();
    State& s = StateOf({});
    StateController& c = Bare("Enemy", {0, 0, 8}, &s);
    c.perceptionRadius = 10;
    world().Step();
    // Forgets any earlier sample, so the next Decide has nothing to compare with and just records
    // the position.
    hear.OnEnableDecision(c);
    EXPECT_FALSE(hear.Decide(c)) << "first sample only recorded";
    EXPECT_FALSE(hear.Decide(c)) << "standing still is not heard";
    // The enemy at z = 8 was 7 m away; after this sideways metre it is about 7.07 m, still inside
    // the radius of 10. Movement is the only thing that changes the answer.
    target->GetTransform().SetPosition({1, 0, 15});
    world().Step();
    EXPECT_TRUE(hear.Decide(c));
    EXPECT_EQ(c.personalTarget, (Vector3{1, 0, 15}));
    // Out of the radius nothing is heard, moving or not.
    target->GetTransform().SetPosition({0, 0, -15});
    world().Step();
    // The target is now 23 m away. The first call after enabling would be false anyway, so it is
    // the second one, made after a 2 m move, that proves the radius matters.
    hear.OnEnableDecision(c);
    EXPECT_FALSE(hear.Decide(c));
    target->GetTransform().SetPosition({2, 0, -15});
    world().Step();
    EXPECT_FALSE(hear.Decide(c));
}

TEST_F(MachineTest, HearingSamplesArePerEnemy) {
    // Two enemies in range: one's sample must not count as the other's.
    auto& hear = Make<HearDecision>();
    State& s = StateOf({});
    StateController& a = Bare("A", {0, 0, 8}, &s);
    // Both enemies stand 7 m from the target at z = 15, on opposite sides, so each is within its
    // radius of 10.
    StateController& b = Bare("B", {0, 0, 22}, &s);
    a.perceptionRadius = b.perceptionRadius = 10;
    world().Step();
    hear.OnEnableDecision(a);
    hear.OnEnableDecision(b);
    EXPECT_FALSE(hear.Decide(a));
    EXPECT_FALSE(hear.Decide(b));
    EXPECT_FALSE(hear.Decide(a));
    EXPECT_FALSE(hear.Decide(b));
}

TEST_F(MachineTest, EngageGivesUpOnceAfterTheBlindTime) {
    auto& look = Make<LookDecision>();
    auto& near = Make<FocusDecision>();
    auto& engage = Make<EngageDecision>();
    engage.isViewing.Reset(&look);
    engage.targetNear.Reset(&near);
    State& s = StateOf({});
    StateController& c = Bare("Enemy", {-6, 0, -3}, &s);
    c.blindEngageTime = 2;
    // Puts the cover between the two, so neither the look nor the near check succeeds and the
    // blind timer alone decides the answer.
    target->GetTransform().SetPosition({-6, 0, 3});
    world().Step();
    near.OnEnableDecision(c);
    c.variables.blindEngageTimer = 1;
    EXPECT_TRUE(engage.Decide(c));
    // Reaching the limit exactly counts as expired: 1 of 2 still engages, 2 of 2 gives up. Giving
    // up resets the timer to 0, which is why the next call engages again.
    c.variables.blindEngageTimer = 2;
    EXPECT_FALSE(engage.Decide(c));
    EXPECT_EQ(c.variables.blindEngageTimer, 0);
    EXPECT_TRUE(engage.Decide(c));
}

TEST_F(MachineTest, AnEnemyWithoutATargetLogsOnceAndKeepsPatrolling) {
    auto& look = Make<LookDecision>();
    auto& dead = Make<TargetDeadDecision>();
    State& s = StateOf({});
    // Both answers lead to remain, so the state cannot change and both decisions run on each of
    // the ten frames. That makes a count of one in the log meaningful.
    s.transitions = {To(look, remain, remain), To(dead, remain, remain)};
    StateController& c = Bare("Lost", {0, 0, 0}, &s);
    c.aimTarget.Reset();
    world().StepFrames(10);
    EXPECT_EQ(tw->log().Count("Assign an aim target to Lost"), 1);
    EXPECT_EQ(tw->log().Count("Assign a health manager toLost"), 1);
    c.checkedOnLoop = false;
    EXPECT_FALSE(look.Decide(c));
    EXPECT_EQ(c.currentState.Get(), &s);
}

TEST_F(MachineTest, IsNearOtherSpotSkipsItsOwnAndEmptyEntries) {
    State& s = StateOf({});
    StateController& a = Bare("A", {0, 0, 0}, &s);
    StateController& b = Bare("B", {5, 0, 0}, &s);
    world().Step();
    a.SetCoverSpot({1, 0, 0});
    EXPECT_FALSE(a.IsNearOtherSpot({1, 0, 0}, 0.5f));
    // A's spot is at x = 1, so 1.4 lies 0.4 away and is within 0.5, while 1.6 lies 0.6 away and is
    // not.
    EXPECT_TRUE(b.IsNearOtherSpot({1.4f, 0, 0}, 0.5f));
    EXPECT_FALSE(b.IsNearOtherSpot({1.6f, 0, 0}, 0.5f));
    a.ClearCoverSpot();
    // The huge radius would catch a cleared entry if it were still measured as a position.
    EXPECT_FALSE(b.IsNearOtherSpot({1, 0, 0}, 1000));
    // Copied before the destruction, since the controller must not be touched once the step has
    // removed it.
    const std::int32_t gone = a.Identity();
    world().Destroy(a.Owner());
    world().Step();
    EXPECT_EQ(StateController::CoverSpotTable().count(gone), 0u);
}

// The cover-spot table belongs to the world: a new one starts without the
// entries of another, and leaves them alone.
TEST_F(MachineTest, ANewWorldStartsWithoutTheCoverSpotsOfAnother) {
    State& s = StateOf({});
    StateController& a = Bare("A", {0, 0, 0}, &s);
    world().Step();
    a.SetCoverSpot({1, 0, 0});
    ASSERT_EQ(StateController::CoverSpotTable().count(a.Identity()), 1u);
    {
        // The static table lookup follows the current world: this new one while it lives, and the
        // first one again after the scope closes.
        World other;
        EXPECT_TRUE(StateController::CoverSpotTable().empty());
    }
    EXPECT_EQ(a.CoverSpot(), Vector3(1, 0, 0)) << "the first world keeps its entry";
    EXPECT_EQ(StateController::CoverSpotTable().size(), 1u);
}

// Bad content: each file is refused with its file, position and reason.
TEST(EnemyAiContent, BadAssetsAreLoadErrorsWithFileAndPosition) {
    // These tests do not use the fixture, so they register the content types themselves before
    // anything is loaded.
    ArenaTest::StaticRegister();
    auto tw = TestWorld::WithTempContent();
    struct Case {
        const char* path;
        const char* text;
        const char* where;
    };
    const Case cases[] = {
        // A null action.
        {"ai/s1", R"({"type": "State", "fields": {"actions": [null]}})", "/fields/actions/0"},
        // A transition without its decision.
        {"ai/s2",
         R"({"type": "State", "fields": {"transitions": [{"trueState": "ai/s2", "falseState": "ai/s2"}]}})",
         "/fields/transitions/0/decision"},
        // A transition to no state.
        {"ai/s3",
         R"({"type": "State", "fields": {"transitions": [{"decision": "ai/d", "trueState": "ai/s3"}]}})",
         "/fields/transitions/0/falseState"},
        {"ai/g1", R"({"type": "GeneralStats", "fields": {"chaseSpeed": -1}})",
         "/fields/chaseSpeed"},
        {"ai/c1", R"({"type": "ClassStats", "fields": {"shotRateFactor": -0.5}})",
         "/fields/shotRateFactor"},
        {"ai/c2", R"({"type": "ClassStats", "fields": {"changeCoverChance": 120}})",
         "/fields/changeCoverChance"},
        {"ai/w1", R"({"type": "WaitedDecision", "fields": {"maxTimeToWait": -2}})",
         "/fields/maxTimeToWait"},
        {"ai/t1", R"({"type": "TakeCoverAction", "fields": {"coverMin": 4, "coverMax": 2}})",
         "/fields/coverMax"},
    };
    // A valid decision for ai/s3 to refer to, which leaves the missing falseState as the only
    // error in that file.
    tw->WriteContent("assets/ai/d.json", R"({"type": "HearDecision"})");
    for (const Case& k : cases) {
        tw->WriteContent(std::string("assets/") + k.path + ".json", k.text);
        // Fresh for each case, so an error from an earlier file cannot satisfy the checks of a
        // later one.
        LoadError e;
        EXPECT_EQ(tw->world().Assets().TryLoad(k.path, nullptr, e), nullptr) << k.path;
        EXPECT_NE(e.file.find(std::string(k.path) + ".json"), std::string::npos) << e.Message();
        EXPECT_EQ(e.where, k.where) << e.Message();
    }
}

TEST(EnemyAiContent, ASpawnerWithANegativeCountIsRefused) {
    ArenaTest::StaticRegister();
    auto tw = TestWorld::WithTempContent();
    // The template the spawner names is present, so the refusal can be put down to the count.
    tw->WriteContent("templates/E.json",
                     R"({"name": "E", "components": [{"type": "EnemyHealth"}]})");
    tw->WriteContent("scenes/S.json", R"({"name": "S", "objects": [{"name": "Spawner",
        "components": [{"type": "EnemiesSpawner", "fields": {"_enemiesCount": -3,
        "_enemiesTemplates": [{"template": "E"}]}}]}]})");
    EXPECT_FALSE(tw->world().LoadSceneFile(tw->contentRoot() + "/scenes/S.json", "S"));
    EXPECT_TRUE(tw->log().Contains("_enemiesCount")) << ::testing::PrintToString(tw->log().Texts());
}

TEST(EnemyAiContent, TheShippedAiAssetsAndSoldierTemplatesLoad) {
    ArenaTest::StaticRegister();
    TestWorld tw;
    for (const char* state : {"Patrol", "Search", "LookAround", "FindCover", "TakeCover", "Attack",
                              "Strafe", "ReturnToCover", "Dead", "Remain"}) {
        LoadError e;
        EXPECT_NE(tw.world().Assets().TryLoad(std::string("ai/states/") + state, nullptr, e),
                  nullptr)
            << e.Message();
    }
    for (const char* stats : {"Soldier", "Rifleman", "Sniper"}) {
        LoadError e;
        EXPECT_NE(tw.world().Assets().TryLoad(std::string("ai/stats/") + stats, nullptr, e),
                  nullptr)
            << e.Message();
    }
    auto* rifleman = tw.world().Assets().Load<ClassStats>("ai/stats/Rifleman");
    auto* sniper = tw.world().Assets().Load<ClassStats>("ai/stats/Sniper");
    // Stops before the comparisons below would dereference a null pointer.
    ASSERT_TRUE(rifleman && sniper);
    // Only the relation between the classes is fixed, a harder hit with a lower rate factor for
    // the sniper, so the numbers can be tuned freely within it.
    EXPECT_GT(sniper->bulletDamage, rifleman->bulletDamage);
    EXPECT_LT(sniper->shotRateFactor, rifleman->shotRateFactor);
    for (const char* t :
         {"enemy/Rifleman", "enemy/Sniper", "enemy/HealthBar", "enemy/EnemyBullet"}) {
        LoadError e;
        EXPECT_NE(tw.world().Templates().TryGet(t, e), nullptr) << e.Message();
    }
}

}  // namespace
}  // namespace fps::test
