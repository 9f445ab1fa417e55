/*
 * Runs the weapon strip with two kinds of routine over shared per-slot state: a single change
 * cycle, which moves the highlight and the strip's opacity, and a separate tint fade for each
 * icon. SetEquippedSlot, SetVisibility and ClearSlots go through RestartChange, which stops the
 * old cycle before it starts another. When the component cannot run routines, Settle and SetTint
 * write the end state directly. IconsImg and icons_ are built together in OnCreate, one entry per
 * slot group, so an index valid for one is valid for the other. Colour changes end in ApplyIcon,
 * which draws the product of colour and tint.
 */
#include "fpskit/hud/kx_WeaponLoadoutUI.h"

#include <algorithm>
#include <string>

#include "engine/core/AssetDatabase.h"
#include "engine/core/Clock.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "fpskit/hud/kx_OpacityGroup.h"
#include "fpskit/weapon/kx_Gun.h"

namespace {
constexpr fps::Color kWhite{1, 1, 1, 1};
constexpr fps::Color kBlack{0, 0, 0, 1};

// Multiplies per channel. A tint of kBlack turns (0.8, 0.6, 0.4, 1) into (0, 0, 0, 1), while
// kWhite leaves the colour as it is. Both have alpha 1, so tinting never changes an icon's
// transparency.
fps::Color Times(fps::Color a, fps::Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
}  // namespace

void kx_WeaponLoadoutUI::Reflect(fps::TypeBuilder<kx_WeaponLoadoutUI>& b) {
    b.Field("showMode", &kx_WeaponLoadoutUI::showMode)
        .Field("BackRect", &kx_WeaponLoadoutUI::BackRect)
        .Field("SlotsGroups", &kx_WeaponLoadoutUI::SlotsGroups)
        .Field("Alpha", &kx_WeaponLoadoutUI::Alpha)
        .Field("transitionCurve", &kx_WeaponLoadoutUI::transitionCurve)
        .Field("current", &kx_WeaponLoadoutUI::current)
        .Operation("SetEquippedSlot", &kx_WeaponLoadoutUI::SetEquippedSlot)
        .Operation("SetActive", &kx_WeaponLoadoutUI::SetActive)
        .Validate([](kx_WeaponLoadoutUI& s, fps::LoadContext& ctx) {
            // With three groups, current may be 0 to 2. An empty strip has nothing to index, so
            // there only negative values are refused.
            if (s.current < 0 ||
                (!s.SlotsGroups.empty() && s.current >= static_cast<int>(s.SlotsGroups.size())))
                return ctx.FailAt("current", "the equipped slot indexes SlotsGroups");
            return true;
        });
}

void kx_WeaponLoadoutUI::OnCreate() {
    kx_WeaponLoadoutUIBase::OnCreate();
    if (Alpha && &Alpha->Owner() == &Owner()) {
        // Hiding it would disable the strip and stop its own routines.
        fps::Log::Error("kx_WeaponLoadoutUI on '" + Owner().Name() +
                        "': Alpha must sit on a child object; the strip goes without fading");
        Alpha.Reset();
    }
    SetOpacity(0);
    ShowAlphaObject(false);
    IconsImg.clear();
    icons_.clear();
    for (const auto& group : SlotsGroups) {
        fps::Image* icon = nullptr;
        if (fps::RectTransform* g = group.Get())
            icon = g->Owner().GetComponentInChildren<fps::Image>(true);
        // Groups without an image still get an entry, as skipping them would shift the later icons
        // to wrong slots.
        IconsImg.emplace_back(icon);
        IconState state;
        // With an opacity group, icon colours are read through it here and written through it in
        // ApplyIcon, so both sides use the same source.
        if (icon) state.color = Alpha ? Alpha->ColorOf(icon) : icon->GetColor();
        icons_.push_back(state);
    }
}

void kx_WeaponLoadoutUI::OnStart() {
    kx_WeaponLoadoutUIBase::OnStart();
    // Routines cannot start during creation; the first frame is the earliest.
    if (!IconsImg.empty()) StartCrossFade(0, kBlack, 0.1f);
}

void kx_WeaponLoadoutUI::OnDisabled() {
    kx_WeaponLoadoutUIBase::OnDisabled();
    if (!Owner().IsLive()) return;
    // Disabling stopped the routines: leave what they were heading for, not a
    // strip caught half-faded or a highlight between two slots.
    for (int i = 0; i < static_cast<int>(icons_.size()); ++i)
        if (icons_[i].fade) {
            // Cleared before SetTint, which would otherwise try to stop a routine that has already
            // ended.
            icons_[i].fade = 0;
            SetTint(i, icons_[i].target);
        }
    if (changeRoutine_) {
        changeRoutine_ = 0;
        // current already names the new slot by now, so changeFrom_ is needed to find the icon
        // that must return to white.
        Settle(changeFrom_, current);
    }
}

bool kx_WeaponLoadoutUI::ValidSlot(int slot, const char* operation) const {
    if (slot >= 0 && slot < static_cast<int>(SlotsGroups.size())) return true;
    fps::Log::Error(std::string("kx_WeaponLoadoutUI.") + operation + ": slot " +
                    std::to_string(slot) + " is not one of the strip's " +
                    std::to_string(SlotsGroups.size()) + " slots");
    return false;
}

float kx_WeaponLoadoutUI::Opacity() const {
    const kx_OpacityGroup* g = Alpha.Get();
    return g ? g->GetAlpha() : 0.0f;
}

void kx_WeaponLoadoutUI::SetOpacity(float alpha) {
    if (kx_OpacityGroup* g = Alpha.Get()) g->SetAlpha(alpha);
}

void kx_WeaponLoadoutUI::ShowAlphaObject(bool shown) {
    if (kx_OpacityGroup* g = Alpha.Get()) g->Owner().SetActive(shown);
}

fps::Color kx_WeaponLoadoutUI::IconTint(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(icons_.size())) return kWhite;
    return icons_[static_cast<std::size_t>(slot)].tint;
}

