/*
 * Fills an option row with display modes or screen sizes at the start, and takes the picked index
 * back through the two OnChange operations. For display modes the index is the enum value itself;
 * for sizes it is the position in the shared ResolutionHandlerData list. Modes are written to the
 * runtime profile, while a size is kept in that shared list.
 */
#include "fpskit/settings/kx_ResolutionSettings.h"

#include <cctype>
#include <vector>

#include "engine/platform/Display.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_SettingNames.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/settings/kx_ResolutionHandler.h"
#include "fpskit/settings/kx_RuntimeSettings.h"
#include "fpskit/settings/kx_TextTable.h"

void kx_ResolutionSettings::Reflect(fps::TypeBuilder<kx_ResolutionSettings>& b) {
    b.Field("settingType", &kx_ResolutionSettings::settingType)
        .Field("settingsBinding", &kx_ResolutionSettings::settingsBinding)
        .Operation("OnChangeDisplayMode", &kx_ResolutionSettings::OnChangeDisplayMode)
        .Operation("OnChangeResolution", &kx_ResolutionSettings::OnChangeResolution);
}

// Puts a space before each capital after the first character, so "FullScreenWindow" gives "Full
// Screen Window", and a run of capitals is split too: "HDMode" gives "H D Mode". The unsigned char
// keeps isupper defined for bytes above 127.
std::string kx_ResolutionSettings::SpacedName(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (i > 0 && std::isupper(c)) out += ' ';
        out += static_cast<char>(i == 0 ? std::toupper(c) : c);
    }
    return out;
}

void kx_ResolutionSettings::OnStart() {
    kx_SingleSettingsBinding* binding = settingsBinding.Get();
    if (!binding) return;
    if (settingType == SettingType::DisplayMode) {
        std::vector<std::string> names;
        // Option index and mode value must stay equal, so no mode may be skipped here, and the
        // enum has to run from 0 to Windowed without gaps.
        for (int m = 0; m <= static_cast<int>(fps::FullScreenMode::Windowed); ++m) {
            // The platform's name ("FullScreenWindow") is the key's last part.
            const std::string mode = fps::Display::ModeName(static_cast<fps::FullScreenMode>(m));
            std::string name = kx_TextTable::Get("settings.display_mode." + mode, SpacedName(mode));
            if (binding->autoUpperCase)
                for (char& c : name)
                    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            names.push_back(std::move(name));
        }
        // Passing false matters: SetOptions selects option 0, and applying that would send the
        // first mode out as if the player had picked it.
        binding->SetOptions(names, false);
        // -1 means that the profile holds no whole number for the mode; the screen's present mode
        // is shown then.
        int current = -1;
        if (kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings())
            if (auto value = profile->GetSettingOf(kDisplayModeSetting))
                if (const int* i = std::get_if<int>(&*value)) current = *i;
        binding->currentOption =
            current == -1 ? static_cast<int>(fps::Display::CurrentMode()) : current;
        binding->Show();
        return;
    }
    // The list has to be rebuilt first, as both the names and the current position are read from
    // it. The relative ID fits the row because same-sized entries are collapsed; the absolute one
    // counts in the platform's list.
    ResolutionHandlerData::FetchResolutions();
    binding->SetOptions(ResolutionHandlerData::Current().GetResolutionNames(), false);
    binding->currentOption = ResolutionHandlerData::Current().CurrentResolutionRelativeID;
    binding->Show();
}

// A menu that applies each change at once takes the window to the pick:
// only a pick that differs from what the screen is now, so the lists
// showing the current state when they start change nothing.
void kx_ResolutionSettings::OnChangeDisplayMode(int id) {
    kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings();
    if (!profile) return;
    const kx_RuntimeSettings* menu = kx_RuntimeSettings::Instance();
    // Stored before applying, because ApplyResolutionSettings is not told the mode. Without a menu
    // the value is still set, but not saved.
    profile->SetSettingOf(kDisplayModeSetting, id, menu && menu->autoSaveSettings);
    if (menu && menu->applySettingsOnChange && id != static_cast<int>(fps::Display::CurrentMode()))
        profile->ApplyResolutionSettings(ResolutionApplication::ApplyUserSelected);
}

void kx_ResolutionSettings::OnChangeResolution(int id) {
    ResolutionHandlerData& list = ResolutionHandlerData::Current();
    // Recorded even when nothing is applied now, so a later apply can find the pick.
    list.CurrentResolutionRelativeID = id;
    const kx_RuntimeSettings* menu = kx_RuntimeSettings::Instance();
    kx_RuntimeSettingsProfile* profile = kx_Vanta::Settings();
    // GetRelativeResolution falls back to the first entry, which an empty list does not have.
    if (!menu || !menu->applySettingsOnChange || !profile || list.resolutions.empty()) return;
    const fps::DisplayResolution pick = list.GetRelativeResolution(id);
    const fps::DisplayResolution now = fps::Display::CurrentResolution();
    // Only the size counts: 1920x1080 picked on a 1920x1080 screen does nothing, whatever the
    // refresh rate.
    if (pick.width != now.width || pick.height != now.height)
        profile->ApplyResolutionSettings(ResolutionApplication::ApplyUserSelected);
}
