/*
 * Sizes and fades the crosshair and plays the hit marker. Weapon calls and player events mostly
 * just set state, such as isAim, playerState or a sudden wider size, and OnFrameTick then eases
 * size and opacity toward what that state asks for. The hit marker runs apart from this, in its
 * own routine. OnCreate has to come first, because it records the resting sizes and the images'
 * own opacities that the later steps scale from.
 */
#include "fpskit/hud/kx_Crosshair.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/core/kx_EventHandler.h"

namespace {
// Gathers the images on t and on all transforms below it, each with its alpha at this moment.
// Fades multiply that stored value, so repeated fading never wears an image's own opacity down.
void CollectImages(fps::Transform& t, std::vector<std::pair<fps::Ref<fps::Image>, float>>& out) {
    if (auto* img = t.Owner().GetComponent<fps::Image>())
        out.push_back({fps::Ref<fps::Image>(img), img->GetColor().a});
    for (fps::Transform* child : t.Children())
        CollectImages(*child, out);
}
}  // namespace

void kx_UCrosshairInfo::Reflect(fps::TypeBuilder<kx_UCrosshairInfo>& b) {
    b.Field("isStatic", &kx_UCrosshairInfo::isStatic)
        .Field("NormalScaleAmount", &kx_UCrosshairInfo::NormalScaleAmount)
        .Field("OnFireScaleAmount", &kx_UCrosshairInfo::OnFireScaleAmount)
        .Field("OnAimScaleAmount", &kx_UCrosshairInfo::OnAimScaleAmount);
}

void kx_UCrosshairInfo::SetActive(bool active) {
    Owner().SetActive(active);
}

void WeaponCrosshair::Reflect(fps::TypeBuilder<WeaponCrosshair>& b) {
    b.Field("gunType", &WeaponCrosshair::gunType).Field("crosshair", &WeaponCrosshair::crosshair);
}

void kx_Crosshair::Reflect(fps::TypeBuilder<kx_Crosshair>& b) {
    b.Field("fadeOnAim", &kx_Crosshair::fadeOnAim)
        .Field("ScaleLerp", &kx_Crosshair::ScaleLerp)
        .Field("OnFireScaleRate", &kx_Crosshair::OnFireScaleRate)
        .Field("OnCrouchReduce", &kx_Crosshair::OnCrouchReduce)
        .Field("genericCrosshair", &kx_Crosshair::genericCrosshair)
        .Field("weaponCrosshairs", &kx_Crosshair::weaponCrosshairs)
        .Field("RootContent", &kx_Crosshair::RootContent)
        .Field("Duration", &kx_Crosshair::Duration)
        .Field("IncreaseAmount", &kx_Crosshair::IncreaseAmount)
        .Field("HitMarkerColor", &kx_Crosshair::HitMarkerColor)
        .Field("hitScaleCurve", &kx_Crosshair::hitScaleCurve)
        .Field("hitAlphaCurve", &kx_Crosshair::hitAlphaCurve)
        .Field("HitMarkerRoot", &kx_Crosshair::HitMarkerRoot)
        .Operation("OnHit", &kx_Crosshair::OnHit)
        .Operation("Reset", &kx_Crosshair::Reset);
}

void kx_Crosshair::OnCreate() {
    kx_CrosshairBase::OnCreate();
    if (fps::RectTransform* root = RootContent.Get()) {
        InitSizeDelta = root->Size();
        InitialRotation = root->GetTransform().EulerAngles();
        CollectImages(root->GetTransform(), graphics_);
    }
    if (fps::RectTransform* hit = HitMarkerRoot.Get()) {
        defaultHitSize = hit->Size();
        CollectImages(hit->GetTransform(), hitGraphics_);
        for (auto& [image, own] : hitGraphics_) {
            // The marker's images lose their own colour, and the alpha of HitMarkerColor becomes
            // the base that ApplyHitAlpha scales.
            image->SetColor(HitMarkerColor);
            own = HitMarkerColor.a;
        }
        // The marker stays hidden until the first hit.
        ApplyHitAlpha(0);
    }
}

