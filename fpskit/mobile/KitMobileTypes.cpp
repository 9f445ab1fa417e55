/*
 * Registers the automatic-fire and weapon-arrow components with the engine's reflection in one
 * call.
 */
#include "fpskit/mobile/KitMobileTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/mobile/kx_AutoWeaponFire.h"
#include "fpskit/mobile/kx_WeaponMobileSwitcher.h"

void RegisterKitMobileTypes() {
    fps::Register<kx_AutoWeaponFire>();
    fps::Register<kx_WeaponMobileSwitcher>();
}
