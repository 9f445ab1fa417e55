#pragma once

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

// A service with one reachable instance in the scene it lives in. The first
// instance wins; a later copy destroys its whole scene object on creation.
// `Instance()` reads empty once the registered object is destroyed.
template <class T>
class SingletonBehaviour : public fps::Component {
public:
    static T* Instance() { return s_instance.Get(); }

protected:
    // Not to be extended: derived services do their own set-up elsewhere.
    void OnCreate() final {
        if (s_instance) {
            GetWorld().Destroy(Owner());
            return;
        }
        s_instance.Reset(static_cast<T*>(this));
    }

private:
    static inline fps::Ref<T> s_instance;
};

// A service with one instance that survives scene loads. Derived classes may
// extend the on-creation handler, calling this one first; it reports whether
// this copy is the one that stays.
template <class T>
class DontDestroyBehaviour : public fps::Component {
public:
    static T* Instance() { return s_instance.Get(); }

protected:
    void OnCreate() override {
        if (s_instance) {
            GetWorld().Destroy(Owner());
            return;
        }
        s_instance.Reset(static_cast<T*>(this));
        GetWorld().KeepOnLoad(Owner());
    }

private:
    static inline fps::Ref<T> s_instance;
};
