#pragma once

// Registers the level-building components.
void RegisterLevelTypes();
