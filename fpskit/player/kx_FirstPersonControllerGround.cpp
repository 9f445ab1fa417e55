// The controller on the ground: the capsule's move and the contacts it
// finds, the walk along the surface and down too steep a slope, leaving and
// reaching the ground, and the footsteps.
#include "fpskit/player/kx_FirstPersonController.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Physics.h"
#include "fpskit/player/kx_Footstep.h"

using fps::Vector3;

// ---- the capsule and its contacts ---------------------------------------------------

void kx_FirstPersonController::MoveCapsule(Vector3 displacement) {
    fps::CharacterMover* m = Mover();
    if (!m) return;
    m_CollisionFlags = m->Move(displacement);
    UpdateSurfaceContact(displacement);
}

void kx_FirstPersonController::UpdateSurfaceContact(Vector3 displacement) {
    // The mover reports where it touched, not what: the contacts are found
    // again by short sweeps, the ground first, then the side it ran into, so
    // the last contact is the one the slope rule reads.
    const fps::CharacterMover* m = Mover();
    if (!m) return;
    const float r = m->Radius() * 0.95f;
    const float skin = m->SkinWidth() + 0.05f;
    const Vector3 center = m->WorldCenter();
    const float half = std::max(m->Height() * 0.5f - r, 0.0f);
    fps::RaycastHit hit;
    if (fps::Any(m_CollisionFlags & fps::CollisionFlags::Below) &&
        fps::Physics::SphereCast(center, r, {0, -1, 0}, hit, half + skin, QueryMask(),
                                 fps::QueryTriggers::Ignore)) {
        surfaceNormal = hit.normal;
        surfacePoint = hit.point;
    }
    Vector3 across{displacement.x, 0, displacement.z};
    if (!fps::Any(m_CollisionFlags & fps::CollisionFlags::Sides) || across.SqrMagnitude() < 1e-10f)
        return;
    across = across.Normalized();
    // From just above the capsule's lower sphere, then from its middle.
    const Vector3 low = center - Vector3{0, half - 0.05f, 0};
    if (fps::Physics::SphereCast(low, r, across, hit, skin + 0.05f, QueryMask(),
                                 fps::QueryTriggers::Ignore) ||
        fps::Physics::SphereCast(center, r, across, hit, skin + 0.05f, QueryMask(),
                                 fps::QueryTriggers::Ignore)) {
        surfaceNormal = hit.normal;
        surfacePoint = hit.point;
    }
}

// ---- walking ------------------------------------------------------------------------

void kx_FirstPersonController::SurfaceStep() {
    const fps::Transform& body = GetTransform();
    desiredMove = body.Forward() * m_Input.y + body.Right() * m_Input.x;
    if (const fps::CharacterMover* m = Mover()) {
        if (fps::Physics::SphereCast(body.Position() + Vector3{0, 0.01f, 0}, capsuleRadious,
                                     {0, -1, 0}, SurfaceRay, m->Height() / 2, QueryMask(),
                                     fps::QueryTriggers::Ignore) &&
            SurfaceRay.normal.SqrMagnitude() > 0) {
            const Vector3 n = SurfaceRay.normal;
            desiredMove -= n * Vector3::Dot(desiredMove, n);
        }
    }
    targetDirection.x = desiredMove.x * _speed;
    targetDirection.z = desiredMove.z * _speed;
    // Too steep to stand on: pushed down the slope. The push depends on the
    // slope alone, never on where in the level the slope lies.
    const float a = Vector3::Angle(surfaceNormal, Vector3::Up());
    const fps::CharacterMover* m = Mover();
    if (m && a < 75 && a > m->SlopeLimit()) {
        const Vector3 n = surfaceNormal;
        const float d = Vector3::Dot(Vector3::Up(), n);
        const float k = slideSpeed + 1 + fps::Time::Delta();
        targetDirection -= (Vector3::Up() - n * d) * k;
    }
}

void kx_FirstPersonController::GroundDetection() {
    const bool grounded = isGrounded();
    const float y = GetTransform().Position().y;
    if (m_PreviouslyGrounded && !grounded && !isFalling) {
        PostGroundVerticalPos = y;
        // A fall that never changes height measures nothing.
        HigherPointOnJump = y;
        isFalling = true;
        fallingTime = static_cast<float>(fps::Time::Now());
    }
    if (!m_PreviouslyGrounded && grounded) LandingStep();
    if (isFalling && y != PostGroundVerticalPos) {
        if (JumpDirection == 0) {
            JumpDirection = y > PostGroundVerticalPos ? 1 : -1;
            if (JumpDirection == 1) PostGroundVerticalPos = HigherPointOnJump = y;
        } else if (JumpDirection == 1) {
            if (y > PostGroundVerticalPos) PostGroundVerticalPos = y;
            HigherPointOnJump = PostGroundVerticalPos;
        }
    }
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) targetDirection.y = 0;
    if (forcedCrouch && GetWorld().Clock().FrameCount() % 10 == 0 && !HeadObstructed()) {
        forcedCrouch = false;
        State = PlayerState::Idle;
    }
    m_PreviouslyGrounded = grounded;
}

void kx_FirstPersonController::PlayFootStepSound() {
    kx_Footstep* f = footstep.Get();
    if (!f || State == PlayerState::Sliding) return;
    if (isGrounded()) {
        f->volumeMultiplier = State == PlayerState::Stealth ? 0.2f : 1.0f;
        f->DetectAndPlaySurface();
    } else if (isClimbing) {
        f->PlayStepForTag("Generic");
    }
}
