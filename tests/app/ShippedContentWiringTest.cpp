// Loading takes a required field left unset (the game logs nothing and goes
// without it), so only this check keeps the shipped levels wired: every
// scene of the build list and every template, with each problem named by
// file and place.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "enemyai/health/EnemyHealth.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/RigidBody.h"
#include "game/core/StoredKeys.h"
#include "game/explosion/Explosion.h"
#include "tests/app/LevelTestEnvironment.h"
#include "tests/harness/TestWorld.h"

namespace {

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

// The templates that scene objects copy (and that those copy in turn): they
// are checked in each scene with the scene's overrides, the others alone.
void CollectCopies(const std::string& root, const nlohmann::json& object,
                   std::set<std::string>& copied) {
    if (!object.is_object()) return;
    if (auto t = object.find("template");
        t != object.end() && t->is_string() && copied.insert(t->get<std::string>()).second)
        CollectCopies(root, ReadJson(root + "/templates/" + t->get<std::string>() + ".json"),
                      copied);
    if (auto c = object.find("children"); c != object.end() && c->is_array())
        for (const auto& child : *c)
            CollectCopies(root, child, copied);
}

// The story levels: the main menu's list without the coming-soon entry.
std::set<std::string> StoryLevels(const nlohmann::json& menu) {
    std::set<std::string> levels;
    for (const auto& o : menu["objects"])
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "MainMenu")
                for (const auto& name : c["fields"]["nameStoryModeScene"])
                    if (name != SceneNames::ComingSoon) levels.insert(name.get<std::string>());
    return levels;
}

std::string Report(const fps::ContentCheckResult& r) {
    std::string s;
    for (const auto& p : r.problems)
        s += "  " + p.Message() + "\n";
    return s;
}

class ShippedContentWiringTest : public ::testing::Test {
protected:
    fps::test::LevelTestEnvironment env;
    fps::test::TestWorld tw;
    const std::string root = tw.contentRoot();
};

TEST_F(ShippedContentWiringTest, EveryScenesRequiredFieldsAreSetAndEveryLevelHoldsItsServices) {
    const nlohmann::json build = ReadJson(root + "/build.json");
    ASSERT_TRUE(build.contains("scenes"));
    const std::set<std::string> levels = StoryLevels(ReadJson(root + "/scenes/MainMenu.json"));
    ASSERT_EQ(levels.size(), 3u);
    std::set<std::string> checkedLevels;
    for (const auto& entry : build["scenes"]) {
        const std::string name = entry.get<std::string>();
        const std::string path = root + "/scenes/" + name + ".json";
        const fps::ContentCheckResult r = fps::CheckSceneFile(tw.world(), path);
        ASSERT_TRUE(r.loaded) << r.loadError.Message();
        EXPECT_TRUE(r.problems.empty()) << "unset required fields:\n" << Report(r);
        if (!levels.count(name)) continue;
        checkedLevels.insert(name);
        for (const std::string& service : r.missingLevelServices)
            ADD_FAILURE() << path << ": the level has no " << service;
    }
    EXPECT_EQ(checkedLevels, levels) << "a story level is missing from the build list";
}

TEST_F(ShippedContentWiringTest, EveryTemplateNoSceneCopiesHasItsRequiredFieldsSet) {
    std::set<std::string> copied;
    const nlohmann::json build = ReadJson(root + "/build.json");
    for (const auto& entry : build["scenes"]) {
        const nlohmann::json scene =
            ReadJson(root + "/scenes/" + entry.get<std::string>() + ".json");
        for (const auto& o : scene.value("objects", nlohmann::json::array()))
            CollectCopies(root, o, copied);
    }
    ASSERT_TRUE(copied.count("Player"));

    int alone = 0;
    const std::filesystem::path dir = root + "/templates";
    for (const auto& f : std::filesystem::recursive_directory_iterator(dir)) {
        if (f.path().extension() != ".json") continue;
        std::string name = std::filesystem::relative(f.path(), dir).replace_extension().string();
        if (copied.count(name)) continue;
        ++alone;
        const fps::ContentCheckResult r = fps::CheckTemplateFile(tw.world(), f.path().string());
        ASSERT_TRUE(r.loaded) << r.loadError.Message();
        EXPECT_TRUE(r.problems.empty()) << "unset required fields:\n" << Report(r);
    }
    EXPECT_GT(alone, 0);
}

}  // namespace

namespace {

// Soldiers are reached by blasts only through the handlers on their body
// parts; without them a barrel going off beside one leaves it be.
TEST(ShippedSoldierTest, ABarrelGoingOffBesideASoldierHurtsItAndThrowsItsBody) {
    fps::test::LevelTestEnvironment env;
    fps::test::TestWorld tw;
    fps::World& world = tw.world();
    ASSERT_TRUE(world.LoadScene("Level1"));
    world.StepSeconds(0.5);
    auto* soldier = world.FindObjectOfType<EnemyHealth>();
    ASSERT_NE(soldier, nullptr);
    std::vector<Explosion*> barrels;
    world.FindObjectsOfType(barrels);
    ASSERT_FALSE(barrels.empty());
    Explosion* barrel = barrels.front();
    ASSERT_GT(barrel->_radius, 1.5f);
    // Wounded enough that this blast kills: only a body the blast kills is thrown.
    soldier->health = barrel->_damage * 0.5f;
    const float before = soldier->health;
    soldier->GetTransform().SetPosition(barrel->GetTransform().Position() +
                                        fps::Vector3(1.2f, 0, 0));
    world.Step();
    std::vector<fps::RigidBody*> bodies;
    soldier->Owner().GetComponentsInChildren(bodies, true);
    ASSERT_FALSE(bodies.empty());
    barrel->Explode();
    world.StepSeconds(0.2);
    EXPECT_FLOAT_EQ(soldier->health, before - barrel->_damage);
    EXPECT_TRUE(soldier->dead);
    float fastest = 0;
    for (fps::RigidBody* b : bodies)
        fastest = std::max(fastest, b->Velocity().Magnitude());
    EXPECT_GT(fastest, 1.0f) << "m/s: the blast throws the body";
}

}  // namespace
