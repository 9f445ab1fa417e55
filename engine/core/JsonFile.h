#pragma once

#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace fps {

struct LoadError;

// Deepest nesting of arrays and objects accepted in content.
constexpr int kMaxJsonDepth = 256;

// Parses `text` as JSON. Rejects nesting deeper than kMaxJsonDepth before
// building anything. On failure fills `error` with the file label, the line
// and column, and the reason.
bool ParseJson(std::string_view text, const std::string& file, nlohmann::json& out,
               LoadError& error);
// Reads and parses a file; a missing or unreadable file is an error too.
bool ReadJsonFile(const std::string& path, nlohmann::json& out, LoadError& error);
bool ReadTextFile(const std::string& path, std::string& out);

}  // namespace fps
