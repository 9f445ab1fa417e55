/*
 * Writes the held gun's ammunition and fire mode into HUD labels and tints the counts by how full
 * the magazine is. SetAmmoOf turns the fill fraction into one colour through GradientAt and builds
 * the combined label by passing the cached CountPattern to FormatCount. SetFireType fills its own
 * label and shares no state with the ammo path. A label that is not assigned is skipped, so a
 * layout may use just some of them.
 */
#include "fpskit/hud/kx_EquippedWeaponUI.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/ui/Text.h"
#include "fpskit/settings/kx_TextTable.h"
#include "fpskit/weapon/kx_Gun.h"

namespace {
constexpr const char* kCountKey = "hud.ammo_count";
constexpr const char* kCountFallback = "{0} / {1}";
}  // namespace

void kx_EquippedWeaponUI::Reflect(fps::TypeBuilder<kx_EquippedWeaponUI>& b) {
    b.Field("AmmoText", &kx_EquippedWeaponUI::AmmoText)
        .Field("ClipText", &kx_EquippedWeaponUI::ClipText)
        .Field("FireTypeText", &kx_EquippedWeaponUI::FireTypeText)
        .Field("AmmoCountText", &kx_EquippedWeaponUI::AmmoCountText)
        .Field("AmmoTextColorGradient", &kx_EquippedWeaponUI::AmmoTextColorGradient);
}

fps::Color kx_EquippedWeaponUI::GradientAt(float t) const {
    if (AmmoTextColorGradient.empty()) return {1, 1, 1, 1};
    if (AmmoTextColorGradient.size() == 1) return AmmoTextColorGradient[0];
    // Turns t into a position among the keys: with 3 keys, t = 0.75 becomes 1.5, so i is 1, f is
    // 0.5 and the result lies halfway between keys 1 and 2.
    t = std::clamp(t, 0.0f, 1.0f) * static_cast<float>(AmmoTextColorGradient.size() - 1);
    // The cap keeps i + 1 a valid key: at t = 1 the last pair is used with f = 1. The subtraction
    // needs at least two keys, which the early returns above ensure.
    const std::size_t i = std::min(static_cast<std::size_t>(t), AmmoTextColorGradient.size() - 2);
    const float f = t - static_cast<float>(i);
    return fps::Color::Lerp(AmmoTextColorGradient[i], AmmoTextColorGradient[i + 1], f);
}

std::string kx_EquippedWeaponUI::FormatCount(const std::string& pattern, int bullets,
                                             const std::string& reserve) {
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Exactly {0} or {1} is replaced; other text, stray braces included, is copied as it
        // stands. The pattern "{0} / {1}" with 7 and "3" gives "7 / 3".
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            (pattern[i + 1] == '0' || pattern[i + 1] == '1')) {
            if (pattern[i + 1] == '0')
                out += std::to_string(bullets);
            else
                out += reserve;
            // Together with the loop's own increment this steps over all three characters of the
            // placeholder.
            i += 2;
            continue;
        }
        out += pattern[i];
    }
    return out;
}

// Looked up once per language: the readout changes on every shot.
const std::string& kx_EquippedWeaponUI::CountPattern() {
    // The flag forces the first lookup even when the table's generation equals the initial 0.
    if (!hasCountPattern_ || countGeneration_ != kx_TextTable::Generation()) {
        countPattern_ = kx_TextTable::Get(kCountKey, kCountFallback);
        countGeneration_ = kx_TextTable::Generation();
        hasCountPattern_ = true;
    }
    return countPattern_;
}

void kx_EquippedWeaponUI::SetAmmoOf(kx_GunBase* gunBase) {
    // A null gun, or one that is not a kx_Gun, leaves the labels as they were.
    auto* gun = dynamic_cast<kx_Gun*>(gunBase);
    if (!gun) return;
    fps::Text* ammo = AmmoText.Get();
    fps::Text* clips = ClipText.Get();
    fps::Text* count = AmmoCountText.Get();
    if (gun->Info.Type == GunType::Knife) {
        for (fps::Text* t : {ammo, clips, count})
            if (t) {
                t->SetText("--");
                t->SetColor({1, 1, 1, 1});
            }
        return;
    }
    // 6 bullets of 30 give 0.2; a magazine size of zero counts as empty instead of dividing by it.
    const float fill = gun->bulletsPerClip > 0 ? static_cast<float>(gun->bulletsLeft()) /
                                                     static_cast<float>(gun->bulletsPerClip)
                                               : 0.0f;
    const fps::Color colour = GradientAt(fill);
    if (ammo) {
        ammo->SetText(std::to_string(gun->bulletsLeft()));
        ammo->SetColor(colour);
    }
    if (!clips && !count) return;
    std::string reserve = gun->HaveInfinityAmmo
                              ? std::string("∞")
                              : fmt::format("{:.0f}", static_cast<double>(gun->numberOfClips));
    if (count) {
        count->SetText(FormatCount(CountPattern(), gun->bulletsLeft(), reserve));
        count->SetColor(colour);
    }
    if (clips) {
        // The string is moved away here, so the combined label has to be formatted first.
        clips->SetText(std::move(reserve));
        clips->SetColor(colour);
    }
}

void kx_EquippedWeaponUI::SetFireType(int fireType) {
    fps::Text* label = FireTypeText.Get();
    if (!label) return;
    switch (static_cast<kx_GunBase::FireType>(fireType)) {
        case kx_GunBase::FireType::Auto:
            label->SetText(kx_TextTable::Get("hud.fire_auto", kx_GameTexts::FireTypeAuto));
            break;
        case kx_GunBase::FireType::Single:
            label->SetText(kx_TextTable::Get("hud.fire_single", kx_GameTexts::FireTypeSingle));
            break;
        case kx_GunBase::FireType::Semi:
            label->SetText(kx_TextTable::Get("hud.fire_semi", kx_GameTexts::FireTypeSemi));
            break;
        default:
            label->SetText("--");
            break;
    }
}
