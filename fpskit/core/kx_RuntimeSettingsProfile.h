#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Reflection.h"

// The player's adjustable options: named values held as text. The game data
// holds the defaults; the game works on a copy (kx_GameData::RuntimeSettings).
// This file carries the data; reading, writing and applying settings are
// defined with the settings code (fpskit/settings).
enum class ResolutionApplication : std::int32_t {
    NoApply = 0,
    ApplyCurrent = 1,
    ApplyUserSelected = 2
};

struct kx_RuntimeSettingsProfile {
    FPS_RECORD(kx_RuntimeSettingsProfile)

    struct SettingValue {
        FPS_RECORD(SettingValue)
        enum class ValueType : std::int32_t { Float = 0, String = 1, Bool = 2, Integer = 3 };

        std::string Name;
        ValueType valueType = ValueType::Float;
        // Booleans as "1" / "0", numbers as their text.
        std::string Value;
        bool hasBeenModified = false;
    };

    std::vector<SettingValue> settingValues;

    using Setting = std::variant<float, int, bool, std::string>;
    // The stored text when there is one, else Value, read by the setting's
    // type; none (with a warning) for an undefined name.
    std::optional<Setting> GetSettingOf(const std::string& settingName) const;
    std::optional<float> GetFloat(const std::string& settingName) const;
    std::optional<int> GetInt(const std::string& settingName) const;
    std::optional<bool> GetBool(const std::string& settingName) const;
    void SetSettingOf(const std::string& settingName, const Setting& value, bool autoSave);
    void SaveSettings();
    void DeleteSavedSettings();
    void ApplySettings(ResolutionApplication resolutionApplication, bool fireCallback);
    void ApplyResolutionSettings(ResolutionApplication resolutionApplication);
    // Product name + ".msetting." + name.
    static std::string SettingKey(const std::string& settingName);
};
FPS_ENUM_RANGE(kx_RuntimeSettingsProfile::SettingValue::ValueType, Float, Integer)
