#pragma once

#include <string>
#include <vector>

#include "engine/platform/Display.h"

struct ResolutionData {
    // Position in the platform's list.
    int Index = 0;
    std::string Name;
    fps::DisplayResolution resolution;
};

// The screen sizes offered in the settings, one per size: refresh rates of
// the same size collapse to the first of them.
struct ResolutionHandlerData {
    std::vector<ResolutionData> resolutions;
    int CurrentResolutionAbsoluteID = 0;
    int CurrentResolutionRelativeID = 0;
    bool fetched = false;

    std::vector<std::string> GetResolutionNames() const;
    // The entry whose Index is `id`; the first entry when none.
    fps::DisplayResolution GetResolution(int id) const;
    // The entry at position `id`; the first entry when out of range.
    fps::DisplayResolution GetRelativeResolution(int id) const;

    // The kit's one list.
    static ResolutionHandlerData& Current();
    // Rebuilds the list from the platform's resolutions.
    static void FetchResolutions();
};
