/*
 * One table ties each difficulty to its stored name and its scaling asset, and every lookup here
 * goes through it. The preferences hold the name, not the number, and reading it back uses the
 * same parser as any other name.
 */
#include "app/Difficulty.h"

#include <cctype>
#include <string>

#include "engine/core/Preferences.h"

namespace {
struct Named {
    Difficulty difficulty;
    const char* name;
    const char* asset;
};
constexpr Named kLevels[] = {
    {Difficulty::Easy, "Easy", "ai/stats/difficulty/Easy"},
    {Difficulty::Normal, "Normal", "ai/stats/difficulty/Normal"},
    {Difficulty::Hard, "Hard", "ai/stats/difficulty/Hard"},
};

const Named& Of(Difficulty difficulty) {
    for (const Named& n : kLevels)
        if (n.difficulty == difficulty) return n;
    // Reached only by a value outside the enum, such as one cast from an int. Index 1 must stay
    // Normal.
    return kLevels[1];
}

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
}  // namespace

const char* DifficultyName(Difficulty difficulty) {
    return Of(difficulty).name;
}

const char* DifficultyAssetPath(Difficulty difficulty) {
    return Of(difficulty).asset;
}

// On an unknown name `out` keeps its value.
bool ParseDifficulty(std::string_view name, Difficulty& out) {
    for (const Named& n : kLevels) {
        if (!SameLetters(name, n.name)) continue;
        out = n.difficulty;
        return true;
    }
    return false;
}

Difficulty StoredDifficulty() {
    Difficulty d = kDefaultDifficulty;
    const std::string stored =
        fps::Preferences::Current().GetString(kDifficultyKey, DifficultyName(kDefaultDifficulty));
    return ParseDifficulty(stored, d) ? d : kDefaultDifficulty;
}

void StoreDifficulty(Difficulty difficulty) {
    fps::Preferences::Current().SetString(kDifficultyKey, DifficultyName(difficulty));
}
