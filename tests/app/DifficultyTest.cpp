/*
 * Tests the difficulty setting from its names and command-line options through the stored choice
 * to its effect on soldier statistics. Some tests only parse options or walk the content files;
 * those on the fixture run in its environment and, but for one, build a world. There a difficulty
 * is applied to the world's stats assets, and the values are read back from those assets or
 * through a placed soldier. The last test makes the same change from the pause menu.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/Difficulty.h"
#include "app/GameSetup.h"
#include "enemyai/actions/AttackActions.h"
#include "enemyai/controller/AiStats.h"
#include "enemyai/controller/StateController.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TemplateLibrary.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "game/flow/PauseManager.h"
#include "tests/app/LevelTestEnvironment.h"

namespace {

// A file that cannot be opened reads as empty, and parse throws on empty input, so a wrong path
// fails the calling test with an exception instead of yielding a null value.
nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path);
    return nlohmann::json::parse(in);
}

// The values a difficulty scales, read from the assets in force.
struct Fighting {
    float shotErrorRate = 0;
    float bulletDamage = 0;
    float shotRateFactor = 0;
    float angleResponseTime = 0;
    float startShootDelay = 0;
};

// Returns copies, so a snapshot taken at one difficulty stays put when the next is applied. If any
// of the three assets is missing the result is all zeros, and two such results fail the strict
// comparisons, as 0 > 0 is false.
Fighting Read(fps::World& world, const std::string& classStats) {
    fps::AssetDatabase& assets = world.Assets();
    const ClassStats* c = assets.Load<ClassStats>(classStats);
    const GeneralStats* g = assets.Load<GeneralStats>("ai/stats/Soldier");
    const AttackAction* a = assets.Load<AttackAction>("ai/actions/Attack");
    if (!c || !g || !a) return {};
    // Filled by position: the order must match the declaration of Fighting, and as every member is
    // a float the compiler would not notice a swap.
    return {c->shotErrorRate, c->bulletDamage, c->shotRateFactor, g->angleResponseTime,
            a->startShootDelay};
}

TEST(DifficultyOptionsTest, NamesParseInAnyCaseAndOthersAreRefused) {
    struct Case {
        const char* name;
        bool ok;
        Difficulty expected;
    };
    // For refused names the expected column is not checked. The last row, with its trailing space,
    // shows that input is matched without trimming.
    const Case cases[] = {
        {"easy", true, Difficulty::Easy}, {"Normal", true, Difficulty::Normal},
        {"HARD", true, Difficulty::Hard}, {"insane", false, Difficulty::Normal},
        {"", false, Difficulty::Normal},  {"easy ", false, Difficulty::Normal},
    };
    for (const Case& c : cases) {
        Difficulty d = Difficulty::Normal;
        EXPECT_EQ(ParseDifficulty(c.name, d), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(d, c.expected) << c.name;
            // Round trip: the name made from d is parsed back into d itself, so the next check
            // shows that the printed name leads to the same value.
            EXPECT_TRUE(ParseDifficulty(DifficultyName(d), d));
            EXPECT_EQ(d, c.expected);
        }
    }
}

TEST(DifficultyOptionsTest, TheCommandLineTakesADifficultyAndAnAutopilotStyle) {
    AppOptions o;
    std::string error;
    ASSERT_TRUE(ParseAppOptions(
        {"--headless", "--difficulty", "hard", "--autopilot", "human", "--verbose"}, o, error))
        << error;
    EXPECT_TRUE(o.difficultyGiven);
    EXPECT_EQ(o.difficulty, Difficulty::Hard);
    EXPECT_EQ(o.autopilot, AutopilotStyle::Human);
    EXPECT_TRUE(o.verbose);

    // A fresh object, so these are the defaults. difficultyGiven stays false, which lets StartGame
    // tell an absent option from an explicit one.
    AppOptions plain;
    ASSERT_TRUE(ParseAppOptions({"--headless"}, plain, error));
    EXPECT_FALSE(plain.difficultyGiven);
    EXPECT_EQ(plain.autopilot, AutopilotStyle::Bot);
    EXPECT_FALSE(plain.verbose);

    struct Bad {
        std::vector<std::string> args;
        const char* says;
    };
    const Bad bad[] = {
        {{"--difficulty", "insane"}, "--difficulty takes easy, normal or hard, not 'insane'"},
        {{"--difficulty"}, "--difficulty needs a value"},
        {{"--autopilot", "robot"}, "--autopilot takes bot or human, not 'robot'"},
        {{"--autopilot"}, "--autopilot needs a value"},
        {{"--quiet", "--verbose"}, "--quiet and --verbose cannot be used together"},
    };
    for (const Bad& b : bad) {
        AppOptions refused;
        error.clear();
        EXPECT_FALSE(ParseAppOptions(b.args, refused, error)) << b.says;
        EXPECT_EQ(error, b.says);
    }
}

// GoogleTest builds a new fixture, and with it a new env, for each test. The tests rely on
// starting with no stored difficulty: one expects Normal before anything is written, another
// expects the key to be absent.
class DifficultySettingTest : public ::testing::Test {
protected:
    fps::test::LevelTestEnvironment env;
};

TEST_F(DifficultySettingTest, TheStoredDifficultyIsKeptAndTheCommandLineOverridesIt) {
    EXPECT_EQ(StoredDifficulty(), Difficulty::Normal);
    StoreDifficulty(Difficulty::Hard);
    EXPECT_EQ(fps::Preferences::Current().GetString(kDifficultyKey), "Hard");
    ASSERT_TRUE(fps::Preferences::Current().Save());
    fps::Preferences::SetCurrentPath(env.Dir() + "/prefs.json");
    EXPECT_EQ(StoredDifficulty(), Difficulty::Hard);

    AppOptions o;
    // The file just saved, so this start finds Hard stored. With difficultyGiven still false, the
    // stored choice decides and o.difficulty is ignored.
    o.prefsPath = env.Dir() + "/prefs.json";
    GameStart start;
    std::string error;
    ASSERT_TRUE(StartGame(o, start, error)) << error;
    EXPECT_EQ(start.difficulty, Difficulty::Hard);
    o.difficultyGiven = true;
    o.difficulty = Difficulty::Easy;
    ASSERT_TRUE(StartGame(o, start, error)) << error;
    EXPECT_EQ(start.difficulty, Difficulty::Easy);
    // The command line is for the one run: the stored choice stays.
    EXPECT_EQ(StoredDifficulty(), Difficulty::Hard);

    // An unknown name in the preferences reads back as Normal, the same as no entry at all.
    fps::Preferences::Current().SetString(kDifficultyKey, "Nightmare");
    EXPECT_EQ(StoredDifficulty(), Difficulty::Normal);
}

TEST_F(DifficultySettingTest, EasierDifficultiesScaleEverySoldierClassDown) {
    fps::test::TestWorld tw;
    const std::string stats = tw.contentRoot() + "/assets/ai/stats/";
    for (const char* soldier : {"Rifleman", "Sniper"}) {
        SCOPED_TRACE(soldier);
        const std::string path = std::string("ai/stats/") + soldier;
        // Normal has to come last: applied after Hard and Easy in one world, it matches the files
        // only if each difficulty scales the written values and not those left by the one before.
        ASSERT_TRUE(ApplyDifficulty(tw.world(), Difficulty::Hard));
        const Fighting hard = Read(tw.world(), path);
        ASSERT_TRUE(ApplyDifficulty(tw.world(), Difficulty::Easy));
        const Fighting easy = Read(tw.world(), path);
        ASSERT_TRUE(ApplyDifficulty(tw.world(), Difficulty::Normal));
        const Fighting normal = Read(tw.world(), path);

        // Normal is the statistics as written, whatever came before it.
        const nlohmann::json written = ReadJson(stats + soldier + ".json")["fields"];
        EXPECT_EQ(normal.shotErrorRate, written["shotErrorRate"].get<float>());
        EXPECT_EQ(normal.bulletDamage, written["bulletDamage"].get<float>());
        EXPECT_EQ(normal.shotRateFactor, written["shotRateFactor"].get<float>());
        const nlohmann::json attack =
            ReadJson(tw.contentRoot() + "/assets/ai/actions/Attack.json")["fields"];
        EXPECT_EQ(normal.startShootDelay, attack["startShootDelay"].get<float>());

        // Harder: tighter spread, more damage, faster bursts, quicker reactions.
        EXPECT_GT(easy.shotErrorRate, normal.shotErrorRate);
        EXPECT_GT(normal.shotErrorRate, hard.shotErrorRate);
        EXPECT_LT(easy.bulletDamage, normal.bulletDamage);
        EXPECT_LT(normal.bulletDamage, hard.bulletDamage);
        EXPECT_LT(easy.shotRateFactor, normal.shotRateFactor);
        EXPECT_LT(normal.shotRateFactor, hard.shotRateFactor);
        EXPECT_GT(easy.angleResponseTime, normal.angleResponseTime);
        EXPECT_GT(normal.angleResponseTime, hard.angleResponseTime);
        EXPECT_GT(easy.startShootDelay, normal.startShootDelay);
        EXPECT_GT(normal.startShootDelay, hard.startShootDelay);
    }
    EXPECT_TRUE(tw.log().Texts(fps::LogLevel::Error).empty());
}

TEST_F(DifficultySettingTest, APlacedSoldierFightsAtTheDifficultyInForce) {
    fps::test::TestWorld tw;
    ASSERT_TRUE(ApplyDifficulty(tw.world(), Difficulty::Normal));
    fps::SceneObject* rifleman = tw.world().Templates().Get("enemy/Rifleman");
    ASSERT_NE(rifleman, nullptr);
    StateController* soldier =
        tw.world().Instantiate(*rifleman).GetComponentInChildren<StateController>();
    ASSERT_NE(soldier, nullptr);
    ASSERT_NE(soldier->classStats.Get(), nullptr);
    // A copy of the number. The soldier's classStats is read anew after each change, so the checks
    // show that a soldier already in the world follows it without being placed again.
    const float normal = soldier->classStats->bulletDamage;
    // ChangeDifficulty both scales the world's assets and stores the choice, whereas
    // ApplyDifficulty leaves the preferences alone.
    ASSERT_TRUE(ChangeDifficulty(tw.world(), Difficulty::Hard));
    EXPECT_GT(soldier->classStats->bulletDamage, normal);
    EXPECT_EQ(StoredDifficulty(), Difficulty::Hard);
    ASSERT_TRUE(ChangeDifficulty(tw.world(), Difficulty::Normal));
    EXPECT_EQ(soldier->classStats->bulletDamage, normal);
}

// A soldier whose statistics no difficulty names would fight the same at
// every one.
TEST(DifficultyContentTest, EveryDifficultyScalesTheStatisticsOfEverySoldierTemplate) {
    const std::string root = GAME_CONTENT_DIR;
    std::set<std::string> used;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/templates")) {
        if (entry.path().extension() != ".json") continue;
        const nlohmann::json t = ReadJson(entry.path().string());
        // A stack of nodes still to visit takes the place of recursion. The pointers lead into t,
        // which is const and outlives the loop, so they stay valid. For {"parts": [{"classStats":
        // "a"}]} the outer object is popped first, then the array, then the inner object, which
        // adds "a".
        std::vector<const nlohmann::json*> pending{&t};
        while (!pending.empty()) {
            const nlohmann::json* j = pending.back();
            pending.pop_back();
            if (j->is_object()) {
                for (const char* key : {"classStats", "generalStats"})
                    if (j->contains(key) && (*j)[key].is_string())
                        used.insert((*j)[key].get<std::string>());
                for (const auto& item : j->items())
                    pending.push_back(&item.value());
            } else if (j->is_array()) {
                for (const auto& item : *j)
                    pending.push_back(&item);
            }
        }
    }
    // With no paths found the loops below would check nothing and pass.
    ASSERT_FALSE(used.empty());
    for (Difficulty d : {Difficulty::Easy, Difficulty::Normal, Difficulty::Hard}) {
        const nlohmann::json fields =
            ReadJson(root + "/assets/" + DifficultyAssetPath(d) + ".json")["fields"];
        std::set<std::string> named;
        for (const char* list : {"classStats", "generalStats"})
            for (const auto& path : fields[list])
                named.insert(path.get<std::string>());
        for (const std::string& stats : used)
            EXPECT_TRUE(named.count(stats)) << DifficultyName(d) << " leaves out " << stats;
    }
}

}  // namespace

// The settings row in a level played at --difficulty Hard while Normal is
// stored: opening the panel shows Hard and changes nothing; a pick there
// is stored and fought at.
TEST_F(DifficultySettingTest, ThePauseMenusRowShowsTheDifficultyInForceAndAPickAppliesIt) {
    fps::test::TestWorld tw;
    fps::World& world = tw.world();
    // Applied without storing, as a command-line difficulty is, so the key is still absent when
    // the panel opens.
    ASSERT_TRUE(ApplyDifficulty(world, Difficulty::Hard));
    fps::SceneObject* rifleman = world.Templates().Get("enemy/Rifleman");
    fps::SceneObject* pauseMenu = world.Templates().Get("flow/PauseMenu");
    ASSERT_NE(rifleman, nullptr);
    ASSERT_NE(pauseMenu, nullptr);
    StateController* soldier =
        world.Instantiate(*rifleman).GetComponentInChildren<StateController>();
    ASSERT_NE(soldier, nullptr);
    world.Instantiate(*pauseMenu);
    world.StepFrames(2);
    const float hard = soldier->classStats->bulletDamage;
    auto* pause = world.FindObjectOfType<PauseManager>();
    ASSERT_NE(pause, nullptr);
    pause->OpenMenuPause();
    pause->OnSettings();
    world.StepFrames(2);
    const fps::SceneObject* row = world.Find("PauseMenu/SettingsPanel/DifficultyRow");
    ASSERT_NE(row, nullptr);
    auto* binding = row->GetComponent<kx_SingleSettingsBinding>();
    ASSERT_NE(binding, nullptr);
    // The option index is the enum value cast to int, so the row's options must keep the order of
    // Difficulty.
    EXPECT_EQ(binding->currentOption, static_cast<int>(Difficulty::Hard));
    // Looks for the key itself, because StoredDifficulty returns Normal both for a missing entry
    // and for a stored Normal.
    EXPECT_FALSE(fps::Preferences::Current().HasKey(kDifficultyKey));
    EXPECT_EQ(soldier->classStats->bulletDamage, hard);

    binding->ChangeOption(true);  // Hard wraps round to Easy
    EXPECT_EQ(fps::Preferences::Current().GetString(kDifficultyKey), "Easy");
    EXPECT_LT(soldier->classStats->bulletDamage, hard);
    // Steps the other way, so Easy wraps back to Hard and the damage must equal the first reading
    // exactly.
    binding->ChangeOption(false);
    EXPECT_EQ(StoredDifficulty(), Difficulty::Hard);
    EXPECT_EQ(soldier->classStats->bulletDamage, hard);
}
