/*
 * Runs the settings menu: kx_RuntimeSettings switches its windows and applies or reloads the
 * settings, and kx_SingleSettingsBinding is one row of options. A row loads its index from the
 * runtime profile, shows the option's text and, on a change, raises onChange and writes the index
 * back. The menu's autoSaveSettings and applySettingsOnChange decide whether that write is also
 * saved and applied. Rows find the menu through Instance() and work without one, then neither
 * saving nor applying.
 */
#include "fpskit/settings/kx_RuntimeSettings.h"

#include <algorithm>
#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/settings/kx_SingleSettingsSlider.h"
#include "fpskit/settings/kx_TextTable.h"

namespace {
// Converts byte by byte; the unsigned char parameter keeps toupper defined for bytes above 127.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Walks depth first, a parent before its children, starting with t's own object. GetComponent
// gives one T per object, so a second one on the same object is not collected.
template <class T>
void CollectBelow(fps::Transform& t, std::vector<T*>& out) {
    if (T* c = t.Owner().GetComponent<T>()) out.push_back(c);
    for (fps::Transform* child : t.Children())
        CollectBelow(*child, out);
}
}  // namespace

void WindowUI::Reflect(fps::TypeBuilder<WindowUI>& b) {
    b.Field("Window", &WindowUI::Window).Field("button", &WindowUI::button);
}

void kx_RuntimeSettings::Reflect(fps::TypeBuilder<kx_RuntimeSettings>& b) {
    b.Field("defaultWindow", &kx_RuntimeSettings::defaultWindow)
        .Field("windows", &kx_RuntimeSettings::windows)
        .Field("autoSaveSettings", &kx_RuntimeSettings::autoSaveSettings)
        .Field("applySettingsOnChange", &kx_RuntimeSettings::applySettingsOnChange)
        .Field("titleText", &kx_RuntimeSettings::titleText)
        .Operation("ChangeWindow", &kx_RuntimeSettings::ChangeWindow)
        .Operation("ApplySettings", &kx_RuntimeSettings::ApplySettings)
        .Operation("RevertAll", &kx_RuntimeSettings::RevertAll);
}

kx_RuntimeSettings* kx_RuntimeSettings::Instance() {
    return fps::SceneInstance<kx_RuntimeSettings>::Get();
}

void kx_RuntimeSettings::OnCreate() {
    ChangeWindow(defaultWindow);
}

// Everything is closed before one window opens, so at most one entry is open. An id outside the
// list, such as 2 with two windows, leaves all of them closed and their buttons usable. The open
// window's own button is disabled, and the title comes from the window object's name.
void kx_RuntimeSettings::ChangeWindow(int id) {
    for (const WindowUI& w : windows) {
        if (fps::SceneObject* o = w.Window.Get()) o->SetActive(false);
        if (fps::Button* b = w.button.Get()) b->SetInteractable(true);
    }
    if (id < 0 || id >= static_cast<int>(windows.size())) return;
    const WindowUI& w = windows[static_cast<std::size_t>(id)];
    if (fps::SceneObject* o = w.Window.Get()) {
        o->SetActive(true);
        if (fps::Text* t = titleText.Get()) t->SetText(Upper(o->Name()));
    }
    if (fps::Button* b = w.button.Get()) b->SetInteractable(false);
}

// Saves first, then applies with the player's chosen resolution, which the rows leave out by
// passing NoApply.
void kx_RuntimeSettings::ApplySettings() {
    kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings();
    if (!profile) return;
    profile->SaveSettings();
    profile->ApplySettings(ResolutionApplication::ApplyUserSelected, true);
}

// Each row and slider rereads the profile by its own Load. For a row this also raises onChange and
// writes the value again, so listeners see the reloaded state.
void kx_RuntimeSettings::RevertAll() {
    std::vector<kx_SingleSettingsBinding*> bindings;
    CollectBelow(GetTransform(), bindings);
    for (kx_SingleSettingsBinding* b : bindings)
        b->Load();
    std::vector<kx_SingleSettingsSlider*> sliders;
    CollectBelow(GetTransform(), sliders);
    for (kx_SingleSettingsSlider* s : sliders)
        s->Load();
}

void kx_SingleSettingsBinding::Reflect(fps::TypeBuilder<kx_SingleSettingsBinding>& b) {
    b.Field("SettingKeyName", &kx_SingleSettingsBinding::SettingKeyName)
        .Field("optionsNames", &kx_SingleSettingsBinding::optionsNames)
        .Field("optionsKeys", &kx_SingleSettingsBinding::optionsKeys)
        .Field("autoUpperCase", &kx_SingleSettingsBinding::autoUpperCase)
        .Field("onChange", &kx_SingleSettingsBinding::onChange)
        .Field("currentOption", &kx_SingleSettingsBinding::currentOption)
        .Field("optionText", &kx_SingleSettingsBinding::optionText)
        .Operation("ChangeOption", &kx_SingleSettingsBinding::ChangeOption)
        .Operation("ApplySetting", &kx_SingleSettingsBinding::ApplySetting)
        .Operation("SaveValue", &kx_SingleSettingsBinding::SaveValue)
        .Operation("Revert", &kx_SingleSettingsBinding::Revert)
        .Operation("ResetSelection", &kx_SingleSettingsBinding::ResetSelection)
        .Operation("SetCurrentFromOptionName", &kx_SingleSettingsBinding::SetCurrentFromOptionName)
        .Operation("SetActive", &kx_SingleSettingsBinding::SetActive);
}

