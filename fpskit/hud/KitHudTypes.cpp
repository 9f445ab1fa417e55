/*
 * Makes the HUD's component types, and the record that pairs a gun type with its crosshair look,
 * known to the reflection system in one call. The look comes first, then the record that refers to
 * it, then the crosshair that lists such records.
 */
#include "fpskit/hud/KitHudTypes.h"

#include "fpskit/hud/kx_Crosshair.h"
#include "fpskit/hud/kx_DamageIndicator.h"
#include "fpskit/hud/kx_EquippedWeaponUI.h"
#include "fpskit/hud/kx_OpacityGroup.h"
#include "fpskit/hud/kx_ScopeUI.h"
#include "fpskit/hud/kx_SniperScope.h"
#include "fpskit/hud/kx_WeaponLoadoutUI.h"

void RegisterKitHudTypes() {
    fps::Register<kx_UCrosshairInfo>();
    fps::Register<WeaponCrosshair>();
    fps::Register<kx_Crosshair>();
    fps::Register<kx_DamageIndicator>();
    fps::Register<kx_EquippedWeaponUI>();
    fps::Register<kx_SniperScopeBase>();
    fps::Register<kx_ScopeUIBase>();
    fps::Register<kx_ScopeUI>();
    fps::Register<kx_SniperScope>();
    fps::Register<kx_OpacityGroup>();
    fps::Register<kx_WeaponLoadoutUI>();
}
