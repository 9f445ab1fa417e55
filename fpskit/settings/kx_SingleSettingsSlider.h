#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace fps {
class Slider;
class Text;
}  // namespace fps

// Edits one float setting through a slider. The labels show valueFormat
// filled with the slider's value times displayMultiplier; the format takes
// the value as argument 0 in the formatting library's syntax, so "{0}" prints
// the shortest text that reads back as the same float (65 as "65", 0.25 as
// "0.25") and "{0:.0f}%" a rounded percentage.
class kx_SingleSettingsSlider : public fps::Component {
    FPS_TYPE(kx_SingleSettingsSlider, fps::Component)

public:
    std::string SettingKeyName;
    std::string valueFormat = "{0}";
    float displayMultiplier = 1;
    fps::Ref<fps::Slider> slider;
    fps::Ref<fps::Text> valueText;
    fps::Ref<fps::Text> valueTextTMP;
    float currentValue = 0;

    // The slider's change event: takes the value, shows it and applies it.
    void UpdateValue(float value);
    void ApplyCurrentValue();
    void SaveValue();
    void Revert();
    // Reads the setting, shows it on the slider without raising its change
    // event, and applies it.
    void Load();

protected:
    void OnStart() override;

private:
    fps::Routine LoadWhenCached();
    void ShowLabels();
};
