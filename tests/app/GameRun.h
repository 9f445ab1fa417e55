#pragma once

#include <string>

namespace fps::test {

// What one headless run of the game printed and how it ended.
struct GameRun {
    int status = -1;     // the exit status; -1 when the run did not exit normally
    std::string output;  // standard output and error, interleaved
};

// Runs `fpsgame --headless ARGS` with stored preferences in a temporary
// folder of its own (removed afterwards).
GameRun RunGame(const std::string& args);

}  // namespace fps::test
