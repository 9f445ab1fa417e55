/*
 * Writes the held gun's ammunition and fire mode into three optional text labels. The gun's fill,
 * bullets left over magazine size, picks a colour from the gradient, and that colour is used for
 * both the bullet and the magazine count. Nothing is polled here, so the labels change when a
 * caller passes in a gun or a fire mode.
 */
#include "fpskit/hud/kx_EquippedWeaponUI.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/ui/Text.h"
#include "fpskit/weapon/kx_Gun.h"

void kx_EquippedWeaponUI::Reflect(fps::TypeBuilder<kx_EquippedWeaponUI>& b) {
    b.Field("AmmoText", &kx_EquippedWeaponUI::AmmoText)
        .Field("ClipText", &kx_EquippedWeaponUI::ClipText)
        .Field("FireTypeText", &kx_EquippedWeaponUI::FireTypeText)
        .Field("AmmoTextColorGradient", &kx_EquippedWeaponUI::AmmoTextColorGradient);
}

fps::Color kx_EquippedWeaponUI::GradientAt(float t) const {
    // Blending needs two keys, so none gives white and a single key serves every fill.
    if (AmmoTextColorGradient.empty()) return {1, 1, 1, 1};
    if (AmmoTextColorGradient.size() == 1) return AmmoTextColorGradient[0];
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(AmmoTextColorGradient.size() - 1);
    // With three keys, a fill of 0.75 becomes 1.5, halfway between keys 1 and 2. The index stops
    // at the second to last key, so a full magazine blends completely into the last one without
    // reading past the end.
    const std::size_t i = std::min(static_cast<std::size_t>(t), AmmoTextColorGradient.size() - 2);
    const float f = t - static_cast<float>(i);
    return fps::Color::Lerp(AmmoTextColorGradient[i], AmmoTextColorGradient[i + 1], f);
}

void kx_EquippedWeaponUI::SetAmmoOf(kx_GunBase* gunBase) {
    // Null or a gun of another class leaves the labels unchanged.
    auto* gun = dynamic_cast<kx_Gun*>(gunBase);
    if (!gun) return;
    fps::Text* ammo = AmmoText.Get();
    fps::Text* clips = ClipText.Get();
    if (gun->Info.Type == GunType::Knife) {
        for (fps::Text* t : {ammo, clips})
            if (t) {
                t->SetText("--");
                // White replaces the colour left by the previous gun.
                t->SetColor({1, 1, 1, 1});
            }
        return;
    }
    // A magazine size of zero counts as empty, which avoids dividing by it.
    const float fill = gun->bulletsPerClip > 0 ? static_cast<float>(gun->bulletsLeft()) /
                                                     static_cast<float>(gun->bulletsPerClip)
                                               : 0.0f;
    const fps::Color colour = GradientAt(fill);
    if (ammo) {
        ammo->SetText(std::to_string(gun->bulletsLeft()));
        ammo->SetColor(colour);
    }
    if (clips) {
        clips->SetText(gun->HaveInfinityAmmo
                           ? "∞"
                           : fmt::format("{:.0f}", static_cast<double>(gun->numberOfClips)));
        clips->SetColor(colour);
    }
}

void kx_EquippedWeaponUI::SetFireType(int fireType) {
    fps::Text* label = FireTypeText.Get();
    if (!label) return;
    switch (static_cast<kx_GunBase::FireType>(fireType)) {
        case kx_GunBase::FireType::Auto:
            label->SetText(kx_GameTexts::FireTypeAuto);
            break;
        case kx_GunBase::FireType::Single:
            label->SetText(kx_GameTexts::FireTypeSingle);
            break;
        case kx_GunBase::FireType::Semi:
            label->SetText(kx_GameTexts::FireTypeSemi);
            break;
        // The mode arrives as a plain int, so values outside the enum end here.
        default:
            label->SetText("--");
            break;
    }
}
