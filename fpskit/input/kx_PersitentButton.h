#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/ui/PointerEvents.h"

// A button the player can drag around while holding it; it returns to its
// place on release.
class kx_PersitentButton : public fps::Component, public fps::PointerHandler {
    FPS_TYPE(kx_PersitentButton, fps::Component)

public:
    bool Clamped = true;
    // Canvas units.
    float ClampArea = 100;
    fps::Vector3 defaultPosition{};
    fps::Vector3 defaultRawPosition{};
    fps::Vector2 sizeDelta{};
    int touchID = -1;
    bool init = false;

    void OnPointerDown(const fps::PointerEventData& data) override;
    void OnDrag(const fps::PointerEventData& data) override;
    void OnPointerUp(const fps::PointerEventData& data) override;

protected:
    void OnCreate() override;
    void OnStart() override;
};
