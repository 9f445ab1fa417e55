/*
 * Registers the health base class, then the player's health that derives from it.
 */
#include "game/combat/CombatTypes.h"

#include "engine/core/Reflection.h"
#include "game/combat/HealthManager.h"
#include "game/combat/PlayerHeartManager.h"

void RegisterCombatTypes() {
    fps::Register<HealthManager>();
    fps::Register<PlayerHeartManager>();
}
