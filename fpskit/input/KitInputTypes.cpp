/*
 * Registers the input kit's reflected types with the engine in one call, from the binding data to
 * the touch controls, the focus panel and the key binding panels.
 */
#include "fpskit/input/KitInputTypes.h"

#include "engine/core/Reflection.h"
#include "fpskit/input/kx_FocusPanel.h"
#include "fpskit/input/kx_InputData.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/input/kx_KeyBindingPanel.h"
#include "fpskit/input/kx_KeyBindingRow.h"
#include "fpskit/input/kx_MobileButtonLayers.h"
#include "fpskit/input/kx_PersitentButton.h"
#include "fpskit/input/kx_TouchBloquer.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/input/kx_TouchPad.h"

// Each type is named explicitly, so a new input type needs its own line here and its header
// included above.
void RegisterKitInputTypes() {
    fps::Register<ButtonData>();
    fps::Register<Mapped>();
    fps::Register<ButtonMapped>();
    fps::Register<kx_InputData>();
    fps::Register<kx_TouchHelper>();
    fps::Register<kx_TouchPad>();
    fps::Register<kx_Joystick>();
    fps::Register<kx_TouchBloquer>();
    fps::Register<kx_MobileButtonLayers>();
    fps::Register<kx_PersitentButton>();
    fps::Register<kx_FocusPanel>();
    fps::Register<kx_KeyBindingRow>();
    fps::Register<kx_KeyBindingPanel>();
}
