#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/Difficulty.h"

// How the headless autopilot plays: `Bot` turns at once and never misses;
// `Human` waits a person's reaction time on each new enemy, turns at a
// hand's pace and aims with a small error.
enum class AutopilotStyle { Bot, Human };

// Command-line options of fpsgame.
struct AppOptions {
    bool headless = false;
    // Headless: the whole story campaign from the main menu instead of one level.
    bool campaign = false;
    std::string scene;  // empty: the game's default start scene
    std::uint64_t seed = 1;
    double maxTime = 0;  // seconds of game time; 0: no limit (headless: the default limit)
    std::string prefsPath;
    std::string contentRoot;
    bool quiet = false;
    // Prints the debug lines too (the per-frame diagnostics).
    bool verbose = false;
    // --difficulty for this run; else the stored one.
    bool difficultyGiven = false;
    Difficulty difficulty = kDefaultDifficulty;
    AutopilotStyle autopilot = AutopilotStyle::Bot;
    bool help = false;
    bool mobile = false;
    // headless: the autopilot neither walks nor fights (the enemies can win)
    bool standStill = false;
    // Writes every frame's input to this file (headless and desktop runs).
    std::string recordPath;
    // Feeds a recorded run's input back instead of the autopilot; its seed,
    // frame time, scene and input mode replace the options' (a --scene or
    // --touch that differs from the recording's refuses the replay).
    std::string replayPath;
    bool showFps = false;     // desktop: print frame time percentiles every few seconds
    bool fullscreen = false;  // desktop: start in full screen
};

// Parses argv; on a bad option returns false with `error` set.
bool ParseAppOptions(const std::vector<std::string>& args, AppOptions& out, std::string& error);
const char* AppUsage();
