// The controller on a ladder: mounting at a trigger, climbing, jumping off,
// and the short glide to a mount or exit point.
#include "fpskit/player/kx_FirstPersonController.h"

#include <string>

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/player/kx_Ladder.h"

using fps::Vector3;

void kx_FirstPersonController::ToggleClimbing() {
    isClimbing = !isClimbing;
    State = isClimbing ? PlayerState::Climbing : PlayerState::Idle;
}

// isClimbing and State change together: OnTriggerEnter reads the first, the input code the second.
void kx_FirstPersonController::StartClimbing() {
    isClimbing = true;
    State = PlayerState::Climbing;
}

void kx_FirstPersonController::StopClimbing() {
    isClimbing = false;
    State = PlayerState::Idle;
}

void kx_FirstPersonController::ClimbStep() {
    kx_Ladder* ladder = m_Ladder.Get();
    if (!ladder) return;
    // The glide to the mount point comes before any climbing. MoveToStarted keeps later frames
    // from starting a second one, and MoveToRoutine clears HasPending on arrival.
    if (ladder->HasPending) {
        if (!MoveToStarted) MoveTo(ladder->GetCurrent(), false);
        return;
    }
    desiredMove = ladder->ClimbDirection() * m_Input.y;
    // Set anew each frame with no gravity added, so the player hangs still without input.
    targetDirection = desiredMove * climbSpeed;
    // DesktopActions sets no m_Jump while climbing, so on a desktop the key is read here.
    const bool jump = kx_GameInput::isMobile() ? m_Jump : kx_GameInput::Jump(GameInputType::Down);
    if (jump) {
        m_Jump = false;
        StopClimbing();
        ladder->JumpOut();
        targetDirection.z = 30;
        targetDirection.y = jumpSpeed;
        // Starts the JumpMinRate wait, as DoJump does.
        lastJumpTime = static_cast<float>(fps::Time::Now());
    }
    MoveCapsule(targetDirection * fps::Time::Delta());
}

void kx_FirstPersonController::MoveTo(Vector3 position, bool down) {
    MoveToStarted = true;
    StartRoutine(MoveToRoutine(position, down));
}

fps::Routine kx_FirstPersonController::MoveToRoutine(Vector3 position, bool down) {
    const Vector3 start = GetTransform().Position();
    float t = 0;
    for (;;) {
        // The glide takes 0.4 s whatever the distance: a 0.02 s frame adds 0.05, about 20 frames.
        // The clamp makes the last one end exactly on the target.
        t += fps::Time::Delta() / 0.4f;
        GetTransform().SetPosition(Vector3::Lerp(start, position, fps::mathf::Clamp01(t)));
        if (t >= 1) break;
        co_await fps::WaitFrame{};
    }
    if (down) kx_EventHandler::DispatchPlayerLandEvent(0.5f);
    // The ladder is looked up again because it may have gone during the waits. Clearing the flag
    // lets ClimbStep take input.
    if (kx_Ladder* l = m_Ladder.Get()) l->HasPending = false;
    moveDirection = {};
    targetDirection = {};
    MoveToStarted = false;
}

void kx_FirstPersonController::OnTriggerEnter(fps::Collider& other) {
    // The trigger must be a direct child of the object that holds the ladder.
    fps::Transform* parent = other.GetTransform().Parent();
    if (!parent) return;
    kx_Ladder* ladder = parent->Owner().GetComponent<kx_Ladder>();
    if (!ladder || !ladder->CanUse) return;
    m_Ladder.Reset(ladder);
    const std::string& name = other.Owner().Name();
    if (name == "BottomTrigger") {
        ladder->InsertionPoint.Reset(&other.GetTransform());
        // Reaching the bottom while climbing means stepping off, so no glide is left pending;
        // otherwise the player mounts, and JumpInmune spares a landing its fall damage.
        if (isClimbing) {
            StopClimbing();
            ladder->HasPending = false;
        } else {
            JumpInmune = true;
            ladder->ToBottom();
            StartClimbing();
        }
    } else if (name == "TopTrigger") {
        ladder->InsertionPoint.Reset(&other.GetTransform());
        // Climbing out at the top glides to the exit point, and the true argument sends a land
        // event on arrival.
        if (isClimbing) {
            ladder->SetToTop();
            if (!MoveToStarted) MoveTo(ladder->GetCurrent(), true);
            StopClimbing();
        } else {
            ladder->ToMiddle();
            StartClimbing();
        }
    }
}
