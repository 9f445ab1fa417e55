/*
 * Shows where damage came from by placing arcs on a circle around the view's centre. ShowSource
 * turns a position into a blow direction for ShowBlow, which picks an arc and restarts its time.
 * OnAfterFrame then counts the time down and places the arc again, so it keeps pointing at the
 * source while the camera turns. Slots and arcs are matched by index, and TakeArcs keeps their
 * counts equal.
 */
#include "fpskit/hud/kx_DamageIndicator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

void kx_DamageIndicator::Reflect(fps::TypeBuilder<kx_DamageIndicator>& b) {
    b.Field("arcs", &kx_DamageIndicator::arcs)
        .Field("radius", &kx_DamageIndicator::radius)
        .Field("showTime", &kx_DamageIndicator::showTime)
        .Field("holdTime", &kx_DamageIndicator::holdTime)
        .Field("sameSourceAngle", &kx_DamageIndicator::sameSourceAngle);
}

namespace {
constexpr float kDegrees = 57.29578f;

// Drops the height and returns a unit vector on the ground plane, or zero when almost nothing is
// left, as for a blow from straight above.
fps::Vector3 Flat(fps::Vector3 v) {
    v.y = 0;
    const float length = std::sqrt(v.x * v.x + v.z * v.z);
    return length > 1e-4f ? fps::Vector3{v.x / length, 0, v.z / length} : fps::Vector3{};
}

void SetAlpha(fps::Image& image, float alpha) {
    fps::Color c = image.GetColor();
    c.a = alpha;
    image.SetColor(c);
}
}  // namespace

void kx_DamageIndicator::OnCreate() {
    TakeArcs();
}

void kx_DamageIndicator::TakeArcs() {
    // Reading the images again while the counts match would take the hidden alpha of 0 as their
    // base.
    if (slots_.size() == arcs.size()) return;
    slots_.assign(arcs.size(), Slot{});
    for (std::size_t i = 0; i < arcs.size(); ++i) {
        if (fps::Image* image = arcs[i].Get()) {
            slots_[i].baseAlpha = image->GetColor().a;
            SetAlpha(*image, 0);
        }
    }
}

fps::Camera* kx_DamageIndicator::View() {
    // The main camera is looked up again once the cached one is gone; it may still be null.
    if (!camera_.Get()) camera_.Reset(fps::Camera::Main());
    return camera_.Get();
}

float kx_DamageIndicator::BearingOf(fps::Vector3 toSource) {
    fps::Camera* camera = View();
    if (!camera) return 0;
    const fps::Transform& view = camera->GetTransform();
    const fps::Vector3 forward = Flat(view.Forward());
    const fps::Vector3 right = Flat(view.Right());
    // Degrees clockwise from the view's forward: 0 is ahead, 90 right, -90 left and about 180
    // behind. A source exactly to the right has dots of 1 and 0, and atan2 gives 90.
    return std::atan2(fps::Vector3::Dot(toSource, right), fps::Vector3::Dot(toSource, forward)) *
           kDegrees;
}

void kx_DamageIndicator::ShowBlow(fps::Vector3 blowDirection) {
    // A blow travels away from its source, so the reverse points back to it.
    const fps::Vector3 toSource = Flat(-blowDirection);
    if (toSource.x == 0 && toSource.z == 0) return;
    TakeArcs();
    // Comparing cosines avoids an angle per slot: for 30 degrees the limit is about 0.87, and a
    // larger dot product means a closer direction.
    const float sameCos = std::cos(sameSourceAngle / kDegrees);
    int chosen = -1;
    int weakest = -1;
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        if (!arcs[i].Get()) continue;
        const Slot& s = slots_[i];
        if (s.timeLeft > 0 && fps::Vector3::Dot(s.toSource, toSource) >= sameCos) {
            chosen = i;
            break;
        }
        // Tracks the arc with the least time left. With 0.4, 0 and 1.2 left and no match, the
        // second is taken, so an idle arc goes before a showing one.
        if (weakest < 0 || s.timeLeft < slots_[weakest].timeLeft) weakest = i;
    }
    if (chosen < 0) chosen = weakest;
    // No arc has an image to show.
    if (chosen < 0) return;
    slots_[chosen].toSource = toSource;
    slots_[chosen].timeLeft = showTime;
    Place(chosen);
}

void kx_DamageIndicator::ShowSource(fps::Vector3 sourcePosition) {
    fps::Camera* camera = View();
    if (!camera) return;
    ShowBlow(camera->GetTransform().Position() - sourcePosition);
}

void kx_DamageIndicator::Place(int index) {
    Slot& s = slots_[index];
    fps::Image* image = arcs[index].Get();
    if (!image) return;
    // The arc stays at full opacity for holdTime, then fades. With showTime 2 and holdTime 0.5 the
    // fade lasts 1.5, so 1.8 left gives full opacity and 0.75 left gives half. The lower bound
    // prevents a division by zero when holdTime reaches showTime.
    const float fadeTime = std::max(showTime - holdTime, 1e-3f);
    SetAlpha(*image, s.baseAlpha * std::clamp(s.timeLeft / fadeTime, 0.0f, 1.0f));
    // Checked after the alpha is set, so an arc that has just run out is hidden first.
    if (s.timeLeft <= 0) return;
    s.bearing = BearingOf(s.toSource);
    auto* rect = image->GetComponent<fps::RectTransform>();
    if (!rect) return;
    const float b = s.bearing / kDegrees;
    // Screen y is up: ahead is the top of the circle, a source to the right its right side.
    rect->SetLocalPosition({std::sin(b) * radius, std::cos(b) * radius, 0});
    // The same place on the circle as an angle from its right-hand point: 0 for a source to the
    // right, 90 for one ahead.
    rect->SetRotationAngle(90 - s.bearing);
}

void kx_DamageIndicator::OnAfterFrame() {
    const float dt = GetWorld().Clock().DeltaTime();
    for (int i = 0; i < static_cast<int>(slots_.size()); ++i) {
        Slot& s = slots_[i];
        if (s.timeLeft <= 0) continue;
        // Stopping at exactly 0 lets Place hide the arc one last time before the slot is skipped.
        s.timeLeft = std::max(s.timeLeft - dt, 0.0f);
        Place(i);
    }
}

int kx_DamageIndicator::ShownCount() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.timeLeft > 0; }));
}

float kx_DamageIndicator::ArcAlpha(int index) const {
    if (index < 0 || index >= static_cast<int>(arcs.size())) return 0;
    const fps::Image* image = arcs[index].Get();
    return image ? image->GetColor().a : 0;
}

float kx_DamageIndicator::ArcBearing(int index) const {
    if (index < 0 || index >= static_cast<int>(slots_.size())) return 0;
    // The bearing from the last placement, which remains after the arc has faded.
    return slots_[index].bearing;
}
