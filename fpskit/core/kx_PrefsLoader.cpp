/*
 * Carries a toggle's state between the widget and the stored preferences as an integer, 1 for on
 * and 0 for off. OnCreate reads and Set writes, both through Key(), so they address the same
 * entry.
 */
#include "fpskit/core/kx_PrefsLoader.h"

#include "engine/core/Preferences.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Toggle.h"
#include "fpskit/core/PropertiesKeys.h"

void kx_PrefsLoader::Reflect(fps::TypeBuilder<kx_PrefsLoader>& b) {
    b.Field("PrefsKey", &kx_PrefsLoader::PrefsKey);
    b.Field("m_Type", &kx_PrefsLoader::m_Type);
    b.Field("DefaultBool", &kx_PrefsLoader::DefaultBool);
    b.Operation("Set", &kx_PrefsLoader::Set);
}

std::string kx_PrefsLoader::Key() const {
    return PropertiesKeys::GetUniqueKey(PrefsKey);
}

void kx_PrefsLoader::OnCreate() {
    if (PrefsKey.empty() || m_Type != 0) return;
    fps::Toggle* toggle = GetComponent<fps::Toggle>();
    if (!toggle) return;
    // Notifies, so the toggle's listeners apply the restored state.
    toggle->SetIsOn(fps::Preferences::Current().GetInt(Key(), DefaultBool ? 1 : 0) == 1);
}

void kx_PrefsLoader::Set(bool value) {
    fps::Preferences::Current().SetInt(Key(), value ? 1 : 0);
}
