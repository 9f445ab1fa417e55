#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Preferences.h"
#include "tests/harness/TestWorld.h"

namespace {

struct GamePlay {
    int status = -1;
    std::string output;
    std::vector<std::string> summaries;
    std::string campaignEnd;
};

// Runs fpsgame headless with its own stored preferences in `dir`.
GamePlay Play(const std::string& dir, const std::string& args) {
    std::string cmd = std::string(FPSGAME_EXE) + " --headless --quiet --prefs " + dir +
                      "/prefs.json " + args + " 2>&1";
    GamePlay r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p))
        r.output += buf.data();
    int raw = pclose(p);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);) {
        if (line.starts_with("summary: ")) r.summaries.push_back(line);
        if (line.starts_with("campaign: ") && line.find("levels won") != std::string::npos)
            r.campaignEnd = line;
    }
    return r;
}

class CampaignRunTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { dir = fps::test::MakeTempDir(); }
    void TearDown() override { fps::test::RemoveTree(dir); }
    std::string dir;
};

// From the main menu through each level's results: the autopilot presses
// the menu buttons, plays each level and claims (doubled on the second).
TEST_P(CampaignRunTest, PlaysEveryLevelFromTheMainMenuAndKeepsTheDollars) {
    GamePlay r = Play(dir, std::string("--campaign --seed ") + GetParam());
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.summaries.size(), 3u) << r.output;
    const char* scenes[] = {"scene Level1,", "scene Level2,", "scene Level3,"};
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(r.summaries[i].find(scenes[i]), std::string::npos) << r.summaries[i];
    // Level2 pays three tanks (60 and 10, doubled), Level3 the bunker (20).
    EXPECT_NE(r.summaries[1].find("kills 3, dollars 60, experience 10"), std::string::npos);
    EXPECT_NE(r.summaries[2].find("kills 1, dollars 20, experience 0"), std::string::npos);
    EXPECT_EQ(r.campaignEnd,
              "campaign: 3 of 3 levels won, stored dollars 140, stored experience 20");

    fps::Preferences stored;
    ASSERT_TRUE(stored.Open(dir + "/prefs.json"));
    EXPECT_EQ(stored.GetInt("AmountDollars"), 140);
    EXPECT_EQ(stored.GetInt("AmountEXP"), 20);
    EXPECT_EQ(stored.GetString("NameLoadingScene"), "Level3");

    // The menu's level picks reached the analytics file beside the preferences.
    std::ifstream events(dir + "/analytics.jsonl");
    std::vector<std::string> names;
    for (std::string line; std::getline(events, line);)
        names.push_back(nlohmann::json::parse(line)["event"]);
    EXPECT_EQ(names, (std::vector<std::string>{"button_clicked_story_mode_level_1",
                                               "button_clicked_story_mode_level_2",
                                               "button_clicked_story_mode_level_3"}));

    // A second campaign adds to the stored totals.
    GamePlay again = Play(dir, std::string("--campaign --seed ") + GetParam());
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.campaignEnd,
              "campaign: 3 of 3 levels won, stored dollars 280, stored experience 40");
}

INSTANTIATE_TEST_SUITE_P(Seeds, CampaignRunTest, ::testing::Values("1", "20261224"));

struct LevelCase {
    const char* scene;
    const char* seed;
};

class StoryLevelTest : public ::testing::TestWithParam<LevelCase> {};

TEST_P(StoryLevelTest, TheAutopilotWinsTheLevel) {
    std::string dir = fps::test::MakeTempDir();
    GamePlay r =
        Play(dir, std::string("--scene ") + GetParam().scene + " --seed " + GetParam().seed);
    fps::test::RemoveTree(dir);
    EXPECT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.summaries.size(), 1u) << r.output;
    EXPECT_NE(r.summaries[0].find("missions won 2"), std::string::npos) << r.summaries[0];
}

INSTANTIATE_TEST_SUITE_P(Campaign, StoryLevelTest,
                         ::testing::Values(LevelCase{"Level2", "1"}, LevelCase{"Level2", "77"},
                                           LevelCase{"Level3", "1"}, LevelCase{"Level3", "77"}),
                         [](const auto& info) {
                             return std::string(info.param.scene) + "_seed" + info.param.seed;
                         });

TEST(CampaignOptionsTest, ACampaignStartsAtTheMenuAndRefusesAScene) {
    std::string dir = fps::test::MakeTempDir();
    GamePlay r = Play(dir, "--campaign --scene Level2");
    fps::test::RemoveTree(dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--campaign starts at the main menu"), std::string::npos) << r.output;
}

}  // namespace