void kx_Crosshair::ApplyHitAlpha(float alpha) {
    hitAlpha_ = alpha;
    for (auto& [image, own] : hitGraphics_)
        if (fps::Image* img = image.Get()) {
            fps::Color c = img->GetColor();
            // With a base of 0.8 and a curve value of 0.5 the image gets 0.4.
            c.a = own * alpha;
            img->SetColor(c);
        }
}

void kx_Crosshair::OnHit() {
    if (!HitMarkerRoot) return;
    // A new hit restarts the marker; two routines at once would both write its size and opacity.
    if (hitRoutine_) StopRoutine(hitRoutine_);
    hitRoutine_ = StartRoutine(OnHitMarker());
}

// Plays one marker from start to end. hitDuration is progress from 0 to 1, not seconds, and serves
// as the position on both curves.
fps::Routine kx_Crosshair::OnHitMarker() {
    fps::RectTransform* hit = HitMarkerRoot.Get();
    if (!hit) co_return;
    hitDuration = 0;
    hit->SetSize(defaultHitSize);
    const fps::Vector2 target{IncreaseAmount, IncreaseAmount};
    while (hitDuration < 1) {
        // With Duration at 0.5, a frame of 0.1 seconds adds 0.2. A Duration of zero or less
        // finishes in a single step. Unscaled time keeps the marker's pace independent of the time
        // scale.
        hitDuration += Duration > 0 ? fps::Time::UnscaledDelta() / Duration : 1.0f;
        // The clamp holds the size between the resting one and IncreaseAmount even if the curve
        // overshoots: from 10 toward 25, a k of 0.5 gives 17.5.
        const float k = std::clamp(hitScaleCurve.Evaluate(hitDuration), 0.0f, 1.0f);
        // The marker may have been destroyed while the routine was waiting, so this is checked
        // before the pointer taken at the start is used again.
        if (!HitMarkerRoot) co_return;
        hit->SetSize({defaultHitSize.x + (target.x - defaultHitSize.x) * k,
                      defaultHitSize.y + (target.y - defaultHitSize.y) * k});
        ApplyHitAlpha(hitAlphaCurve.Evaluate(hitDuration));
        co_await fps::WaitFrame{};
    }
    // Cleared so that the next OnHit does not try to stop a routine that has ended.
    hitRoutine_ = 0;
}

void kx_Crosshair::OnEnabled() {
    kx_CrosshairBase::OnEnabled();
    // Hides whatever a marker cut short partway has left showing.
    if (!hitGraphics_.empty()) ApplyHitAlpha(0);
    // A nonzero token means already subscribed, which keeps a handler from being added twice. The
    // handlers capture this, so OnDisabled has to remove them.
    if (!deathToken_)
        deathToken_ = kx_EventHandler::onLocalPlayerDeath.Subscribe([this] {
            playerState = PlayerState::Idle;
            isAim = false;
        });
    if (!stateToken_)
        stateToken_ = kx_EventHandler::onLocalPlayerStateChanged.Subscribe(
            [this](PlayerState, PlayerState to) { playerState = to; });
    // The marker confirms each hit of the player's shots on an enemy.
    if (!hitToken_)
        hitToken_ = kx_EventHandler::onLocalPlayerHitEnemy.Subscribe(
            [this](const kx_HitData&) { OnHit(); });
}

void kx_Crosshair::OnDisabled() {
    kx_CrosshairBase::OnDisabled();
    if (deathToken_) kx_EventHandler::onLocalPlayerDeath.Unsubscribe(deathToken_);
    if (stateToken_) kx_EventHandler::onLocalPlayerStateChanged.Unsubscribe(stateToken_);
    if (hitToken_) kx_EventHandler::onLocalPlayerHitEnemy.Unsubscribe(hitToken_);
    // Zero tokens let the next OnEnabled subscribe again.
    deathToken_ = stateToken_ = hitToken_ = 0;
}

// Falls back to the generic look when none was chosen or the chosen one is gone, and remembers it.
// The result is null if there is no generic look either.
kx_UCrosshairInfo* kx_Crosshair::GetCrosshair() {
    if (!m_currentCrosshair) m_currentCrosshair = genericCrosshair;
    return m_currentCrosshair.Get();
}

bool kx_Crosshair::Interactable() {
    kx_UCrosshairInfo* look = GetCrosshair();
    // A static look turns off both aiming and firing reactions, since OnAim and OnFire ask here
    // first.
    return RootContent && look && !look->isStatic;
}

