#include "game/flow/UISettings.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Preferences.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "game/core/StoredKeys.h"

void UISettings::Reflect(fps::TypeBuilder<UISettings>& b) {
    b.Field("vibrationButton", &UISettings::vibrationButton)
        .Field("autoShootingButton", &UISettings::autoShootingButton)
        .Field("soundsButton", &UISettings::soundsButton)
        .Field("imageButtonOn", &UISettings::imageButtonOn)
        .Field("imageButtonOff", &UISettings::imageButtonOff)
        .Operation("ClickToVibration", &UISettings::ClickToVibration)
        .Operation("ClickAutoShooting", &UISettings::ClickAutoShooting)
        .Operation("ClickToSounds", &UISettings::ClickToSounds);
}

void UISettings::SetPicture(const fps::Ref<fps::Button>& button, int value) {
    fps::Button* b = button.Get();
    fps::Image* image = b ? b->TargetImage() : nullptr;
    if (image) image->SetSprite(value == 1 ? imageButtonOn.Get() : imageButtonOff.Get());
}

void UISettings::ClickToVibration() {
    vibration = vibration == 1 ? 0 : 1;
    fps::Preferences::Current().SetInt(PrefsKeys::Vibration, vibration);
    SetPicture(vibrationButton, vibration);
}

void UISettings::ClickAutoShooting() {
    autoShooting = autoShooting == 1 ? 0 : 1;
    fps::Preferences::Current().SetInt(PrefsKeys::AutoShooting, autoShooting);
    SetPicture(autoShootingButton, autoShooting);
}

void UISettings::ClickToSounds() {
    if (sounds == 1) {
        sounds = 0;
        fps::Audio::SetVolume(0);
        fps::Audio::SetMuted(true);
    } else {
        sounds = 1;
        fps::Audio::SetMuted(false);
        fps::Audio::SetVolume(1);
    }
    fps::Preferences::Current().SetInt(PrefsKeys::Sounds, sounds);
    SetPicture(soundsButton, sounds);
}
