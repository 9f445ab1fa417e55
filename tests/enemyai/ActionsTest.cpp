/*
 * Runs the enemies' actions and decisions in a small simulated arena and checks patrolling,
 * shooting, reloading, sounds and the choice of cover. A typical test makes an action, wraps it in
 * a State, puts a bare enemy in that state, steps the world and reads the outcome from the
 * controller, its nav agent, the log or the audio backend. Some cover tests leave the state
 * machine out and call OnEnableAction or the cover lookup directly, after one step of the world
 * and with personalTarget set by hand. The attack and cover fixtures add their own target to the
 * shared navigation setup.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "enemyai/actions/AttackActions.h"
#include "enemyai/actions/CoverActions.h"
#include "enemyai/actions/MoveActions.h"
#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/cover/CoverLookup.h"
#include "enemyai/decisions/CounterDecisions.h"
#include "enemyai/decisions/SensingDecisions.h"
#include "enemyai/machine/State.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Random.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/nav/NavAgent.h"
#include "tests/enemyai/ArenaFixture.h"

namespace fps::test {
namespace {

class ActionsTest : public ArenaTest {
protected:
    // The navigation mesh is built after the base setup and before a test adds its enemies, which
    // walk on it.
    void SetUp() override {
        ArenaTest::SetUp();
        BuildNav();
    }
    // Returns the object rather than its transform so that a test can destroy the waypoint later.
    SceneObject& Waypoint(Vector3 at) {
        SceneObject& o = world().CreateObject("Waypoint");
        o.GetTransform().SetPosition(at);
        return o;
    }
    // Distance on the ground plane; height is dropped so that an agent's offset above the floor
    // does not count.
    static float Flat(Vector3 a, Vector3 b) {
        return Vector3::Distance({a.x, 0, a.z}, {b.x, 0, b.z});
    }
};

TEST_F(ActionsTest, PatrolWalksTheRouteAndWaitsAtEachPoint) {
    general->patrolSpeed = 3;
    general->patrolWaitTime = 1;
    auto& patrol = Make<PatrolAction>();
    State& s = StateOf({&patrol});
    Target({18, 0, 18});
    StateController& c = Bare("Guard", {-10, 0, -10}, &s);
    // The shortest leg is the 5 m from the second point to the third: 5 / 3 s of walking plus the
    // 1 s wait is about 2.7 s, which clears the 2 s floor checked at the end.
    const Vector3 route[] = {{-10, 0, -5}, {-4, 0, -5}, {-4, 0, -10}};
    for (Vector3 p : route)
        c.patrolWayPoints.emplace_back(&Waypoint(p).GetTransform());
    std::vector<int> order;
    std::vector<double> changed;
    int last = c.waypointIndex;
    // At 60 steps a second this is 20 s, enough for the four changes of waypoint the checks need.
    for (int i = 0; i < 60 * 20; ++i) {
        world().Step();
        if (c.waypointIndex != last) {
            // It leaves a point only after standing there for the wait.
            EXPECT_LT(Flat(c.GetTransform().Position(), route[last]), 0.5f) << "left " << last;
            // Updated only after the distance check, which needs the index of the point being
            // left.
            last = c.waypointIndex;
            order.push_back(last);
            changed.push_back(world().Clock().Time());
        }
    }
    ASSERT_GE(order.size(), 4u);
    // The guard begins at index 0, so the first change is to 1, and after the last point the route
    // wraps to 0.
    EXPECT_EQ((std::vector<int>{order[0], order[1], order[2], order[3]}),
              (std::vector<int>{1, 2, 0, 1}));
    // Legs of 5-6 m at 3 m/s plus the 1 s wait.
    for (std::size_t i = 1; i < changed.size(); ++i)
        EXPECT_GT(changed[i] - changed[i - 1], 2.0);
    EXPECT_EQ(c.nav->Speed(), 3);
}

TEST_F(ActionsTest, AnUnassignedWaypointLeavesTheEnemyInPlaceOnAOnePointRoute) {
    auto& patrol = Make<PatrolAction>();
    State& s = StateOf({&patrol});
    Target({18, 0, 18});
    StateController& c = Bare("Lost", {-10, 0, -10}, &s);
    SceneObject& w0 = Waypoint({-10, 0, -4});
    SceneObject& w1 = Waypoint({-4, 0, -4});
    SceneObject& w2 = Waypoint({-4, 0, -10});
    c.patrolWayPoints = {Ref<Transform>(&w0.GetTransform()), Ref<Transform>(&w1.GetTransform()),
                         Ref<Transform>(&w2.GetTransform())};
    // The guard is heading for the last point when that point is destroyed. The route then shrinks
    // to one entry, so an index left at 2 would lie past its end.
    c.waypointIndex = 2;
    world().Destroy(w2);
    world().StepFrames(30);
    // One message over 30 frames shows that the broken route is replaced once and not found broken
    // again on each frame.
    EXPECT_EQ(tw->log().Count("No waypoints assigned for Lost, enemy will remain idle"), 1);
    ASSERT_EQ(c.patrolWayPoints.size(), 1u);
    EXPECT_EQ(c.waypointIndex, 0) << "the index follows the new one-point route";
    EXPECT_LT(Flat(c.GetTransform().Position(), {-10, 0, -10}), 0.3f);
}

// Facing the target straight ahead so the aim comes at once.
class AttackTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        Target({0, 0, 12});
        general->angleDeadzone = 5;
    }
    // Stands 8 m in front of the target and looks straight at it. personalTarget is filled in by
    // hand, so no sensing has to run before the aim. Each call adds another enemy at the same
    // spot, so a test that loops must destroy the last one first.
    StateController& Shooter(State& s) {
        StateController& c = Bare("Shooter", {0, 0, 4}, &s);
        c.GetTransform().SetRotation(Quaternion::LookRotation({0, 0, 1}));
        c.personalTarget = target->GetTransform().Position();
        return c;
    }
};

TEST_F(AttackTest, ABurstFiresItsRolledSizeAndCountsTheRounds) {
    auto& attack = Make<AttackAction>();
    attack.startShootDelay = 0.2f;
    auto& endBurst = Make<EndBurstDecision>();
    State& done = StateOf({});
    State& s = StateOf({&attack});
    // The decision is asked while the attack runs: a finished burst leads to done, and remain
    // keeps the enemy in its present state until then.
    Transition t;
    t.decision.Reset(&endBurst);
    t.trueState.Reset(&done);
    t.falseState.Reset(remain);
    s.transitions = {t};
    classStats->shotRateFactor = 1;
    std::set<int> sizes;
    for (int seed = 1; seed <= 6; ++seed) {
        // A fixed seed makes each roll repeatable, and six different seeds give the size a chance
        // to vary.
        Random::Seed(seed);
        StateController& c = Shooter(s);
        c.bullets = 30;
        c.maximumBurst = 7;
        // The burst size is rolled when the attack begins, so one step must pass before
        // shotsInRound can be read.
        world().Step();
        const int size = static_cast<int>(c.variables.shotsInRound);
        sizes.insert(size);
        EXPECT_GE(size, 3);
        // The upper bound is exclusive: with maximumBurst at 7 a burst has 3 to 6 rounds.
        EXPECT_LT(size, 7);
        // Stops as soon as the burst is over, or after 10 s so that a burst that never ends fails
        // the check below instead of hanging.
        for (int i = 0; i < 60 * 10 && c.currentState.Get() != &done; ++i)
            world().Step();
        EXPECT_EQ(c.currentState.Get(), &done);
        EXPECT_TRUE(c.Aiming());
        EXPECT_EQ(c.variables.currentShots, size);
        // Each shot costs one round, so a burst of 5 leaves 25 of the 30.
        EXPECT_EQ(c.bullets, 30 - size);
        world().Destroy(c.Owner());
        world().Step();
    }
    EXPECT_GT(sizes.size(), 1u) << "the size is rolled per burst";
}

TEST_F(AttackTest, TheShotCycleFollowsTheRateAndStopsWhilePaused) {
    auto& attack = Make<AttackAction>();
    attack.startShootDelay = 0;
    State& s = StateOf({&attack});
    classStats->shotRateFactor = 2;
    StateController& c = Shooter(s);
    // Both limits lie above the 30 or so shots expected in 3 s, so neither the end of the burst
    // nor an empty magazine cuts the count short.
    c.maximumBurst = 100;
    c.bullets = 50;
    world().StepSeconds(3);
    // A cycle: (0.1 + 2 frames) / rate seconds of timer plus the frame that ends it.
    const float frame = 1.0f / 60;
    const float cycle = (0.1f + 2 * frame) / 2 + 2 * frame;
    // With these numbers a cycle is 0.1333 / 2 + 0.0333 = 0.1 s, so 3 s give about 30 shots, and
    // the 20 % margin accepts 24 to 36.
    const float expected = 3 / cycle;
    EXPECT_NEAR(c.variables.currentShots, expected, expected * 0.2f);
    EXPECT_EQ(c.bullets, 50 - static_cast<int>(c.variables.currentShots));
    world().Clock().SetTimeScale(0);
    // A cycle under way may still end, but none starts.
    float before = c.variables.currentShots;
    world().StepFrames(60);
    EXPECT_LE(c.variables.currentShots, before + 1);
    float settled = c.variables.currentShots;
    // The first 60 frames let a cycle under way finish; from here on the count must not move at
    // all, and a shot timer of 0 shows that no cycle is waiting.
    world().StepFrames(120);
    EXPECT_EQ(c.variables.currentShots, settled);
    EXPECT_EQ(c.variables.shotTimer, 0);
}

TEST_F(AttackTest, AnEmptyMagazineStartsOneReloadAndTheClipEndRefillsIt) {
    auto& reload = Make<ReloadAction>();
    State& s = StateOf({&reload});
    StateController& c = Shooter(s);
    // This step has to come before the rounds are taken away, because the magazine size is read
    // from the count the enemy starts with.
    world().Step();
    EXPECT_EQ(c.magBullets, 30) << "the magazine is the editor's round count";
    EXPECT_FALSE(c.reloading);
    c.bullets = 0;
    world().StepFrames(3);
    EXPECT_TRUE(c.reloading);
    EXPECT_EQ(c.bullets, 0);
    // Stands in for the event at the end of the reload clip. Until it comes, the enemy stays in
    // the reload with no rounds.
    InvokeOperation(c, "EndReloadWeapon");
    EXPECT_FALSE(c.reloading);
    EXPECT_EQ(c.bullets, 30);
}

TEST_F(AttackTest, TheMuzzleFlashGoesEvenWhenTheShooterDiesAtOnce) {
    auto& attack = Make<AttackAction>();
    attack.startShootDelay = 0;
    State& s = StateOf({&attack});
    SceneObject& flashTemplate = world().Templates().Create("Flash");
    classStats->muzzleFlash.Reset(&flashTemplate);
    StateController& c = Shooter(s);
    c.maximumBurst = 10;
    SceneObject& muzzle = world().CreateObject("muzzle", &c.GetTransform());
    muzzle.GetTransform().SetLocalPosition({0, 1.4f, 0.5f});
    Transform* flash = nullptr;
    // Waits up to 120 steps for the first shot, whose flash appears as a child of the muzzle under
    // the template's name.
    for (int i = 0; i < 120 && !flash; ++i) {
        world().Step();
        c.enemyAnimation->gunMuzzle.Reset(&muzzle.GetTransform());
        flash = muzzle.GetTransform().Find("Flash");
    }
    ASSERT_NE(flash, nullptr);
    // The raw pointer would dangle once the flash is destroyed; the Ref turns false instead and
    // can still be tested.
    Ref<Transform> flashRef(flash);
    world().Destroy(c.Owner().GetTransform().Parent()->Owner());
    world().StepSeconds(0.2);
    EXPECT_FALSE(flashRef) << "the flash's own timer ends it";
}

TEST_F(AttackTest, TheShotAndReloadSoundAtTheMuzzleWithNoSourceOnTheSoldier) {
    auto tone = [](const char* name) {
        // 441 samples at 44100 Hz make a mono clip of 10 ms.
        return AudioClip::FromSamples(name, std::vector<float>(441, 0.5f), 1, 44100);
    };
    auto shot = tone("shot");
    auto reloadClip = tone("reload");
    // Only plain pointers are handed over, so the two local owners must live until the last step
    // of the test.
    classStats->shotSound.Reset(shot.get());
    classStats->reloadSound.Reset(reloadClip.get());
    auto& attack = Make<AttackAction>();
    attack.startShootDelay = 0;
    auto& reload = Make<ReloadAction>();
    struct Case {
        const char* what;
        Action* action;
        int bullets;
        // The attack needs rounds to fire, while the reload starts only from an empty magazine,
        // hence 30 and 0.
        const AudioClip* clip;
    } cases[] = {{"shot", &attack, 30, shot.get()}, {"reload", &reload, 0, reloadClip.get()}};
    NullAudioBackend* out = world().System<AudioSystem>().Null();
    ASSERT_NE(out, nullptr);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        StateController& c = Shooter(StateOf({k.action}));
        c.maximumBurst = 10;
        // With no source on the soldier, whatever is heard must have been played at a position of
        // its own.
        ASSERT_EQ(c.GetComponent<AudioSource>(), nullptr);
        SceneObject& muzzle = world().CreateObject("muzzle", &c.GetTransform());
        muzzle.GetTransform().SetLocalPosition({0.3f, 1.4f, 0.5f});
        // Plays from the case before would otherwise be counted here.
        out->ClearHistory();
        for (int i = 0; i < 120 && out->CountPlays(k.clip->ClipName()) == 0; ++i) {
            c.enemyAnimation->gunMuzzle.Reset(&muzzle.GetTransform());
            // Holds the count at 0 for the reload case before every step; for the shot case it
            // only caps the count at 30.
            c.bullets = std::min(c.bullets, k.bullets);
            world().Step();
        }
        ASSERT_EQ(out->CountPlays(k.clip->ClipName()), 1);
        const NullAudioBackend::PlayRecord& r = out->PlayAt(out->PlayCount() - 1);
        EXPECT_EQ(r.clip, k.clip);
        EXPECT_FLOAT_EQ(r.volume, 2);
        EXPECT_FLOAT_EQ(r.spatialBlend, 1);
        // The muzzle is about 1.5 m from the soldier's origin, so a sound played there would miss
        // this bound by far.
        EXPECT_LT(Vector3::Distance(r.position, muzzle.GetTransform().Position()), 1e-4f)
            << "not at the soldier's feet";
        world().Destroy(c.Owner().GetTransform().Parent()->Owner());
        world().Step();
    }
}

class CoverTest : public ActionsTest {
protected:
    void SetUp() override {
        ActionsTest::SetUp();
        Target({0, 0, 12});
    }
    CoverLookup& Lookup(StateController& c) { return *c.coverLookup; }
};

TEST_F(CoverTest, CandidateSpotsLieRoundEachCoverOnTheMesh) {
    State& s = StateOf({});
    StateController& c = Bare("E", {0, 0, -10}, &s);
    CoverLookup& lookup = Lookup(c);
    ASSERT_EQ(lookup.covers.size(), 2u);
    // There is one list of spots for each cover, and the floor of the arena is at height 0.
    for (const auto& spots : lookup.allCoverSpots) {
        EXPECT_GE(spots.size(), 8u);
        EXPECT_LE(spots.size(), 12u);
        for (Vector3 p : spots)
            EXPECT_NEAR(p.y, 0, 0.2f);
    }
    // A unit cube of scale 1: the naive points sit on its side faces.
    SceneObject& cube = Box("Cube", {0, 0.5f, -15}, {1, 1, 1}, kCoverLayer);
    std::vector<Vector3> spots = lookup.GetSpots(cube, general->coverMask);
    for (Vector3 p : spots) {
        // The larger of the two offsets is the distance from the cube's centre measured in
        // squares, 0.5 on a side face. A spot may therefore lie between 0.05 and 0.95 from the
        // centre, which leaves room for the move onto the mesh.
        float dx = std::fabs(p.x), dz = std::fabs(p.z + 15);
        EXPECT_TRUE(std::fabs(std::max(dx, dz) - 0.5f) < 0.45f) << p.x << " " << p.z;
    }
}

TEST_F(CoverTest, TheNearestSpotBehindCoverWinsAndTheHeldCoverIsSkipped) {
    State& s = StateOf({});
    StateController& c = Bare("E", {-9, 0, -6}, &s);
    world().Step();
    c.personalTarget = target->GetTransform().Position();
    CoverQuery q = Lookup(c).GetBestCoverSpot(c);
    ASSERT_FALSE(IsNoTarget(q.spot));
    // Behind the west wall, on the side away from the target.
    EXPECT_LT(q.spot.z, 0);
    EXPECT_LT(q.spot.x, 0);
    EXPECT_EQ(q.coverHash, CoverLookup::IdentityOf(*world().Find("CoverWest")));
    // Every accepted spot is in the table; the answer is the nearest of them.
    const Vector3 p = c.GetTransform().Position();
    // The table is keyed by squared distance from the enemy, so the answer is compared by its
    // squared length too.
    for (const auto& [d, k] : Lookup(c).filteredSpots) {
        EXPECT_GE(d, (q.spot - p).SqrMagnitude());
        EXPECT_LT(k.z, 0) << "no accepted spot faces the target";
    }
    // Holding that cover, the next query looks elsewhere.
    c.coverHash = q.coverHash;
    // The west cover is still the nearest, but its identity now equals the enemy's coverHash, so
    // the east one is returned.
    CoverQuery other = Lookup(c).GetBestCoverSpot(c);
    ASSERT_FALSE(IsNoTarget(other.spot));
    EXPECT_EQ(other.coverHash, CoverLookup::IdentityOf(*world().Find("CoverEast")));
}

TEST_F(CoverTest, ASpotAnotherEnemyHoldsIsNotTaken) {
    auto& find = Make<FindCoverAction>();
    State& s = StateOf({});
    State& finding = StateOf({&find});
    StateController& first = Bare("First", {-9, 0, -6}, &s);
    // Only 0.2 m from the first enemy, so both would pick the same spot if it were free.
    StateController& second = Bare("Second", {-9, 0, -6.2f}, &s);
    world().Step();
    first.personalTarget = second.personalTarget = target->GetTransform().Position();
    // The order matters: the first enemy must hold its spot before the second one asks.
    find.OnEnableAction(first);
    Vector3 held = first.CoverSpot();
    ASSERT_FALSE(IsNoTarget(held));
    find.OnEnableAction(second);
    EXPECT_TRUE(IsNoTarget(second.CoverSpot()))
        << "the only good spot is within reach of another's";
    // Refused and holding none: it stays where it is instead of running to infinity.
    EXPECT_LT(Flat(second.nav->Destination(), second.GetTransform().Position()), 0.3f);
    EXPECT_TRUE(std::isfinite(second.nav->Destination().x));
    (void)finding;
}

TEST_F(CoverTest, PatrolAndSearchForgetTheHeldCover) {
    auto& patrol = Make<PatrolAction>();
    auto& search = Make<SearchAction>();
    State& s = StateOf({});
    StateController& c = Bare("E", {-9, 0, -6}, &s);
    world().Step();
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (Action* a : {static_cast<Action*>(&patrol), static_cast<Action*>(&search)}) {
        // Any held cover will do, as long as hash and spot both differ from the cleared values
        // checked below.
        c.coverHash = 42;
        c.SetCoverSpot({1, 0, 1});
        a->OnEnableAction(c);
        EXPECT_TRUE(IsNoTarget(c.CoverSpot()));
        EXPECT_EQ(c.coverHash, -1) << "the old cover may be chosen again";
    }
}

TEST_F(CoverTest, AHiddenTargetIsSoughtOnceTheBlindTimeRunsOut) {
    // In cover behind the west wall with the target out of sight and out of
    // perception range: after the blind time the enemy leaves cover and
    // goes where it last knew the target to be.
    auto& look = Make<LookDecision>();
    auto& near = Make<FocusDecision>();
    auto& engage = Make<EngageDecision>();
    engage.isViewing.Reset(&look);
    engage.targetNear.Reset(&near);
    auto& take = Make<TakeCoverAction>();
    auto& searchAction = Make<SearchAction>();
    State& search = StateOf({&searchAction});
    State& cover = StateOf({&take});
    // While the target is seen, near or not yet blind for too long, the decision is true and the
    // enemy remains in cover; once it turns false the search begins.
    Transition t;
    t.decision.Reset(&engage);
    t.trueState.Reset(remain);
    t.falseState.Reset(&search);
    cover.transitions = {t};
    target->GetTransform().SetPosition({-6, 0, 8});
    // The target is 9.2 m away, well beyond the perception radius of 4 set below, so nearness
    // cannot keep the decision true.
    StateController& c = Bare("E", {-6, 0, -1.2f}, &cover);
    c.blindEngageTime = 2;
    c.perceptionRadius = 4;
    // The last known position, 5 m short of where the target really stands, so the end of the test
    // can tell the two apart.
    c.personalTarget = {-6, 0, 3};
    c.GetTransform().SetRotation(Quaternion::LookRotation({0, 0, 1}));
    // 1.5 s is inside the blind time of 2 s; one more second brings the total to 2.5 s and past
    // it.
    world().StepSeconds(1.5);
    EXPECT_EQ(c.currentState.Get(), &cover);
    world().StepSeconds(1);
    EXPECT_EQ(c.currentState.Get(), &search);
    world().StepSeconds(4);
    // The enemy ends at the remembered point and not at the target's true place, which it has had
    // no means of learning.
    EXPECT_LT(Flat(c.GetTransform().Position(), {-6, 0, 3}), 1.0f);
}

}  // namespace
}  // namespace fps::test
