/*
 * Declares the one call that registers the kit's explosion types.
 */
#pragma once

void RegisterKitExplosionTypes();
