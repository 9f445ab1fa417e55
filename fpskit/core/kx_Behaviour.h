#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/core/Component.h"

namespace fps {
class Transform;
}
class kx_TickList;
class kx_UpdateManager;

// Base of every kit component. Instead of taking the engine's per-frame
// calls, it registers with the scene's kx_UpdateManager, which ticks it on
// exactly the lists whose tick its concrete class overrides. Overrides of
// the four ticks must be public so the registry can see them.
class kx_Behaviour : public fps::Component {
    FPS_TYPE(kx_Behaviour, fps::Component)

public:
    enum TickBits : std::uint32_t {
        kFrameTick = 1,
        kPhysicsTick = 2,
        kLateTick = 4,
        kSlowTick = 8
    };

    ~kx_Behaviour() override;

    // Handed to the update manager and not taken back since.
    bool isRegister = false;

    fps::Transform* CachedTransform();

    virtual void OnFrameTick() {}
    virtual void OnPhysicsTick() {}
    virtual void OnLateTick() {}
    virtual void OnSlowTick() {}

    // The ticks type T provides itself (or through a class between it and
    // kx_Behaviour); computed when T is registered.
    template <class T>
    static constexpr std::uint32_t OverrideMaskOf() {
        std::uint32_t m = 0;
        if (!std::is_same_v<decltype(&T::OnFrameTick), void (kx_Behaviour::*)()>) m |= kFrameTick;
        if (!std::is_same_v<decltype(&T::OnPhysicsTick), void (kx_Behaviour::*)()>)
            m |= kPhysicsTick;
        if (!std::is_same_v<decltype(&T::OnLateTick), void (kx_Behaviour::*)()>) m |= kLateTick;
        if (!std::is_same_v<decltype(&T::OnSlowTick), void (kx_Behaviour::*)()>) m |= kSlowTick;
        return m;
    }
    std::uint32_t TickMask() const;

protected:
    // Subclasses that override these call the base to keep the registration.
    void OnCreate() override;
    void OnDisabled() override;
    void OnDestroyed() override;
    void OnEnabled() override;

    fps::Ref<fps::Transform> m_cachedTransform;

private:
    friend class kx_TickList;
    friend class kx_UpdateManager;

    // The manager whose lists hold this component (none when on no list),
    // and its position on each of them, -1 where it is not on one. Only the
    // manager writes these, and it clears them whenever it lets go of the
    // component, its lists or itself, so the pointer is never left stale.
    kx_UpdateManager* m_listedBy = nullptr;
    std::int32_t m_listSlot[4] = {-1, -1, -1, -1};
};
