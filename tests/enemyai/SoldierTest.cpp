/*
 * Steps an arena world by hand and checks how enemy soldiers take damage, die, walk, turn, aim,
 * sidestep, spawn and pass on alarms. SoldierTest prepares the navigation and the target, and its
 * helpers find a bone's collider or put a soldier into a state built by the test. SpawnerTest and
 * AlertTest extend it with a spawner or an alarm object wired for the case at hand. A test places
 * its soldiers, steps the world so that they start up, changes or hits something, then steps again
 * and reads the result. Tests that loop over cases share one world, so they either destroy what a
 * case made or place the next soldier elsewhere.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "enemyai/actions/AttackActions.h"
#include "enemyai/actions/CoverActions.h"
#include "enemyai/anim/EnemyAnimation.h"
#include "enemyai/anim/EnemyFootstep.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/cover/CoverLookup.h"
#include "enemyai/decisions/SensingDecisions.h"
#include "enemyai/health/EnemyBody.h"
#include "enemyai/health/EnemyHealth.h"
#include "enemyai/health/HealthBillboardManager.h"
#include "enemyai/level/AlertManagement.h"
#include "enemyai/level/EnemiesSpawner.h"
#include "enemyai/machine/State.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Random.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/nav/NavAgent.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/player/kx_PlayerSettings.h"
#include "fpskit/weapon/DamageData.h"
#include "game/bullets/HitBox.h"
#include "game/flow/ResultCounter.h"
#include "game/missions/MissionKey.h"
#include "tests/enemyai/ArenaFixture.h"

namespace fps::test {
namespace {

// A script of the game's own kind that a level puts on a soldier.
class Bystander : public Component {
    FPS_TYPE(Bystander, Component)
};
// Empty because the type has no fields to describe. The test that uses it still has to call
// Register<Bystander>() before adding it to a soldier.
void Bystander::Reflect(TypeBuilder<Bystander>&) {}

// Common ground for the soldier tests: a ready arena with the target at z = 15. SpawnerTest and
// AlertTest build on it, so a change to the target's place here also shifts the distances and
// sight lines they rely on.
class SoldierTest : public ArenaTest {
protected:
    // The base set-up comes first because BuildNav and Target work on the world it prepares.
    void SetUp() override {
        ArenaTest::SetUp();
        BuildNav();
        Target({0, 0, 15});
    }
    // Gives null both when the model has no such bone and when the bone carries no collider. It
    // goes through the soldier's controller, so it cannot be used once death has destroyed that
    // component.
    Collider* PartOn(StateController& c, HumanBone bone) {
        Transform* t = c.Anim()->GetBoneTransform(bone);
        return t ? t->Owner().GetComponent<Collider>() : nullptr;
    }
    // A state that runs only these actions, for a soldier of the template.
    void Run(StateController& c, State& s) {
        // The state is assigned directly, so its actions' enable step has to be called by hand
        // right after. The State must outlive the soldier's use of it, since only its address is
        // handed over.
        c.currentState.Reset(&s);
        s.OnEnableActions(c);
    }
};

// Checks what the template's builder leaves after one step: limbs that are hit boxes on the enemy
// layer, driven by animation while the soldier lives, and all reporting to the same health
// component.
TEST_F(SoldierTest, TheTemplateBuildsABodyOfHitBoxesAndAKinematicRagdoll) {
    StateController& c = Soldier("enemy/Rifleman", {-10, 0, -10});
    world().Step();
    ASSERT_NE(c.enemyAnimation.Get(), nullptr);
    EXPECT_NE(c.enemyAnimation->gunMuzzle.Get(), nullptr);
    EXPECT_EQ(c.coverLookup->covers.size(), 2u);
    for (HumanBone b :
         {HumanBone::Hips, HumanBone::Chest, HumanBone::Head, HumanBone::LeftUpperLeg}) {
        Collider* part = PartOn(c, b);
        ASSERT_NE(part, nullptr) << HumanBoneName(b);
        EXPECT_EQ(part->Owner().Layer(), kEnemyLayer);
        ASSERT_NE(part->AttachedRigidBody(), nullptr);
        // Kinematic bodies follow the animated bones. The death test checks the opposite, that the
        // chest body is released to physics.
        EXPECT_TRUE(part->AttachedRigidBody()->IsKinematic());
        auto* box = part->Owner().GetComponent<HitBox>();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetHealthManager(), c.GetComponent<EnemyHealth>());
    }
    EXPECT_EQ(c.magBullets, 30);
}

// Both soldiers take the same 10 points, so the struck part alone decides the outcome. The head's
// factor is 10: 10 * 10 = 100 takes all the health, while the chest takes the plain 10 and leaves
// 90.
TEST_F(SoldierTest, AHeadShotMultipliesAndKillsWhereABodyShotDoesNot) {
    StateController& a = Soldier("enemy/Rifleman", {-10, 0, -10});
    StateController& b = Soldier("enemy/Rifleman", {10, 0, -10});
    world().Step();
    auto* ha = a.GetComponent<EnemyHealth>();
    auto* hb = b.GetComponent<EnemyHealth>();
    ha->TakeDamage({-10, 1.7f, -10}, {0, 0, 1}, 10, PartOn(a, HumanBone::Head), nullptr);
    hb->TakeDamage({10, 1.3f, -10}, {0, 0, 1}, 10, PartOn(b, HumanBone::Chest), nullptr);
    EXPECT_EQ(ha->GetHealth(), 0);
    EXPECT_TRUE(ha->dead);
    EXPECT_EQ(hb->GetHealth(), 90);
    EXPECT_FALSE(hb->dead);
    // The hit alerts the one that lived.
    EXPECT_TRUE(b.variables.feelAlert);
    // The exact comparison holds because the target stands still: the wounded soldier takes the
    // target's position as its own aim point.
    EXPECT_EQ(b.personalTarget, target->GetTransform().Position());
    // Through the hit box the head's own multiplier applies too.
    StateController& c = Soldier("enemy/Rifleman", {0, 0, -12});
    world().Step();
    auto* head = PartOn(c, HumanBone::Head)->Owner().GetComponent<HitBox>();
    DamageData d;
    // A small amount keeps this soldier alive, so the remaining health shows both factors: 2 * 3 *
    // 10 = 60 is taken and 40 is left.
    d.Damage = 2;
    d.Direction = {0, 1.7f, -20};
    head->ReceiveDamage(d);
    auto* hc = c.GetComponent<EnemyHealth>();
    EXPECT_EQ(hc->GetHealth(), 100 - 2 * 3 * 10);
}

// Follows the bar along one timeline after a single hit: still at full colour after 0.9 s, paler
// at 1.5 s though still active, and switched off by 2.1 s.
TEST_F(SoldierTest, TheHealthBarShowsAfterAHitAndFadesOut) {
    StateController& c = Soldier("enemy/Rifleman", {-10, 0, -10});
    world().StepFrames(2);
    auto* h = c.GetComponent<EnemyHealth>();
    ASSERT_TRUE(h->hud && h->healthBar && h->healthUI);
    EXPECT_FALSE(h->hud->Owner().ActiveSelf()) << "hidden until hit";
    // The unhurt width is the yardstick: 40 of 100 points are lost, so the bar must shrink to 0.6
    // of it.
    const float full = h->originalBarScale;
    h->TakeDamage({-10, 1.3f, -10}, {0, 0, 1}, 40, PartOn(c, HumanBone::Chest), nullptr);
    EXPECT_TRUE(h->hud->Owner().ActiveSelf());
    EXPECT_FLOAT_EQ(h->healthBar->Width(), full * 0.6f);
    world().StepSeconds(0.9);
    EXPECT_EQ(h->healthUI->bar->GetColor().a, h->healthUI->originalColor.a)
        << "a second at full colour";
    world().StepSeconds(0.6);
    EXPECT_LT(h->healthUI->bar->GetColor().a, h->healthUI->originalColor.a) << "then it fades";
    EXPECT_TRUE(h->hud->Owner().ActiveSelf());
    world().StepSeconds(0.6);
    EXPECT_FALSE(h->hud->Owner().ActiveSelf());
}

// Death is checked from three sides: what it reports (the event, the kill count, the money), what
// it removes from the body, and what it hands over to physics. The second half makes sure further
// damage does not report the death again.
TEST_F(SoldierTest, DeathStripsTheBehaviourAndLeavesARagdoll) {
    auto* counter = world().CreateObject("Results").AddComponent<ResultCounter>();
    StateController& c = Soldier("enemy/Rifleman", {-10, 0, -10});
    MissionKey* key = c.Owner().AddComponent<MissionKey>();
    world().Step();
    auto* h = c.GetComponent<EnemyHealth>();
    // These references turn false when their component is destroyed, which is how the test sees
    // the removal. The plain c and key must not be touched after the fatal blow, so later lines
    // reach the body through h.
    Ref<StateController> controller(&c);
    Ref<MissionKey> marker(key);
    int died = 0;
    h->Died.Subscribe([&](EnemyHealth&) { ++died; });
    bool isDead = false;
    h->TakeDamage(150, isDead);
    EXPECT_TRUE(isDead);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(counter->killsCounter, 1) << "the kill is paid";
    EXPECT_EQ(counter->amountDollars, 20);
    EXPECT_FALSE(controller);
    EXPECT_FALSE(marker) << "the marker on the body counts the kill";
    EXPECT_EQ(h->Owner().GetComponent<NavAgent>(), nullptr);
    // The chest is looked up through the Animator, which survives death. PartOn would need the
    // controller that has just been destroyed.
    Collider* chest = h->Owner()
                          .GetComponent<Animator>()
                          ->GetBoneTransform(HumanBone::Chest)
                          ->Owner()
                          .GetComponent<Collider>();
    ASSERT_NE(chest, nullptr);
    EXPECT_FALSE(chest->AttachedRigidBody()->IsKinematic());
    EXPECT_EQ(chest->Owner().Layer(), 0);
    EXPECT_EQ(chest->Owner().Tag(), "DeadEnemy");
    // Later blows change the health but never kill twice.
    h->TakeDamage({-10, 1, -10}, {0, 0, 1}, 10, chest, nullptr);
    h->TakeDamage(10, isDead);
    EXPECT_TRUE(isDead);
    EXPECT_EQ(died, 1);
    EXPECT_EQ(counter->killsCounter, 1);
    // Health is not held at zero: 100 - 150 gives -50. Two blows of 10 follow, yet the total drops
    // only by one of them, to -60.
    EXPECT_EQ(h->GetHealth(), -60);
}

// The soldier starts facing +z with the first point 6 m straight behind it, so it must turn fully
// round, then turn again for a point 8 m to the side.
TEST_F(SoldierTest, APatrollingSoldierTurnsOntoItsRouteAndReachesEachPoint) {
    // The first point lies behind it and the second to its side: the walking
    // clips do not turn it, the angular speed does.
    StateController& c = Soldier("enemy/Rifleman", {-10, 0, -10}, {0, 0, 1});
    SceneObject& behind = world().CreateObject("Behind");
    behind.GetTransform().SetPosition({-10, 0, -16});
    SceneObject& side = world().CreateObject("Side");
    side.GetTransform().SetPosition({-2, 0, -16});
    c.patrolWayPoints = {Ref<Transform>(&behind.GetTransform()),
                         Ref<Transform>(&side.GetTransform())};
    std::vector<int> reached;
    int last = 0;
    // The limit of 1800 steps ends the test if the soldier gets stuck, and the comparison below
    // then fails on a short list.
    for (int i = 0; i < 60 * 30 && reached.size() < 2; ++i) {
        world().Step();
        // A changed index means the point it held before was reached, so the old value is
        // recorded. Going from 0 to 1 records 0, and leaving 1 records 1, which gives the expected
        // {0, 1}.
        if (c.waypointIndex != last) {
            reached.push_back(last);
            last = c.waypointIndex;
        }
    }
    EXPECT_EQ(reached, (std::vector<int>{0, 1}));
}

// First lets the soldier settle into aiming straight ahead, then moves the aim point aside and
// gives it a walking destination. The body should go on along +z while the spine alone covers the
// angle.
TEST_F(SoldierTest, TheUpperBodyTurnsToAimWhileTheLegsWalk) {
    StateController& c = Soldier("enemy/Rifleman", {-10, 0, -8}, {0, 0, 1});
    auto& attack = Make<AttackAction>();
    // Aiming only: a shot would play the shooting clip over the aim.
    attack.startShootDelay = 1000;
    State& s = StateOf({&attack});
    world().Step();
    Run(c, s);
    c.personalTarget = {-10, 1.5f, 8};
    world().StepFrames(30);
    ASSERT_TRUE(c.Aiming()) << "facing the target, the pending aim starts";
    // The target steps aside by 40 degrees while the soldier walks on.
    c.personalTarget = {-10 + 16 * std::sin(40 * kDeg2Rad), 1.5f,
                        -8 + 16 * std::cos(40 * kDeg2Rad)};
    c.SetDestination({-10, 0, 6});
    Animator* a = c.Anim();
    Transform* spine = a->GetBoneTransform(HumanBone::Spine);
    Transform* hips = a->GetBoneTransform(HumanBone::Hips);
    float speed = 0, twist = 0;
    Vector3 start = c.GetTransform().Position();
    for (int i = 0; i < 60; ++i) {
        // Cleared before each step so that the body is left to follow its path. With focusSight
        // set, other tests here expect the whole body to turn to the target, which would leave no
        // twist to measure.
        c.focusSight = false;
        world().Step();
        speed = a->GetFloat("Speed");
        // Overwritten on each pass, so the checks after the loop see the last frame, when the walk
        // and the twist have had time to build up.
        twist = Quaternion::Angle(hips->Rotation(), spine->Rotation());
    }
    EXPECT_GT(speed, 0.5f) << "the legs walk";
    EXPECT_GT(c.GetTransform().Position().z - start.z, 0.5f);
    EXPECT_GT(Vector3::Dot(c.GetTransform().Forward(), {0, 0, 1}), 0.95f)
        << "the body keeps its way";
    EXPECT_GT(twist, 20.0f) << "the spine turns to the target";
    Vector3 toTarget = c.personalTarget - spine->Position();
    // Height is dropped from both directions, so the 8 degree limit judges the sideways aim and
    // not how far the spine leans up or down.
    toTarget.y = 0;
    Vector3 spineForward = spine->Forward();
    spineForward.y = 0;
    EXPECT_LT(Vector3::Angle(spineForward, toTarget), 8.0f) << "the spine looks at the target";
}

// Runs the same interruption twice, and only the call to AbortPendingAim differs. That way the aim
// coming back in the first run proves that the abort, and not the pause itself, keeps it away in
// the second.
TEST_F(SoldierTest, AnAbortedAimIsNotRestoredByTheUnstuckPause) {
    // Aiming ahead, the body is spun round: the spine cannot twist that far,
    // so aiming pauses for a second and then comes back, unless aborted.
    for (bool abort : {false, true}) {
        // The first soldier stays in the world, so the second is placed 20 m away on the other
        // side.
        StateController& c = Soldier("enemy/Rifleman", {abort ? 10.0f : -10.0f, 0, -8}, {0, 0, 1});
        State& idle = StateOf({});
        world().Step();
        Run(c, idle);
        c.personalTarget = c.GetTransform().Position() + Vector3{0, 1.5f, 10};
        c.SetAiming(true);
        world().StepFrames(30);
        ASSERT_TRUE(c.Aiming());
        c.GetTransform().SetRotation(Quaternion::LookRotation({0, 0, -1}));
        world().StepFrames(3);
        EXPECT_FALSE(c.Aiming()) << "the unstuck pause dropped the aim";
        if (abort) c.enemyAnimation->AbortPendingAim();
        // Together with the three frames above, 1.2 s is comfortably past the one second pause, so
        // a pending aim has had its chance to return.
        world().StepSeconds(1.2);
        EXPECT_EQ(c.Aiming(), !abort) << (abort ? "aborted" : "resumed");
    }
}

TEST_F(SoldierTest, ABodyTippedTowardARaisedTargetStandsUpAndStillComesToAim) {
    // Turning to a target in cover tips the whole body toward the target's
    // height; the turn must still count in the ground plane, or the soldier
    // rocks about its facing and never aims.
    StateController& c = Soldier("enemy/Rifleman", {-10, 0, -8}, {0, 0, 1});
    State& idle = StateOf({});
    world().Step();
    Run(c, idle);
    Transform& t = c.GetTransform();
    // The point is 1.6 m up at a distance of about 9 m, so looking at it pitches the body by
    // roughly 10 degrees. That clears the 8 degrees asserted below, which makes sure the body
    // really starts out tipped.
    c.personalTarget = t.Position() + Vector3{0.3f, 1.6f, 9};
    t.SetRotation(Quaternion::LookRotation(c.personalTarget - t.Position()));
    ASSERT_GT(Vector3::Angle(t.Up(), Vector3::Up()), 8.0f);
    c.focusSight = true;
    c.enemyAnimation->ActivatePendingAim();
    world().StepFrames(30);
    EXPECT_TRUE(c.Aiming());
    EXPECT_EQ(c.enemyAnimation->angularSpeed, 0);
    EXPECT_LT(Vector3::Angle(t.Up(), Vector3::Up()), 0.5f) << "the root stands upright";
}

// Runs the turn to both sides, because a mistake in the sign of the angle could pass on one side
// and fail on the other.
TEST_F(SoldierTest, ATurnInPlaceToATargetBehindEndsFacingIt) {
    // The target stands behind, off to one side: the soldier turns that way,
    // the short way round, and comes to rest facing it.
    struct Case {
        const char* side;
        float x;  // of the target, metres off the soldier's line
    };
    for (Case k : {Case{"left", -4}, Case{"right", 4}}) {
        SCOPED_TRACE(k.side);
        const Vector3 at{k.x < 0 ? -10.0f : 10.0f, 0, -8};
        StateController& c = Soldier("enemy/Rifleman", at, {0, 0, 1});
        State& idle = StateOf({});
        world().Step();
        Run(c, idle);
        Transform& t = c.GetTransform();
        // Its own position as destination keeps the soldier from walking, so any change of facing
        // is a turn on the spot.
        c.SetDestination(t.Position());
        // An offset of 4 m sideways and 9 m back lies about 156 degrees from straight ahead. This
        // is just over the 150 asserted below, yet far enough from 180 for the short way round to
        // be clear.
        c.personalTarget = t.Position() + Vector3{k.x, 1.25f, -9};
        c.focusSight = true;
        auto yawTo = [&] {
            Vector3 d = c.personalTarget - t.Position();
            d.y = 0;
            Vector3 f = t.Forward();
            f.y = 0;
            return EnemyAnimation::SignedAngle(f, d, Vector3::Up());
        };
        ASSERT_GT(std::fabs(yawTo()), 150.0f);
        float wrongWay = 0;
        for (int i = 0; i < 60 * 4; ++i) {
            world().Step();
            const float sideways = t.Forward().x;
            // Keeps the largest swing toward the side away from the target. For the left case, a
            // positive x of the forward direction is the wrong side; for the right case the sign
            // is flipped.
            wrongWay = std::max(wrongWay, k.x < 0 ? sideways : -sideways);
        }
        EXPECT_LT(wrongWay, 0.1f) << "it never swings the other way";
        EXPECT_LT(std::fabs(yawTo()), 5.0f) << "it faces the target";
        EXPECT_EQ(c.enemyAnimation->angularSpeed, 0);
        world().StepSeconds(2);
        EXPECT_LT(std::fabs(yawTo()), 5.0f) << "and keeps facing it";
        world().Destroy(c.Owner());
    }
}

// The shot is first shown to be blocked from the starting spot, then the strafing state takes
// over. The soldier must leave the spot, gain a clear shot and then hold its place.
TEST_F(SoldierTest, ASidestepEndingWithTheShotBlockedStepsOnUntilItClears) {
    // On a spot right behind the tall pillar the soldier's sidestep has
    // nowhere to go: its destination is the spot itself.
    target->GetTransform().SetPosition({14, 0, 19});
    StateController& c = Soldier("enemy/Rifleman", {14, 0, 8.2f}, {0, 0, 1});
    auto& near = Make<FocusDecision>();
    auto& clear = Make<ClearShotDecision>();
    // The clear-shot decision refers to a separate near-target decision, and the strafe action in
    // turn to the clear-shot one, so the three are linked before the action runs.
    clear.targetNear.Reset(&near);
    auto& strafe = Make<FocusMoveAction>();
    strafe.clearShotDecision.Reset(&clear);
    State& idle = StateOf({});
    world().Step();
    Run(c, idle);
    Transform& t = c.GetTransform();
    c.SetDestination(t.Position());
    world().StepFrames(10);
    c.personalTarget = target->GetTransform().Position() + Vector3{0, 1.25f, 0};
    ASSERT_FALSE(clear.Decide(c)) << "the pillar blocks the shot from the spot";
    const Vector3 start = t.Position();
    // Replaces the idle state only after the blocked shot is confirmed, so that the movement
    // measured from start comes from the strafe action.
    Run(c, StateOf({&strafe}));
    for (int i = 0; i < 60 * 8 && !c.haveClearShot; ++i)
        world().Step();
    ASSERT_TRUE(c.haveClearShot) << "it stepped out to a clear shot";
    EXPECT_TRUE(c.Strafing());
    EXPECT_TRUE(c.Aiming());
    EXPECT_GT(Vector3::Distance(t.Position(), start), 0.5f);
    const Vector3 clearAt = t.Position();
    // One more second shows that the sidestep ends once the shot is clear. A soldier that went on
    // strafing would drift past the 0.6 m allowed.
    world().StepSeconds(1);
    EXPECT_LT(Vector3::Distance(t.Position(), clearAt), 0.6f) << "and stopped there";
    EXPECT_TRUE(c.haveClearShot);
}

TEST_F(SoldierTest, DeathDestroysEveryScriptOnTheBodyAndTheRagdollStillFalls) {
    Register<Bystander>();
    StateController& c = Soldier("enemy/Rifleman", {-10, 0, -10});
    c.Owner().AddComponent<Bystander>();
    world().StepFrames(3);
    auto* h = c.GetComponent<EnemyHealth>();
    // Makes sure these scripts are there before the kill, otherwise their absence afterwards would
    // prove nothing.
    ASSERT_NE(c.GetComponent<EnemyBody>(), nullptr);
    ASSERT_NE(c.GetComponent<EnemyFootstep>(), nullptr);
    // Collected before the kill because the component list itself shrinks. References to destroyed
    // components turn false, so the ones still true afterwards are the survivors.
    std::vector<Ref<Component>> before;
    for (const auto& comp : h->Owner().Components())
        before.emplace_back(comp.get());
    Transform* chest = h->anim->GetBoneTransform(HumanBone::Chest);
    const float standing = chest->Position().y;
    h->Kill();
    // What is left is the health and the engine's parts of the body.
    const std::set<std::string> kept = {"Transform", "ModelInstance", "Animator", "EnemyHealth"};
    std::set<std::string> left;
    for (const Ref<Component>& comp : before)
        if (comp) left.insert(comp->Type()->name);
    // Compares the whole set, so a script that wrongly survives and an engine part that wrongly
    // goes both fail the test. A new component meant to outlive death must be added to kept.
    EXPECT_EQ(left, kept);
    EXPECT_FALSE(h->anim->Enabled());
    // The bodies, joints and hit boxes the builder made on the bones outlive it.
    world().StepSeconds(2);
    EXPECT_LT(chest->Position().y, standing - 0.4f) << "the ragdoll falls";
    ASSERT_NE(chest->Owner().GetComponent<HitBox>(), nullptr);
    EXPECT_EQ(chest->Owner().GetComponent<HitBox>()->GetHealthManager(), h);
}

// Walks layer three through rest, blend, reaction and rest again, with a hit at each stage. Only
// hits at rest may set the Hit parameter, and 1 point of damage each time keeps the soldier alive
// throughout.
TEST_F(SoldierTest, TheShippedControllerKeepsTheHitReactionOnLayerThree) {
    StateController& c = Soldier("enemy/Rifleman", {-10, 0, -10});
    world().StepFrames(3);
    Animator* a = c.Anim();
    auto* h = c.GetComponent<EnemyHealth>();
    Collider* chest = PartOn(c, HumanBone::Chest);
    ASSERT_GT(a->LayerCount(), 3);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(3).IsName("No hit"));
    auto hit = [&] { h->TakeDamage({-10, 1.3f, -10}, {0, 0, 1}, 1, chest, nullptr); };
    hit();
    EXPECT_TRUE(a->GetBool("Hit"));
    world().Step();
    // The step has used up the parameter to start the blend, so when it reads false after the next
    // hit, that hit did not set it again.
    EXPECT_TRUE(a->IsInTransition(3));
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(3).IsName("Hit"));
    hit();
    EXPECT_FALSE(a->GetBool("Hit")) << "not again while blending in";
    world().StepSeconds(0.15);
    ASSERT_FALSE(a->IsInTransition(3));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(3).IsName("Hit"));
    hit();
    EXPECT_FALSE(a->GetBool("Hit")) << "not again while it plays";
    world().StepSeconds(0.6);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(3).IsName("No hit"));
    hit();
    EXPECT_TRUE(a->GetBool("Hit")) << "back at rest, the next hit flinches";
}

// Feeds edited copies of the shipped animation graph to the health code to pin down what it looks
// at: the index of the layer and the name of its rest state, but not the name of the layer.
TEST_F(SoldierTest, TheHitReactionGoesByLayerIndexAndRestStateName) {
    const AnimatorController* shipped = nullptr;
    {
        StateController& probe = Soldier("enemy/Rifleman", {0, 0, -14});
        shipped = probe.Anim()->controller.Get();
        ASSERT_NE(shipped, nullptr);
        ASSERT_GT(shipped->graph.layers.size(), 3u);
        world().Destroy(probe.Owner());
    }
    // The name and its hash are changed together, since a lookup by hash would otherwise still
    // find the old name.
    auto rename = [](auto& named, const char* name) {
        named.name = name;
        named.hash = AnimatorHash(name);
    };
    struct Case {
        const char* what;
        std::function<void(ControllerGraph&)> edit;
        bool flinches;
    } cases[] = {
        {"as shipped", [](ControllerGraph&) {}, true},
        {"layer three under another name",
         [&](ControllerGraph& g) { rename(g.layers[3], "Flinch"); }, true},
        {"its rest state under another name",
         [&](ControllerGraph& g) { rename(g.layers[3].states[0], "None"); }, false},
        {"the reaction moved to layer two",
         [](ControllerGraph& g) { std::swap(g.layers[2], g.layers[3]); }, false},
    };
    float x = -12;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        auto& edited = Make<AnimatorController>();
        // The graph is copied before it is edited, so the shipped controller, which other soldiers
        // use, stays as it was and each case starts from the same graph.
        edited.graph = shipped->graph;
        k.edit(edited.graph);
        // x moves on by 4 with each case, giving -8, -4, 0 and 4, so the soldiers left over from
        // earlier cases do not stand in the way.
        StateController& c = Soldier("enemy/Rifleman", {x += 4, 0, -10});
        Animator* a = c.Anim();
        a->controller.Reset(&edited);
        world().StepFrames(3);
        c.GetComponent<EnemyHealth>()->TakeDamage({x, 1.3f, -10}, {0, 0, 1}, 1,
                                                  PartOn(c, HumanBone::Chest), nullptr);
        EXPECT_EQ(a->GetBool("Hit"), k.flinches);
    }
}

// Adds a builder for spawners, ways to count and kill their soldiers, and allDied, which counts
// how often a spawner reports that all its enemies are dead.
class SpawnerTest : public SoldierTest {
protected:
    // Builds the spawner under an inactive parent and switches that on last, so its components
    // become active with points, templates, target and routes already in place. Points stand 6 m
    // apart along x, starting at firstPoint.
    EnemiesSpawner& Spawner(int points, int count, int routes = 0,
                            Vector3 firstPoint = {-15, 0, -15}) {
        SceneObject& holder = world().CreateObject("Holder");
        holder.SetActive(false);
        SceneObject& o = world().CreateObject("Spawner", &holder.GetTransform());
        for (int i = 0; i < points; ++i) {
            SceneObject& p = world().CreateObject("Point", &o.GetTransform());
            p.GetTransform().SetPosition(firstPoint + Vector3{6.0f * i, 0, 0});
            p.AddComponent<SpawnPoint>();
        }
        auto* s = o.AddComponent<EnemiesSpawner>();
        // The order matters: the route test expects the first template to take route 0 and the
        // second to take route 1.
        for (const char* t : {"enemy/Rifleman", "enemy/Sniper"})
            s->_enemiesTemplates.emplace_back(
                world().Templates().Get(t)->GetComponent<EnemyHealth>());
        s->_enemiesCount = count;
        s->_playerTarget.Reset(&target->GetTransform());
        for (int r = 0; r < routes; ++r) {
            Point route;
            SceneObject& w = world().CreateObject("Route");
            w.GetTransform().SetPosition({-10.0f + 5 * r, 0, -5});
            route.list.emplace_back(&w.GetTransform());
            s->_waypoinsList.push_back(route);
        }
        s->DiedAllEnemies.AddListener([this] { ++allDied; });
        holder.SetActive(true);
        return *s;
    }
    // Dead soldiers stay in the spawner's list, so its size tells how many were spawned in all and
    // this tells how many still live.
    int Alive(EnemiesSpawner& s) {
        int n = 0;
        for (auto& e : s._spawnedEnemies)
            if (e && !e->dead) ++n;
        return n;
    }
    // Kills the first living soldier and returns at once. This keeps it to one death per call, and
    // avoids walking on through a list that deaths can lengthen. With nobody alive it does
    // nothing.
    void KillOne(EnemiesSpawner& s) {
        for (auto& e : s._spawnedEnemies)
            if (e && !e->dead) {
                e->Kill();
                return;
            }
    }
    int allDied = 0;
};

// The first wave is limited by the points or the count, whichever is smaller. With 3 points and a
// count of 5, three soldiers appear and two more replace the first deaths; with 5 points and a
// count of 3, nobody is replaced.
TEST_F(SpawnerTest, DeathsAreReplacedUntilTheCountIsUsedUpThenAllDiedOnce) {
    struct Case {
        int points, count, firstWave, total;
    };
    for (Case k : {Case{5, 3, 3, 3}, Case{3, 5, 3, 5}}) {
        allDied = 0;
        EnemiesSpawner& s = Spawner(k.points, k.count);
        s.Spawn();
        EXPECT_EQ(static_cast<int>(s._spawnedEnemies.size()), k.firstWave);
        for (int i = 0; i < k.total; ++i) {
            // Checked before each kill, so a report that comes even one death too early is caught.
            EXPECT_EQ(allDied, 0) << "after " << i << " deaths";
            KillOne(s);
            world().Step();
        }
        EXPECT_EQ(static_cast<int>(s._spawnedEnemies.size()), k.total);
        EXPECT_EQ(Alive(s), 0);
        EXPECT_EQ(s._enemiesDied, k.total);
        EXPECT_EQ(allDied, 1);
        s.KillAllEnemies();
        EXPECT_EQ(allDied, 2) << "kill-all raises it once more, itself";
        world().Destroy(s.Owner());
        world().Step();
    }
}

// Had the second Spawn reset the count, the last death would be taken for the first of two and the
// final report would not come. The list also stays at 2, so no third soldier is added.
TEST_F(SpawnerTest, ASecondSpawnKeepsTheDeathsAlreadyCounted) {
    EnemiesSpawner& s = Spawner(2, 2);
    s.Spawn();
    KillOne(s);
    s.Spawn();
    EXPECT_EQ(s._enemiesDied, 1);
    EXPECT_EQ(s._spawnedEnemies.size(), 2u);
    KillOne(s);
    EXPECT_EQ(allDied, 1);
}

TEST_F(SpawnerTest, CopiesTakeTheTargetAndRouteAndTheTemplatesStayClean) {
    EnemiesSpawner& s = Spawner(3, 3, 2);
    s.Spawn();
    world().Step();
    for (auto& e : s._spawnedEnemies) {
        auto* c = e->GetComponent<StateController>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->aimTarget.Get(), &target->GetTransform());
        ASSERT_EQ(c->patrolWayPoints.size(), 1u);
        // Two templates, two routes: each kind walks its own.
        bool rifleman = e->Owner().Name().find("Rifleman") != std::string::npos;
        EXPECT_EQ(c->patrolWayPoints[0].Get(), s._waypoinsList[rifleman ? 0 : 1].list[0].Get());
    }
    // A target or route written to a template instead of the copy would be passed on to later
    // copies, so the templates are checked after the spawn.
    for (const char* t : {"enemy/Rifleman", "enemy/Sniper"}) {
        auto* c = world().Templates().Get(t)->GetComponent<StateController>();
        EXPECT_FALSE(c->aimTarget) << t;
        EXPECT_TRUE(c->patrolWayPoints.empty()) << t;
    }
}

TEST_F(SpawnerTest, SoldiersAimAtThePlayersChestSoWaistHighCoverLeavesTheShotClear) {
    // The player's root stands at its feet; its settings name the aim
    // position at its chest.
    Transform& feet = target->GetTransform();
    SceneObject& chest = world().CreateObject("AimPosition", &feet);
    chest.GetTransform().SetLocalPosition({0, 1.25f, 0});
    target->AddComponent<kx_PlayerSettings>()->AimPositionReference.Reset(&chest);
    auto& near = Make<FocusDecision>();
    auto& clear = Make<ClearShotDecision>();
    clear.targetNear.Reset(&near);
    auto& look = Make<LookDecision>();
    struct Case {
        float wallHeight;  // of the cover 3 m in front of the player
        bool chestInSight;
    };
    // The chest is 1.25 m up, so the 1 m wall leaves it visible and the 2.2 m wall hides it. Both
    // decisions must agree with that.
    for (Case k : {Case{1.0f, true}, Case{2.2f, false}}) {
        SCOPED_TRACE(k.wallHeight);
        SceneObject& wall =
            Box("Wall", {0, k.wallHeight / 2, 12}, {6, k.wallHeight, 0.4f}, kCoverLayer);
        EnemiesSpawner& s = Spawner(1, 1, 0, {0, 0, 0});
        s.Spawn();
        world().Step();
        ASSERT_EQ(s._spawnedEnemies.size(), 1u);
        auto* c = s._spawnedEnemies[0]->GetComponent<StateController>();
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->aimTarget.Get(), &chest.GetTransform());
        EXPECT_EQ(c->TargetHealth(), targetHealth) << "the health is found on the root";
        EXPECT_EQ(look.Decide(*c), k.chestInSight);
        c->personalTarget = chest.GetTransform().Position();
        EXPECT_EQ(clear.Decide(*c), k.chestInSight);
        // The feet are behind either wall: shots aimed there hit the cover.
        c->personalTarget = feet.Position();
        EXPECT_FALSE(clear.Decide(*c));
        // Tried on both walls, but it tells most with the low one, where the chest is in plain
        // sight and only the death can explain the refusal.
        targetHealth->dead = true;
        EXPECT_FALSE(look.Decide(*c)) << "a dead player is not looked for";
        targetHealth->dead = false;
        // Both the soldiers and the wall go before the next case, and the step lets the removal
        // take effect, so the walls do not stand in the same place together.
        world().Destroy(s.Owner());
        world().Destroy(wall);
        world().Step();
    }
}

// Checks the player template itself, since the test above builds its own aim point and would pass
// even if the shipped one were missing or misplaced.
TEST_F(SpawnerTest, TheShippedPlayerNamesItsChestAsWhereSoldiersAim) {
    SceneObject* player = world().Templates().Get("Player");
    ASSERT_NE(player, nullptr);
    auto* settings = player->GetComponent<kx_PlayerSettings>();
    ASSERT_NE(settings, nullptr);
    SceneObject* aim = settings->AimPositionReference.Get();
    ASSERT_NE(aim, nullptr);
    // As a child of the player, the aim point moves along with it; a loose object would stay
    // behind where it was placed.
    ASSERT_TRUE(aim->GetTransform().IsChildOf(player->GetTransform()));
    auto* body = player->GetComponent<CharacterMover>();
    ASSERT_NE(body, nullptr);
    const Vector3 at = player->GetTransform().InverseTransformPoint(aim->GetTransform().Position());
    // Chest high on the standing body: above the waist, below the eyes.
    EXPECT_GT(at.y, 1.0f);
    EXPECT_LT(at.y, 1.5f);
    // Sideways the point must lie within the body's radius, so that shots aimed at it go through
    // the body and not past it.
    EXPECT_LT(Vector3(at.x, 0, at.z).Magnitude(), body->Radius());
}

// Without points the count of -1 must end as 0, and the log must name the cause, so that an empty
// level can be traced to its set-up.
TEST_F(SpawnerTest, NoSpawnPointsSpawnsNothingAndSaysSo) {
    EnemiesSpawner& s = Spawner(0, -1);
    s.Spawn();
    EXPECT_EQ(s._enemiesCount, 0);
    EXPECT_TRUE(s._spawnedEnemies.empty());
    EXPECT_TRUE(tw->log().Contains("has no spawn points"));
}

class AlertTest : public SoldierTest {
protected:
    // The tag is what the tests use to find this object and send it the shot message. The mask
    // limits the alarm to the enemy layer.
    AlertManagement& Alerts(float radius, int waves) {
        SceneObject& gc = world().CreateObject("GameController");
        gc.SetTag("GameController");
        auto* a = gc.AddComponent<AlertManagement>();
        a->alertRadius = radius;
        a->extraWaves = waves;
        a->alertMask = LayerMask::Of(kEnemyLayer);
        return *a;
    }
};

// With a radius of 8 m the shot reaches the near soldier at 5 m but not the far one at 12 m. One
// extra wave starts from the near soldier, 7 m from the far one, so the alarm gets through.
TEST_F(AlertTest, AShotAlertsWithinTheRadiusAndTheWavesRelayIt) {
    struct Case {
        int waves;
        bool farHears;
    };
    for (Case k : {Case{0, false}, Case{1, true}}) {
        AlertManagement& alerts = Alerts(8, k.waves);
        State& idle = StateOf({});
        // A chain: near is 5 m from the shot, far 7 m beyond near and 12 m from the shot.
        StateController& near = Bare("Near", {-15, 0, 5}, &idle);
        StateController& far = Bare("Far", {-15, 0, 12}, &idle);
        StateController& out = Bare("Out", {15, 0, 15}, &idle);
        world().Step();
        SceneObject* gc = world().FindWithTag("GameController");
        ASSERT_NE(gc, nullptr);
        // Several shots in a second: one broadcast from the last.
        gc->Send("RootAlertNearby", Vector3{-14, 1, 1}, SendMode::DontRequireReceiver);
        gc->Send("RootAlertNearby", Vector3{-15, 1, 0}, SendMode::DontRequireReceiver);
        EXPECT_FALSE(near.variables.hearAlert) << "not before the ping";
        world().StepSeconds(1.05);
        EXPECT_TRUE(near.variables.hearAlert) << k.waves;
        EXPECT_EQ(near.personalTarget, (Vector3{-15, 1, 0}));
        EXPECT_EQ(far.variables.hearAlert, k.farHears) << k.waves;
        if (k.farHears) {
            // The relayed alarm carries the place of the shot, not that of the soldier who passed
            // it on.
            EXPECT_EQ(far.personalTarget, (Vector3{-15, 1, 0}));
        }
        EXPECT_FALSE(out.variables.hearAlert);
        EXPECT_FALSE(alerts.alert);
        // The old alarm object must go before the next case, or the search by tag could find it
        // instead of the new one with its other wave count.
        world().Destroy(*gc);
        for (StateController* c : {&near, &far, &out})
            world().Destroy(c->Owner().GetTransform().Parent()->Owner());
        world().Step();
    }
}

// The target is marked dead before the shot is reported. The same wait as in the test above lets
// the ping pass, so the silence afterwards is not just the alarm being late.
TEST_F(AlertTest, ADeadTargetMakesAlertsChangeNothing) {
    Alerts(10, 0);
    State& idle = StateOf({});
    StateController& near = Bare("Near", {-15, 0, 5}, &idle);
    world().Step();
    targetHealth->dead = true;
    world().FindWithTag("GameController")->Send("RootAlertNearby", Vector3{-15, 1, 0});
    world().StepSeconds(1.05);
    EXPECT_FALSE(near.variables.hearAlert);
    EXPECT_TRUE(IsNoTarget(near.personalTarget));
}

}  // namespace
}  // namespace fps::test
