/*
 * Serves asset names from a cached string, which is filled from the name set by code or else from
 * the asset path.
 */
#include "game/missions/NonAllocAsset.h"

#include <algorithm>
#include <cctype>

void NonAllocAsset::Reflect(fps::TypeBuilder<NonAllocAsset>& b) {
    b.Field("_cachedName", &NonAllocAsset::_cachedName);
}

// A pure virtual destructor still needs a body, because derived destructors call it.
NonAllocAsset::~NonAllocAsset() = default;

namespace {
bool IsBlank(const std::string& s) {
    return std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isspace(c) != 0; });
}
}  // namespace

const std::string& NonAllocAsset::name() {
    // A name loaded into _cachedName through reflection is kept as it is unless it is blank;
    // ResetCachedName replaces it.
    if (IsBlank(_cachedName)) _cachedName = EngineName();
    return _cachedName;
}

void NonAllocAsset::set_name(std::string value) {
    m_renamed = value;
    m_isRenamed = true;
    _cachedName = std::move(value);
}

void NonAllocAsset::ResetCachedName() {
    _cachedName = EngineName();
}

std::string NonAllocAsset::EngineName() const {
    if (m_isRenamed) return m_renamed;
    const std::string& path = AssetPath();
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
