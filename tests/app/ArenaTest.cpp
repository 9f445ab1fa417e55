// The horde arena: four endless spawners join one after another until a
// hundred soldiers stand, every death is replaced at once, and the level is
// only won by lasting out its hold-out.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "enemyai/health/EnemyHealth.h"
#include "enemyai/level/EnemiesSpawner.h"
#include "engine/core/ContentCheck.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/campaign/SurviveTimer.h"
#include "game/missions/MissionManager.h"
#include "tests/app/GameRun.h"
#include "tests/app/LevelTestEnvironment.h"
#include "tests/harness/TestWorld.h"

namespace {

constexpr int kHorde = 100;

using fps::test::GameRun;
using fps::test::RunGame;

// The first printed line that starts with `prefix`; empty when none does.
std::string LineStarting(const std::string& output, const std::string& prefix) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix)) return line;
    return {};
}

// The text after `key` on `line`, up to the next comma or the end.
std::string After(const std::string& line, const std::string& key) {
    auto at = line.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    return line.substr(at, line.find(',', at) - at);
}

class ArenaTest : public ::testing::Test {
protected:
    void SetUp() override {
        fps::Random::Seed(1);
        ASSERT_TRUE(world().LoadScene("Arena"));
        world().FindObjectsOfType(spawners, true);
        ASSERT_EQ(spawners.size(), 4u);
    }
    fps::World& world() { return tw.world(); }

    // The soldiers of the spawners that have sent their wave, as spawn points
    // to fill; and those of them standing.
    void Count(int& cap, int& alive) const {
        cap = alive = 0;
        for (const EnemiesSpawner* s : spawners) {
            if (!s->_isSpawnedEnemies) continue;
            cap += static_cast<int>(s->_spawnPoints.size());
            for (const auto& e : s->_spawnedEnemies)
                if (const EnemyHealth* h = e.Get(); h && !h->dead) ++alive;
        }
    }
    std::vector<EnemyHealth*> Standing() const {
        std::vector<EnemyHealth*> out;
        for (const EnemiesSpawner* s : spawners)
            for (const auto& e : s->_spawnedEnemies)
                if (EnemyHealth* h = e.Get(); h && !h->dead) out.push_back(h);
        return out;
    }
    int Spawned() const {
        int n = 0;
        for (const EnemiesSpawner* s : spawners)
            n += static_cast<int>(s->_spawnedEnemies.size());
        return n;
    }

    fps::test::LevelTestEnvironment env;
    fps::test::TestWorld tw;
    std::vector<EnemiesSpawner*> spawners;
};

TEST_F(ArenaTest, TheLevelHoldsItsServicesAndEveryRequiredField) {
    const fps::ContentCheckResult r =
        fps::CheckSceneFile(world(), tw.contentRoot() + "/scenes/Arena.json");
    ASSERT_TRUE(r.loaded) << r.loadError.Message();
    for (const fps::LoadError& p : r.problems)
        ADD_FAILURE() << p.Message();
    for (const std::string& service : r.missingLevelServices)
        ADD_FAILURE() << "the arena has no " << service;
}

// The waves arrive one by one; at every frame each spawner that has sent its
// wave fills all its points and no more, through the deaths the test deals
// once the last wave stands.
TEST_F(ArenaTest, WavesGrowToAHundredAndEveryDeathIsReplaced) {
    int points = 0;
    for (const EnemiesSpawner* s : spawners) {
        EXPECT_EQ(s->_enemiesCount, 0) << s->Owner().Name() << " is not endless";
        points += static_cast<int>(s->_spawnPoints.size());
    }
    ASSERT_EQ(points, kHorde);

    std::vector<int> caps;
    int kills = 0;
    int spawnedBeforeKills = -1;
    double nextKill = 0;
    while (world().Clock().Time() < 60) {
        world().Step();
        int cap = 0, alive = 0;
        Count(cap, alive);
        ASSERT_EQ(alive, cap) << "at " << world().Clock().Time() << " s";
        if (caps.empty() || caps.back() != cap) caps.push_back(cap);
        if (cap < kHorde) continue;
        if (spawnedBeforeKills < 0) {
            spawnedBeforeKills = Spawned();
            nextKill = world().Clock().Time();
        }
        if (world().Clock().Time() < nextKill) continue;
        // A volley of deaths spread over the horde, once a second.
        std::vector<EnemyHealth*> standing = Standing();
        for (int i = 0; i < 5 && !standing.empty(); ++i) {
            const int pick = fps::Random::Range(0, static_cast<int>(standing.size()));
            standing[pick]->Kill();
            standing.erase(standing.begin() + pick);
            ++kills;
        }
        nextKill += 1;
    }
    ASSERT_GE(caps.size(), 4u) << "the waves did not come one after another";
    for (std::size_t i = 1; i < caps.size(); ++i)
        EXPECT_GT(caps[i], caps[i - 1]);
    EXPECT_GT(caps.front(), 0);
    EXPECT_EQ(caps.back(), kHorde);
    EXPECT_GT(kills, 50);
    EXPECT_EQ(Spawned(), spawnedBeforeKills + kills);
}

// The hold-out that ends the only mission runs from the first frame for
// five minutes; nothing else wins the level before then.
TEST_F(ArenaTest, TheMissionWaitsForTheFiveMinuteHoldOut) {
    world().Step();
    std::vector<SurviveTimer*> timers;
    world().FindObjectsOfType(timers, true);
    const SurviveTimer* hold = nullptr;
    for (const SurviveTimer* t : timers)
        if (!hold || t->duration > hold->duration) hold = t;
    ASSERT_NE(hold, nullptr);
    EXPECT_FLOAT_EQ(hold->duration, 300);
    EXPECT_TRUE(hold->Running());
    auto* missions = world().FindObjectOfType<MissionManager>();
    ASSERT_NE(missions, nullptr);
    ASSERT_EQ(missions->LevelMissions().size(), 1u);
    world().StepSeconds(20);
    EXPECT_FALSE(missions->AllMissionsWon());
    EXPECT_NEAR(hold->Remaining(), 300 - world().Clock().Time(), 0.05);
}

// The game plays it headless to an end of its own: the time limit or the
// player's death, never a win in the first seconds; the frame times of the
// run come with the summary.
TEST(ArenaRunTest, AHeadlessRunEndsWithTheArenasSummary) {
    const GameRun r = RunGame("--scene Arena --seed 1 --max-time 12 --quiet");
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_EQ(LineStarting(r.output, "missions: "), "missions: mission.arena.survive stage 0")
        << r.output;
    const std::string summary = LineStarting(r.output, "summary: ");
    EXPECT_TRUE(summary.starts_with("summary: scene Arena, ")) << r.output;
    EXPECT_NE(summary.find("missions won 0"), std::string::npos) << summary;
    const std::string times = LineStarting(r.output, "frame times: ");
    ASSERT_FALSE(times.empty()) << r.output;
    double median = -1, p95 = -1, p99 = -1, worst = -1;
    unsigned long long frames = 0;
    ASSERT_EQ(std::sscanf(times.c_str(),
                          "frame times: median %lf ms, 95th %lf ms, 99th %lf ms, worst %lf ms "
                          "over %llu frames",
                          &median, &p95, &p99, &worst, &frames),
              5)
        << times;
    EXPECT_GT(median, 0);
    EXPECT_LE(median, p95);
    EXPECT_LE(p95, p99);
    EXPECT_LE(p99, worst);
    // Every frame of the run is counted, not a window of the latest.
    EXPECT_EQ(std::to_string(frames), After(summary, "frames ")) << summary;
}

}  // namespace
