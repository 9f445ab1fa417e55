/*
 * Reads, changes, saves and applies the settings of a profile. Values live as text in
 * settingValues, and a text saved in the preferences under SettingKey takes precedence when one is
 * read; GetSettingOf turns it into the entry's declared type and the typed getters unwrap the
 * result. SetSettingOf writes text back and marks the entry, and SaveSettings stores the marked
 * ones. ApplySettings pulls values through the getters and pushes them to display, audio and
 * effects, then sets the resolution and raises the change event if asked.
 */
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/Display.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_RuntimeSettingsProfile.h"
#include "fpskit/core/kx_SettingNames.h"
#include "fpskit/settings/kx_ResolutionHandler.h"

namespace {
using Setting = kx_RuntimeSettingsProfile::Setting;
using Type = kx_RuntimeSettingsProfile::SettingValue::ValueType;

void Undefined(const std::string& name) {
    fps::Log::Warning("The setting " + name +
                      " has not been defined in the current setting profile in GameData.");
}

std::string Trim(std::string s) {
    // Takes unsigned char because std::isspace is undefined for negative values, which a plain
    // char can hold for non-ASCII bytes.
    auto blank = [](unsigned char c) { return std::isspace(c) != 0; };
    s.erase(s.begin(), std::find_if_not(s.begin(), s.end(), blank));
    // base() of the reverse search is the position just past the last non-blank, so only the
    // trailing run goes; a text of blanks is already empty here.
    s.erase(std::find_if_not(s.rbegin(), s.rend(), blank).base(), s.end());
    return s;
}

// Invariant format whatever the locale: "," taken as the decimal point.
bool ParseFloat(std::string text, float& out) {
    // "0,5" reads as 0.5, but "1,234.5" becomes "1.234.5" and is refused below, because the number
    // ends at the second point.
    std::replace(text.begin(), text.end(), ',', '.');
    text = Trim(text);
    // std::from_chars accepts neither leading blanks nor a plus sign, hence the trim and this
    // step.
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    if (text.empty()) return false;
    float value = 0;
    // The parser stops at the first character it can't use, so the end has to be compared with the
    // text's end: "12abc" is refused instead of read as 12.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number parser also takes "nan" and "inf", which no setting can use.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return false;
    out = value;
    return true;
}

// Whole numbers only: "2.0" fails at the point. Look at the result before using out, since "12abc"
// returns false after writing 12 to it.
bool ParseInt(std::string text, int& out) {
    text = Trim(text);
    if (!text.empty() && text[0] == '+') text.erase(0, 1);
    if (text.empty()) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

// Writes what GetSettingOf can read back: floats in the shortest form that restores the same value
// (0.25 as "0.25"), bools as "1" or "0".
std::string TextOf(const Setting& value) {
    struct {
        std::string operator()(float f) const {
            char buf[32];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
            return ec == std::errc() ? std::string(buf, end) : "0";
        }
        std::string operator()(int i) const { return std::to_string(i); }
        std::string operator()(bool b) const { return b ? "1" : "0"; }
        std::string operator()(const std::string& s) const { return s; }
    } visit;
    return std::visit(visit, value);
}

// Empty both for an undefined setting and for one of another type; nothing is converted, so an int
// 1 asked for as float gives no value.
template <class T>
std::optional<T> As(const std::optional<Setting>& s) {
    if (!s) return std::nullopt;
    if (const T* v = std::get_if<T>(&*s)) return *v;
    return std::nullopt;
}
}  // namespace

std::string kx_RuntimeSettingsProfile::SettingKey(const std::string& settingName) {
    std::string key = fps::Application::ProductName();
    key += ".msetting.";
    key += settingName;
    return key;
}

std::optional<Setting> kx_RuntimeSettingsProfile::GetSettingOf(
    const std::string& settingName) const {
    auto it = std::find_if(settingValues.begin(), settingValues.end(),
                           [&](const SettingValue& v) { return v.Name == settingName; });
    if (it == settingValues.end()) {
        Undefined(settingName);
        return std::nullopt;
    }
    const fps::Preferences& prefs = fps::Preferences::Current();
    const std::string key = SettingKey(settingName);
    // The saved text wins over the entry's own Value, which serves as the default while nothing is
    // saved.
    const std::string text = prefs.HasKey(key) ? prefs.GetString(key, it->Value) : it->Value;
    switch (it->valueType) {
        case Type::Float: {
            float f = 0;
            if (ParseFloat(text, f)) return Setting(f);
            break;
        }
        case Type::Integer: {
            int i = 0;
            if (ParseInt(text, i)) return Setting(i);
            break;
        }
        case Type::Bool:
            // Only the exact text "1" is true; "true" or " 1" reads as false without a warning.
            return Setting(text == "1");
        case Type::String:
            return Setting(text);
    }
    fps::Log::Warning("Can't parse the settings '" + settingName + "' with the value: " + text);
    // The zero has to be of the declared type, or GetFloat would find an int and come back empty.
    // Because a bad text gives 0 and not an empty result, callers' value_or defaults apply to
    // undefined or differently typed settings, not to unreadable ones.
    if (it->valueType == Type::Float) return Setting(0.0f);
    return Setting(0);
}

std::optional<float> kx_RuntimeSettingsProfile::GetFloat(const std::string& settingName) const {
    return As<float>(GetSettingOf(settingName));
}
std::optional<int> kx_RuntimeSettingsProfile::GetInt(const std::string& settingName) const {
    return As<int>(GetSettingOf(settingName));
}
std::optional<bool> kx_RuntimeSettingsProfile::GetBool(const std::string& settingName) const {
    return As<bool>(GetSettingOf(settingName));
}

// Changes an entry the profile already defines; an unknown name is logged and not added. The
// value's type is not compared with the entry's valueType, so the caller has to pass a matching
// one.
void kx_RuntimeSettingsProfile::SetSettingOf(const std::string& settingName, const Setting& value,
                                             bool autoSave) {
    auto it = std::find_if(settingValues.begin(), settingValues.end(),
                           [&](const SettingValue& v) { return v.Name == settingName; });
    if (it == settingValues.end()) {
        Undefined(settingName);
        return;
    }
    it->Value = TextOf(value);
    it->hasBeenModified = true;
    if (autoSave) {
        fps::Preferences::Current().SetString(SettingKey(it->Name), it->Value);
        // Already stored, so the next SaveSettings can skip it.
        it->hasBeenModified = false;
    }
}

void kx_RuntimeSettingsProfile::SaveSettings() {
    for (SettingValue& v : settingValues) {
        // Entries nobody changed get no saved text, so they keep following the profile's own
        // Value.
        if (!v.hasBeenModified) continue;
        fps::Preferences::Current().SetString(SettingKey(v.Name), v.Value);
        v.hasBeenModified = false;
    }
}

// Removes the saved texts but leaves Value and hasBeenModified alone: reads fall back to the Value
// in memory, and an entry still marked is written again by the next SaveSettings.
void kx_RuntimeSettingsProfile::DeleteSavedSettings() {
    for (const SettingValue& v : settingValues)
        fps::Preferences::Current().DeleteKey(SettingKey(v.Name));
}

void kx_RuntimeSettingsProfile::ApplySettings(ResolutionApplication resolutionApplication,
                                              bool fireCallback) {
    fps::Display::SetQualityLevel(GetInt(kQualitySetting).value_or(fps::Display::QualityLevel()));
    fps::Display::SetAnisotropicFiltering(
        GetInt(kAnisotropicSetting).value_or(fps::Display::AnisotropicFiltering()));
    // Used twice: the number goes to the display, and anything but 0 also turns on the matching
    // flag of the effect change below.
    const int antiAliasing = GetInt(kAntialiasingSetting).value_or(0);
    fps::Display::SetAntiAliasing(antiAliasing);
    if (fps::World::CurrentOrNull()) {
        // The setting means "sound on" while the call takes "paused", hence the negation; an
        // undefined setting leaves the sound running.
        fps::Audio::SetPause(!GetBool(kAudioSetting).value_or(true));
        fps::Audio::SetVolume(GetFloat(kVolumeSetting).value_or(fps::Audio::Volume()));
    }
    kx_EventHandler::SetEffectChange(GetBool(kCrAberrationSetting).value_or(false),
                                     antiAliasing != 0, GetBool(kBloomSetting).value_or(false),
                                     GetBool(kSsaoSetting).value_or(false),
                                     GetBool(kMotionBlurSetting).value_or(false));
    ApplyResolutionSettings(resolutionApplication);
    // Comes last, so listeners find the new values already applied.
    if (fireCallback) kx_EventHandler::DispatchGameSettingsChange();
}

void kx_RuntimeSettingsProfile::ApplyResolutionSettings(
    ResolutionApplication resolutionApplication) {
    // Skips the resolution and display mode; the rest of ApplySettings has run by now.
    if (resolutionApplication == ResolutionApplication::NoApply) return;
    ResolutionHandlerData& handler = ResolutionHandlerData::Current();
    // The user's pick indexes the list; without one (no resolution menu has
    // run) it would index nothing.
    if (resolutionApplication == ResolutionApplication::ApplyCurrent || !handler.fetched)
        ResolutionHandlerData::FetchResolutions();
    const int mode = GetInt(kDisplayModeSetting).value_or(-1);
    // An undefined setting and a stored -1 both mean "leave the display as it is", so neither
    // warns. Other values outside the enum do: -2 is logged and ignored below.
    if (mode == -1) return;
    // Keeps the cast to FullScreenMode below within the enum, with Windowed as the highest value
    // accepted.
    if (mode < 0 || mode > static_cast<int>(fps::FullScreenMode::Windowed)) {
        fps::Log::Warning("Display Mode " + std::to_string(mode) + " is not a display mode");
        return;
    }
    // ApplyCurrent keeps the size the display has now and changes just the mode; otherwise the
    // size is the one the user picked from the list.
    const fps::DisplayResolution size =
        resolutionApplication == ResolutionApplication::ApplyCurrent
            ? fps::Display::CurrentResolution()
            : ResolutionHandlerData::Current().GetRelativeResolution(
                  ResolutionHandlerData::Current().CurrentResolutionRelativeID);
    fps::Display::SetResolution(size.width, size.height, static_cast<fps::FullScreenMode>(mode));
}
