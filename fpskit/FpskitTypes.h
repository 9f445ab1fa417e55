#pragma once

// Registers every reflected type of the kit, so content can name them.
// Each kit subsystem folder lists its own types in its registration function.
void RegisterFpskitTypes();
void RegisterKitCoreTypes();
void RegisterKitPlayerTypes();
void RegisterKitMatchTypes();
void RegisterKitMiscTypes();
void RegisterKitAnimationTypes();
void RegisterKitInputTypes();
void RegisterKitWeaponTypes();
void RegisterKitExplosionTypes();
void RegisterKitPickupTypes();
void RegisterKitDecalTypes();
void RegisterKitHudTypes();
void RegisterKitSettingsTypes();
