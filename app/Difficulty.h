#pragma once

#include <string_view>

#include "game/core/StoredKeys.h"
#include "game/flow/DifficultyChoice.h"

// How hard the soldiers fight. Each level names a scaling asset of the
// soldiers' statistics; Normal is the statistics as written.
// The values are the settings row's options.
enum class Difficulty {
    Easy = DifficultyChoice::kEasy,
    Normal = DifficultyChoice::kNormal,
    Hard = DifficultyChoice::kHard
};

inline constexpr Difficulty kDefaultDifficulty = Difficulty::Normal;
// string in the stored preferences: "Easy", "Normal" or "Hard".
inline constexpr const char* kDifficultyKey = PrefsKeys::Difficulty;

const char* DifficultyName(Difficulty difficulty);
// The names are those of DifficultyName, in any letter case.
bool ParseDifficulty(std::string_view name, Difficulty& out);
// The statistics scaling of `difficulty`: "ai/stats/difficulty/<name>".
const char* DifficultyAssetPath(Difficulty difficulty);

// The difficulty kept in the current preferences; the default when none
// (or an unknown name) is stored.
Difficulty StoredDifficulty();
void StoreDifficulty(Difficulty difficulty);
