/*
 * Answers whether a named action is held, pressed or released, from a working copy of the key
 * bindings that can be changed while the game runs. Initialize builds that copy from the default
 * mapping, then replaces its bindings with the stored key map if one can be read. GetButton and
 * its siblings find an entry by name and let that ButtonData poll its keys or axes. Edits to the
 * copy act at once; SaveMappedInstance writes them to the preferences and RevertMappedInstance
 * builds the copy anew. Pointers to entries are valid only until the next Initialize.
 */
#include "fpskit/input/kx_InputData.h"

#include <nlohmann/json.hpp>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/input/Input.h"
#include "fpskit/core/kx_DataResource.h"

namespace {
// A key by its name, which older stored maps hold; a code without a name by
// its number, which the key reader takes as well.
nlohmann::json StoredKey(fps::KeyCode key) {
    const std::string_view name = fps::KeyCodeName(key);
    // The name "None" stands both for KeyCode::None and for a code that has no name. Only the
    // latter is stored as a number; written as "None" it would be read back as unbound.
    if (key != fps::KeyCode::None && name == "None") return static_cast<int>(key);
    return std::string(name);
}
}  // namespace

// These names are also the JSON keys of a stored key map. SaveMappedInstance writes the same ten
// names by hand and Initialize reads them through this registration, so a rename has to be made in
// both places.
void ButtonData::Reflect(fps::TypeBuilder<ButtonData>& b) {
    b.Field("KeyName", &ButtonData::KeyName);
    b.Field("Description", &ButtonData::Description);
    b.Field("PrimaryKey", &ButtonData::PrimaryKey);
    b.Field("AlternativeKey", &ButtonData::AlternativeKey);
    b.Field("PrimaryAxis", &ButtonData::PrimaryAxis);
    b.Field("AlternativeAxis", &ButtonData::AlternativeAxis);
    b.Field("PrimaryIsAxis", &ButtonData::PrimaryIsAxis);
    b.Field("AlternativeIsAxis", &ButtonData::AlternativeIsAxis);
    b.Field("AxisValue", &ButtonData::AxisValue);
    b.Field("downState", &ButtonData::downState);
}

void Mapped::Reflect(fps::TypeBuilder<Mapped>& b) {
    b.Field("ButtonMap", &Mapped::ButtonMap);
}

void ButtonMapped::Reflect(fps::TypeBuilder<ButtonMapped>& b) {
    b.Field("inputType", &ButtonMapped::inputType);
    b.Field("mapped", &ButtonMapped::mapped);
}

void kx_InputData::Reflect(fps::TypeBuilder<kx_InputData>& b) {
    b.Field("Mapped", &kx_InputData::Mapped);
    b.Field("useGamePadNavigation", &kx_InputData::useGamePadNavigation);
    b.Field("runWithButton", &kx_InputData::runWithButton);
    b.Field("GamePadInputModule", &kx_InputData::GamePadInputModule);
    b.Field("GamePadPointerTemplate", &kx_InputData::GamePadPointerTemplate);
    b.Field("mappedOptions", &kx_InputData::mappedOptions);
}

bool ButtonData::isButton(fps::Input& input) const {
    // Each half is either an axis or a key, never both. An axis counts only at exactly AxisValue:
    // with the default of 1, a reading of 0.8 is not held.
    const bool primary =
        PrimaryIsAxis ? input.GetAxis(PrimaryAxis) == AxisValue : input.GetKey(PrimaryKey);
    if (primary) return true;
    return AlternativeIsAxis ? input.GetAxis(AlternativeAxis) == AxisValue
                             : input.GetKey(AlternativeKey);
}

bool ButtonData::isButtonDown(fps::Input& input) {
    if (PrimaryIsAxis) {
        if (input.GetAxis(PrimaryAxis) == AxisValue) {
            // GetAxis gives a level, not an edge, so downState remembers that this press was
            // reported. The first poll at AxisValue returns true and sets it to 1; further polls
            // at that value go on to the alternative half, and a poll at another value sets it
            // back to 0.
            if (downState == 0) {
                downState = 1;
                return true;
            }
        } else {
            downState = 0;
        }
    } else if (input.GetKeyDown(PrimaryKey)) {
        return true;
    }
    return AlternativeIsAxis ? input.GetAxis(AlternativeAxis) == AxisValue
                             : input.GetKeyDown(AlternativeKey);
}

bool ButtonData::isButtonUp(fps::Input& input) {
    if (PrimaryIsAxis) {
        if (input.GetAxis(PrimaryAxis) == AxisValue) {
            downState = 0;
            return true;
        }
    } else if (input.GetKeyUp(PrimaryKey)) {
        return true;
    }
    return AlternativeIsAxis ? input.GetAxis(AlternativeAxis) == AxisValue
                             : input.GetKeyUp(AlternativeKey);
}

kx_InputData::~kx_InputData() = default;

kx_InputData* kx_InputData::Instance() {
    return fps::SceneInstance<kx_InputData>::Get(
        [](fps::World&) { return kx_LoadDataResource<kx_InputData>(kResourcePath); });
}

fps::Input* kx_InputData::CurrentInput() {
    return fps::Input::Current();
}

// Each input type has its own stored map: for Xbox the key is KEYS followed by ".1". The number
// comes from the enum, so renumbering InputType would detach maps already stored. Without a
// default mapping the bare KEYS is used.
std::string kx_InputData::MappedBindingKey() const {
    if (!Mapped) return KEYS;
    return std::string(KEYS) + "." + std::to_string(static_cast<int>(Mapped->inputType));
}

