/*
 * Passes the press, drag and release calls that PointerEvents delivers to this component on to its
 * three content-bound event lists, leaving out the pointer data.
 */
#include "engine/ui/PointerEventTrigger.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace fps {

void PointerEventTrigger::Reflect(TypeBuilder<PointerEventTrigger>& b) {
    b.Field("onPointerDown", &PointerEventTrigger::onPointerDown);
    b.Field("onDrag", &PointerEventTrigger::onDrag);
    b.Field("onPointerUp", &PointerEventTrigger::onPointerUp);
}

void PointerEventTrigger::OnCreate() {
    // The three lists are raised just from pointer calls, so the component asks its world for the
    // system that makes them.
    GetWorld().System<PointerEvents>();
}

void PointerEventTrigger::OnPointerDown(const PointerEventData&) {
    onPointerDown.Raise();
}
void PointerEventTrigger::OnDrag(const PointerEventData&) {
    onDrag.Raise();
}
void PointerEventTrigger::OnPointerUp(const PointerEventData&) {
    onPointerUp.Raise();
}

}  // namespace fps
