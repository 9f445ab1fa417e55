#pragma once

#include "engine/core/Object.h"
#include "engine/core/World.h"

namespace fps {

// How a SceneInstance looks for its object.
struct SceneInstanceOptions {
    // The search also finds an object that is inactive or disabled.
    bool includeInactive = false;
};

// The one T that a class reaches through a static accessor, found lazily in
// the running world (World::Current()) and remembered there: each world keeps
// its own, a new world starts with none, and a destroyed object reads as
// none, so the next call searches again. A miss is never remembered: an
// object that arrives later is found by the next call. Without a running
// world every call answers null. A hit allocates nothing. Main thread only.
template <class T, SceneInstanceOptions Options = SceneInstanceOptions{}>
class SceneInstance {
public:
    // The remembered object while it lives; else the world's first T in
    // creation order (World::FindObjectOfType), remembered.
    static T* Get() {
        return Get([](World& w) { return w.FindObjectOfType<T>(Options.includeInactive); });
    }
    // The same, with `find(world)` in place of the scene search (a data asset
    // loaded from the resources, say).
    template <class Find>
    static T* Get(Find&& find) {
        World* w = World::CurrentOrNull();
        if (!w) return nullptr;
        Slot& slot = w->Service<Slot>();
        if (T* t = slot.instance.Get()) return t;
        slot.instance.Reset(find(*w));
        return slot.instance.Get();
    }
    // The remembered object while it lives, without searching.
    static T* Cached() {
        World* w = World::CurrentOrNull();
        Slot* slot = w ? w->FindService<Slot>() : nullptr;
        return slot ? slot->instance.Get() : nullptr;
    }
    // Whether `t` is the object remembered, live or not (identity only).
    static bool Holds(const T* t) {
        World* w = World::CurrentOrNull();
        Slot* slot = w ? w->FindService<Slot>() : nullptr;
        return slot && slot->instance.Raw() == t;
    }
    // Remembers `t` (or nothing) as the running world's object.
    static void Set(T* t) {
        if (World* w = World::CurrentOrNull()) {
            w->Service<Slot>().instance.Reset(t);
        }
    }

private:
    struct Slot {
        Ref<T> instance;
    };
};

}  // namespace fps
