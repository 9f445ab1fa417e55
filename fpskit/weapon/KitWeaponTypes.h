/*
 * Declares the call that registers the weapon types with the engine.
 */
#pragma once

void RegisterKitWeaponTypes();
