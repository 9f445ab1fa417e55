#pragma once

#include <string_view>

#include "engine/input/KeyCode.h"
#include "fpskit/input/kx_InputData.h"

// The actions kit components ask for, never raw keys. Each answers from the
// binding of its name (kx_Input); while the input is blocked (a menu or a
// focus panel has the focus) every action but Pause answers false and the
// look axes read 0. Fire also answers false for a mouse press that a UI
// element took (a click on a button is never a shot).
class kx_GameInput {
public:
    static bool Fire(GameInputType type);
    static bool Run(GameInputType type);
    static bool Aim(GameInputType type);
    static bool Crouch(GameInputType type);
    static bool Stealth(GameInputType type);
    static bool Jump(GameInputType type);
    static bool Interact(GameInputType type);
    static bool Reload(GameInputType type);
    // "Weapon{slot}".
    static bool WeaponSlot(int slot);
    static bool QuickMelee(GameInputType type);
    static bool QuickNade(GameInputType type);
    static bool Pause(GameInputType type);
    static bool Scoreboard(GameInputType type);
    static bool SwitchFireMode(GameInputType type);
    static bool GeneralChat(GameInputType type);
    static bool ThrowKit(GameInputType type);
    static bool TeamChat(GameInputType type);
    static bool Talk(GameInputType type);
    static bool ChangeView(GameInputType type);

    static float Vertical();
    static float Horizontal();
    static float MouseX();
    static float MouseY();

    // A raw key, or a key by name.
    static bool GetButton(fps::KeyCode key, GameInputType type, bool overrideBlockers = false);
    static bool GetButton(std::string_view keyName, GameInputType type,
                          bool overrideBlockers = false);
    // A binding by name in the asked state.
    static bool Binding(std::string_view name, GameInputType type);

    // The kit's mobile test: true when the on-screen touch controls drive the player.
    static bool isMobile();
    static void SetMobile(bool mobile);
    // A menu took the input, or a focus panel is shown; the player's actions answer false.
    static bool IsBlocked();
    static void SetBlocked(bool blocked) { s_blocked = blocked; }
    // Whether the player has the kit's input focus (not blocked).
    static bool PlayerHasFocus() { return !IsBlocked(); }
    // The mouse, acting as a pointer, is pressed on a UI element that took it.
    static bool PointerOnUi();

private:
    static inline bool s_blocked = false;
};
