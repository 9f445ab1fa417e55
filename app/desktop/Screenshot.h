#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes RGB rows (top row first) as a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<std::uint8_t>& rgb, int width, int height);
