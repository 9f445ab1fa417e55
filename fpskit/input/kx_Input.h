#pragma once

#include <string>
#include <string_view>

// Answers bindings by name through the key map (kx_InputData) and derives
// the movement axes. Without the "InputManager" resource every binding
// answers false and both axes 0.
class kx_Input {
public:
    static bool isButton(std::string_view name);
    static bool isButtonDown(std::string_view name);
    static bool isButtonUp(std::string_view name);
    // Gamepad mappings read the engine axes; key maps give 1 or -1 for one
    // direction held and 0.5 for both.
    static float VerticalAxis();
    static float HorizontalAxis();
    // The default mapping is a gamepad's.
    static bool isGamePad();
    // The gamepad's start button was pressed this frame.
    static bool isStartPad();
    static void Initialize();
    static std::string GetButtonName(std::string_view name);

private:
    static float AxisFromBindings(std::string_view positive, std::string_view negative);
};
