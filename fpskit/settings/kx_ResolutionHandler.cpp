/*
 * Builds the list of distinct screen sizes and answers lookups in it. FetchResolutions has to run
 * before the list holds anything; until then the lookups fall back to the display's current
 * resolution. Two kinds of id are in use: the absolute one is a position in the platform's list,
 * the relative one a position in the shortened list.
 */
#include "fpskit/settings/kx_ResolutionHandler.h"

#include <fmt/format.h>

ResolutionHandlerData& ResolutionHandlerData::Current() {
    static ResolutionHandlerData handler;
    return handler;
}

void ResolutionHandlerData::FetchResolutions() {
    ResolutionHandlerData next;
    const auto& all = fps::Display::Resolutions();
    const fps::DisplayResolution current = fps::Display::CurrentResolution();
    for (std::size_t i = 0; i < all.size(); ++i) {
        const fps::DisplayResolution& r = all[i];
        bool listed = false;
        for (const ResolutionData& d : next.resolutions)
            listed |= d.resolution.width == r.width && d.resolution.height == r.height;
        if (listed) continue;
        ResolutionData d;
        // Dropped entries leave gaps: for 800x600, 800x600, 1024x768 the kept indexes are 0 and 2,
        // at positions 0 and 1.
        d.Index = static_cast<int>(i);
        d.Name = fmt::format("{0} X {1}", r.width, r.height);
        d.resolution = r;
        if (r.width == current.width && r.height == current.height) {
            next.CurrentResolutionAbsoluteID = d.Index;
            // Read before the push, so the size equals the position this entry is about to take.
            // With no match both ids stay 0.
            next.CurrentResolutionRelativeID = static_cast<int>(next.resolutions.size());
        }
        next.resolutions.push_back(d);
    }
    next.fetched = true;
    // Replaces the shared list in one step, including any relative id chosen earlier.
    Current() = std::move(next);
}

std::vector<std::string> ResolutionHandlerData::GetResolutionNames() const {
    std::vector<std::string> names;
    for (const ResolutionData& d : resolutions)
        names.push_back(d.Name);
    return names;
}

fps::DisplayResolution ResolutionHandlerData::GetResolution(int id) const {
    for (const ResolutionData& d : resolutions)
        if (d.Index == id) return d.resolution;
    return resolutions.empty() ? fps::Display::CurrentResolution() : resolutions[0].resolution;
}

fps::DisplayResolution ResolutionHandlerData::GetRelativeResolution(int id) const {
    if (id >= 0 && id < static_cast<int>(resolutions.size()))
        return resolutions[static_cast<std::size_t>(id)].resolution;
    return resolutions.empty() ? fps::Display::CurrentResolution() : resolutions[0].resolution;
}
