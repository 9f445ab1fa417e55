/*
 * Declares the layer flags and the component that holds the touch controls they select. ShowLayers
 * and HideLayers both pass their mask to SetActiveLayers.
 */
#pragma once

#include <vector>

#include "engine/core/Object.h"
#include "fpskit/core/kx_Behaviour.h"

namespace fps {
class SceneObject;
}

// Apart from All, each value is a single bit, so layers combine by adding: 18 is 2 + 16, the
// joystick and the chat button. A new layer needs an unused bit, such as 128, and its own test in
// SetActiveLayers.
enum MobileButtonsLayers : int {
    All = 0,
    MovementButtons = 1,
    MovementJoystick = 2,
    WeaponButtons = 4,
    WeaponSelector = 8,
    Chat = 16,
    Voice = 32,
    Kits = 64,
};

// Shows and hides groups of the on-screen controls by layer flags.
class kx_MobileButtonLayers : public kx_Behaviour {
    FPS_TYPE(kx_MobileButtonLayers, kx_Behaviour)

public:
    fps::Ref<fps::SceneObject> movementJoystick;
    fps::Ref<fps::SceneObject> weaponSelector;
    fps::Ref<fps::SceneObject> kitsButton;
    fps::Ref<fps::SceneObject> chatButton;
    fps::Ref<fps::SceneObject> voiceButton;
    std::vector<fps::Ref<fps::SceneObject>> weaponButtons;
    std::vector<fps::Ref<fps::SceneObject>> movementButtons;
    std::vector<fps::Ref<fps::SceneObject>> buttonGroups;

    static kx_MobileButtonLayers* Instance();

    void ShowLayers(int mask) { SetActiveLayers(true, mask); }
    void HideLayers(int mask) { SetActiveLayers(false, mask); }
    void SetActiveLayers(bool active, int mask);
    // An id outside the groups hides them all.
    void SetActiveButtonGroup(int groupID);
};
