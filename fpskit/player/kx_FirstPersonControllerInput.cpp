// The controller's input: the joystick on phones, the key map on a desktop,
// the desktop's jump and crouch keys, and the movement state the input picks.
#include "fpskit/player/kx_FirstPersonController.h"

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Joystick.h"

void kx_FirstPersonController::DesktopActions() {
    if (kx_GameInput::isMobile() || !m_isControlable) return;
    const float now = static_cast<float>(fps::Time::Now());
    if (kx_GameInput::Jump(GameInputType::Down) && !m_Jump && State != PlayerState::Crouching &&
        State != PlayerState::Climbing && now - lastJumpTime >= JumpMinRate)
        m_Jump = true;
    if (kx_GameInput::Crouch(GameInputType::Down))
        OnCrouch();
    else if (KeepToCrouch && Crounching && State == PlayerState::Crouching &&
             kx_GameInput::Crouch(GameInputType::Up))
        OnCrouch();
}

void kx_FirstPersonController::ReadInput(float& horizontal, float& vertical, float& stateVertical) {
    if (kx_GameInput::isMobile()) {
        if (!Joystick) Joystick.Reset(GetWorld().FindObjectOfType<kx_Joystick>());
        const kx_Joystick* j = Joystick.Get();
        horizontal = j ? j->Horizontal() : 0;
        vertical = j ? j->Vertical() * 1.25f : 0;
        stateVertical = vertical;
        return;
    }
    // Keys give full deflection: the run key stands for the stick pushed
    // past 80 %, the stealth key for a light push (which picks the state;
    // the motion keeps its full direction and takes the stealth speed).
    horizontal = kx_GameInput::Horizontal();
    vertical = kx_GameInput::Vertical();
    stateVertical = vertical;
    if (vertical > 0 && kx_GameInput::Run(GameInputType::Hold)) {
        vertical *= 1.25f;
        stateVertical = vertical;
    } else if (vertical > 0 && canStealthMode && kx_GameInput::Stealth(GameInputType::Hold)) {
        stateVertical = 0.1f;
    }
}

float kx_FirstPersonController::InputAndState() {
    if (!m_isControlable) {
        // The move step still runs at the minimum speed: a stale stick input
        // would keep a player who lost control walking.
        HorizontalInput = VerticalInput = 0;
        m_Input = {};
        return 0;
    }
    float h = 0, v = 0, stateV = 0;
    ReadInput(h, v, stateV);
    HorizontalInput = h;
    VerticalInput = stateV;
    if (State == PlayerState::Sliding) {
        h = 0;
        v = 1;
    }
    m_Input = {h, v};
    const float m = m_Input.Magnitude();
    const bool grounded = isGrounded();
    if (State == PlayerState::Dropping || State == PlayerState::Gliding) return 0;
    if (State != PlayerState::Climbing && State != PlayerState::Sliding) {
        if (m > 0 && State != PlayerState::Crouching) {
            if (m_VelocityMagnitude > 0) {
                const float forward = GetLocalVelocity().z;
                if (forward > 0.1f && VerticalInput > 1.0f)
                    State = PlayerState::Running;
                else if (VerticalInput > 0.05f && VerticalInput <= 0.15f && canStealthMode)
                    State = PlayerState::Stealth;
                else
                    State = PlayerState::Walking;
            } else if (State != PlayerState::Jumping) {
                State = PlayerState::Idle;
            }
        } else if (grounded && State != PlayerState::Crouching && State != PlayerState::Jumping) {
            State = PlayerState::Idle;
        }
    }
    float outputSpeed;
    if (Crounching) {
        outputSpeed = State == PlayerState::Crouching ? crouchSpeed : runSpeed;
        if (State == PlayerState::Sliding) outputSpeed += 1;
    } else {
        outputSpeed = State == PlayerState::Running && grounded ? runSpeed : WalkSpeed;
        if (State == PlayerState::Stealth) outputSpeed = stealthSpeed;
    }
    if (m > 1) m_Input = m_Input / m;
    if (RunFovEffect) {
        const float target = State == PlayerState::Running && grounded ? runFOVAmount : 0.0f;
        RunFov = fps::mathf::Lerp(RunFov, target, fps::Time::Delta() * 6);
    }
    return outputSpeed;
}
