/*
 * Adds the ammunition pick-up and the door opener to the engine's type registry.
 */
#include "game/interactions/InteractionTypes.h"

#include "engine/core/Reflection.h"
#include "game/interactions/Ammunition.h"
#include "game/interactions/OpenDoor.h"

void RegisterInteractionTypes() {
    fps::Register<Ammunition>();
    fps::Register<OpenDoor>();
}
