#pragma once

#include "engine/core/Component.h"

// On a panel that takes the input focus while it is shown (the pause menu,
// the settings, the result screens, an ad): while any is shown the player's
// actions and look answer nothing (kx_GameInput::IsBlocked).
class kx_FocusPanel : public fps::Component {
    FPS_TYPE(kx_FocusPanel, fps::Component)

public:
    // How many focus panels are shown now, in every world.
    static int Shown() { return s_shown; }

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static inline int s_shown = 0;
};
