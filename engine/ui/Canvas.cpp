/*
 * Keeps a screen-space canvas at the world origin and carries its top-level elements along when
 * the screen size changes. The size of the last fit is remembered, so each fit moves elements only
 * by the difference.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/RectTransform.h"

namespace fps {
namespace {

// Stops at the first rect transform on each branch, since that element passes a size change on to
// its own anchored children. Both pivots are zero because the screen's lower-left corner is the
// canvas's origin.
void FitBelow(Transform& t, Vector2 from, Vector2 to) {
    for (Transform* child : t.Children()) {
        SceneObject& o = child->Owner();
        if (o.GetComponent<Canvas>()) continue;
        if (RectTransform* r = o.GetComponent<RectTransform>())
            r->FollowArea(from, {0, 0}, to, {0, 0});
        else
            FitBelow(*child, from, to);
    }
}

}  // namespace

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

void Canvas::FitToScreen(Vector2 screen, Vector2 reference) {
    if (!IsScreenSpace()) return;
    const Vector2 from = fitted_ ? fittedSize_ : reference;
    fitted_ = true;
    fittedSize_ = screen;
    // The screen is the area the top-level elements are anchored in, its
    // lower-left corner at the canvas's origin.
    if (from != screen) FitBelow(GetTransform(), from, screen);
}

void Canvas::PlaceAtOrigin() {
    Transform& t = GetTransform();
    t.SetPositionAndRotation(Vector3::Zero(), Quaternion::Identity());
    if (t.Parent()) {
        // Undo a parent's scale so that pixels stay pixels.
        Vector3 s = t.Parent()->LossyScale();
        // A parent scale of 2 gives 0.5 here; an axis scaled to zero has no inverse and takes 1.
        t.SetLocalScale({s.x != 0 ? 1 / s.x : 1, s.y != 0 ? 1 / s.y : 1, s.z != 0 ? 1 / s.z : 1});
    } else {
        t.SetLocalScale(Vector3::One());
    }
}

}  // namespace fps
