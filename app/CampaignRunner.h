#pragma once

#include "app/AppOptions.h"

// Plays the story campaign without a window, from the main menu: presses
// Play, Story and each level slot in turn as a player would, lets the
// autopilot play the level through the loading screen to its result screen,
// prints the level's summary and claims the earnings (doubled after a
// rewarded video on every second level), back to the main menu. With
// --touch every level gets the on-screen controls. Ends with the stored
// totals, or says they were not stored when the preferences cannot be
// saved. A level lost (the player died, or the time ran out) is reported and
// the campaign goes on with the next one. Returns 0 when every level of the
// menu's list was won and the totals were stored, 1 otherwise, 2 on a load
// error.
int RunCampaign(const AppOptions& options);
