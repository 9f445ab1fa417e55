/*
 * Registers the profile as a list of settings with four fields each. Value is bound as text
 * whatever valueType says, so the type tells readers how to interpret it.
 */
#include "fpskit/core/kx_RuntimeSettingsProfile.h"

void kx_RuntimeSettingsProfile::Reflect(fps::TypeBuilder<kx_RuntimeSettingsProfile>& b) {
    b.Field("settingValues", &kx_RuntimeSettingsProfile::settingValues);
}

void kx_RuntimeSettingsProfile::SettingValue::Reflect(fps::TypeBuilder<SettingValue>& b) {
    b.Field("Name", &SettingValue::Name);
    b.Field("valueType", &SettingValue::valueType);
    b.Field("Value", &SettingValue::Value);
    b.Field("hasBeenModified", &SettingValue::hasBeenModified);
}