fps::Vector3 kx_WeaponLoadoutUI::SlotPosition(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(SlotsGroups.size())) return {};
    const fps::RectTransform* g = SlotsGroups[static_cast<std::size_t>(slot)].Get();
    return g ? g->Position() : fps::Vector3{};
}

void kx_WeaponLoadoutUI::ApplyIcon(int slot) {
    if (slot < 0 || slot >= static_cast<int>(icons_.size())) return;
    fps::Image* icon = IconsImg[static_cast<std::size_t>(slot)].Get();
    if (!icon) return;
    const IconState& s = icons_[static_cast<std::size_t>(slot)];
    const fps::Color drawn = Times(s.color, s.tint);
    if (kx_OpacityGroup* g = Alpha.Get())
        g->SetColor(icon, drawn);
    else
        icon->SetColor(drawn);
}

// Sets a tint at once. A running fade has to stop first, or its next frame would overwrite the
// value. The target is set as well, so no older goal remains.
void kx_WeaponLoadoutUI::SetTint(int slot, fps::Color tint) {
    if (slot < 0 || slot >= static_cast<int>(icons_.size())) return;
    IconState& s = icons_[static_cast<std::size_t>(slot)];
    if (s.fade) StopRoutine(s.fade);
    s.fade = 0;
    s.tint = s.target = tint;
    ApplyIcon(slot);
}

void kx_WeaponLoadoutUI::SetIconColor(int slot, fps::Color color) {
    if (slot < 0 || slot >= static_cast<int>(icons_.size())) return;
    icons_[static_cast<std::size_t>(slot)].color = color;
    ApplyIcon(slot);
}

void kx_WeaponLoadoutUI::StartCrossFade(int slot, fps::Color target, float duration) {
    if (slot < 0 || slot >= static_cast<int>(icons_.size())) return;
    IconState& s = icons_[static_cast<std::size_t>(slot)];
    if (s.fade) StopRoutine(s.fade);
    s.fade = 0;
    // Stored before the routine starts, so that OnDisabled can jump to it if the fade is cut off.
    s.target = target;
    if (duration <= 0 || !IsActiveAndEnabled()) {
        SetTint(slot, target);
        return;
    }
    // The duration is above zero here, so CrossFade waits at least one frame before it clears
    // fade, and the id stored here stays valid until then.
    s.fade = StartRoutine(CrossFade(slot, target, duration));
}

