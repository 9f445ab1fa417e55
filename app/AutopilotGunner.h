#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

class EnemyHealth;
class HealthManager;
class kx_FirstPersonController;
namespace fps {
class RectTransform;
class Transform;
}  // namespace fps

// The fighting half of the headless autopilot, through the input layer only:
// it turns the view to the nearest enemy it can see, fires while the sights
// are on it, aiming down the sights (the rifle reloads itself when the
// magazine runs dry, and the reload key is pressed between fights), and when
// hurt it crouches behind the cover in front of it while it shoots. The
// walking half stands still while this one fights.
class AutopilotGunner : public fps::Component {
    FPS_TYPE(AutopilotGunner, fps::Component)

public:
    float range = 35;
    // Degrees per second, for both axes.
    float turnSpeed = 360;
    // Fires while the sights are within this many degrees of the enemy.
    float fireAngle = 2.5f;
    // Health at which it backs away while fighting.
    int hurtHealth = 45;

    bool Engaged() const { return engaged_; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    EnemyHealth* NearestVisible(fps::Vector3 eye);
    void Hold(fps::KeyCode key, bool& held, bool hold);
    // Turns the view by these degrees: the mouse, or a finger on the free screen.
    void Look(float yaw, float pitch, float sensitivity, float dt);
    // The centre of the touch controls' fire button, in screen pixels.
    fps::Vector2 FireButton();

    fps::Ref<kx_FirstPersonController> controller_;
    fps::Ref<fps::Transform> eyes_;
    fps::Ref<HealthManager> health_;
    fps::Ref<fps::RectTransform> fireButton_;
    std::vector<EnemyHealth*> found_;
    bool engaged_ = false;
    bool firing_ = false;
    bool sightsHeld_ = false;
    bool crouchHeld_ = false;
    bool crouched_ = false;
    int burstFrames_ = 0;
    bool reloadHeld_ = false;
};
