#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Object.h"
#include "engine/input/KeyCode.h"
#include "engine/input/KeyCodeField.h"

namespace fps {
class Input;
class SceneObject;
}  // namespace fps

enum class InputType : std::int16_t { Keyboard = 0, Xbox = 1, Playstation = 2, Other = 3 };

// How an action is asked for.
enum class GameInputType { Down = 0, Up = 1, Hold = 2 };

// One binding: a name and the two keys (or axes) that trigger it.
struct ButtonData {
    FPS_RECORD(ButtonData)
    std::string KeyName;
    std::string Description;
    fps::KeyCode PrimaryKey = fps::KeyCode::None;
    fps::KeyCode AlternativeKey = fps::KeyCode::None;
    std::string PrimaryAxis;
    std::string AlternativeAxis;
    bool PrimaryIsAxis = false;
    bool AlternativeIsAxis = false;
    // The axis value that counts as pressed (compared exactly).
    float AxisValue = 1;
    // The primary axis has already reported its press (0 or 1).
    int downState = 0;

    bool isButton(fps::Input& input) const;
    bool isButtonDown(fps::Input& input);
    bool isButtonUp(fps::Input& input);
};

// A mapping's bindings; also the JSON form of a stored key map.
struct Mapped {
    FPS_RECORD(Mapped)
    std::vector<ButtonData> ButtonMap;
};

// One selectable mapping (keyboard and mouse, a gamepad).
class ButtonMapped : public fps::Asset {
    FPS_TYPE(ButtonMapped, fps::Asset)

public:
    InputType inputType = InputType::Keyboard;
    ::Mapped mapped;
};

// The rebindable key map, the built-in resource "InputManager". Bindings are
// answered from a working copy of the default mapping, replaced by the
// player's stored key map when there is one.
class kx_InputData : public fps::Asset {
    FPS_TYPE(kx_InputData, fps::Asset)

public:
    static constexpr const char* kResourcePath = "InputManager";
    static constexpr const char* KEYS = "vanta.input.bindings";

    ~kx_InputData() override;

    fps::Ref<ButtonMapped> Mapped;
    bool useGamePadNavigation = false;
    bool runWithButton = false;
    fps::Ref<fps::SceneObject> GamePadInputModule;
    fps::Ref<fps::SceneObject> GamePadPointerTemplate;
    std::vector<fps::Ref<ButtonMapped>> mappedOptions;

    // The working copy; made by Initialize.
    std::unique_ptr<ButtonMapped> mappedInstance;
    // Binding name to its entry in mappedInstance.
    std::map<std::string, ButtonData*, std::less<>> cachedKeys;

    // The resource, loaded on first use; none when it is missing or broken
    // (the resource store logs that once).
    static kx_InputData* Instance();

    void Initialize();
    // Out-of-range ids are logged and change nothing.
    void ChangeMapped(int mappedID);
    void SaveMappedInstance();
    // Drops unsaved changes of the working copy: back to the stored key map, or the default.
    void RevertMappedInstance();
    bool GetButton(std::string_view name);
    bool GetButtonDown(std::string_view name);
    bool GetButtonUp(std::string_view name);
    // The primary key's name of a binding; "None" when unbound or unmapped.
    std::string GetButtonName(std::string_view name);
    std::string MappedBindingKey() const;
    InputType CurrentInputType() const;

    // The binding, or null (logged) when no entry has that name.
    ButtonData* FindBinding(std::string_view name);
    // The same without the log line, for optional bindings.
    ButtonData* FindBindingQuietly(std::string_view name);

private:
    static fps::Input* CurrentInput();
};
