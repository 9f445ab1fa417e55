/*
 * Declares the one call that registers the HUD types.
 */
#pragma once

void RegisterKitHudTypes();
