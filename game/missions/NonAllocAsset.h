#pragma once

#include <string>

#include "engine/core/Asset.h"

// Base of the mission and condition assets. Their names are read on every
// log line and HUD row, so the first read caches the name and later reads
// hand out the cached string.
class NonAllocAsset : public fps::Asset {
    FPS_TYPE(NonAllocAsset, fps::Asset)

public:
    ~NonAllocAsset() override = 0;

    // The cached name; filled from the engine name whenever the cache is
    // empty or white space only.
    const std::string& name();
    void set_name(std::string value);
    void ResetCachedName();

    // The asset's own name: the last part of its asset path
    // ("missions/mission.level1.reach" is "mission.level1.reach") unless
    // code renamed it.
    std::string EngineName() const;

protected:
    std::string _cachedName;

private:
    std::string m_renamed;
    bool m_isRenamed = false;
};
