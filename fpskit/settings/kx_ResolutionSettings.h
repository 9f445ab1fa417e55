#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/EnumValues.h"

class kx_SingleSettingsBinding;

enum class SettingType : std::int32_t { DisplayMode = 0, Resolution = 1 };
FPS_ENUM_RANGE(SettingType, DisplayMode, Resolution)

// Fills an option binding with the platform's display modes or screen sizes
// and writes the player's pick back; under a menu that applies each change
// (applySettingsOnChange) a pick other than the screen's present mode or
// size is applied to the screen at once.
class kx_ResolutionSettings : public fps::Component {
    FPS_TYPE(kx_ResolutionSettings, fps::Component)

public:
    SettingType settingType = SettingType::DisplayMode;
    fps::Ref<kx_SingleSettingsBinding> settingsBinding;

    void OnChangeDisplayMode(int id);
    void OnChangeResolution(int id);

    // "MaximizedWindow" reads "Maximized Window".
    static std::string SpacedName(const std::string& name);

protected:
    void OnStart() override;
};
