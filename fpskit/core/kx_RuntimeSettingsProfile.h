#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

// The player's adjustable options: named values held as text. The game data
// holds the defaults; the game works on a copy (kx_GameData::RuntimeSettings).
// This file carries the data; reading, writing and applying settings belong
// with the settings code.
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
};
FPS_ENUM_RANGE(kx_RuntimeSettingsProfile::SettingValue::ValueType, Float, Integer)
