#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/ui/PointerEvents.h"

namespace fps {

// Raises content-configured calls when its element is pressed, dragged and
// released (the on-screen buttons' press and release bindings).
class PointerEventTrigger : public Component, public PointerHandler {
    FPS_TYPE(PointerEventTrigger, Component)

public:
    EventList onPointerDown;
    EventList onDrag;
    EventList onPointerUp;

    void OnPointerDown(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

protected:
    void OnCreate() override;
};

}  // namespace fps
