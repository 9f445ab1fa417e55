#include "engine/ui/RectTransform.h"

#include "engine/core/Transform.h"

namespace fps {

void RectTransform::Reflect(TypeBuilder<RectTransform>& b) {
    b.Field("size", &RectTransform::size_)
        .Field("pivot", &RectTransform::pivot_)
        .Validate([](RectTransform& r, LoadContext& ctx) {
            if (r.size_.x < 0 || r.size_.y < 0)
                return ctx.FailAt("size", "a width or height cannot be negative");
            return true;
        });
}

void RectTransform::SetSize(Vector2 size) {
    size_ = {size.x > 0 ? size.x : 0, size.y > 0 ? size.y : 0};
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
    if (right.x == 0 && right.y == 0) return 0;
    float a = std::atan2(right.y, right.x) * kRad2Deg;
    return a <= -180.0f ? a + 360.0f : a;
}

void RectTransform::SetRotationAngle(float degrees) {
    GetTransform().SetRotation(Quaternion::AngleAxis(degrees, Vector3::Forward()));
}

UiRect RectTransform::LocalRect() const {
    return {-pivot_.x * size_.x, -pivot_.y * size_.y, size_.x, size_.y};
}

UiRect RectTransform::WorldRect() const {
    Vector3 p = Position();
    UiRect r = LocalRect();
    return {p.x + r.x, p.y + r.y, r.width, r.height};
}

}  // namespace fps
