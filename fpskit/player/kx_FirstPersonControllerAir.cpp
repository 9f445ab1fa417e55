// The controller off the ground: jumps, the air step, drop and glide, and
// the landing with its fall damage.
#include "fpskit/player/kx_FirstPersonController.h"

#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Physics.h"
#include "fpskit/core/kx_EventHandler.h"

using fps::Vector3;

// ---- jump ---------------------------------------------------------------------------

void kx_FirstPersonController::DoJump() {
    // The takeoff move is stored so that AirStep can keep adding it to the stick's, which carries
    // a running jump onward.
    momentum = desiredMove * jumpMomentumBooster;
    const float js = hasPlatformJump ? PlatformJumpForce : jumpSpeed;
    moveDirection.y = js;
    targetDirection.y = js;
    PlaySound(jumpSound, 1);
    m_Jump = false;
    // GroundDetection zeroes targetDirection.y on leaving the ground unless this is set, which
    // would cancel the upward speed given above. LandingStep clears it.
    m_Jumping = true;
    // A platform's force serves one jump; the next falls back to jumpSpeed.
    hasPlatformJump = false;
    if (State == PlayerState::Sliding) mouseLook.SetTiltAngle(0);
    Crounching = false;
    State = PlayerState::Jumping;
    lastJumpTime = static_cast<float>(fps::Time::Now());
    // No stepping up onto edges while airborne; LandingStep restores defaultStepOffset.
    if (fps::CharacterMover* m = Mover()) m->SetStepOffset(0);
}

void kx_FirstPersonController::PlatformJump(float force) {
    PlatformJumpForce = force;
    hasPlatformJump = true;
    // Spent in FallCalculation, where it skips the damage and the sound of one landing.
    JumpInmune = true;
}

void kx_FirstPersonController::AirStep() {
    const float step = fps::Time::Delta();
    const fps::Transform& body = GetTransform();
    // Pulling back gives 0 here, so it adds no backward push in the air.
    const float v = fps::mathf::Clamp01(m_Input.y);
    desiredMove = body.Forward() * v + body.Right() * m_Input.x + momentum;
    // The vertical speed builds up from step to step, while x and z are set anew. With gravity at
    // -9.81, a multiplier of 2 and a 0.02 s step, y changes by about -0.39.
    targetDirection.y += fps::Physics::Gravity().y * m_GravityMultiplier * step;
    targetDirection.x = desiredMove.x * _speed * AirControlMultiplier;
    targetDirection.z = desiredMove.z * _speed * AirControlMultiplier;
    // Decays by a share of what is left: a decay speed of 5 and a 0.02 s step remove 10 %. The
    // clamp keeps a long frame from overshooting zero.
    momentum = Vector3::Lerp(momentum, {}, fps::mathf::Clamp01(step * momentunDecaySpeed));
}

// ---- drop and glide -------------------------------------------------------------------

void kx_FirstPersonController::DoDrop() {
    if (isGrounded()) {
        fps::Log::Info("Can't drop when player is in a surface");
        return;
    }
    State = PlayerState::Dropping;
}

void kx_FirstPersonController::DropStep() {
    const float step = fps::Time::Delta();
    const float angle = mouseLook.VerticalAngle();
    // Looking 45 degrees down gives 0.5 and 90 or more gives 1; from 180 on the angle counts as no
    // tilt.
    const float t = angle <= 0 || angle >= 180 ? 0.0f : fps::mathf::Clamp01(angle / 90);
    Vector3 forward = headRoot ? headRoot->Forward() : GetTransform().Forward();
    desiredMove = forward * fps::mathf::Clamp01(m_Input.y);
    // Flattened but not normalized again, so a steep look leaves less forward control: at 60
    // degrees, half.
    desiredMove.y = 0;
    const float f = fps::mathf::Lerp(m_GravityMultiplier * dropTiltSpeedRange.x,
                                     m_GravityMultiplier * dropTiltSpeedRange.y, t);
    targetDirection = fps::Physics::Gravity() * f * step + desiredMove * dropControlSpeed;
    MoveCapsule(targetDirection * step);
}

void kx_FirstPersonController::DoGliding() {
    if (isGrounded()) {
        fps::Log::Info("Can't gliding when player is in a surface");
        return;
    }
    State = PlayerState::Gliding;
}

void kx_FirstPersonController::GlideStep() {
    const float step = fps::Time::Delta();
    const fps::Transform& body = GetTransform();
    desiredMove = body.Forward() * m_Input.y + body.Right() * m_Input.x;
    targetDirection.y = fps::Physics::Gravity().y * m_GravityMultiplier * 15 * step;
    targetDirection.x = AirControlMultiplier * 5 * desiredMove.x * _speed;
    targetDirection.z = AirControlMultiplier * 5 * desiredMove.z * _speed;
    MoveCapsule(targetDirection * step);
}

// ---- landing and fall damage ----------------------------------------------------------

void kx_FirstPersonController::LandingStep() {
    m_JumpBob.Begin();
    isFalling = false;
    // Must come before JumpDirection is reset, as it decides where the fall is measured from.
    const float d = FallCalculation();
    kx_EventHandler::DispatchPlayerLandEvent(d);
    // Set after FallCalculation, so a landing that still finds it false does no damage.
    haslanding = true;
    JumpDirection = 0;
    targetDirection.y = 0;
    m_Jumping = false;
    if (fps::CharacterMover* m = Mover()) m->SetStepOffset(defaultStepOffset);
    if (State != PlayerState::Crouching) State = PlayerState::Idle;
}

float kx_FirstPersonController::FallCalculation() {
    const float y = GetTransform().Position().y;
    // Leaving the ground at 10, rising to 12 and landing at 4 gives 8; going straight down from 10
    // to 4 (direction -1) gives 6.
    const float d =
        JumpDirection != -1 ? HigherPointOnJump - y : std::fabs(PostGroundVerticalPos - y);
    if (!FallDamage || !hasTouchGround || !haslanding) {
        PlaySound(landSound, 1);
        return d;
    }
    if (JumpInmune) {
        JumpInmune = false;
        return d;
    }
    const float now = static_cast<float>(fps::Time::Now());
    // GroundDetection stamped fallingTime on leaving the ground, so hops of up to 0.4 s do no
    // damage.
    if (now - fallingTime > 0.4f) {
        const float r = d / DeathFallDistance;
        // With a death distance of 20, a fall of 5 deals 25 points and one of 30 deals 150; only
        // the volume below is capped.
        if (d > SafeFallDistance) DealFallDamage(static_cast<int>(std::floor(r * 100)));
        PlaySound(landSound, fps::mathf::Clamp(r, 0.05f, 1.0f));
        fallingTime = now;
    } else {
        kx_EventHandler::DispatchPlayerLandEvent(0.2f);
    }
    return d;
}

void kx_FirstPersonController::DealFallDamage(int points) {
    fps::Component* target = _playerHeartManager.Get();
    if (!target || !fallDamageOp_ || !fallDamageOp_->declaringType->fromObject) return;
    fallDamageOp_->invoke(fallDamageOp_->declaringType->fromObject(target), fps::Value(points));
}
