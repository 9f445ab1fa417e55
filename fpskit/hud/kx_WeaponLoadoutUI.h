#pragma once

#include <vector>

#include "engine/anim/FloatCurve.h"
#include "engine/core/Math.h"
#include "engine/core/Routine.h"
#include "fpskit/weapon/kx_CrosshairBase.h"

namespace fps {
class Image;
class RectTransform;
class Sprite;
}  // namespace fps
class kx_OpacityGroup;

// The loadout strip: one icon per weapon slot and a highlight behind the
// equipped one. A change fades the strip in, slides the highlight to the new
// slot and, in AutoHide, fades it out again 2.5 s later.
//
// Each icon is drawn in its colour (opaque once it shows a weapon,
// transparent once cleared) tinted by a second colour that cross-fades
// between white (carried) and black (equipped). The cross-fades belong to the
// icons: restarting the change cycle does not stop them half-way, or an icon
// left mid-fade would stay grey.
//
// Slot indices must be valid for SlotsGroups; others are logged and ignored.
class kx_WeaponLoadoutUI : public kx_WeaponLoadoutUIBase {
    FPS_TYPE(kx_WeaponLoadoutUI, kx_WeaponLoadoutUIBase)

public:
    VisibilityMode showMode = VisibilityMode::AutoHide;
    fps::Ref<fps::RectTransform> BackRect;
    std::vector<fps::Ref<fps::RectTransform>> SlotsGroups;
    // Opacity of the whole strip; its object is shown and hidden with it, so
    // it must not be the strip's own object.
    fps::Ref<kx_OpacityGroup> Alpha;
    fps::FloatCurve transitionCurve = fps::FloatCurve::EaseInOut(0, 0, 1, 1);
    int current = 0;
    // Filled at creation: the first image of each slot group (the group or its
    // children), null where a group has none.
    std::vector<fps::Ref<fps::Image>> IconsImg;

    void SetLoadout(const std::vector<fps::Ref<kx_Gun>>& weapons) override;
    void SetEquippedSlot(int slotID) override;
    void ReplaceSlot(int slotID, kx_Gun* newWeapon) override;
    void SetVisibility(VisibilityMode visibility) override;
    void ClearSlots(LoadoutFlags flags) override;
    VisibilityMode GetVisibilityMode() const override { return showMode; }
    void SetActive(bool active) override;

    // The strip's opacity, 0 to 1 (0 without an opacity group).
    float Opacity() const;
    // The tint an icon is drawn with (the cross-faded colour); white for a slot without icon.
    fps::Color IconTint(int slot) const;
    // Whether a change cycle (fade in, slide, wait, fade out) is running.
    bool Changing() const { return changeRoutine_ != 0; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisabled() override;

private:
    struct IconState {
        fps::Color color{1, 1, 1, 1};
        fps::Color tint{1, 1, 1, 1};
        // Where the running cross-fade ends.
        fps::Color target{1, 1, 1, 1};
        fps::RoutineId fade = 0;
    };

    fps::Routine ChangeSlot(int next);
    fps::Routine CrossFade(int slot, fps::Color target, float duration);
    void RestartChange(int next);
    void StopChange();
    // The end of a change cycle at once, for a strip that cannot run one.
    void Settle(int previous, int next);
    void StartCrossFade(int slot, fps::Color target, float duration);
    void SetTint(int slot, fps::Color tint);
    void SetIconColor(int slot, fps::Color color);
    void ApplyIcon(int slot);
    void SetOpacity(float alpha);
    void ShowAlphaObject(bool shown);
    bool ValidSlot(int slot, const char* operation) const;
    fps::Vector3 SlotPosition(int slot) const;
    fps::Sprite* IconOf(const kx_Gun& gun);

    std::vector<IconState> icons_;
    fps::RoutineId changeRoutine_ = 0;
    // The slot the running change started from.
    int changeFrom_ = 0;
};
