/*
 * Finds texts by key through one replaceable function, with a counter that callers compare to
 * notice stale texts.
 */
#include "fpskit/settings/kx_TextTable.h"

namespace {
kx_TextTable::Lookup s_lookup = nullptr;
std::uint32_t s_generation = 0;
}  // namespace

void kx_TextTable::SetLookup(Lookup lookup) {
    s_lookup = lookup;
    ++s_generation;
}

void kx_TextTable::LanguageChanged() {
    ++s_generation;
}

std::uint32_t kx_TextTable::Generation() {
    return s_generation;
}

std::string kx_TextTable::Get(std::string_view key, std::string_view fallback) {
    if (s_lookup) {
        std::string text = s_lookup(key);
        // An empty translation counts as missing, so the fallback shows.
        if (!text.empty()) return text;
    }
    return std::string(fallback);
}
