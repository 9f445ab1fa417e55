/*
 * Runs the game as a child process through a shell and collects its output and exit status.
 */
#include "tests/app/GameRun.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "tests/harness/TestWorld.h"

namespace fps::test {

GameRun RunGame(const std::string& args) {
    const std::string prefs = MakeTempDir();
    const std::string cmd =
        std::string(FPSGAME_EXE) + " --headless --prefs " + prefs + "/prefs.json " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (p) {
        std::array<char, 4096> buf;
        // fgets stops at a newline or after 4095 characters, so a longer line is appended in
        // pieces.
        while (std::fgets(buf.data(), buf.size(), p))
            r.output += buf.data();
        const int raw = pclose(p);
        r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    RemoveTree(prefs);
    return r;
}

}  // namespace fps::test
