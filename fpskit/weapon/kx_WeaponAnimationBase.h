#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "fpskit/core/kx_Behaviour.h"

// What a weapon asks of its first-person animation, whichever way the
// animation is played (clips or a controller). Durations are seconds of
// game time; the weapon times its own state changes by them.
class kx_WeaponAnimationBase : public kx_Behaviour {
    FPS_TYPE(kx_WeaponAnimationBase, kx_Behaviour)

public:
    enum AnimationFlags : std::uint32_t {
        None = 0,
        Aiming = 1,
        QuickFire = 2,
        SplitReload = 4,
    };
    enum class WeaponAnimationType : std::int32_t {
        TakeIn = 0,
        TakeOut = 1,
        Reload = 2,
        Fire = 3,
        AimFire = 4,
    };

    virtual float PlayFire(AnimationFlags flags) = 0;
    // `data` carries the reload's numbers (for a per-round reload: the
    // rounds to insert); `onFinish` runs once when the reload ends.
    virtual void PlayReload(float reloadDuration, std::span<const int> data, AnimationFlags flags,
                            std::function<void()> onFinish) = 0;
    virtual float PlayTakeIn() = 0;
    virtual float PlayTakeOut() = 0;
    virtual void CancelAnimation(WeaponAnimationType animationType) = 0;
    virtual float GetAnimationDuration(WeaponAnimationType animationType,
                                       std::span<const float> data) = 0;
};
