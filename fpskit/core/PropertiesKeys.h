#pragma once

#include <string>
#include <string_view>

// The kit's keys in the stored preferences, made unique per application.
class PropertiesKeys {
public:
    // "{company}.{product}.{key}".
    static std::string GetUniqueKey(std::string_view key);
    // "{company}.{product}.{player}.{key}".
    static std::string GetUniqueKeyForPlayer(std::string_view key, std::string_view player);
    // Whether the integer stored under `key` (as given, not made unique) is 1;
    // `defaultValue` stands for 1 or 0 when nothing is stored.
    static bool GetBoolPrefs(const std::string& key, bool defaultValue);
    static void SetBoolPrefs(const std::string& key, bool value);
};
