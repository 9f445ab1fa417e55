#pragma once

#include "engine/core/Component.h"

namespace fps {
class Button;
class Sprite;
}  // namespace fps

// The settings panel's three on/off buttons. Each starts on, flips on a
// click, stores its state and swaps its button's picture; sound also mutes
// or unmutes all audio at once.
class UISettings : public fps::Component {
    FPS_TYPE(UISettings, fps::Component)

public:
    fps::Ref<fps::Button> vibrationButton;
    fps::Ref<fps::Button> autoShootingButton;
    fps::Ref<fps::Button> soundsButton;
    fps::Ref<fps::Sprite> imageButtonOn;
    fps::Ref<fps::Sprite> imageButtonOff;
    int vibration = 1;
    int autoShooting = 1;
    int sounds = 1;

    void ClickToVibration();
    void ClickAutoShooting();
    void ClickToSounds();

private:
    void SetPicture(const fps::Ref<fps::Button>& button, int value);
};
