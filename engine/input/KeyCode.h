#pragma once

#include <string_view>

namespace fps {

// Keys of the keyboard, the mouse buttons and the gamepad buttons, as one
// code space so that a binding can name any of them. Printable keys use
// their lower-case character; the rest sit above 255.
enum class KeyCode : int {
    None = 0,
    Backspace = 8,
    Tab = 9,
    Return = 13,
    Escape = 27,
    Space = 32,
    Alpha0 = '0',
    Alpha9 = '9',
    A = 'a',
    B = 'b',
    C = 'c',
    D = 'd',
    E = 'e',
    G = 'g',
    P = 'p',
    R = 'r',
    S = 's',
    V = 'v',
    W = 'w',
    Z = 'z',
    Delete = 127,
    UpArrow = 256,
    DownArrow,
    LeftArrow,
    RightArrow,
    LeftShift,
    RightShift,
    LeftControl,
    RightControl,
    LeftAlt,
    RightAlt,
    F1,
    F12 = F1 + 11,
    Mouse0 = 300,
    Mouse6 = Mouse0 + 6,
    JoystickButton0 = 320,
    JoystickButton19 = JoystickButton0 + 19,
    Count = 352,
};

constexpr int kKeyCodeCount = static_cast<int>(KeyCode::Count);

constexpr bool IsValidKey(KeyCode key) {
    return static_cast<int>(key) > 0 && static_cast<int>(key) < kKeyCodeCount;
}

constexpr KeyCode JoystickButton(int index) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::JoystickButton0) + index);
}
constexpr KeyCode MouseButton(int index) {
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Mouse0) + index);
}

// The code of a key name ("w", "left shift", "escape", "mouse 0",
// "joystick button 7"), ignoring case; None for a name no key has.
KeyCode KeyCodeFromName(std::string_view name);
// The name of a key as KeyCodeFromName reads it; "None" for codes without one.
std::string_view KeyCodeName(KeyCode key);

}  // namespace fps
