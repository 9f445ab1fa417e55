#pragma once

namespace fps {
class World;
}

// Until the weapon HUD draws its own, the desktop puts a plain crosshair in
// the middle of the screen of a level with a player, when the kit's game data
// asks for one (showCrosshair). It is a screen-space canvas over the others,
// in the active scene, so it goes with the level.
void AddCrosshairIfWanted(fps::World& world);
