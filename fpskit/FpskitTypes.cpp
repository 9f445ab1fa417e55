/*
 * Registers the kit's reflected types by calling the subsystems' own registration functions in a
 * fixed order, from core to settings.
 */
#include "fpskit/FpskitTypes.h"

void RegisterFpskitTypes() {
    RegisterKitCoreTypes();
    RegisterKitPlayerTypes();
    RegisterKitMatchTypes();
    RegisterKitMiscTypes();
    RegisterKitAnimationTypes();
    RegisterKitInputTypes();
    RegisterKitWeaponTypes();
    RegisterKitExplosionTypes();
    RegisterKitPickupTypes();
    RegisterKitDecalTypes();
    RegisterKitHudTypes();
    RegisterKitSettingsTypes();
}