InputType kx_InputData::CurrentInputType() const {
    if (mappedInstance) return mappedInstance->inputType;
    return Mapped ? Mapped->inputType : InputType::Keyboard;
}

void kx_InputData::Initialize() {
    // The cache points into the bindings of the old working copy, which the next line destroys, so
    // it has to be emptied with it.
    cachedKeys.clear();
    mappedInstance = std::make_unique<ButtonMapped>();
    if (Mapped) {
        mappedInstance->inputType = Mapped->inputType;
        // A copy by value, so rebinding a key never changes the default mapping itself. It is made
        // before the stored map is looked at, which lets each early return below leave working
        // defaults behind.
        mappedInstance->mapped = Mapped->mapped;
    }
    const std::string key = MappedBindingKey();
    fps::Preferences& prefs = fps::Preferences::Current();
    if (!prefs.HasKey(key)) return;
    const std::string stored = prefs.GetString(key);
    const std::string label = "stored key map '" + key + "'";
    nlohmann::json j;
    fps::LoadError error;
    if (!fps::ParseJson(stored, label, j, error)) {
        fps::Log::Error(error.Message() + "; the default bindings are used");
        return;
    }
    ::Mapped read;
    fps::LoadContext ctx(label);
    // The fields are read into a local record first. A map that fails halfway is dropped whole and
    // does not leave the working copy half changed.
    if (!fps::ReadRecordFields(fps::Register<::Mapped>(), &read, j, ctx)) {
        fps::Log::Error(ctx.Error().Message() + "; the default bindings are used");
        return;
    }
    // The stored list replaces the default one entirely, with no merge by name: a binding found
    // only in the defaults is unmapped once a stored map is read.
    mappedInstance->mapped = std::move(read);
}

void kx_InputData::ChangeMapped(int mappedID) {
    if (mappedID < 0 || mappedID >= static_cast<int>(mappedOptions.size()) ||
        !mappedOptions[mappedID]) {
        fps::Log::Error("Input mapping " + std::to_string(mappedID) + " does not exist");
        return;
    }
    // Mapped has to change before Initialize runs, because both the defaults and the preference
    // key are taken from it. Edits to the previous mapping that were not saved are lost.
    Mapped = mappedOptions[mappedID];
    Initialize();
}

void kx_InputData::SaveMappedInstance() {
    if (!mappedInstance) Initialize();
    nlohmann::json list = nlohmann::json::array();
    for (const ButtonData& d : mappedInstance->mapped.ButtonMap) {
        list.push_back({{"KeyName", d.KeyName},
                        {"Description", d.Description},
                        {"PrimaryKey", StoredKey(d.PrimaryKey)},
                        {"AlternativeKey", StoredKey(d.AlternativeKey)},
                        {"PrimaryAxis", d.PrimaryAxis},
                        {"AlternativeAxis", d.AlternativeAxis},
                        {"PrimaryIsAxis", d.PrimaryIsAxis},
                        {"AlternativeIsAxis", d.AlternativeIsAxis},
                        {"AxisValue", d.AxisValue},
                        {"downState", d.downState}});
    }
    nlohmann::json root = {{"ButtonMap", std::move(list)}};
    fps::Preferences::Current().SetString(MappedBindingKey(), root.dump());
}

void kx_InputData::RevertMappedInstance() {
    Initialize();
}

ButtonData* kx_InputData::FindBindingQuietly(std::string_view name) {
    if (!mappedInstance) Initialize();
    // Only hits are cached, so a name without an entry is searched for again on each call. If two
    // entries share a name, the first in the list is the one found.
    if (auto it = cachedKeys.find(name); it != cachedKeys.end()) return it->second;
    for (ButtonData& d : mappedInstance->mapped.ButtonMap)
        if (d.KeyName == name) {
            // The stored address is that of a vector element. Code that adds or removes entries in
            // ButtonMap must clear cachedKeys too, or these pointers dangle.
            cachedKeys.emplace(std::string(name), &d);
            return &d;
        }
    return nullptr;
}

ButtonData* kx_InputData::FindBinding(std::string_view name) {
    if (ButtonData* d = FindBindingQuietly(name)) return d;
    fps::Log::Info("Key <color=yellow>" + std::string(name) +
                   "</color> has not been mapped in the InputManager.");
    return nullptr;
}

bool kx_InputData::GetButton(std::string_view name) {
    fps::Input* input = CurrentInput();
    // The lookup comes before the test for an input, so an unmapped name is logged even when there
    // is no input to poll.
    ButtonData* d = FindBinding(name);
    return d && input && d->isButton(*input);
}

bool kx_InputData::GetButtonDown(std::string_view name) {
    fps::Input* input = CurrentInput();
    ButtonData* d = FindBinding(name);
    return d && input && d->isButtonDown(*input);
}

bool kx_InputData::GetButtonUp(std::string_view name) {
    fps::Input* input = CurrentInput();
    ButtonData* d = FindBinding(name);
    return d && input && d->isButtonUp(*input);
}

std::string kx_InputData::GetButtonName(std::string_view name) {
    ButtonData* d = FindBinding(name);
    if (!d) return "None";
    if (d->PrimaryIsAxis) return d->PrimaryAxis.empty() ? "None" : d->PrimaryAxis;
    return std::string(fps::KeyCodeName(d->PrimaryKey));
}
