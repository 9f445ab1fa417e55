#pragma once

// Registers the mission assets, markers, manager, activator and HUD parts.
void RegisterMissionTypes();
