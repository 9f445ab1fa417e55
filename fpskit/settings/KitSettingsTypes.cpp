/*
 * Hands the settings menu's reflected types to the engine; WindowUI goes ahead of
 * kx_RuntimeSettings, whose windows field holds it.
 */
#include "fpskit/settings/KitSettingsTypes.h"

#include "fpskit/settings/kx_ResolutionSettings.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "fpskit/settings/kx_SingleSettingsSlider.h"

void RegisterKitSettingsTypes() {
    fps::Register<WindowUI>();
    fps::Register<kx_RuntimeSettings>();
    fps::Register<kx_SingleSettingsBinding>();
    fps::Register<kx_ResolutionSettings>();
    fps::Register<kx_SingleSettingsSlider>();
}
