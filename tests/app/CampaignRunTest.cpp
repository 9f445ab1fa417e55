#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <filesystem>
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

// Runs fpsgame headless with its stored preferences at `prefs`.
GamePlay PlayWithPrefs(const std::string& prefs, const std::string& args) {
    std::string cmd =
        std::string(FPSGAME_EXE) + " --headless --quiet --prefs " + prefs + " " + args + " 2>&1";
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

// Runs fpsgame headless with its own stored preferences in `dir`.
GamePlay Play(const std::string& dir, const std::string& args) {
    return PlayWithPrefs(dir + "/prefs.json", args);
}

// A temporary folder for the run's preferences and content.
class CampaignTest : public ::testing::Test {
protected:
    void SetUp() override { dir = fps::test::MakeTempDir(); }
    void TearDown() override { fps::test::RemoveTree(dir); }
    // A copy of the shipped content whose story list holds only `levels`.
    std::string ContentWithLevels(const std::vector<std::string>& levels) {
        const std::string content = dir + "/content";
        std::filesystem::copy(GAME_CONTENT_DIR, content, std::filesystem::copy_options::recursive);
        const std::string menuPath = content + "/scenes/MainMenu.json";
        nlohmann::json menu = nlohmann::json::parse(std::ifstream(menuPath));
        for (auto& o : menu["objects"])
            for (auto& c : o["components"])
                if (c["type"] == "MainMenu") c["fields"]["nameStoryModeScene"] = levels;
        std::ofstream(menuPath) << menu.dump(1);
        return content;
    }
    std::string dir;
};

class CampaignRunTest : public CampaignTest, public ::testing::WithParamInterface<const char*> {};

// From the main menu through each level's results: the autopilot presses
// the menu buttons, plays each level and claims (doubled in the second slot).
TEST_P(CampaignRunTest, PlaysEveryLevelFromTheMainMenuAndKeepsTheDollars) {
    const std::string content = ContentWithLevels({"Level2", "Level3", "Comming Soon"});
    const std::string args =
        std::string("--campaign --content ") + content + " --seed " + GetParam();
    GamePlay r = Play(dir, args);
    ASSERT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.summaries.size(), 2u) << r.output;
    // Level2 pays three tanks and four guards (140 and 20), Level3 the bunker and its
    // three attackers (80 and 10, doubled).
    EXPECT_NE(r.summaries[0].find("scene Level2, "), std::string::npos) << r.summaries[0];
    EXPECT_NE(r.summaries[0].find("missions won 2, kills 7, dollars 140, experience 20"),
              std::string::npos)
        << r.summaries[0];
    EXPECT_NE(r.summaries[1].find("scene Level3, "), std::string::npos) << r.summaries[1];
    EXPECT_NE(r.summaries[1].find("missions won 2, kills 4, dollars 80, experience 10"),
              std::string::npos)
        << r.summaries[1];
    EXPECT_EQ(r.campaignEnd,
              "campaign: 2 of 2 levels won, stored dollars 300, stored experience 40");

    fps::Preferences stored;
    ASSERT_TRUE(stored.Open(dir + "/prefs.json"));
    EXPECT_EQ(stored.GetInt("AmountDollars"), 300);
    EXPECT_EQ(stored.GetInt("AmountEXP"), 40);
    EXPECT_EQ(stored.GetString("NameLoadingScene"), "Level3");

    // The menu's level picks reached the analytics file beside the preferences.
    std::ifstream events(dir + "/analytics.jsonl");
    std::vector<std::string> names;
    for (std::string line; std::getline(events, line);)
        names.push_back(nlohmann::json::parse(line)["event"]);
    EXPECT_EQ(names, (std::vector<std::string>{"button_clicked_story_mode_level_1",
                                               "button_clicked_story_mode_level_2"}));

    // A second campaign adds to the stored totals.
    GamePlay again = Play(dir, args);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(again.campaignEnd,
              "campaign: 2 of 2 levels won, stored dollars 600, stored experience 80");
}

INSTANTIATE_TEST_SUITE_P(Seeds, CampaignRunTest, ::testing::Values("1", "20261224"));

// Every level won, but the totals never reach the disk: the last line says so
// and the run fails, whatever blocks the store.
TEST_F(CampaignTest, TotalsThatCannotBeStoredAreReportedAndFailTheRun) {
    const std::string content = ContentWithLevels({"Level1"});
    struct Case {
        const char* what;
        std::string prefs;
    } cases[] = {
        {"the folder is a file", dir + "/blocker/prefs.json"},
        {"the file is a folder", dir + "/folder.json"},
    };
    std::ofstream(dir + "/blocker") << "not a folder";
    std::filesystem::create_directory(dir + "/folder.json");
    for (const Case& c : cases) {
        GamePlay r = PlayWithPrefs(c.prefs, "--campaign --seed 1 --content " + content);
        ASSERT_EQ(r.summaries.size(), 1u) << c.what << "\n" << r.output;
        EXPECT_NE(r.summaries[0].find("missions won 2,"), std::string::npos) << r.summaries[0];
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.output;
        EXPECT_EQ(r.campaignEnd,
                  "campaign: 1 of 1 levels won, dollars 80 and experience 10 not "
                  "stored: the preferences could not be saved to '" +
                      c.prefs + "'")
            << c.what << "\n"
            << r.output;
        EXPECT_TRUE(r.output.ends_with(r.campaignEnd + "\n")) << c.what << "\n" << r.output;
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/folder.json")) << "left as it was";
}

// With --touch each level the menu loads gets its on-screen controls, so the
// autopilot's fingers find the fire and reload buttons in every one of them.
TEST_F(CampaignTest, ATouchCampaignWinsItsLevelsWithTheOnScreenControls) {
    const std::string content = ContentWithLevels({"Level1", "Level3"});
    GamePlay r = Play(dir, "--campaign --touch --seed 1 --content " + content);
    EXPECT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.summaries.size(), 2u) << r.output;
    EXPECT_NE(r.summaries[0].find("scene Level1, "), std::string::npos) << r.summaries[0];
    EXPECT_NE(r.summaries[1].find("scene Level3, "), std::string::npos) << r.summaries[1];
    for (const std::string& s : r.summaries)
        EXPECT_NE(s.find("missions won 2,"), std::string::npos) << s;
    EXPECT_EQ(r.campaignEnd,
              "campaign: 2 of 2 levels won, stored dollars 240, stored experience 30");
}

