/*
 * Registers the match types with the engine's reflection, so that it knows their fields and
 * operations.
 */
#include "fpskit/match/KitMatchTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/match/VantaPlayer.h"
#include "fpskit/match/kx_GameManager.h"
#include "fpskit/match/kx_GameModeBase.h"

void RegisterKitMatchTypes() {
    fps::Register<VantaPlayer>();
    fps::Register<kx_GameModeBase>();
    fps::Register<kx_GameManager>();
}