fps::Vector2 kx_Crosshair::CrouchVector() const {
    // The reduction is subtracted from both axes: with OnCrouchReduce at 8, a firing size of 75
    // becomes 67.
    return playerState == PlayerState::Crouching ? fps::Vector2{OnCrouchReduce, OnCrouchReduce}
                                                 : fps::Vector2{0, 0};
}

void kx_Crosshair::OnAim(bool aiming) {
    if (Interactable()) isAim = aiming;
}

void kx_Crosshair::OnFire() {
    // lastTimeFire holds the earliest time of the next widening, not the time of the last shot.
    // With a rate of 0.1, a shot at 10.0 stores 10.1, and one at 10.05 changes nothing.
    if (!Interactable() || fps::Time::Now() < lastTimeFire) return;
    const float amount = GetCrosshair()->OnFireScaleAmount;
    const fps::Vector2 c = CrouchVector();
    // The size jumps at once; OnFrameTick eases it back.
    RootContent->SetSize({amount - c.x, amount - c.y});
    lastTimeFire = static_cast<float>(fps::Time::Now()) + OnFireScaleRate;
}

void kx_Crosshair::SetupCrosshairForWeapon(GunType gunType) {
    // The listed looks are all hidden first, so the previous weapon's look does not stay on beside
    // the new one.
    for (const WeaponCrosshair& w : weaponCrosshairs)
        if (kx_UCrosshairInfo* look = w.crosshair.Get()) look->SetActive(false);
    for (const WeaponCrosshair& w : weaponCrosshairs) {
        if (w.gunType != gunType) continue;
        if (kx_UCrosshairInfo* look = w.crosshair.Get()) {
            look->SetActive(true);
            m_currentCrosshair = w.crosshair;
        }
        // The first entry for a gun type wins, and later duplicates are ignored.
        return;
    }
    if (kx_UCrosshairInfo* generic = genericCrosshair.Get()) generic->SetActive(true);
}

void kx_Crosshair::Reset() {
    kx_UCrosshairInfo* look = GetCrosshair();
    if (!RootContent || !look) return;
    // Snaps to the look's normal size without easing.
    RootContent->SetSize({look->NormalScaleAmount, look->NormalScaleAmount});
    RootContent->GetTransform().SetEulerAngles(InitialRotation);
}

void kx_Crosshair::ApplyAlpha() {
    for (auto& [image, own] : graphics_)
        if (fps::Image* img = image.Get()) {
            fps::Color c = img->GetColor();
            c.a = own * alpha_;
            img->SetColor(c);
        }
}

void kx_Crosshair::OnFrameTick() {
    kx_UCrosshairInfo* look = GetCrosshair();
    // A static look is neither scaled nor faded.
    if (look && look->isStatic) return;
    if (fps::RectTransform* root = RootContent.Get()) {
        fps::Vector2 target = isAim && look
                                  ? fps::Vector2{look->OnAimScaleAmount, look->OnAimScaleAmount}
                                  : InitSizeDelta;
        const fps::Vector2 c = CrouchVector();
        target = {target.x - c.x, target.y - c.y};
        // Covers a share of the remaining distance: with ScaleLerp at 5 and a 0.02 second frame k
        // is 0.1, so 75 heading for 50 becomes 72.5. The clamp makes a long frame land on the
        // target instead of passing it.
        const float k = std::clamp(fps::Time::UnscaledDelta() * ScaleLerp, 0.0f, 1.0f);
        const fps::Vector2 size = root->Size();
        root->SetSize({size.x + (target.x - size.x) * k, size.y + (target.y - size.y) * k});
    }
    if (!graphics_.empty()) {
        // The crosshair fades out only if the player is aiming and both the weapon side, through
        // AllowFade, and the fadeOnAim setting permit it.
        const float target = isAim && m_allowFade && fadeOnAim ? 0.0f : 1.0f;
        // The same kind of easing at a fixed rate of 10: a 0.02 second frame takes alpha from 1 to
        // 0.8 on the way out.
        alpha_ += (target - alpha_) * std::clamp(fps::Time::Delta() * 10, 0.0f, 1.0f);
        ApplyAlpha();
    }
}