fps::Routine kx_WeaponLoadoutUI::CrossFade(int slot, fps::Color target, float duration) {
    const fps::Color from = icons_[static_cast<std::size_t>(slot)].tint;
    float elapsed = 0;
    while (elapsed < duration) {
        co_await fps::WaitFrame{};
        elapsed += fps::Time::UnscaledDelta();
        icons_[static_cast<std::size_t>(slot)].tint =
            fps::Color::Lerp(from, target, std::min(elapsed / duration, 1.0f));
        ApplyIcon(slot);
    }
    icons_[static_cast<std::size_t>(slot)].fade = 0;
}

fps::Sprite* kx_WeaponLoadoutUI::IconOf(const kx_Gun& gun) {
    // A gun without an icon name gives null silently. A name that fails to load, or loads as
    // something other than a sprite, gives null with a warning.
    if (gun.Info.GunIcon.empty()) return nullptr;
    fps::LoadError error;
    fps::Asset* a = GetWorld().Assets().TryLoad("sprites/" + gun.Info.GunIcon,
                                                &fps::TypeOf<fps::Sprite>(), error);
    auto* sprite = dynamic_cast<fps::Sprite*>(a);
    if (!sprite)
        fps::Log::Warning("Loadout strip: no icon sprites/" + gun.Info.GunIcon + " for " +
                          gun.Info.Name);
    return sprite;
}

// Resets the strip without animation: every tint goes to white, then slot 0 becomes the equipped
// one. With four groups and two weapons, slots 2 and 3 are hidden, as is a slot whose weapon is
// null. Weapons beyond the last group are ignored.
void kx_WeaponLoadoutUI::SetLoadout(const std::vector<fps::Ref<kx_Gun>>& weapons) {
    for (int i = 0; i < static_cast<int>(SlotsGroups.size()); ++i) {
        SetTint(i, kWhite);
        const kx_Gun* gun = i < static_cast<int>(weapons.size())
                                ? weapons[static_cast<std::size_t>(i)].Get()
                                : nullptr;
        if (!gun) {
            if (fps::RectTransform* g = SlotsGroups[static_cast<std::size_t>(i)].Get())
                g->Owner().SetActive(false);
            continue;
        }
        if (i < static_cast<int>(IconsImg.size()))
            if (fps::Image* icon = IconsImg[static_cast<std::size_t>(i)].Get())
                icon->SetSprite(IconOf(*gun));
    }
    if (fps::RectTransform* back = BackRect.Get()) back->SetPosition(SlotPosition(0));
    current = 0;
    SetTint(0, kBlack);
}

void kx_WeaponLoadoutUI::ReplaceSlot(int slotID, kx_Gun* newWeapon) {
    if (!ValidSlot(slotID, "ReplaceSlot")) return;
    const auto i = static_cast<std::size_t>(slotID);
    fps::Image* icon = i < IconsImg.size() ? IconsImg[i].Get() : nullptr;
    // A missing sprite marks a cleared slot, whose alpha ClearSlots set to 0. This must be tested
    // before SetSprite below, after which the slot would look filled and its icon could stay
    // transparent.
    if (icon && !icon->GetSprite()) {
        fps::Color c = icons_[i].color;
        c.a = 1;
        SetIconColor(slotID, c);
    }
    if (!newWeapon) return;
    if (icon) icon->SetSprite(IconOf(*newWeapon));
    if (fps::RectTransform* g = SlotsGroups[i].Get()) g->Owner().SetActive(true);
}

void kx_WeaponLoadoutUI::SetEquippedSlot(int slotID) {
    if (!ValidSlot(slotID, "SetEquippedSlot")) return;
    RestartChange(slotID);
}

void kx_WeaponLoadoutUI::StopChange() {
    if (changeRoutine_) StopRoutine(changeRoutine_);
    changeRoutine_ = 0;
}

void kx_WeaponLoadoutUI::RestartChange(int next) {
    StopChange();
    // Routines need an active, enabled component, so otherwise the result is applied in one step.
    if (!IsActiveAndEnabled()) {
        Settle(current, next);
        return;
    }
    changeRoutine_ = StartRoutine(ChangeSlot(next));
}

