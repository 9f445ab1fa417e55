/*
 * Checks the desktop command line from two sides: in process, by giving argument lists to the
 * parser and reading the options back, and from outside, by running the built game through a shell
 * with no display and judging its output and exit code.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "tests/harness/TestWorld.h"

namespace {

TEST(DesktopOptionsTest, DesktopFlagsAreParsed) {
    struct Case {
        std::vector<std::string> args;
        bool showFps, fullscreen, touch;
    };
    const Case cases[] = {
        {{}, false, false, false},
        {{"--show-fps"}, true, false, false},
        {{"--fullscreen", "--scene", "Demo"}, false, true, false},
        {{"--touch", "--show-fps", "--fullscreen"}, true, true, true},
    };
    for (const Case& c : cases) {
        AppOptions o;
        std::string error;
        ASSERT_TRUE(ParseAppOptions(c.args, o, error)) << error;
        EXPECT_EQ(o.showFps, c.showFps);
        EXPECT_EQ(o.fullscreen, c.fullscreen);
        EXPECT_EQ(o.mobile, c.touch);
        EXPECT_FALSE(o.headless);
    }
}

// With no display the game does not fall back to drawing nowhere: it says
// what is missing and how to play without a window, and exits 2.
TEST(DesktopStartTest, NoDisplayIsAClearErrorWithExitTwo) {
    const std::string prefs = fps::test::MakeTempDir();
    // The -u switches clear the variables for the child alone, so the result is the same on a
    // machine with a desktop session. popen reads only standard output, hence 2>&1 to bring the
    // error text in.
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                            std::string(FPSGAME_EXE) + " --prefs " + prefs +
                            "/prefs.json --max-time 1 2>&1";
    std::string output;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::array<char, 4096> buf;
    while (std::fgets(buf.data(), buf.size(), p))
        output += buf.data();
    const int raw = pclose(p);
    fps::test::RemoveTree(prefs);
    // pclose gives a wait status rather than the exit code, and WEXITSTATUS has a meaning only
    // once WIFEXITED holds.
    ASSERT_TRUE(WIFEXITED(raw)) << output;
    EXPECT_EQ(WEXITSTATUS(raw), 2) << output;
    EXPECT_NE(output.find("fpsgame: no display to open a window on"), std::string::npos) << output;
    EXPECT_NE(output.find("fpsgame --headless"), std::string::npos) << output;
}

}  // namespace