// The shipped menu: every story slot is played in order, a lost level is
// reported and skipped, and the stored dollars are the claims of the won ones.
TEST(ShippedCampaignTest, EverySlotOfTheMenuIsPlayedInOrder) {
    std::string dir = fps::test::MakeTempDir();
    GamePlay r = Play(dir, "--campaign --seed 1");
    fps::Preferences stored;
    const bool opened = stored.Open(dir + "/prefs.json");
    fps::test::RemoveTree(dir);
    ASSERT_EQ(r.summaries.size(), 3u) << r.output;
    int expected = 0, won = 0;
    for (int i = 0; i < 3; ++i) {
        const std::string& s = r.summaries[static_cast<std::size_t>(i)];
        EXPECT_NE(s.find("scene Level" + std::to_string(i + 1) + ","), std::string::npos) << s;
        const auto at = s.find("dollars ");
        if (at == std::string::npos) continue;  // lost
        ++won;
        const int dollars = std::stoi(s.substr(at + 8));
        expected += (i + 1) % 2 == 0 ? 2 * dollars : dollars;  // the second slot claims x2
    }
    EXPECT_EQ(r.status, won == 3 ? 0 : 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(stored.GetInt("AmountDollars"), expected) << r.output;
}

struct LevelCase {
    const char* scene;
    const char* seed;
    // The missions line of a won run, and the enemies dead at its end.
    const char* missions;
    int kills;
    const char* earnings;
    bool touch = false;
};

class StoryLevelTest : public ::testing::TestWithParam<LevelCase> {};

// Level2's destroy mission ends with a stage that only its four guards'
// deaths complete; three soldiers storm Level3's bunker while it is held.
// With the touch controls the autopilot fights with its fingers, reloading
// by the on-screen button.
TEST_P(StoryLevelTest, TheAutopilotWinsTheLevel) {
    std::string dir = fps::test::MakeTempDir();
    GamePlay r = Play(dir, std::string("--scene ") + GetParam().scene + " --seed " +
                               GetParam().seed + (GetParam().touch ? " --touch" : ""));
    fps::test::RemoveTree(dir);
    EXPECT_EQ(r.status, 0) << r.output;
    ASSERT_EQ(r.summaries.size(), 1u) << r.output;
    const std::string& summary = r.summaries[0];
    EXPECT_NE(summary.find("missions won 2, kills " + std::to_string(GetParam().kills) + ","),
              std::string::npos)
        << summary;
    EXPECT_NE(r.output.find(std::string("missions: ") + GetParam().missions + "\n"),
              std::string::npos)
        << r.output;
    // The earnings are what the level's results counter counted: 20 dollars
    // a kill or bounty, 10 experience every third.
    EXPECT_NE(summary.find(GetParam().earnings), std::string::npos) << summary;
}

constexpr const char* kLevel2Won = "mission.level2.reach won, mission.level2.destroy won";
constexpr const char* kLevel3Won = "mission.level3.approach won, mission.level3.extract won";
constexpr const char* kLevel2Pay = "dollars 140, experience 20";
constexpr const char* kLevel3Pay = "dollars 80, experience 10";

INSTANTIATE_TEST_SUITE_P(
    Campaign, StoryLevelTest,
    ::testing::Values(LevelCase{"Level2", "1", kLevel2Won, 4, kLevel2Pay},
                      LevelCase{"Level2", "2", kLevel2Won, 4, kLevel2Pay},
                      LevelCase{"Level2", "77", kLevel2Won, 4, kLevel2Pay},
                      LevelCase{"Level3", "1", kLevel3Won, 3, kLevel3Pay},
                      LevelCase{"Level3", "2", kLevel3Won, 3, kLevel3Pay},
                      LevelCase{"Level3", "77", kLevel3Won, 3, kLevel3Pay},
                      LevelCase{"Level2", "2", kLevel2Won, 4, kLevel2Pay, true},
                      LevelCase{"Level3", "5", kLevel3Won, 3, kLevel3Pay, true}),
    [](const auto& info) {
        return std::string(info.param.scene) + "_seed" + info.param.seed +
               (info.param.touch ? "_touch" : "");
    });

TEST(CampaignOptionsTest, ACampaignStartsAtTheMenuAndRefusesAScene) {
    std::string dir = fps::test::MakeTempDir();
    GamePlay r = Play(dir, "--campaign --scene Level2");
    fps::test::RemoveTree(dir);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--campaign starts at the main menu"), std::string::npos) << r.output;
}

}  // namespace
