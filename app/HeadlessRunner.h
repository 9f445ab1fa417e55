#pragma once

#include "app/AppOptions.h"

// Runs the game without a window: loads the start scene and steps frames at
// a fixed frame time as fast as the machine allows, until the game time
// limit or until every mission of the level is won. Prints a progress line
// every 10 game seconds and a summary, both with the level's state hash
// (LevelStateHash), and the percentiles of the frames' wall times. Returns
// the process exit status: 0 when the level has missions and every one was
// won, 1 otherwise (time ran out, or a level without missions), 2 on a load
// error. With a recording path it writes every frame's input there; with a
// replay path it plays a recording back in place of the autopilot, with the
// recording's seed and frame time.
int RunHeadless(const AppOptions& options);
