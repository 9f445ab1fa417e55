#pragma once

// Registers every reflected type of the game's own code. Each subsystem
// folder of game/ lists its types in its own registration function.
void RegisterGameTypes();
