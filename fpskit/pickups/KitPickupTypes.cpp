/*
 * Registers the pick-up components, the item managers and the ammunition record with the engine's
 * reflection in one call.
 */
#include "fpskit/pickups/KitPickupTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/pickups/kx_Ammo.h"
#include "fpskit/pickups/kx_GunPickUp.h"
#include "fpskit/pickups/kx_ItemManager.h"
#include "fpskit/pickups/kx_MedicalKit.h"
#include "fpskit/pickups/kx_NetworkItem.h"

// Within this list a base precedes the types derived from it, and the ammunition record precedes
// kx_GunPickUpBase, which holds one.
void RegisterKitPickupTypes() {
    fps::Register<kx_NetworkItem>();
    fps::Register<kx_ItemManagerBase>();
    fps::Register<kx_ItemManager>();
    fps::Register<kx_Ammo>();
    fps::Register<kx_MedicalKit>();
    fps::Register<kx_GunPickUpAmmunition>();
    fps::Register<kx_GunPickUpBase>();
    fps::Register<kx_GunPickUp>();
    fps::Register<kx_GunPickUpManager>();
}
