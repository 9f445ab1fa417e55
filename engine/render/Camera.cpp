/*
 * Maps points between world, camera, viewport and screen space, and builds the matrices for
 * drawing from the owner's transform and a vertical field of view. A world point passes through
 * camera space and the perspective divide to viewport units, then to pixels; ScreenToWorldPoint
 * undoes those steps. Nothing is cached, so a result holds only until the transform, the lens
 * values or the screen size change.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/platform/Screen.h"

namespace fps {

void Camera::Reflect(TypeBuilder<Camera>& b) {
    b.Field("fieldOfView", &Camera::fieldOfView_)
        .Field("nearClipPlane", &Camera::nearClipPlane_)
        .Field("farClipPlane", &Camera::farClipPlane_)
        .Validate([](Camera& c, LoadContext& ctx) {
            // Written as a negated test so that NaN, which fails any comparison, is refused as
            // well as zero and negatives.
            if (!(c.nearClipPlane_ > 0))
                return ctx.FailAt("nearClipPlane", "the near clip plane lies beyond 0");
            if (!(c.farClipPlane_ > c.nearClipPlane_))
                return ctx.FailAt("farClipPlane",
                                  "the far clip plane must lie beyond the near one (" +
                                      std::to_string(c.nearClipPlane_) + ")");
            if (c.fieldOfView_ < 1 || c.fieldOfView_ > 179) {
                ctx.WarnAt("fieldOfView", "a field of view lies from 1 to 179 degrees; clamped");
                c.SetFieldOfView(c.fieldOfView_);
            }
            return true;
        });
}

namespace {
constexpr float kMinDepth = 1e-6f;
}

float Camera::FieldOfView() const {
    // Clamped on reading too, since reflection binds the field itself and can write it without the
    // setter.
    return mathf::Clamp(fieldOfView_, 1.0f, 179.0f);
}

void Camera::SetFieldOfView(float degrees) {
    fieldOfView_ = mathf::Clamp(degrees, 1.0f, 179.0f);
}

void Camera::SetClipPlanes(float nearPlane, float farPlane) {
    // The near plane is settled first because the far one is checked against it: (0.5, 0.2)
    // becomes 0.5 and 1.0.
    nearClipPlane_ = nearPlane > kMinDepth ? nearPlane : kMinDepth;
    farClipPlane_ = farPlane > nearClipPlane_ ? farPlane : nearClipPlane_ * 2;
}

int Camera::PixelWidth() const {
    return Screen::Width();
}
int Camera::PixelHeight() const {
    return Screen::Height();
}
float Camera::Aspect() const {
    return static_cast<float>(PixelWidth()) / static_cast<float>(PixelHeight());
}

Vector3 Camera::ToCameraSpace(Vector3 world) const {
    const Transform& t = GetTransform();
    return t.Rotation().Inverse() * (world - t.Position());
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    Vector3 p = ToCameraSpace(world);
    float depth = p.z;
    // Only the divisor is nudged off zero; the returned z stays the true depth.
    if (std::fabs(depth) < kMinDepth) depth = depth < 0 ? -kMinDepth : kMinDepth;
    float tanHalf = std::tan(FieldOfView() * 0.5f * kDeg2Rad);
    // With a 90 degree view tanHalf is 1, so at aspect 2 the point (2, 1, 4) gives 0.25 on both
    // axes, which is 0.625 in viewport units.
    float ndcX = p.x / (depth * tanHalf * Aspect());
    float ndcY = p.y / (depth * tanHalf);
    return {(ndcX + 1) * 0.5f, (ndcY + 1) * 0.5f, p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
    Vector3 v = WorldToViewportPoint(world);
    return {v.x * static_cast<float>(PixelWidth()), v.y * static_cast<float>(PixelHeight()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
    float tanHalf = std::tan(FieldOfView() * 0.5f * kDeg2Rad);
    float ndcX = screen.x / static_cast<float>(PixelWidth()) * 2 - 1;
    float ndcY = screen.y / static_cast<float>(PixelHeight()) * 2 - 1;
    // screen.z is depth along the forward axis, not distance from the eye; at 0 any pixel gives
    // the camera's own position.
    Vector3 local{ndcX * screen.z * tanHalf * Aspect(), ndcY * screen.z * tanHalf, screen.z};
    const Transform& t = GetTransform();
    return t.Position() + t.Rotation() * local;
}

Matrix4x4 Camera::WorldToCameraMatrix() const {
    const Transform& t = GetTransform();
    Quaternion inv = t.Rotation().Inverse();
    // The same mapping as ToCameraSpace, multiplied out: inv * (world - position) is inv * world
    // plus inv * -position.
    return Matrix4x4::TRS(inv * -t.Position(), inv, Vector3::One());
}

Matrix4x4 Camera::ProjectionMatrix() const {
    return ProjectionMatrix(nearClipPlane_, farClipPlane_);
}

Matrix4x4 Camera::ProjectionMatrix(float n, float fa) const {
    // Camera space looks down +Z; clip w is the depth.
    float f = 1.0f / std::tan(FieldOfView() * 0.5f * kDeg2Rad);
    Matrix4x4 m;
    for (float& v : m.m)
        v = 0;
    m.At(0, 0) = f / Aspect();
    m.At(1, 1) = f;
    // These two terms send the near plane to -1 and the far to 1 after the divide by w. With n 1
    // and fa 3 they are 2 and -3: depth 1 gives -1 / 1, depth 3 gives 3 / 3.
    m.At(2, 2) = (fa + n) / (fa - n);
    m.At(2, 3) = -2 * fa * n / (fa - n);
    m.At(3, 2) = 1;
    return m;
}

Camera* Camera::Main() {
    World* w = World::CurrentOrNull();
    if (!w) return nullptr;
    // Called many times a frame (pointers, health bars, the renderer): a walk
    // over the components, with no list built.
    for (Component* c : w->AllComponents()) {
        if (!c->IsLive() || !c->Enabled()) continue;
        auto* camera = dynamic_cast<Camera*>(c);
        if (!camera) continue;
        const SceneObject& o = camera->Owner();
        // If several cameras qualify, the first in the world's component order wins.
        if (!o.Dormant() && o.ActiveInHierarchy() && o.CompareTag(kMainCameraTag)) return camera;
    }
    return nullptr;
}

}  // namespace fps
