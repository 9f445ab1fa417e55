/*
 * Registers the explosion components with the engine's reflection, one call per type.
 */
#include "game/explosion/ExplosionTypes.h"

#include "engine/core/Reflection.h"
#include "game/explosion/ExplodeHandler.h"
#include "game/explosion/Explosion.h"

void RegisterExplosionTypes() {
    fps::Register<ExplodeHandler>();
    fps::Register<Explosion>();
    fps::Register<ExplosionLegacy>();
}
