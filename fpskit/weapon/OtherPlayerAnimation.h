#pragma once

#include "engine/core/Component.h"

// The gestures of the player's body model that follow the weapon: a recoil
// twitch and the reload pose, as the controller's bools "IsFire" and "Reload".
class OtherPlayerAnimation : public fps::Component {
    FPS_TYPE(OtherPlayerAnimation, fps::Component)
public:
    // Seconds the recoil gesture lasts.
    float delay = 0.1f;  // s
    // No recoil gesture while the trigger is held.
    bool pistol = false;

    void StartRecoilAnimation();
    void EndRecoilAnimation();
    void StartReloadAnimation();
    void EndReloadAnimation();

    bool IsFire() const { return isFire_; }
    bool IsReloading() const { return reload_; }

private:
    bool isFire_ = false;
    bool reload_ = false;
};
