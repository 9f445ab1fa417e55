/*
 * Each on/off setting is an int field that a click flips, writes to the preferences and redraws
 * through SetPicture, which OnCreate also uses for the first look. Difficulty and language are not
 * kept here: the first is read from and passed to the world's DifficultyChoice service, the second
 * goes to the Localizator.
 */
#include "game/flow/UISettings.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Sprite.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "game/core/StoredKeys.h"
#include "game/flow/DifficultyChoice.h"
#include "game/localization/Localizator.h"
#include "game/localization/LocalizedText.h"

void UISettings::Reflect(fps::TypeBuilder<UISettings>& b) {
    b.Field("vibrationButton", &UISettings::vibrationButton)
        .Field("autoShootingButton", &UISettings::autoShootingButton)
        .Field("soundsButton", &UISettings::soundsButton)
        .Field("imageButtonOn", &UISettings::imageButtonOn)
        .Field("imageButtonOff", &UISettings::imageButtonOff)
        .Field("vibrationState", &UISettings::vibrationState)
        .Field("autoShootingState", &UISettings::autoShootingState)
        .Field("soundsState", &UISettings::soundsState)
        .Field("difficultyRow", &UISettings::difficultyRow)
        .Operation("ClickToVibration", &UISettings::ClickToVibration)
        .Operation("ClickAutoShooting", &UISettings::ClickAutoShooting)
        .Operation("ClickToSounds", &UISettings::ClickToSounds)
        .Operation("OnChangeDifficulty", &UISettings::OnChangeDifficulty)
        .Operation("ChooseLanguage", &UISettings::ChooseLanguage);
}

// The panel is created with the states on, so it shows them as on at once
// rather than in a third, built-in look until the first click.
void UISettings::OnCreate() {
    SetPicture(vibrationButton, vibrationState, vibration);
    SetPicture(autoShootingButton, autoShootingState, autoShooting);
    SetPicture(soundsButton, soundsState, sounds);
    // The row applies its option when it starts; showing the difficulty in
    // force makes that a no-op rather than a change.
    if (kx_SingleSettingsBinding* row = difficultyRow.Get())
        row->currentOption = GetWorld().Service<DifficultyChoice>().Current();
}

// Only a value of exactly 1 shows as on. The button's image and the label are handled separately,
// so a setting with just one of them still shows its state there.
void UISettings::SetPicture(const fps::Ref<fps::Button>& button,
                            const fps::Ref<LocalizedText>& state, int value) {
    fps::Button* b = button.Get();
    fps::Image* image = b ? b->TargetImage() : nullptr;
    if (image) image->SetSprite(value == 1 ? imageButtonOn.Get() : imageButtonOff.Get());
    if (LocalizedText* text = state.Get()) {
        // The key must change before Apply, which is what refreshes the label for the new state.
        text->key = value == 1 ? "settings.on" : "settings.off";
        text->Apply();
    }
}

void UISettings::ClickToVibration() {
    // Anything but 1 turns into 1, so a click leaves 0 or 1 whatever the field held before. The
    // flip comes first because the lines below store and show the new value.
    vibration = vibration == 1 ? 0 : 1;
    fps::Preferences::Current().SetInt(PrefsKeys::Vibration, vibration);
    SetPicture(vibrationButton, vibrationState, vibration);
}

void UISettings::ClickAutoShooting() {
    autoShooting = autoShooting == 1 ? 0 : 1;
    fps::Preferences::Current().SetInt(PrefsKeys::AutoShooting, autoShooting);
    SetPicture(autoShootingButton, autoShootingState, autoShooting);
}

void UISettings::ClickToSounds() {
    // Switching off sets both the volume and the mute, so switching on has to undo both; with
    // either left out the audio would stay silent. The volume comes back as 1, not as an earlier
    // level.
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
    SetPicture(soundsButton, soundsState, sounds);
}

void UISettings::OnChangeDifficulty(int option) {
    // The index is passed on unchecked, and this panel keeps no copy of it. OnCreate reads the
    // same service, so a panel created later shows the choice in force.
    GetWorld().Service<DifficultyChoice>().Choose(option);
}

void UISettings::ChooseLanguage(std::string localeCode) {
    Localizator* localizator = Localizator::Instance();
    if (!localizator) {
        fps::Log::Warning("UISettings: no Localizator in the scene to switch to " + localeCode);
        return;
    }
    // The code is moved away here, so nothing after this call may read `localeCode`.
    localizator->SetLanguage(std::move(localeCode));
}
