/*
 * Makes the trigger and navigation components known to the type registry.
 */
#include "game/level/LevelTypes.h"

#include "game/level/LevelNavigation.h"
#include "game/level/LevelTrigger.h"

void RegisterLevelTypes() {
    fps::Register<LevelTrigger>();
    fps::Register<LevelNavigation>();
}
