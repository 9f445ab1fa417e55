/*
 * Switches the on-screen touch controls on and off, either by a mask of layers or by choosing one
 * button group. The two ways are independent: layers act on the named controls and leave
 * unselected ones as they are, while a group choice changes the whole buttonGroups list. Nothing
 * is remembered here; the state lives in the scene objects.
 */
#include "fpskit/input/kx_MobileButtonLayers.h"

#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void kx_MobileButtonLayers::Reflect(fps::TypeBuilder<kx_MobileButtonLayers>& b) {
    b.Field("movementJoystick", &kx_MobileButtonLayers::movementJoystick);
    b.Field("weaponSelector", &kx_MobileButtonLayers::weaponSelector);
    b.Field("kitsButton", &kx_MobileButtonLayers::kitsButton);
    b.Field("chatButton", &kx_MobileButtonLayers::chatButton);
    b.Field("voiceButton", &kx_MobileButtonLayers::voiceButton);
    b.Field("weaponButtons", &kx_MobileButtonLayers::weaponButtons);
    b.Field("movementButtons", &kx_MobileButtonLayers::movementButtons);
    b.Field("buttonGroups", &kx_MobileButtonLayers::buttonGroups);
    b.Operation("ShowLayers", &kx_MobileButtonLayers::ShowLayers);
    b.Operation("HideLayers", &kx_MobileButtonLayers::HideLayers);
    b.Operation("SetActiveButtonGroup", &kx_MobileButtonLayers::SetActiveButtonGroup);
}

kx_MobileButtonLayers* kx_MobileButtonLayers::Instance() {
    return fps::SceneInstance<kx_MobileButtonLayers>::Get();
}

namespace {
void SetActive(const fps::Ref<fps::SceneObject>& o, bool active) {
    // An unset reference is skipped, so a layout can leave out controls.
    if (o) o->SetActive(active);
}
}  // namespace

void kx_MobileButtonLayers::SetActiveLayers(bool active, int mask) {
    // Each bit is tested on its own, so one call can switch several layers. Mask 6 is 2 + 4: the
    // joystick and all weapon buttons.
    if (mask & MovementJoystick) SetActive(movementJoystick, active);
    if (mask & Chat) SetActive(chatButton, active);
    if (mask & Voice) SetActive(voiceButton, active);
    if (mask & Kits) SetActive(kitsButton, active);
    if (mask & WeaponSelector) SetActive(weaponSelector, active);
    if (mask & MovementButtons)
        for (const auto& o : movementButtons)
            SetActive(o, active);
    if (mask & WeaponButtons)
        for (const auto& o : weaponButtons)
            SetActive(o, active);
}

void kx_MobileButtonLayers::SetActiveButtonGroup(int groupID) {
    // Hiding comes first, or the chosen group would be hidden again. With three groups, id 1
    // leaves only the second one shown.
    for (const auto& o : buttonGroups)
        SetActive(o, false);
    if (groupID >= 0 && groupID < static_cast<int>(buttonGroups.size()))
        SetActive(buttonGroups[groupID], true);
}
