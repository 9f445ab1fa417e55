/*
 * Turns binding names into button states and movement axes. The button queries go to the shared
 * kx_InputData, while the two axes choose between the engine's analogue axes and a pair of
 * direction bindings, depending on isGamePad. No state is kept here, so a changed mapping shows in
 * the next call.
 */
#include "fpskit/input/kx_Input.h"

#include "engine/input/Input.h"
#include "fpskit/input/kx_InputData.h"

bool kx_Input::isButton(std::string_view name) {
    kx_InputData* data = kx_InputData::Instance();
    return data && data->GetButton(name);
}

bool kx_Input::isButtonDown(std::string_view name) {
    kx_InputData* data = kx_InputData::Instance();
    return data && data->GetButtonDown(name);
}

bool kx_Input::isButtonUp(std::string_view name) {
    kx_InputData* data = kx_InputData::Instance();
    return data && data->GetButtonUp(name);
}

// Follows the working copy once it exists and the default mapping before that. InputType::Other
// does not count as a gamepad, so its axes come from bindings.
bool kx_Input::isGamePad() {
    kx_InputData* data = kx_InputData::Instance();
    if (!data) return false;
    const InputType t = data->CurrentInputType();
    return t == InputType::Xbox || t == InputType::Playstation;
}

// Asks the engine for joystick button 7 directly, so rebinding has no effect on it.
bool kx_Input::isStartPad() {
    fps::Input* input = fps::Input::Current();
    return input && input->GetKeyDown(fps::JoystickButton(7));
}

float kx_Input::AxisFromBindings(std::string_view positive, std::string_view negative) {
    const bool p = isButton(positive);
    const bool n = isButton(negative);
    if (p && n) return 0.5f;
    if (p) return 1;
    if (n) return -1;
    return 0;
}

// With a key map, holding only "Backward" leaves the positive side false and gives -1.
float kx_Input::VerticalAxis() {
    if (!kx_InputData::Instance()) return 0;
    if (isGamePad()) {
        fps::Input* input = fps::Input::Current();
        return input ? input->GetAxis("Vertical") : 0;
    }
    return AxisFromBindings("Forward", "Backward");
}

float kx_Input::HorizontalAxis() {
    if (!kx_InputData::Instance()) return 0;
    if (isGamePad()) {
        fps::Input* input = fps::Input::Current();
        return input ? input->GetAxis("Horizontal") : 0;
    }
    return AxisFromBindings("Right", "Left");
}

void kx_Input::Initialize() {
    if (kx_InputData* data = kx_InputData::Instance()) data->Initialize();
}

std::string kx_Input::GetButtonName(std::string_view name) {
    kx_InputData* data = kx_InputData::Instance();
    return data ? data->GetButtonName(name) : "None";
}
