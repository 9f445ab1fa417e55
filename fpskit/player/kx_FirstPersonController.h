#pragma once

#include "engine/core/CallbackList.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsTypes.h"
#include "fpskit/player/MouseLook.h"
#include "fpskit/player/kx_PlayerParts.h"

namespace fps {
class AudioClip;
class AudioSource;
class CharacterMover;
class Component;
class Transform;
struct OperationInfo;
}  // namespace fps
class kx_Joystick;
class kx_Ladder;
class kx_PlayerReferences;

// The landing bob: the camera dips by BobAmount and comes back.
struct LerpControlledBob {
    FPS_RECORD(LerpControlledBob)
    float BobDuration = 0.2f;  // s each way
    float BobAmount = 0.1f;
    float m_Offset = 0;
    // Seconds into the current bob; negative when none runs.
    float elapsed = -1;

    void Begin() { elapsed = 0; }
    // One physics step of the bob.
    void Advance(float step);
};

// Moves the local player: movement state, the capsule each physics step,
// jumps, crouching, slides, ladders, falls with fall damage, drop and glide,
// and the look each frame. On phones the joystick and the on-screen buttons
// drive it; on a desktop the key map does.
class kx_FirstPersonController : public kx_FirstPersonControllerBase {
    FPS_TYPE(kx_FirstPersonController, kx_FirstPersonControllerBase)

public:
    float WalkSpeed = 4.5f;               // m/s
    float runSpeed = 8.0f;                // m/s
    float stealthSpeed = 1.0f;            // m/s
    float crouchSpeed = 2.0f;             // m/s
    float slideSpeed = 10.0f;             // m/s at the start of a slide; also the slope push
    float climbSpeed = 1.0f;              // m/s
    float jumpSpeed = 5.0f;               // m/s upward
    float acceleration = 9.0f;            // per second
    float crouchTransitionSpeed = 0.25f;  // s for the stand/crouch transition
    bool canSlide = true;
    float slideTime = 0.75f;           // s
    float slideFriction = 10.0f;       // m/s lost per second
    float slideCoolDown = 1.2f;        // times slideTime between slides
    float slideCameraTiltAngle = -22;  // degrees
    float JumpMinRate = 0.82f;         // s between jumps
    float jumpMomentumBooster = 2.0f;
    float momentunDecaySpeed = 5.0f;    // per second
    float AirControlMultiplier = 0.8f;  // share of ground speed
    float m_StickToGroundForce = 5.0f;  // m/s downward while grounded
    float m_GravityMultiplier = 2.0f;   // times the engine gravity
    bool RunFovEffect = true;
    float runFOVAmount = 8.0f;  // field of view, degrees
    bool KeepToCrouch = true;
    bool canStealthMode = true;
    bool FallDamage = true;
    float SafeFallDistance = 3.0f;    // m
    float DeathFallDistance = 15.0f;  // m, 100 damage points
    PlayerRunToAimBehave runToAimBehave = PlayerRunToAimBehave::StopRunning;
    float dropControlSpeed = 25.0f;           // m/s
    fps::Vector2 dropTiltSpeedRange{20, 60};  // gravity factors: looking level, straight down
    float headBobMagnitude = 0.9f;
    float headVerticalBobMagnitude = 0.4f;
    MouseLook mouseLook;
    fps::Ref<fps::Transform> headRoot;
    fps::Ref<fps::Transform> CameraRoot;
    LerpControlledBob m_JumpBob;
    fps::Ref<kx_Footstep> footstep;
    fps::Ref<fps::AudioClip> jumpSound;
    fps::Ref<fps::AudioClip> landSound;
    fps::Ref<fps::AudioClip> slideSound;
    std::string StandIcon;
    std::string CrouchIcon;

