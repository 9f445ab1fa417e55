#pragma once

#include <string>

#include "engine/core/Component.h"

namespace fps {
class Button;
class Sprite;
}  // namespace fps
class LocalizedText;
class kx_SingleSettingsBinding;

// The settings panel's three on/off buttons. Each starts on, flips on a
// click, stores its state and swaps its button's picture; sound also mutes
// or unmutes all audio at once. From the start each button wears the picture
// of its state, and its state label (when set) reads the table's On or Off.
// It also serves the panel's difficulty row (which starts at the difficulty
// in force) and its language buttons.
class UISettings : public fps::Component {
    FPS_TYPE(UISettings, fps::Component)

public:
    fps::Ref<fps::Button> vibrationButton;
    fps::Ref<fps::Button> autoShootingButton;
    fps::Ref<fps::Button> soundsButton;
    fps::Ref<fps::Sprite> imageButtonOn;
    fps::Ref<fps::Sprite> imageButtonOff;
    fps::Ref<LocalizedText> vibrationState;
    fps::Ref<LocalizedText> autoShootingState;
    fps::Ref<LocalizedText> soundsState;
    // Options Easy, Normal, Hard; its change goes to OnChangeDifficulty.
    fps::Ref<kx_SingleSettingsBinding> difficultyRow;
    int vibration = 1;
    int autoShooting = 1;
    int sounds = 1;

    void ClickToVibration();
    void ClickAutoShooting();
    void ClickToSounds();
    // The difficulty row's change: the option index.
    void OnChangeDifficulty(int option);
    // A language button: hands the code to the scene's Localizator.
    void ChooseLanguage(std::string localeCode);

protected:
    void OnCreate() override;

private:
    void SetPicture(const fps::Ref<fps::Button>& button, const fps::Ref<LocalizedText>& state,
                    int value);
};
