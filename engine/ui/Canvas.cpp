/*
 * Resets a screen-space canvas to the world origin, both on creation and when its mode is set; a
 * switch to world space leaves the transform alone.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/Transform.h"

namespace fps {

void Canvas::Reflect(TypeBuilder<Canvas>& b) {
    b.Field("renderMode", &Canvas::renderMode_).Field("sortingOrder", &Canvas::sortingOrder_);
}

void Canvas::OnCreate() {
    if (IsScreenSpace()) PlaceAtOrigin();
}

void Canvas::SetRenderMode(CanvasRenderMode mode) {
    renderMode_ = mode;
    if (IsScreenSpace()) PlaceAtOrigin();
}

void Canvas::PlaceAtOrigin() {
    Transform& t = GetTransform();
    t.SetPositionAndRotation(Vector3::Zero(), Quaternion::Identity());
    if (t.Parent()) {
        // Undo a parent's scale so that pixels stay pixels.
        Vector3 s = t.Parent()->LossyScale();
        // A parent scale of 2 gives 0.5. A zero axis cannot be undone and gets 1, avoiding a
        // division by zero.
        t.SetLocalScale({s.x != 0 ? 1 / s.x : 1, s.y != 0 ? 1 / s.y : 1, s.z != 0 ? 1 / s.z : 1});
    } else {
        t.SetLocalScale(Vector3::One());
    }
}

}  // namespace fps
