#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "enemyai/controller/StateController.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/combat/HealthManager.h"
#include "tests/harness/TestWorld.h"

namespace fps {
class BoxCollider;
class NavAgent;
}  // namespace fps
class Action;
class State;
class GeneralStats;
class ClassStats;

namespace fps::test {

// The player stand-in: a health that can die and records the blows it took.
class ArenaTargetHealth : public HealthManager {
    FPS_TYPE(ArenaTargetHealth, HealthManager)
public:
    float health = 100;
    int hits = 0;
    int GetHealth() override { return static_cast<int>(health); }
    int GetMaxHealth() override { return 100; }
    void TakeDamage(float damage) override;
    using HealthManager::TakeDamage;
};

// A small arena on the shipped content: a 40 x 40 m floor, two low walls of
// cover (layer "Cover") and a tall obstacle, the navigation mesh built from
// those colliders, and a target on the layer "Player" carrying a health.
// Enemies come from the shipped soldier templates or are built bare (a nav
// agent and a controller on code-made assets) for the rules that need no body.
class ArenaTest : public ::testing::Test {
protected:
    static constexpr int kPlayerLayer = 8;
    static constexpr int kEnemyLayer = 9;
    static constexpr int kCoverLayer = 10;
    static constexpr int kObstacleLayer = 11;

public:
    // Every type the arena's content names.
    static void StaticRegister();

protected:
    void SetUp() override;
    World& world() { return tw->world(); }
    SceneObject& Box(const std::string& name, Vector3 center, Vector3 size, int layer);
    void BuildNav();
    // The target, placed after the mesh is built so it does not carve it.
    SceneObject& Target(Vector3 at);
    // A copy of a shipped soldier template at `at`.
    StateController& Soldier(const std::string& templateName, Vector3 at,
                             Vector3 facing = {0, 0, 1});
    // A bodiless enemy: a nav agent, a target collider on the enemies' layer
    // and a controller on the fixture's stats, starting in `state`.
    StateController& Bare(const std::string& name, Vector3 at, State* state);
    template <class T>
    T& Make() {
        owned_.push_back(std::make_unique<T>());
        return static_cast<T&>(*owned_.back());
    }
    // A state with these actions and no transitions.
    State& StateOf(std::vector<::Action*> actions);

    std::unique_ptr<TestWorld> tw;
    SceneObject* target = nullptr;
    ArenaTargetHealth* targetHealth = nullptr;
    GeneralStats* general = nullptr;
    ClassStats* classStats = nullptr;
    State* remain = nullptr;

private:
    std::vector<std::unique_ptr<Object>> owned_;
};

}  // namespace fps::test
