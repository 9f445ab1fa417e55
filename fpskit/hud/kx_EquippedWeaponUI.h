#pragma once

#include <vector>

#include "engine/core/Math.h"
#include "fpskit/weapon/kx_CrosshairBase.h"

namespace fps {
class Text;
}

// The held weapon's readout: bullets in the magazine, reserve magazines and
// fire mode.
class kx_EquippedWeaponUI : public kx_EquippedWeaponUIBase {
    FPS_TYPE(kx_EquippedWeaponUI, kx_EquippedWeaponUIBase)

public:
    fps::Ref<fps::Text> AmmoText;
    fps::Ref<fps::Text> ClipText;
    fps::Ref<fps::Text> FireTypeText;
    // Colour keys spread evenly over an empty (first) to a full magazine (last).
    std::vector<fps::Color> AmmoTextColorGradient{{1, 0.2f, 0.2f, 1}, {1, 1, 1, 1}};

    void SetAmmoOf(kx_GunBase* gun) override;
    void SetFireType(int fireType) override;

    fps::Color GradientAt(float t) const;
};
