#include "app/AutopilotRoster.h"

#include "enemyai/health/EnemyHealth.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/input/kx_MobileButtonLayers.h"

namespace {
// What the world's search of active objects asks of each component.
bool Searchable(const fps::Component& c) {
    if (!c.IsLive()) return false;
    const fps::SceneObject& o = c.Owner();
    return !o.Dormant() && o.ActiveInHierarchy();
}
}  // namespace

template <class T>
void AutopilotRoster<T>::Refresh(const fps::World& world) {
    const std::vector<fps::Component*>& components = world.AllComponents();
    const std::size_t count = components.size();
    const std::uint64_t newest = count ? components.back()->InstanceId() : 0;
    // The list only grows at its end and shrinks by dropping the dead, so a
    // change to what is in it changes its length or its newest entry.
    if (world_ == &world && count == seenCount_ && newest == seenNewest_) return;
    world_ = &world;
    seenCount_ = count;
    seenNewest_ = newest;
    all_.clear();
    world.FindObjectsOfType(all_, true);
}

template <class T>
const std::vector<T*>& AutopilotRoster<T>::Active(const fps::World& world) {
    Refresh(world);
    active_.clear();
    for (T* t : all_)
        if (Searchable(*t)) active_.push_back(t);
    return active_;
}

template <class T>
T* AutopilotRoster<T>::First(const fps::World& world) {
    Refresh(world);
    for (T* t : all_)
        if (Searchable(*t)) return t;
    return nullptr;
}

template class AutopilotRoster<EnemyHealth>;
template class AutopilotRoster<kx_Joystick>;
template class AutopilotRoster<kx_MobileButtonLayers>;
