/*
 * Keeps anchored elements in place relative to their parent's area. A change of size or pivot goes
 * through LayOutChildren to the direct children, whose FollowArea moves them and, when their
 * anchors are apart, resizes them, which repeats the step one level down. Sizes stay at zero or
 * above, and what a shrinking parent takes beyond that is kept in shortfall_.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace fps {
namespace {

bool InUnitSquare(Vector2 p) {
    return p.x >= 0 && p.x <= 1 && p.y >= 0 && p.y <= 1;
}

// One axis of an anchored element after its parent changed: how far its
// lower edge and its upper edge move, from where the anchor points were to
// where they are, in the parent's local units.
struct EdgeMoves {
    float lower, upper;
};
// An anchor point lies at (anchor - pivot) * size from the parent's pivot. With anchors 0 and 1,
// pivot 0.5 and a size going from 100 to 200, the lower edge moves by -50 and the upper by 50.
EdgeMoves MovesOnAxis(float anchorMin, float anchorMax, float oldSize, float oldPivot, float size,
                      float pivot) {
    return {(anchorMin - pivot) * size - (anchorMin - oldPivot) * oldSize,
            (anchorMax - pivot) * size - (anchorMax - oldPivot) * oldSize};
}

}  // namespace

void RectTransform::Reflect(TypeBuilder<RectTransform>& b) {
    b.Field("size", &RectTransform::size_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Validate([](RectTransform& r, LoadContext& ctx) {
            if (r.size_.x < 0 || r.size_.y < 0)
                return ctx.FailAt("size", "a width or height cannot be negative");
            if (!InUnitSquare(r.anchorMin_))
                return ctx.FailAt("anchorMin", "an anchor lies from (0, 0) to (1, 1)");
            if (!InUnitSquare(r.anchorMax_))
                return ctx.FailAt("anchorMax", "an anchor lies from (0, 0) to (1, 1)");
            if (r.anchorMax_.x < r.anchorMin_.x || r.anchorMax_.y < r.anchorMin_.y)
                return ctx.FailAt("anchorMax", "anchorMax cannot lie left of or below anchorMin");
            return true;
        });
}

// An explicit size starts afresh: a shortfall left from earlier shrinking must not be taken off
// later growth.
void RectTransform::SetSize(Vector2 size) {
    shortfall_ = {};
    ChangeSize(size);
}

void RectTransform::ChangeSize(Vector2 size) {
    const Vector2 old = size_;
    // The comparison also turns NaN into 0.
    size_ = {size.x > 0 ? size.x : 0, size.y > 0 ? size.y : 0};
    if (size_ != old) LayOutChildren(old, pivot_);
}

// The transform stays where it is, so the rectangle shifts around it. Children are placed relative
// to the pivot and have to be moved to stay at their anchors.
void RectTransform::SetPivot(Vector2 pivot) {
    const Vector2 old = pivot_;
    pivot_ = pivot;
    if (pivot_ != old) LayOutChildren(size_, old);
}

void RectTransform::SetAnchors(Vector2 min, Vector2 max) {
    anchorMin_ = {mathf::Clamp01(min.x), mathf::Clamp01(min.y)};
    // Raising the maximum to at least the minimum keeps the anchors in order: 0.8 and 0.2 become
    // 0.8 and 0.8.
    anchorMax_ = {std::max(anchorMin_.x, mathf::Clamp01(max.x)),
                  std::max(anchorMin_.y, mathf::Clamp01(max.y))};
}

// Both anchors at the centre count as not anchored, so LayOutChildren leaves such a child at its
// local position.
bool RectTransform::Anchored() const {
    constexpr Vector2 centre{0.5f, 0.5f};
    return anchorMin_ != centre || anchorMax_ != centre;
}

void RectTransform::LayOutChildren(Vector2 oldSize, Vector2 oldPivot) {
    for (Transform* child : GetTransform().Children()) {
        RectTransform* r = child->Owner().GetComponent<RectTransform>();
        if (r && r->Anchored()) r->FollowArea(oldSize, oldPivot, size_, pivot_);
    }
}

void RectTransform::FollowArea(Vector2 oldSize, Vector2 oldPivot, Vector2 size, Vector2 pivot) {
    const EdgeMoves x =
        MovesOnAxis(anchorMin_.x, anchorMax_.x, oldSize.x, oldPivot.x, size.x, pivot.x);
    const EdgeMoves y =
        MovesOnAxis(anchorMin_.y, anchorMax_.y, oldSize.y, oldPivot.y, size.y, pivot.y);
    // The pivot lies between the edges at its own fraction, so it moves by
    // the same mix of the two edges' moves.
    Vector3 p = GetTransform().LocalPosition();
    p.x += x.lower + (x.upper - x.lower) * pivot_.x;
    p.y += y.lower + (y.upper - y.lower) * pivot_.y;
    GetTransform().SetLocalPosition(p);
    const Vector2 grow{x.upper - x.lower, y.upper - y.lower};
    // Anchors that coincide on both axes move both edges equally, so the element only shifts and
    // its children need no layout.
    if (grow.x == 0 && grow.y == 0) return;
    // Adding the shortfall back makes shrinking reversible. A width of 100 with a change of -150
    // wants -50, so the size becomes 0 and the shortfall -50; a later change of 150 gives 0 - 50 +
    // 150 = 100 again.
    const Vector2 wanted = size_ + shortfall_ + grow;
    shortfall_ = {std::min(wanted.x, 0.0f), std::min(wanted.y, 0.0f)};
    ChangeSize(wanted);
}

Vector3 RectTransform::Position() const {
    return GetTransform().Position();
}
void RectTransform::SetPosition(Vector3 position) {
    GetTransform().SetPosition(position);
}
Vector3 RectTransform::LocalPosition() const {
    return GetTransform().LocalPosition();
}
void RectTransform::SetLocalPosition(Vector3 position) {
    GetTransform().SetLocalPosition(position);
}

float RectTransform::RotationAngle() const {
    Quaternion q = GetTransform().Rotation();
    // The turn of the element's right axis within the screen plane.
    Vector3 right = q * Vector3::Right();
    // A right axis pointing straight along z has no direction in the screen plane.
    if (right.x == 0 && right.y == 0) return 0;
    float a = std::atan2(right.y, right.x) * kRad2Deg;
    // Keeps the result above -180 and up to 180, so a half turn reads as 180 whichever sign atan2
    // gives it.
    return a <= -180.0f ? a + 360.0f : a;
}

void RectTransform::SetRotationAngle(float degrees) {
    GetTransform().SetRotation(Quaternion::AngleAxis(degrees, Vector3::Forward()));
}

// The pivot is the origin: a 200x50 element with pivot (0.5, 0) starts at (-100, 0).
UiRect RectTransform::LocalRect() const {
    return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

// Only the position is added; rotation and scale do not enter, so width and height stay in the
// element's own units.
UiRect RectTransform::WorldRect() const {
    Vector3 p = Position();
    UiRect r = LocalRect();
    return {p.x + r.x, p.y + r.y, r.width, r.height};
}

}  // namespace fps
