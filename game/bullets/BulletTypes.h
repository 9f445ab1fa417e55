#pragma once

// Registers the reflected types of the game's bullets, hit boxes and targets.
void RegisterBulletTypes();
