/*
 * Connects one float setting to a slider and its labels. Both a load from the profile and a move
 * of the slider set the slider silently, read back the value it accepted, refresh the labels and
 * write the result to the profile. The first load waits for the game data. As with the option
 * bindings, the menu's flags decide whether a write is also saved and applied at once.
 */
#include "fpskit/settings/kx_SingleSettingsSlider.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/settings/kx_RuntimeSettings.h"

namespace {
// The label text, or nothing when the format cannot take one number.
std::optional<std::string> Formatted(const std::string& format, float value) {
    // The format is content known only at run time, so mistakes in it surface as exceptions here.
    try {
        return fmt::format(fmt::runtime(format), value);
    } catch (const fmt::format_error&) {
        return std::nullopt;
    }
}
}  // namespace

void kx_SingleSettingsSlider::Reflect(fps::TypeBuilder<kx_SingleSettingsSlider>& b) {
    b.Field("SettingKeyName", &kx_SingleSettingsSlider::SettingKeyName)
        .Field("valueFormat", &kx_SingleSettingsSlider::valueFormat)
        .Field("displayMultiplier", &kx_SingleSettingsSlider::displayMultiplier)
        .Field("slider", &kx_SingleSettingsSlider::slider)
        .Field("valueText", &kx_SingleSettingsSlider::valueText)
        .Field("valueTextTMP", &kx_SingleSettingsSlider::valueTextTMP)
        .Field("currentValue", &kx_SingleSettingsSlider::currentValue)
        .Operation("UpdateValue", &kx_SingleSettingsSlider::UpdateValue)
        .Operation("ApplyCurrentValue", &kx_SingleSettingsSlider::ApplyCurrentValue)
        .Operation("SaveValue", &kx_SingleSettingsSlider::SaveValue)
        .Operation("Revert", &kx_SingleSettingsSlider::Revert)
        .Validate([](kx_SingleSettingsSlider& s, fps::LoadContext& ctx) {
            // A trial run with 0 rejects a bad format while loading. The argument is a float, so
            // "{1}" fails for want of a second argument and "{0:d}" because it is an integer
            // format.
            if (!Formatted(s.valueFormat, 0))
                return ctx.FailAt("valueFormat",
                                  "the format must take the value as {0}, with braces paired");
            return true;
        });
}

// Without a key the slider is display only: its labels are filled, but nothing is read from or
// written to a profile.
void kx_SingleSettingsSlider::OnStart() {
    if (SettingKeyName.empty()) {
        ShowLabels();
        return;
    }
    StartRoutine(LoadWhenCached());
}

fps::Routine kx_SingleSettingsSlider::LoadWhenCached() {
    // Either condition is enough to go on; until then it tries again each frame.
    while (!kx_GameData::isDataCached && !kx_GameData::Instance())
        co_await fps::WaitFrame{};
    Load();
}

void kx_SingleSettingsSlider::Load() {
    kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings();
    if (!profile || SettingKeyName.empty()) return;
    std::optional<kx_RuntimeSettingsProfile::Setting> value = profile->GetSettingOf(SettingKeyName);
    if (!value) return;
    // Only settings declared as Float fit. An integer one is logged and leaves the slider
    // unchanged.
    const float* f = std::get_if<float>(&*value);
    if (!f) {
        fps::Log::Warning("Setting " + SettingKeyName + " is a invalid type");
        return;
    }
    currentValue = *f;
    // What is applied is what the slider shows: a stored value outside its
    // range (or not whole on a whole-number slider) is taken as shown.
    if (fps::Slider* s = slider.Get()) {
        // Setting it with notification would raise the change event in the middle of loading and
        // apply the value a second time.
        s->SetValueWithoutNotify(currentValue);
        currentValue = s->Value();
    }
    ShowLabels();
    // Writes the accepted value back, so a stored 1.5 on a slider that ends at 1 becomes 1 in the
    // profile.
    ApplyCurrentValue();
}

void kx_SingleSettingsSlider::UpdateValue(float value) {
    // Refused before anything changes, so slider, labels and profile keep the last good value.
    if (std::isnan(value)) {
        fps::Log::Warning("Setting " + SettingKeyName + ": refused a value that is not a number");
        return;
    }
    currentValue = value;
    // Called by code, the slider has not moved yet; called by the slider,
    // this changes nothing.
    if (fps::Slider* s = slider.Get()) {
        s->SetValueWithoutNotify(value);
        currentValue = s->Value();
    }
    ShowLabels();
    ApplyCurrentValue();
}

// Without a menu in the world the value is kept in the profile, marked as modified, until
// something saves it.
void kx_SingleSettingsSlider::ApplyCurrentValue() {
    if (SettingKeyName.empty()) return;
    kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings();
    if (!profile) return;
    kx_RuntimeSettings* menu = kx_RuntimeSettings::Instance();
    profile->SetSettingOf(SettingKeyName, currentValue, menu && menu->autoSaveSettings);
    if (menu && menu->applySettingsOnChange)
        profile->ApplySettings(ResolutionApplication::NoApply, true);
}

// Saves all modified settings of the profile, not only this slider's.
void kx_SingleSettingsSlider::SaveValue() {
    if (kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings()) profile->SaveSettings();
}

void kx_SingleSettingsSlider::Revert() {
    Load();
}

void kx_SingleSettingsSlider::ShowLabels() {
    const fps::Slider* s = slider.Get();
    // The multiplier affects the label alone: 0.5 with a multiplier of 100 and the format
    // "{0:.0f}%" reads "50%", while 0.5 is what gets stored.
    const float shown = (s ? s->Value() : currentValue) * displayMultiplier;
    std::optional<std::string> text = Formatted(valueFormat, shown);
    if (!text) {
        fps::Log::Warning("Setting " + SettingKeyName + ": the value format '" + valueFormat +
                          "' cannot show a number");
        // A format changed after loading can still fail; the plain number is shown instead.
        text = fmt::format("{}", shown);
    }
    if (fps::Text* t = valueText.Get()) t->SetText(*text);
    if (fps::Text* t = valueTextTMP.Get()) t->SetText(*text);
}
