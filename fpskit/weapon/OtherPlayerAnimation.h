#pragma once

#include "engine/core/Component.h"

namespace fps {
class Animator;
}

// The gestures of the player's body model that follow the weapon: a recoil
// twitch and the reload pose, as the bools "IsFire" and "Reload" of its
// animator. Without an animator the gestures do nothing.
class OtherPlayerAnimation : public fps::Component {
    FPS_TYPE(OtherPlayerAnimation, fps::Component)
public:
    fps::Ref<fps::Animator> anim;
    // Seconds the recoil gesture lasts.
    float delay = 0.1f;  // s
    // No recoil gesture while the trigger is held.
    bool pistol = false;

    void StartRecoilAnimation();
    void EndRecoilAnimation();
    void StartReloadAnimation();
    void EndReloadAnimation();
};
