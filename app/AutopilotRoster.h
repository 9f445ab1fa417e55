#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace fps {
class World;
}  // namespace fps

// The components of one type that the world's search for active objects
// would find, kept by the autopilot between frames: the world's whole list
// is searched again only once it has changed (a scene loaded, an object
// made or destroyed), so a frame's lookup walks just the few held here, in
// the same order and with the same ones left out as that search.
template <class T>
class AutopilotRoster {
public:
    // The live ones on active objects, in creation order; the list holds
    // until the next call.
    const std::vector<T*>& Active(const fps::World& world);
    // The first of those, or null.
    T* First(const fps::World& world);

private:
    void Refresh(const fps::World& world);

    // Every one in the loaded scenes, active or not, as of the last search.
    std::vector<T*> all_;
    std::vector<T*> active_;
    const fps::World* world_ = nullptr;
    // The world's list of components when last searched: its length and its
    // newest entry (identities are never reused, so a new entry shows).
    std::size_t seenCount_ = 0;
    std::uint64_t seenNewest_ = 0;
};
