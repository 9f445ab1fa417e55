/*
 * Answers the kit's action and axis queries from the current input. Most actions go through
 * Binding, which tests IsBlocked before asking kx_Input. Fire adds a pointer test, Run may read
 * the vertical axis instead, and Pause skips the block so that it still answers while a menu holds
 * the input. Raw keys go through GetButton, whose overrideBlockers flag skips the same test.
 */
#include "fpskit/input/kx_GameInput.h"

#include <string>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/Application.h"
#include "engine/ui/PointerEvents.h"
#include "fpskit/input/kx_FocusPanel.h"
#include "fpskit/input/kx_Input.h"

bool kx_GameInput::IsBlocked() {
    // The two sources are independent: clearing the flag does not unblock while a panel is shown,
    // and hiding the last panel does not clear the flag.
    return s_blocked || kx_FocusPanel::Shown() > 0;
}

bool kx_GameInput::PointerOnUi() {
    const fps::Input* input = fps::Input::Current();
    const fps::World* world = fps::World::CurrentOrNull();
    // The test applies only while the mouse acts as a touch. Without an input, a world or a
    // pointer system the answer is also false, which leaves Fire to its binding alone.
    if (!input || !world || !input->MouseAsTouch()) return false;
    const fps::PointerEvents* ui = world->FindSystem<fps::PointerEvents>();
    return ui && ui->PressedElement(fps::Input::kMouseFinger) != nullptr;
}

bool kx_GameInput::isMobile() {
    return fps::Application::IsMobile();
}

void kx_GameInput::SetMobile(bool mobile) {
    fps::Application::SetMobile(mobile);
}

bool kx_GameInput::Binding(std::string_view name, GameInputType type) {
    if (IsBlocked()) return false;
    switch (type) {
        case GameInputType::Down:
            return kx_Input::isButtonDown(name);
        case GameInputType::Up:
            return kx_Input::isButtonUp(name);
        case GameInputType::Hold:
            return kx_Input::isButton(name);
    }
    return false;
}

bool kx_GameInput::Fire(GameInputType type) {
    // The pointer test covers Down, Up and Hold alike, so a press held on a UI element does not
    // fire either.
    return !PointerOnUi() && Binding("Fire", type);
}

bool kx_GameInput::Run(GameInputType type) {
    kx_InputData* data = kx_InputData::Instance();
    // Without runWithButton the type is ignored: Down, Up and Hold all tell whether the axis has
    // reached 1, so a stick at 0.8 does not run.
    if (data && data->runWithButton) return Binding("Run", type);
    // This path does not pass through Binding, so it has to test the block itself.
    if (IsBlocked() || !data) return false;
    fps::Input* input = fps::Input::Current();
    return input && input->GetAxis("Vertical") >= 1;
}

bool kx_GameInput::Aim(GameInputType type) {
    return Binding("Aim", type);
}
bool kx_GameInput::Crouch(GameInputType type) {
    return Binding("Crouch", type);
}
bool kx_GameInput::Stealth(GameInputType type) {
    return Binding("Stealth", type);
}
bool kx_GameInput::Jump(GameInputType type) {
    return Binding("Jump", type);
}
bool kx_GameInput::Interact(GameInputType type) {
    return Binding("Interact", type);
}
bool kx_GameInput::Reload(GameInputType type) {
    return Binding("Reload", type);
}

bool kx_GameInput::WeaponSlot(int slot) {
    // Slot names are built once; the query runs every frame.
    static const std::string names[] = {"Weapon0", "Weapon1", "Weapon2", "Weapon3", "Weapon4",
                                        "Weapon5", "Weapon6", "Weapon7", "Weapon8", "Weapon9"};
    if (slot >= 0 && slot < 10) return Binding(names[slot], GameInputType::Down);
    // Other slots build their name on each call; the temporary string lives until Binding returns,
    // so the view passed to it stays valid.
    return Binding("Weapon" + std::to_string(slot), GameInputType::Down);
}

bool kx_GameInput::QuickMelee(GameInputType type) {
    return Binding("FastKnife", type);
}
bool kx_GameInput::QuickNade(GameInputType type) {
    return Binding("QuickNade", type);
}

bool kx_GameInput::Pause(GameInputType type) {
    // On a gamepad the asked type is ignored and just the press counts; Escape and the "Pause"
    // binding are not consulted.
    if (kx_Input::isGamePad()) return GetButton(fps::JoystickButton(7), GameInputType::Down, true);
    if (GetButton(fps::KeyCode::Escape, type, true)) return true;
    // A "Pause" binding (P on the keyboard map) answers too, unblocked like Escape.
    kx_InputData* data = kx_InputData::Instance();
    fps::Input* input = fps::Input::Current();
    // The binding is queried directly because Binding would answer false while the input is
    // blocked.
    ButtonData* d = data && input ? data->FindBindingQuietly("Pause") : nullptr;
    if (!d) return false;
    switch (type) {
        case GameInputType::Down:
            return d->isButtonDown(*input);
        case GameInputType::Up:
            return d->isButtonUp(*input);
        case GameInputType::Hold:
            return d->isButton(*input);
    }
    return false;
}

bool kx_GameInput::Scoreboard(GameInputType type) {
    return Binding("Scoreboard", type);
}
bool kx_GameInput::SwitchFireMode(GameInputType type) {
    return Binding("FireType", type);
}
bool kx_GameInput::GeneralChat(GameInputType type) {
    return Binding("GeneralChat", type);
}
bool kx_GameInput::ThrowKit(GameInputType type) {
    return Binding("ThrowItem", type);
}
bool kx_GameInput::TeamChat(GameInputType type) {
    return Binding("TeamChat", type);
}
bool kx_GameInput::Talk(GameInputType type) {
    return Binding("VoiceTalk", type);
}
bool kx_GameInput::ChangeView(GameInputType type) {
    return Binding("SwitchView", type);
}

float kx_GameInput::Vertical() {
    return IsBlocked() ? 0 : kx_Input::VerticalAxis();
}
float kx_GameInput::Horizontal() {
    return IsBlocked() ? 0 : kx_Input::HorizontalAxis();
}
float kx_GameInput::MouseX() {
    fps::Input* input = fps::Input::Current();
    // The condition groups as (blocked or no input), so the axis is read only through a non-null
    // pointer.
    return IsBlocked() || !input ? 0 : input->GetAxis("Mouse X");
}
float kx_GameInput::MouseY() {
    fps::Input* input = fps::Input::Current();
    return IsBlocked() || !input ? 0 : input->GetAxis("Mouse Y");
}

bool kx_GameInput::GetButton(fps::KeyCode key, GameInputType type, bool overrideBlockers) {
    // Callers that pass overrideBlockers, as Pause does, get the key's state even while a menu or
    // focus panel is up.
    if (!overrideBlockers && IsBlocked()) return false;
    fps::Input* input = fps::Input::Current();
    if (!input) return false;
    switch (type) {
        case GameInputType::Down:
            return input->GetKeyDown(key);
        case GameInputType::Up:
            return input->GetKeyUp(key);
        case GameInputType::Hold:
            return input->GetKey(key);
    }
    return false;
}

bool kx_GameInput::GetButton(std::string_view keyName, GameInputType type, bool overrideBlockers) {
    fps::Input* input = fps::Input::Current();
    if (!input) return false;
    const fps::KeyCode key = fps::KeyCodeFromName(keyName);
    if (key == fps::KeyCode::None) return input->GetKey(keyName);  // logs the unknown name
    // The block test is left to the key overload, which receives the flag unchanged.
    return GetButton(key, type, overrideBlockers);
}
