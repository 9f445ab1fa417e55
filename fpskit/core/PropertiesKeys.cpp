/*
 * Builds preference keys prefixed with the application's company and product names, and stores
 * booleans as the integers 1 and 0.
 */
#include "fpskit/core/PropertiesKeys.h"

#include <fmt/format.h>

#include "engine/core/Preferences.h"
#include "engine/platform/Application.h"

std::string PropertiesKeys::GetUniqueKey(std::string_view key) {
    return fmt::format("{0}.{1}.{2}", fps::Application::CompanyName(),
                       fps::Application::ProductName(), key);
}

std::string PropertiesKeys::GetUniqueKeyForPlayer(std::string_view key, std::string_view player) {
    // The player goes before the key: company "A", product "B", player "p1" and key "Volume" give
    // "A.B.p1.Volume".
    return fmt::format("{0}.{1}.{2}.{3}", fps::Application::CompanyName(),
                       fps::Application::ProductName(), player, key);
}

bool PropertiesKeys::GetBoolPrefs(const std::string& key, bool defaultValue) {
    // Only exactly 1 reads as true; a stored 2 gives false.
    return fps::Preferences::Current().GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PropertiesKeys::SetBoolPrefs(const std::string& key, bool value) {
    fps::Preferences::Current().SetInt(key, value ? 1 : 0);
}
