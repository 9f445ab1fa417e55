/*
 * Builds the world that the enemy AI tests run in. SetUp registers the types, makes a fresh world
 * with a floor and three blocks, and creates the stats and the remain state that bare enemies
 * share; the other helpers add objects to that world on request. BuildNav bakes the mesh from the
 * colliders present at that moment, so scenery comes before it and the target after it. Soldier
 * and Bare aim a controller at the target only if Target has already run, which gives the order
 * SetUp, BuildNav, Target, enemies.
 */
#include "tests/enemyai/ArenaFixture.h"

#include "enemyai/EnemyAiTypes.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/machine/Action.h"
#include "enemyai/machine/State.h"
#include "engine/anim/AnimationRegistration.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/TemplateLibrary.h"
#include "engine/nav/NavAgent.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/nav/NavRegistration.h"
#include "engine/nav/NavSystem.h"
#include "engine/physics/PhysicsRegistration.h"
#include "engine/physics/PrimitiveColliders.h"
#include "fpskit/FpskitTypes.h"
#include "game/GameTypes.h"

void fps::test::ArenaTargetHealth::Reflect(fps::TypeBuilder<ArenaTargetHealth>&) {}

namespace fps::test {

void ArenaTargetHealth::TakeDamage(float damage) {
    ++hits;
    health -= damage;
    // A blow of exactly the remaining health kills: 100 - 100 = 0 sets dead. The health is not
    // clamped and the flag is not cleared here, so a test that revives the target resets dead
    // itself.
    if (health <= 0) dead = true;
}

void ArenaTest::StaticRegister() {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterNavTypes();
    RegisterAnimationTypes();
    RegisterAudioTypes();
    RegisterFpskitTypes();
    RegisterGameTypes();
    RegisterEnemyAiTypes();
    Register<ArenaTargetHealth>();
}

void ArenaTest::SetUp() {
    StaticRegister();
    tw = std::make_unique<TestWorld>();
    world().ResetActiveScene("Arena");
    // The top face lies at y = 0 (centre -0.5 plus half the height of 1), so objects placed at y =
    // 0 stand on the floor.
    Box("Floor", {0, -0.5f, 0}, {40, 1, 40}, 0);
    // Two walls of cover across the middle, and a tall block to the east.
    Box("CoverWest", {-6, 0.6f, 0}, {4, 1.2f, 0.6f}, kCoverLayer);
    Box("CoverEast", {6, 0.6f, 0}, {4, 1.2f, 0.6f}, kCoverLayer);
    Box("Pillar", {14, 1.5f, 10}, {2, 3, 2}, kObstacleLayer);
    general = &Make<GeneralStats>();
    general->coverMask = LayerMask::Of(kCoverLayer);
    // Layer 0 is the floor's. The cover walls are left out here, as they have their own mask
    // above.
    general->obstacleMask = LayerMask::Of(0) | LayerMask::Of(kObstacleLayer);
    general->targetMask = LayerMask::Of(kPlayerLayer);
    classStats = &Make<ClassStats>();
    classStats->shotRateFactor = 1;
    remain = &Make<State>();
}

SceneObject& ArenaTest::Box(const std::string& name, Vector3 center, Vector3 size, int layer) {
    SceneObject& o = world().CreateObject(name);
    o.SetLayer(layer);
    o.GetTransform().SetPosition(center);
    o.AddComponent<BoxCollider>()->SetSize(size);
    return o;
}

void ArenaTest::BuildNav() {
    NavMeshSettings s;
    s.agentRadius = 0.35f;
    s.agentHeight = 1.8f;
    s.agentClimb = 0.4f;
    s.cellSize = 0.2f;
    s.cellHeight = 0.1f;
    // A failed assertion leaves only this helper; the calling test runs on with the failure
    // recorded.
    ASSERT_TRUE(world().System<NavSystem>().BuildFromScene(s));
}

SceneObject& ArenaTest::Target(Vector3 at) {
    SceneObject& o = world().CreateObject("Player");
    o.SetLayer(kPlayerLayer);
    o.GetTransform().SetPosition(at);
    auto* c = o.AddComponent<CapsuleCollider>();
    c->SetRadius(0.3f);
    c->SetHeight(1.8f);
    // Half the height of 1.8, so the capsule's lower end sits at the object's origin, its feet.
    c->SetCenter({0, 0.9f, 0});
    targetHealth = o.AddComponent<ArenaTargetHealth>();
    target = &o;
    return o;
}

StateController& ArenaTest::Soldier(const std::string& templateName, Vector3 at, Vector3 facing) {
    SceneObject* original = world().Templates().Get(templateName);
    EXPECT_NE(original, nullptr) << templateName;
    SceneObject& copy = world().Instantiate(*original, at, Quaternion::LookRotation(facing));
    auto* c = copy.GetComponent<StateController>();
    EXPECT_NE(c, nullptr);
    if (target) c->aimTarget.Reset(&target->GetTransform());
    return *c;
}

StateController& ArenaTest::Bare(const std::string& name, Vector3 at, State* state) {
    SceneObject& holder = world().CreateObject(name + "Holder");
    // The enemy is put together under an inactive parent that is switched on last, so the
    // controller has its stats, states and target before it becomes active.
    holder.SetActive(false);
    SceneObject& o = world().CreateObject(name, &holder.GetTransform());
    o.SetLayer(kEnemyLayer);
    o.GetTransform().SetPosition(at);
    auto* agent = o.AddComponent<NavAgent>();
    agent->SetRadius(0.35f);
    agent->SetStoppingDistance(0.2f);
    auto* body = o.AddComponent<SphereCollider>();
    body->SetRadius(0.3f);
    body->SetCenter({0, 1, 0});
    auto* c = o.AddComponent<StateController>();
    c->generalStats.Reset(general);
    c->classStats.Reset(classStats);
    c->currentState.Reset(state);
    c->remainState.Reset(remain);
    if (target) c->aimTarget.Reset(&target->GetTransform());
    holder.SetActive(true);
    return *c;
}

State& ArenaTest::StateOf(std::vector<::Action*> actions) {
    State& s = Make<State>();
    for (Action* a : actions)
        s.actions.emplace_back(a);
    return s;
}

}  // namespace fps::test
