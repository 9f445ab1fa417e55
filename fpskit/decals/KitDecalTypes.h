/*
 * Declares the call that registers the bullet decal types.
 */
#pragma once

void RegisterKitDecalTypes();
