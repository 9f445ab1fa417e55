/*
 * Registers the kit's reflected types by calling the registration function of one subsystem after
 * another. The animation step also brings in the engine's own animation types.
 */
#include "fpskit/FpskitTypes.h"

#include "fpskit/animation/KitAnimationTypes.h"
#include "fpskit/core/KitCoreTypes.h"
#include "fpskit/decals/KitDecalTypes.h"
#include "fpskit/explosion/KitExplosionTypes.h"
#include "fpskit/hud/KitHudTypes.h"
#include "fpskit/input/KitInputTypes.h"
#include "fpskit/match/KitMatchTypes.h"
#include "fpskit/misc/KitMiscTypes.h"
#include "fpskit/mobile/KitMobileTypes.h"
#include "fpskit/pickups/KitPickupTypes.h"
#include "fpskit/player/KitPlayerTypes.h"
#include "fpskit/settings/KitSettingsTypes.h"
#include "fpskit/weapon/KitWeaponTypes.h"

// A new subsystem needs its call added here, or this function leaves its types unregistered.
void RegisterFpskitTypes() {
    RegisterKitCoreTypes();
    RegisterKitPlayerTypes();
    RegisterKitMatchTypes();
    RegisterKitMiscTypes();
    RegisterKitAnimationTypes();
    RegisterKitInputTypes();
    RegisterKitMobileTypes();
    RegisterKitWeaponTypes();
    RegisterKitExplosionTypes();
    RegisterKitPickupTypes();
    RegisterKitDecalTypes();
    RegisterKitHudTypes();
    RegisterKitSettingsTypes();
}
