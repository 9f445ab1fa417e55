#pragma once

// Registers the reflected types of the game's combat code.
void RegisterCombatTypes();
