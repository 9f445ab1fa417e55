/*
 * Checks which log levels the game shows for its verbosity options, and what that does to its
 * printed output. Two tests work inside the process: one starts the game from AppOptions and asks
 * Log what is shown, the other reads a LogCapture. The other two launch the game through RunGame
 * and judge its exit status and text. The shown level is shared by the whole process, so the
 * fixture resets it after each test.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/AppOptions.h"
#include "app/GameSetup.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "tests/app/GameRun.h"
#include "tests/harness/TestWorld.h"

namespace {

// Puts the shown level back, whatever a test set.
class LogLevelTest : public ::testing::Test {
protected:
    void TearDown() override { fps::Log::SetShownLevel(fps::LogLevel::Info); }
};

TEST_F(LogLevelTest, TheDefaultShowsInfoAndAboveVerboseShowsAllQuietOnlyTrouble) {
    using fps::LogLevel;
    struct Case {
        const char* options;
        bool quiet;
        bool verbose;
        bool debug, info, warning, error;
    };
    // The quiet row follows the verbose one on purpose of coverage: Debug and Info must be hidden
    // again, so each start has to replace the level the last one set.
    const Case cases[] = {
        {"default", false, false, false, true, true, true},
        {"--verbose", false, true, true, true, true, true},
        {"--quiet", true, false, false, false, true, true},
    };
    const std::string dir = fps::test::MakeTempDir();
    for (const Case& c : cases) {
        AppOptions o;
        o.quiet = c.quiet;
        o.verbose = c.verbose;
        o.prefsPath = dir + "/prefs.json";
        GameStart start;
        std::string error;
        ASSERT_TRUE(StartGame(o, start, error)) << error;
        EXPECT_EQ(fps::Log::Shown(LogLevel::Debug), c.debug) << c.options;
        EXPECT_EQ(fps::Log::Shown(LogLevel::Info), c.info) << c.options;
        EXPECT_EQ(fps::Log::Shown(LogLevel::Warning), c.warning) << c.options;
        EXPECT_EQ(fps::Log::Shown(LogLevel::Error), c.error) << c.options;
    }
    fps::Preferences::SetCurrentPath("");
    fps::test::RemoveTree(dir);
}

TEST_F(LogLevelTest, ACaptureKeepsEveryLevelWhateverIsShown) {
    // Error is above all three lines logged below, so none of them would be shown, yet the capture
    // must hold each.
    fps::Log::SetShownLevel(fps::LogLevel::Error);
    fps::LogCapture log;
    fps::Log::Debug("LoopFire");
    fps::Log::Info("mission - Win");
    fps::Log::Warning("careful");
    // Fatal, because the next check indexes the first line and needs it to exist.
    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].level, fps::LogLevel::Debug);
    EXPECT_EQ(log.Texts(fps::LogLevel::Debug), std::vector<std::string>{"LoopFire"});
    EXPECT_EQ(log.Texts(fps::LogLevel::Info), std::vector<std::string>{"mission - Win"});
}

using fps::test::GameRun;
using fps::test::RunGame;

// Counts lines equal to the whole text, so a line that merely contains "LoopFire" adds nothing.
int CountLines(const std::string& output, const std::string& line) {
    std::istringstream in(output);
    int n = 0;
    for (std::string l; std::getline(in, l);)
        n += l == line ? 1 : 0;
    return n;
}

// Returns the summary cut before its wall time, which differs from run to run even when the game
// plays out alike. Without that part the whole line comes back, and without a summary an empty
// string.
std::string SummaryLine(const std::string& output) {
    std::istringstream in(output);
    for (std::string l; std::getline(in, l);)
        if (l.starts_with("summary: ")) return l.substr(0, l.find(", wall seconds"));
    return {};
}

// Both runs share scene and seed, leaving --verbose as the one difference between them.
TEST_F(LogLevelTest, TheWeaponsPerFrameLinesShowOnlyWhenVerbose) {
    const GameRun story = RunGame("--scene Level1 --seed 3");
    const GameRun verbose = RunGame("--scene Level1 --seed 3 --verbose");
    ASSERT_EQ(story.status, 0) << story.output;
    ASSERT_EQ(verbose.status, 0) << verbose.output;
    for (const char* line : {"LoopFire", "MachineGunFire"}) {
        EXPECT_EQ(CountLines(story.output, line), 0) << line;
        EXPECT_GT(CountLines(verbose.output, line), 10) << line;
    }
    // The story lines are there in both, and the game is the same game.
    EXPECT_EQ(CountLines(story.output, "mission.level1.reach - Win"), 1);
    EXPECT_EQ(CountLines(verbose.output, "mission.level1.reach - Win"), 1);
    // Checked first because two missing summaries would compare equal below.
    EXPECT_FALSE(SummaryLine(story.output).empty());
    EXPECT_EQ(SummaryLine(story.output), SummaryLine(verbose.output));
}

TEST_F(LogLevelTest, UnknownDifficultyOrAutopilotNamesStopTheRunWithStatusTwo) {
    const struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"--difficulty insane", "fpsgame: --difficulty takes easy, normal or hard, not 'insane'"},
        {"--autopilot robot", "fpsgame: --autopilot takes bot or human, not 'robot'"},
    };
    for (const auto& c : cases) {
        // The output is searched rather than compared whole, as both the complaint and the usage
        // text must appear in it.
        const GameRun r = RunGame(c.args);
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("usage: fpsgame"), std::string::npos) << r.output;
    }
}

}  // namespace
