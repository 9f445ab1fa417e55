/*
 * Builds a white cross of four bars on a canvas of its own and keeps it in the middle of the
 * screen. The bars are children of one centre object, so moving that object, as its component does
 * after each frame, moves the whole cross.
 */
#include "app/desktop/Crosshair.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/player/kx_PlayerReferences.h"

namespace {
constexpr const char* kName = "DesktopCrosshair";
constexpr int kSortingOrder = 1000;
constexpr float kArm = 10, kGap = 5, kThickness = 2;

// Keeps the cross in the middle of whatever size the screen has.
class CrosshairCentre : public fps::Component {
    FPS_TYPE(CrosshairCentre, fps::Component)

protected:
    // Set again every frame because the screen's size can change with the window.
    void OnAfterFrame() override {
        GetTransform().SetPosition({fps::Screen::Width() * 0.5f, fps::Screen::Height() * 0.5f, 0});
    }
};
void CrosshairCentre::Reflect(fps::TypeBuilder<CrosshairCentre>&) {}
}  // namespace

void AddCrosshairIfWanted(fps::World& world) {
    // The check by name makes a repeated call harmless while a crosshair exists.
    if (!world.FindObjectOfType<kx_PlayerReferences>() || world.Find(kName)) return;
    const kx_GameData* data = kx_GameData::Instance();
    // Missing game data counts as a yes; only data that turns the crosshair off stops it.
    if (data && !data->showCrosshair) return;
    // The type is private to this code, so it is registered here, before it is added below.
    fps::Register<CrosshairCentre>();
    fps::SceneObject& root = world.CreateObject(kName);
    auto* canvas = root.AddComponent<fps::Canvas>();
    canvas->SetSortingOrder(kSortingOrder);
    fps::SceneObject& centre = world.CreateObject("Centre", &root.GetTransform());
    centre.AddComponent<CrosshairCentre>();
    // Half an arm beyond the gap: 5 + 5 puts each arm's middle 10 from the centre, so it reaches
    // from 5 to 15.
    const float offset = kGap + kArm * 0.5f;
    const struct {
        float x, y, w, h;
    } arms[] = {{-offset, 0, kArm, kThickness},
                {offset, 0, kArm, kThickness},
                {0, -offset, kThickness, kArm},
                {0, offset, kThickness, kArm}};
    for (const auto& a : arms) {
        fps::SceneObject& arm = world.CreateObject("Arm", &centre.GetTransform());
        arm.GetTransform().SetLocalPosition({a.x, a.y, 0});
        arm.AddComponent<fps::RectTransform>()->SetSize({a.w, a.h});
        arm.AddComponent<fps::Image>()->SetColor({1, 1, 1, 0.85f});
    }
    // Centres the cross at once instead of waiting for the component's first call.
    centre.GetTransform().SetPosition(
        {fps::Screen::Width() * 0.5f, fps::Screen::Height() * 0.5f, 0});
}