    // Run-time state.
    bool m_isControlable = true;
    float RunFov = 0;
    fps::Vector3 m_Velocity{};
    float m_VelocityMagnitude = 0;
    fps::CollisionFlags m_CollisionFlags = fps::CollisionFlags::None;
    bool m_Jump = false;
    fps::Vector2 m_Input{};
    fps::Vector3 targetDirection{};
    fps::Vector3 moveDirection{};
    fps::Vector3 desiredMove{};
    fps::Vector3 momentum{};
    bool m_PreviouslyGrounded = true;
    bool m_Jumping = false;
    bool Crounching = false;
    bool forcedCrouch = false;
    bool Finish = false;
    bool isClimbing = false;
    bool isAiming = false;
    fps::Ref<kx_Ladder> m_Ladder;
    bool MoveToStarted = false;
    fps::Ref<kx_Joystick> Joystick;
    bool isFalling = false;
    float PostGroundVerticalPos = 0;
    int JumpDirection = 0;
    float HigherPointOnJump = 0;
    float lastJumpTime = 0;
    float WeaponWeight = 1.0f;
    bool hasTouchGround = false;
    bool JumpInmune = false;
    bool hasPlatformJump = false;
    float PlatformJumpForce = 0;
    fps::RaycastHit SurfaceRay;
    float VerticalInput = 0;
    float HorizontalInput = 0;
    float fallingTime = 0;
    bool haslanding = false;
    float capsuleRadious = 0.05f;
    fps::Vector3 feetPositionOffset{0, 0.8f, 0};  // m
    float slideForce = 0;
    float lastSlideTime = -1e6f;
    PlayerState lastState = PlayerState::Idle;
    fps::Vector3 surfaceNormal{};
    fps::Vector3 surfacePoint{};
    float defaultStepOffset = 0.3f;
    float desiredSpeed = 4.0f;
    float _speed = 4.0f;
    fps::Vector3 defaultCameraRPosition{};
    // The component on the player that takes "DoFallDamage" (the game's health).
    fps::Ref<fps::Component> _playerHeartManager;

    // The base's face.
    fps::Vector3 Velocity() const override { return m_Velocity; }
    void SetVelocity(fps::Vector3 v) override { m_Velocity = v; }
    float VelocityMagnitude() const override { return m_VelocityMagnitude; }
    void SetVelocityMagnitude(float m) override { m_VelocityMagnitude = m; }
    bool isControlable() const override { return m_isControlable; }
    void SetControlable(bool c) override { m_isControlable = c; }
    bool isGrounded() const override;
    void DoJump() override;
    void DoSlide() override;
    void DoDrop() override;
    void DoGliding() override;
    void PlatformJump(float force) override;
    void UpdateMouseLook() override;
    void PlayFootStepSound() override;
    MouseLook* GetMouseLook() override { return &mouseLook; }
    kx_Footstep* GetFootStep() override { return footstep.Get(); }
    float GetSpeedOnState(PlayerState state, bool includeModifiers) override;
    float GetCurrentSpeed() override { return _speed; }
    PlayerRunToAimBehave GetRunToAimBehave() override { return runToAimBehave; }
    float GetHeadBobMagnitudes(bool vertical) override;
    float GetSprintFov() override { return RunFov; }

    fps::Vector3 GetLocalVelocity() const;
    fps::Vector3 MovementDirection() const { return targetDirection; }
    void SetSpeed(float value);
    void ToggleClimbing();
    // Places the player at `position` over 0.4 s (a ladder's mount or exit).
    void MoveTo(fps::Vector3 position, bool down);
    // The crouch toggle of the touch button.
    void OnCrouch();
    // The weapon in hand weighs this much (m/s off every speed).
    void SetWeaponWeight(float weight) { WeaponWeight = weight; }

    void OnFrameTick() override;
    void OnPhysicsTick() override;

    // The speed rule of the controller for a weapon weight: running speed,
    // walking speed (both with the weight taken off, and the 1.75 floor).
    static float SpeedWithWeight(float speed, float weight, bool stealth);

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnTriggerEnter(fps::Collider& other) override;

private:
    fps::CharacterMover* Mover() const;
    float InputAndState();
    void ReadInput(float& horizontal, float& vertical, float& stateVertical);
    void DesktopActions();
    void MoveStep();
    void SurfaceStep();
    void AirStep();
    void DropStep();
    void GlideStep();
    void ClimbStep();
    void SlideUpkeep();
    void GroundDetection();
    void LandingStep();
    float FallCalculation();
    bool HeadObstructed() const;
    void StateChange(PlayerState from, PlayerState to);
    void RestartCrouchTransition();
    fps::Routine CrouchTransition();
    fps::Routine SlideRoutine();
    fps::Routine MoveToRoutine(fps::Vector3 position, bool down);
    void PlaySound(const fps::Ref<fps::AudioClip>& clip, float volume);
    void MoveCapsule(fps::Vector3 displacement);
    void UpdateSurfaceContact(fps::Vector3 displacement);
    void StartClimbing();
    void StopClimbing();
    void DealFallDamage(int points);
    fps::LayerMask QueryMask() const;

    fps::Ref<kx_PlayerReferences> playerReferences_;
    fps::Ref<fps::CharacterMover> controller_;
    fps::Ref<fps::AudioSource> audio_;
    const fps::OperationInfo* fallDamageOp_ = nullptr;
    fps::RoutineId crouchRoutine_ = 0;
    fps::CallbackToken roundEndToken_ = 0, weaponToken_ = 0, matchToken_ = 0, settingsToken_ = 0,
                       aimToken_ = 0, crouchToken_ = 0, jumpToken_ = 0;
};