void kx_WeaponLoadoutUI::Settle(int previous, int next) {
    current = next;
    // White comes before black because previous and next may be the same slot, which must end up
    // black.
    SetTint(previous, kWhite);
    SetTint(current, kBlack);
    if (fps::RectTransform* back = BackRect.Get()) back->SetPosition(SlotPosition(current));
    const bool shown = showMode != VisibilityMode::AutoHide;
    SetOpacity(shown ? 1.0f : 0.0f);
    ShowAlphaObject(shown);
}

fps::Routine kx_WeaponLoadoutUI::ChangeSlot(int next) {
    const int previous = current;
    changeFrom_ = previous;
    current = next;
    ShowAlphaObject(true);
    // Opacity() is 0 without a group, so this loop would never end if Alpha were not tested too.
    // At 4 per second, a full fade-in takes about 0.25 s.
    while (Alpha && Opacity() < 1) {
        SetOpacity(Opacity() + fps::Time::Delta() * 4);
        co_await fps::WaitFrame{};
    }
    // The order matters when a cycle reruns for the current slot: the second call replaces the
    // first, and the icon heads for black.
    StartCrossFade(previous, kWhite, 0.3f);
    StartCrossFade(current, kBlack, 0.3f);
    const fps::Vector3 from = SlotPosition(previous);
    const fps::Vector3 to = SlotPosition(current);
    float t = 0;
    while (t < 1) {
        // The slide takes 1 / 5.5, about 0.18 s. The last step can push t past 1, and the clamp on
        // k keeps the highlight from going beyond the slot whatever the curve returns.
        t += fps::Time::Delta() * 5.5f;
        const float k = std::clamp(transitionCurve.Evaluate(t), 0.0f, 1.0f);
        if (fps::RectTransform* back = BackRect.Get())
            back->SetPosition({from.x + (to.x - from.x) * k, from.y + (to.y - from.y) * k,
                               from.z + (to.z - from.z) * k});
        co_await fps::WaitFrame{};
    }
    // The mode is read after the slide, so a change made during the fade-in or slide still decides
    // whether this cycle hides the strip.
    if (showMode != VisibilityMode::AutoHide) {
        changeRoutine_ = 0;
        co_return;
    }
    co_await fps::WaitSeconds{2.5f};
    while (Alpha && Opacity() > 0) {
        SetOpacity(Opacity() - fps::Time::Delta() * 4);
        co_await fps::WaitFrame{};
    }
    ShowAlphaObject(false);
    changeRoutine_ = 0;
}

void kx_WeaponLoadoutUI::SetVisibility(VisibilityMode visibility) {
    showMode = visibility;
    // Other modes are only stored. A strip that stands visible therefore stays so until its next
    // change cycle reads the new mode.
    if (visibility != VisibilityMode::AlwaysShow) return;
    // Stopping a cycle half-way would leave the strip half-faded or the
    // highlight between two slots: any cycle cut short runs again to its end.
    const bool cut = Changing();
    StopChange();
    if (cut || Opacity() <= 0) RestartChange(current);
}

void kx_WeaponLoadoutUI::ClearSlots(LoadoutFlags flags) {
    for (int i = 0; i < static_cast<int>(IconsImg.size()); ++i) {
        if (fps::Image* icon = IconsImg[static_cast<std::size_t>(i)].Get())
            icon->SetSprite(nullptr);
        // Only alpha is cleared. The red, green and blue values stay, so ReplaceSlot can bring the
        // icon's colour back by setting alpha to 1.
        fps::Color c = icons_[static_cast<std::size_t>(i)].color;
        c.a = 0;
        SetIconColor(i, c);
    }
    // Flags are tested as bits, so Animated can be combined with others. The rerun keeps the same
    // slot and just brings the strip into view.
    if ((static_cast<std::uint8_t>(flags) & static_cast<std::uint8_t>(LoadoutFlags::Animated)) != 0)
        RestartChange(current);
}

void kx_WeaponLoadoutUI::SetActive(bool active) {
    Owner().SetActive(active);
}
