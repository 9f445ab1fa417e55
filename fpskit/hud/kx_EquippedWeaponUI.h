#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "fpskit/weapon/kx_CrosshairBase.h"

namespace fps {
class Text;
}

// The held weapon's readout: bullets in the magazine, reserve magazines and
// fire mode. `AmmoCountText` shows both counts in one label, in the locale
// table's "hud.ammo_count" pattern ("{0} / {1}"); the fire-mode names come
// from the table too, with the kit's English names as fallbacks.
class kx_EquippedWeaponUI : public kx_EquippedWeaponUIBase {
    FPS_TYPE(kx_EquippedWeaponUI, kx_EquippedWeaponUIBase)

public:
    fps::Ref<fps::Text> AmmoText;
    fps::Ref<fps::Text> ClipText;
    fps::Ref<fps::Text> FireTypeText;
    fps::Ref<fps::Text> AmmoCountText;
    // Colour keys spread evenly over an empty (first) to a full magazine (last).
    std::vector<fps::Color> AmmoTextColorGradient{{1, 0.2f, 0.2f, 1}, {1, 1, 1, 1}};

    void SetAmmoOf(kx_GunBase* gun) override;
    void SetFireType(int fireType) override;

    fps::Color GradientAt(float t) const;
    // `pattern` with {0} and {1} replaced by the two counts.
    static std::string FormatCount(const std::string& pattern, int bullets,
                                   const std::string& reserve);

private:
    const std::string& CountPattern();
    std::string countPattern_;
    std::uint32_t countGeneration_ = 0;
    bool hasCountPattern_ = false;
};
