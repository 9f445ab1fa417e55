#include "game/level/LevelTypes.h"

#include "game/level/LevelTrigger.h"

void RegisterLevelTypes() { fps::Register<LevelTrigger>(); }
