/*
 * Copies the look finger's movement into Horizontal and Vertical on each tick that has such a
 * finger, for GetInput to scale on request.
 */
#include "fpskit/input/kx_TouchPad.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneInstance.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "fpskit/input/kx_TouchHelper.h"

void kx_TouchPad::Reflect(fps::TypeBuilder<kx_TouchPad>&) {}

kx_TouchPad* kx_TouchPad::Instance() {
    return fps::SceneInstance<kx_TouchPad>::Get();
}

// A drag of 12 at sensitivity 0.5 and a frame of 0.02 s gives 0.12.
fps::Vector2 kx_TouchPad::GetInput(float sensitivity) const {
    const float dt = fps::Time::Delta();
    return {Horizontal * sensitivity * dt, Vertical * sensitivity * dt};
}

void kx_TouchPad::OnFrameTick() {
    kx_TouchHelper* helper = kx_TouchHelper::Instance();
    m_TouchID = helper ? helper->GetUsableTouch() : -1;
    if (m_TouchID == -1) return;
    fps::Input* input = fps::Input::Current();
    const fps::Touch* t = input ? input->FindTouch(m_TouchID) : nullptr;
    // A finger that rests gives zero, so its last movement is not applied again.
    if (t && t->phase == fps::TouchPhase::Moved) {
        Horizontal = t->deltaPosition.x;
        Vertical = t->deltaPosition.y;
    } else {
        Horizontal = 0;
        Vertical = 0;
    }
}
