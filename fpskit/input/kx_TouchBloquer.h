#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/PointerEvents.h"

// On every control that must not steer the look: a finger pressed on it is
// kept out of the look until it lifts.
class kx_TouchBloquer : public fps::Component, public fps::PointerHandler {
    FPS_TYPE(kx_TouchBloquer, fps::Component)

public:
    void OnPointerDown(const fps::PointerEventData& data) override;
    void OnPointerUp(const fps::PointerEventData& data) override;

protected:
    void OnCreate() override;
    // Hidden mid-press no release comes: give back the fingers this control holds.
    void OnDisabled() override;

private:
    std::vector<int> held_;
};