void kx_SingleSettingsBinding::OnStart() {
    // A row without a key has nothing to load: it keeps its authored option and reports it at
    // once. A row with a key has to wait for the game data.
    if (SettingKeyName.empty()) {
        Show();
        ApplyCurrentValue(true);
        return;
    }
    StartRoutine(LoadWhenCached());
}

fps::Routine kx_SingleSettingsBinding::LoadWhenCached() {
    // Either sign ends the wait; Instance() is asked only while the flag is unset.
    while (!kx_GameData::isDataCached && !kx_GameData::Instance())
        co_await fps::WaitFrame{};
    Load();
}

// Accepts a bool as option 0 or 1 and an int as the index itself. Another type logs a warning, and
// a missing value returns quietly; both leave the row as it was.
void kx_SingleSettingsBinding::Load() {
    kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings();
    if (!profile || SettingKeyName.empty()) return;
    std::optional<kx_RuntimeSettingsProfile::Setting> value = profile->GetSettingOf(SettingKeyName);
    if (!value) return;
    if (const bool* b = std::get_if<bool>(&*value)) {
        currentOption = *b ? 1 : 0;
    } else if (const int* i = std::get_if<int>(&*value)) {
        currentOption = *i;
    } else {
        fps::Log::Warning("Setting " + SettingKeyName + " is a invalid type");
        return;
    }
    Show();
    ApplyCurrentValue(true);
}

void kx_SingleSettingsBinding::Revert() {
    Load();
}

// An index out of range leaves the old text standing. Keys may be fewer than names: with three
// names and one key, options 1 and 2 show their plain names, while option 0 is looked up with its
// name as the fallback.
void kx_SingleSettingsBinding::Show() {
    if (currentOption == -1 || currentOption < 0 ||
        currentOption >= static_cast<int>(optionsNames.size()))
        return;
    const auto index = static_cast<std::size_t>(currentOption);
    std::string name = optionsNames[index];
    // Remembered for OnFrame, which calls Show again once the text table's generation has moved
    // on.
    shownGeneration_ = kx_TextTable::Generation();
    if (index < optionsKeys.size() && !optionsKeys[index].empty())
        name = kx_TextTable::Get(optionsKeys[index], name);
    if (fps::Text* t = optionText.Get()) t->SetText(autoUpperCase ? Upper(name) : name);
}

void kx_SingleSettingsBinding::OnFrame() {
    // A language picked on the same panel relabels the options at once.
    if (!optionsKeys.empty() && shownGeneration_ != kx_TextTable::Generation()) Show();
}

// With false nothing happens, not even onChange. Listeners are told before the key and profile are
// checked, so rows without a key still work through onChange alone.
void kx_SingleSettingsBinding::ApplyCurrentValue(bool applySetting) {
    if (!applySetting) return;
    onChange.Raise(currentOption);
    if (SettingKeyName.empty()) return;
    kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings();
    if (!profile) return;
    kx_RuntimeSettings* menu = kx_RuntimeSettings::Instance();
    profile->SetSettingOf(SettingKeyName, currentOption, menu && menu->autoSaveSettings);
    // NoApply keeps the resolution out of it, so changing an unrelated row does not switch the
    // screen.
    if (menu && menu->applySettingsOnChange)
        profile->ApplySettings(ResolutionApplication::NoApply, true);
}

void kx_SingleSettingsBinding::ApplySetting() {
    ApplyCurrentValue(true);
}

// Wraps at both ends: with three options, forward from 2 gives 0 and back from 0 gives 2. An unset
// -1 goes to 0 or 2. The empty check also guards the remainder against a zero count.
void kx_SingleSettingsBinding::ChangeOption(bool forward) {
    const int count = static_cast<int>(optionsNames.size());
    if (count == 0) return;
    if (forward)
        currentOption = (currentOption + 1) % count;
    else
        currentOption = currentOption <= 0 ? count - 1 : currentOption - 1;
    Show();
    ApplyCurrentValue(true);
}

// Always falls back to option 0; a caller wanting another sets currentOption and calls Show
// afterwards, as kx_ResolutionSettings does. optionsKeys stays as it is, and any keys there take
// precedence over the new names in Show.
void kx_SingleSettingsBinding::SetOptions(const std::vector<std::string>& newOptions,
                                          bool applySetting) {
    optionsNames = newOptions;
    currentOption = 0;
    Show();
    ApplyCurrentValue(applySetting);
}

void kx_SingleSettingsBinding::ResetSelection() {
    currentOption = 0;
    Show();
    ApplyCurrentValue(true);
}

// Needs an exact match, capitals included; an unknown name changes nothing. Only the index moves:
// the label waits for Show and the profile for ApplySetting.
void kx_SingleSettingsBinding::SetCurrentFromOptionName(const std::string& optionName) {
    auto it = std::find(optionsNames.begin(), optionsNames.end(), optionName);
    if (it != optionsNames.end()) currentOption = static_cast<int>(it - optionsNames.begin());
}

// Saves what the profile holds, so the row's value must have reached it through ApplyCurrentValue
// before.
void kx_SingleSettingsBinding::SaveValue() {
    if (kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings()) profile->SaveSettings();
}

void kx_SingleSettingsBinding::SetActive(bool active) {
    Owner().SetActive(active);
}
