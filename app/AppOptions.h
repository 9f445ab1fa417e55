#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
