#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {
class Image;
class Text;
}  // namespace fps
struct ButtonData;

// One action of the key-binding panel: its translated name (set in content),
// the key that triggers it and, when there is one, its second key. Pressing
// the row's key button asks the panel above it for the next key pressed.
class kx_KeyBindingRow : public fps::Component {
    FPS_TYPE(kx_KeyBindingRow, fps::Component)

public:
    // The binding name in the key map ("Forward", "Fire").
    std::string KeyName;
    fps::Ref<fps::Text> nameText;
    fps::Ref<fps::Text> keyText;
    fps::Ref<fps::Text> alternativeText;
    fps::Ref<fps::Image> background;

    // Bound to the key button: the panel waits for a key for this action.
    void StartRebind();

    // How the row looks for a binding (null: the key map lacks it), marked when
    // one of its keys also triggers another action, waiting for a key when pending.
    struct Look {
        fps::Color text;
        fps::Color row;
    };
    void Show(const ButtonData* binding, bool pending, const Look& look);
};
