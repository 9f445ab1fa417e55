#pragma once

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "fpskit/core/kx_Behaviour.h"

// Turns the look finger's drags into a look delta (screen pixels per frame).
class kx_TouchPad : public kx_Behaviour {
    FPS_TYPE(kx_TouchPad, kx_Behaviour)

public:
    float Horizontal = 0;
    float Vertical = 0;
    int m_TouchID = -1;

    static kx_TouchPad* Instance();

    // (Horizontal, Vertical) × sensitivity × frame time.
    fps::Vector2 GetInput(float sensitivity) const;

    void OnFrameTick() override;
};
