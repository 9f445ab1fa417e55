/*
 * Shows a soldier's floating health bar after a hit, keeps it parallel to the camera's view, then
 * fades and hides it. SetVisible restarts the cycle and OnAfterFrame advances it, both sharing
 * `decayTimer`. The colour read in OnStart is the one both images return to.
 */
#include "enemyai/health/HealthBillboardManager.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"

void HealthBillboardManager::Reflect(fps::TypeBuilder<HealthBillboardManager>& b) {
    b.Field("decayDuration", &HealthBillboardManager::decayDuration)
        .Operation("SetVisible", &HealthBillboardManager::SetVisible)
        .Validate([](HealthBillboardManager& h, fps::LoadContext& ctx) {
            // Half of this duration is a divisor in OnAfterFrame, so 0 cannot be allowed.
            return h.decayDuration > 0 ||
                   ctx.FailAt("decayDuration", "decayDuration must be above 0");
        });
}

namespace {
// The world's main camera, found once for every bar: each bar searching the
// world's components for it would make a spawn cost as much as the world.
struct MainCameraCache {
    fps::Ref<fps::Camera> camera;
};
bool StillMain(const fps::Camera& c) {
    const fps::SceneObject& o = c.Owner();
    return c.IsLive() && c.Enabled() && !o.Dormant() && o.ActiveInHierarchy() &&
           o.CompareTag(fps::Camera::kMainCameraTag);
}
fps::Camera* MainCamera(fps::World& world) {
    fps::Ref<fps::Camera>& cached = world.Service<MainCameraCache>().camera;
    // Searches again when the cached camera is gone, disabled, inactive or no longer tagged as
    // main. A search that finds nothing leaves the cache empty, so the next call tries again.
    if (fps::Camera* c = cached.Get(); c && StillMain(*c)) return c;
    cached.Reset(fps::Camera::Main());
    return cached.Get();
}
}  // namespace

void HealthBillboardManager::OnStart() {
    if (fps::SceneObject* o = Owner().Find("HUD")) hud.Reset(o->GetComponent<fps::Image>());
    if (fps::SceneObject* o = Owner().Find("Bar")) bar.Reset(o->GetComponent<fps::Image>());
    m_Camera.Reset(MainCamera(GetWorld()));
    originalColor = hud ? hud->GetColor() : fps::Color{};
    noAlphaColor = originalColor;
    noAlphaColor.a = 0;
    started_ = true;
    // A hit may have shown it before its first frame.
    if (decayTimer == 0 && !shownByHit_) Owner().SetActive(false);
}

void HealthBillboardManager::SetVisible() {
    shownByHit_ = true;
    Owner().SetActive(true);
    // A hit during the fade starts the full duration over, at full colour.
    decayTimer = 0;
    if (bar) bar->SetColor(originalColor);
    if (hud) hud->SetColor(originalColor);
}

void HealthBillboardManager::OnAfterFrame() {
    fps::Transform& t = GetTransform();
    if (!m_Camera) m_Camera.Reset(MainCamera(GetWorld()));
    if (fps::Camera* cam = m_Camera.Get()) {
        fps::Transform& ct = cam->GetTransform();
        // Aims along the camera's forward direction rather than at the camera itself, so bars at
        // the edge of the screen are not skewed.
        t.LookAt(t.Position() + ct.Forward(), ct.Up());
    }
    decayTimer += GetWorld().Clock().DeltaTime();
    float half = decayDuration / 2;
    if (decayTimer >= half) {
        // Full colour lasts for the first half and the fade fills the second. With a duration of
        // 2, half is 1: at 1.5 seconds k is 0.5 and half the alpha is left, and at 2 it is gone.
        float k = std::clamp((decayTimer - half) / half, 0.0f, 1.0f);
        const fps::Color c = fps::Color::Lerp(originalColor, noAlphaColor, k);
        if (bar) bar->SetColor(c);
        if (hud) hud->SetColor(c);
    }
    if (decayTimer >= decayDuration) {
        // Clears the hit mark along with hiding the bar; the next SetVisible sets it and activates
        // the object again.
        shownByHit_ = false;
        Owner().SetActive(false);
    }
}
