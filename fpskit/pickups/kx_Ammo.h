#pragma once

#include "fpskit/pickups/kx_NetworkItem.h"

namespace fps {
class AudioClip;
class Collider;
}  // namespace fps

// The kit's ammunition box: the player touching it offers its rounds to the
// weapon in hand (or to one weapon); a refused offer leaves it in place.
class kx_Ammo : public kx_NetworkItem {
    FPS_TYPE(kx_Ammo, kx_NetworkItem)
public:
    bool isGlobal = true;
    bool autoRespawn = false;
    int ForGun = 0;
    int Bullets = 30;
    int Projectiles = 2;
    fps::Ref<fps::AudioClip> PickSound;

protected:
    void OnTriggerEnter(fps::Collider& other) override;
};
