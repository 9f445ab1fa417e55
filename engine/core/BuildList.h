#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace fps {

struct LoadError;

// The scene that must sit at build index 0.
inline constexpr const char* kFirstSceneName = "MainMenu";

// Whether `path` names a file inside its content folder: parts separated by
// '/', none empty, "." or "..", no backslash, no control bytes, not absolute.
bool IsSafeContentPath(std::string_view path);

// Checks the build list {"scenes": ["MainMenu", ...]}: nothing but "scenes",
// a non-empty array of distinct plain scene names (no folders), "MainMenu"
// first. Fills `scenes` only when the whole list is sound.
bool ParseBuildList(const nlohmann::json& j, const std::string& file,
                    std::vector<std::string>& scenes, LoadError& error);
// Reads and checks `file`.
bool ReadBuildList(const std::string& file, std::vector<std::string>& scenes, LoadError& error);

}  // namespace fps
