#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace fps {

// A perspective view from its scene object's transform: the position and the
// forward (+Z) and up (+Y) axes of the transform. It draws to the whole screen
// (Screen::Width() x Screen::Height() pixels).
class Camera : public Component {
    FPS_TYPE(Camera, Component)

public:
    // The tag that marks the scene's main camera.
    static constexpr const char* kMainCameraTag = "MainCamera";

    // Vertical field of view in degrees; kept within [1, 179] (also when content sets it).
    float FieldOfView() const;
    void SetFieldOfView(float degrees);
    float NearClipPlane() const { return nearClipPlane_; }
    float FarClipPlane() const { return farClipPlane_; }
    void SetClipPlanes(float nearPlane, float farPlane);

    int PixelWidth() const;
    int PixelHeight() const;
    float Aspect() const;

    // World position to screen pixels: x to the right and y upward from the
    // bottom-left corner, z the depth in metres along the camera's forward
    // axis (negative behind the camera). Points behind the camera go through
    // the same perspective divide, so they come out mirrored through the
    // screen's centre; a point in the camera's own plane is divided by a tiny
    // depth of the same sign instead of zero.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    // The same in viewport units: (0, 0) bottom-left, (1, 1) top-right.
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // Screen pixels at a depth (z, metres in front) back to a world position.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;

    // For the drawing backend: world to camera space (camera looks down +Z),
    // and camera space to clip space with depth in [-1, 1].
    Matrix4x4 WorldToCameraMatrix() const;
    Matrix4x4 ProjectionMatrix() const;
    // The same view between other clip planes (0 < nearPlane < farPlane).
    Matrix4x4 ProjectionMatrix(float nearPlane, float farPlane) const;

    // The first enabled camera on an active object tagged "MainCamera" in the
    // current world's loaded scenes; null when there is none.
    static Camera* Main();

private:
    Vector3 ToCameraSpace(Vector3 world) const;

    float fieldOfView_ = 60.0f;
    float nearClipPlane_ = 0.3f;
    float farClipPlane_ = 1000.0f;
};

}  // namespace fps
