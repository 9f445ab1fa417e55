#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace fps {
class Camera;
class Image;
class RectTransform;
}  // namespace fps

// Arcs around the crosshair that point toward where the player was hurt
// from, turned with the camera's yaw, each fading out over `showTime`
// seconds. Each arc is one of `arcs`, pre-made in content and placed on a
// circle of `radius` around this element: a hit from within `sameSourceAngle`
// degrees of a shown arc refreshes that arc, any other takes a free one, or
// the one closest to fading out. Showing and placing allocate nothing.
class kx_DamageIndicator : public fps::Component {
    FPS_TYPE(kx_DamageIndicator, fps::Component)

public:
    // Each drawn pointing along +x, away from the centre.
    std::vector<fps::Ref<fps::Image>> arcs;
    float radius = 170;
    float showTime = 1.5f;
    // Fully visible this long before fading starts.
    float holdTime = 0.25f;
    float sameSourceAngle = 20;

    // `blowDirection` is the world direction the blow travelled in; the arc
    // points back along it. A blow without a horizontal part shows nothing.
    void ShowBlow(fps::Vector3 blowDirection);
    // Points toward a world position, seen from the main camera.
    void ShowSource(fps::Vector3 sourcePosition);

    // Arcs still visible.
    int ShownCount() const;
    // The arc's opacity, 0 to 1, and its bearing relative to the camera's
    // yaw in degrees (0 ahead, 90 right, ±180 behind); for the HUD's tests.
    float ArcAlpha(int index) const;
    float ArcBearing(int index) const;

protected:
    void OnCreate() override;
    void OnAfterFrame() override;

private:
    struct Slot {
        // Horizontal world direction toward the source, unit length.
        fps::Vector3 toSource{};
        float timeLeft = 0;
        float bearing = 0;
        float baseAlpha = 1;
    };
    // Bearing of a horizontal world direction relative to the camera, degrees.
    float BearingOf(fps::Vector3 toSource);
    // Sizes the slots to `arcs` once, hiding every arc.
    void TakeArcs();
    // The main camera, looked up until there is one.
    fps::Camera* View();
    void Place(int index);

    std::vector<Slot> slots_;
    fps::Ref<fps::Camera> camera_;
};
