/*
 * Declares the one call that registers the settings menu's types.
 */
#pragma once

void RegisterKitSettingsTypes();
