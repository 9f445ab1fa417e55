#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/Routine.h"

namespace fps {
class Button;
class SceneObject;
class Text;
}  // namespace fps

struct WindowUI {
    FPS_RECORD(WindowUI)
    fps::Ref<fps::SceneObject> Window;
    fps::Ref<fps::Button> button;
};

// The settings menu: tabbed windows, and applying or reverting every option
// below it.
class kx_RuntimeSettings : public fps::Component {
    FPS_TYPE(kx_RuntimeSettings, fps::Component)

public:
    int defaultWindow = 0;
    std::vector<WindowUI> windows;
    bool autoSaveSettings = false;
    bool applySettingsOnChange = false;
    fps::Ref<fps::Text> titleText;

    void ChangeWindow(int id);
    void ApplySettings();
    void RevertAll();

    static kx_RuntimeSettings* Instance();

protected:
    void OnCreate() override;
};

// Cycles one integer or on/off setting through its option names. With
// optionsKeys the labels read the text table's words for the options, in the
// language of the moment.
class kx_SingleSettingsBinding : public fps::Component {
    FPS_TYPE(kx_SingleSettingsBinding, fps::Component)

public:
    std::string SettingKeyName;
    std::vector<std::string> optionsNames{"Disable", "Enable"};
    // Text-table keys of the options, in their order; a key missing here or
    // in the table shows the option's name.
    std::vector<std::string> optionsKeys;
    bool autoUpperCase = false;
    // Raised with the current option.
    fps::EventList onChange;
    int currentOption = 0;
    fps::Ref<fps::Text> optionText;

    bool CurrentSelectionAsBool() const { return currentOption == 1; }
    void ChangeOption(bool forward);
    void SetOptions(const std::vector<std::string>& newOptions, bool applySetting);
    void ApplyCurrentValue(bool applySetting);
    void ApplySetting();
    void SaveValue();
    void Revert();
    void ResetSelection();
    void SetCurrentFromOptionName(const std::string& optionName);
    void SetActive(bool active);
    void Load();
    // The current option's name on the labels, when it is one of the options.
    void Show();

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    fps::Routine LoadWhenCached();

    std::uint32_t shownGeneration_ = 0;
};
