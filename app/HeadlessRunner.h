#pragma once

#include "app/AppOptions.h"

// Runs the game without a window: loads the start scene and steps frames at
// a fixed frame time as fast as the machine allows, until the game time
// limit. Returns the process exit status: 0 done, 2 on a load error.
int RunHeadless(const AppOptions& options);

// Registers every reflected type the game's content may name.
void RegisterAllTypes();
