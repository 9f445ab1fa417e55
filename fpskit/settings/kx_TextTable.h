#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// The kit's texts that a player reads (fire modes, the ammunition count,
// display-mode names) are looked up by key here. The game points the lookup
// at its locale table; without one, or for a key the table lacks, the kit's
// own English fallback shows.
class kx_TextTable {
public:
    // The translation of `key`, or empty when there is none.
    using Lookup = std::string (*)(std::string_view key);

    static void SetLookup(Lookup lookup);
    // Tells the kit's texts that the language changed.
    static void LanguageChanged();
    // Counts the lookups set and the language changes, so a text that keeps
    // a looked-up pattern knows when to fetch it again.
    static std::uint32_t Generation();

    static std::string Get(std::string_view key, std::string_view fallback);
};
