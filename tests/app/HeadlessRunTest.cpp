#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <string>

#include "app/Autopilot.h"
#include "app/HeadlessRunner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/missions/MissionManager.h"
#include "tests/harness/TestWorld.h"

namespace {

struct GameRun {
    int status = -1;
    std::string output;
};

GameRun RunGame(const std::string& args) {
    std::string prefs = fps::test::MakeTempDir();
    std::string cmd =
        std::string(FPSGAME_EXE) + " --headless --prefs " + prefs + "/prefs.json " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p))
        r.output += buf.data();
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    fps::test::RemoveTree(prefs);
    return r;
}

TEST(HeadlessRunTest, TheFirstLevelIsWonWithAnySeed) {
    for (const char* seed : {"1", "20261223"}) {
        GameRun r = RunGame(std::string("--seed ") + seed);
        EXPECT_EQ(r.status, 0) << r.output;
        auto reach = r.output.find("mission.level1.reach - Win");
        auto destroy = r.output.find("mission.level1.destroy - Win");
        ASSERT_NE(reach, std::string::npos) << r.output;
        ASSERT_NE(destroy, std::string::npos) << r.output;
        EXPECT_LT(reach, destroy);
        EXPECT_NE(r.output.find("summary: scene Level1"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("missions won 2"), std::string::npos) << r.output;
    }
}

TEST(HeadlessRunTest, ExitStatusTellsTimeOutAndLoadErrors) {
    GameRun late = RunGame("--max-time 3");
    EXPECT_EQ(late.status, 1) << late.output;
    EXPECT_NE(late.output.find("summary:"), std::string::npos);
    GameRun missing = RunGame("--scene NoSuchLevel");
    EXPECT_EQ(missing.status, 2) << missing.output;
    EXPECT_NE(missing.output.find("NoSuchLevel"), std::string::npos);
    GameRun bad = RunGame("--seed x");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.output.find("--seed takes a whole number"), std::string::npos) << bad.output;
}

// The scripted player walks: no frame moves it further than its walking speed allows.
TEST(AutopilotTest, WalksToEachTargetWithoutJumps) {
    RegisterAllTypes();
    fps::test::TestWorld tw;
    fps::World& world = tw.world();
    ASSERT_TRUE(world.LoadScene("Level1"));
    auto* player = world.FindObjectOfType<kx_PlayerReferences>();
    ASSERT_NE(player, nullptr);
    auto* pilot = player->Owner().AddComponent<Autopilot>();
    auto* missions = world.FindObjectOfType<MissionManager>();
    ASSERT_NE(missions, nullptr);
    fps::Vector3 last = player->Position();
    float longest = 0;
    while (world.Clock().Time() < 120 &&
           (missions->WonMissions() < 2 || missions->HasActiveMissions())) {
        world.Step();
        fps::Vector3 now = player->Position();
        longest = std::max(longest, fps::Vector3::Distance({now.x, 0, now.z}, {last.x, 0, last.z}));
        last = now;
    }
    EXPECT_EQ(missions->WonMissions(), 2);
    EXPECT_FALSE(missions->HasActiveMissions());
    EXPECT_LE(longest, pilot->walkSpeed * world.FrameTime() * 1.01f);
    EXPECT_GT(pilot->Walked(), 40.0f);  // it went round the yard, it was not carried
    EXPECT_GT(player->Position().y, -0.1f);
}

}  // namespace
