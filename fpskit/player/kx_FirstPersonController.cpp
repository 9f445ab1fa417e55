// The controller's life cycle and the order of its steps: the frame (look,
// actions, stance upkeep, ground contact) and the physics step (input and
// state, speed, then one movement step). The steps live in their own
// kx_FirstPersonController*.cpp files.
#include "fpskit/player/kx_FirstPersonController.h"

#include <algorithm>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/core/kx_Vanta.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/player/kx_Footstep.h"
#include "fpskit/player/kx_Ladder.h"
#include "fpskit/player/kx_PlayerReferences.h"

using fps::Vector3;

// Only the two tunables are registered; m_Offset and elapsed are run-time state and stay out.
void LerpControlledBob::Reflect(fps::TypeBuilder<LerpControlledBob>& b) {
    b.Field("BobDuration", &LerpControlledBob::BobDuration);
    b.Field("BobAmount", &LerpControlledBob::BobAmount);
}

// Traces a triangle: the offset rises for BobDuration seconds, then falls for as long. With 0.2 s
// and 0.1, it is 0.05 at 0.1 s, peaks at 0.1 at 0.2 s, is 0.05 again at 0.3 s and ends at 0.4 s.
// Nothing happens until Begin sets elapsed to 0.
void LerpControlledBob::Advance(float step) {
    if (elapsed < 0) return;
    elapsed += step;
    // The test for a zero or negative duration comes first, so the divisions below never see one;
    // such a bob ends on its first step.
    if (BobDuration <= 0 || elapsed >= 2 * BobDuration) {
        m_Offset = 0;
        elapsed = -1;
    } else if (elapsed < BobDuration) {
        m_Offset = BobAmount * elapsed / BobDuration;
    } else {
        m_Offset = BobAmount * (2 * BobDuration - elapsed) / BobDuration;
    }
}

void kx_FirstPersonController::Reflect(fps::TypeBuilder<kx_FirstPersonController>& b) {
    using C = kx_FirstPersonController;
    b.Field("WalkSpeed", &C::WalkSpeed);
    b.Field("runSpeed", &C::runSpeed);
    b.Field("stealthSpeed", &C::stealthSpeed);
    b.Field("crouchSpeed", &C::crouchSpeed);
    b.Field("slideSpeed", &C::slideSpeed);
    b.Field("climbSpeed", &C::climbSpeed);
    b.Field("jumpSpeed", &C::jumpSpeed);
    b.Field("acceleration", &C::acceleration);
    b.Field("crouchTransitionSpeed", &C::crouchTransitionSpeed);
    b.Field("canSlide", &C::canSlide);
    b.Field("slideTime", &C::slideTime);
    b.Field("slideFriction", &C::slideFriction);
    b.Field("slideCoolDown", &C::slideCoolDown);
    b.Field("slideCameraTiltAngle", &C::slideCameraTiltAngle);
    b.Field("JumpMinRate", &C::JumpMinRate);
    b.Field("jumpMomentumBooster", &C::jumpMomentumBooster);
    b.Field("momentunDecaySpeed", &C::momentunDecaySpeed);
    b.Field("AirControlMultiplier", &C::AirControlMultiplier);
    b.Field("m_StickToGroundForce", &C::m_StickToGroundForce);
    b.Field("m_GravityMultiplier", &C::m_GravityMultiplier);
    b.Field("RunFovEffect", &C::RunFovEffect);
    b.Field("runFOVAmount", &C::runFOVAmount);
    b.Field("KeepToCrouch", &C::KeepToCrouch);
    b.Field("canStealthMode", &C::canStealthMode);
    b.Field("FallDamage", &C::FallDamage);
    b.Field("SafeFallDistance", &C::SafeFallDistance);
    b.Field("DeathFallDistance", &C::DeathFallDistance);
    b.Field("runToAimBehave", &C::runToAimBehave);
    b.Field("dropControlSpeed", &C::dropControlSpeed);
    b.Field("dropTiltSpeedRange", &C::dropTiltSpeedRange);
    b.Field("headBobMagnitude", &C::headBobMagnitude);
    b.Field("headVerticalBobMagnitude", &C::headVerticalBobMagnitude);
    b.Field("mouseLook", &C::mouseLook);
    b.Field("headRoot", &C::headRoot);
    b.Field("CameraRoot", &C::CameraRoot);
    b.Field("m_JumpBob", &C::m_JumpBob);
    b.Field("footstep", &C::footstep);
    b.Field("jumpSound", &C::jumpSound);
    b.Field("landSound", &C::landSound);
    b.Field("slideSound", &C::slideSound);
    b.Field("StandIcon", &C::StandIcon);
    b.Field("CrouchIcon", &C::CrouchIcon);
    b.Field("feetPositionOffset", &C::feetPositionOffset);
    // Operations are found by name, the way OnCreate looks up "DoFallDamage" on other components,
    // so these strings must match what callers ask for.
    b.Operation("OnCrouch", &C::OnCrouch);
    b.Operation("DoJump", &C::DoJump);
    b.Operation("DoSlide", &C::DoSlide);
    b.Operation("DoDrop", &C::DoDrop);
    b.Operation("DoGliding", &C::DoGliding);
}

// The floor keeps a heavy weapon from stopping or reversing the player. With weight 1, walking at
// 4.5 gives 3.5, crouching at 2 gives 1.75 instead of 1, and stealth at 1 gives 1 instead of 0.
float kx_FirstPersonController::SpeedWithWeight(float speed, float weight, bool stealth) {
    return std::max(speed - weight, stealth ? 1.0f : 1.75f);
}

// Null when the player has no CharacterMover; OnCreate, the frame and the physics step each test
// for that.
fps::CharacterMover* kx_FirstPersonController::Mover() const {
    return controller_.Get();
}

fps::LayerMask kx_FirstPersonController::QueryMask() const {
    // Every layer but the one queries skip and the player's own (the capsule
    // itself must not be found by its own probes).
    return fps::LayerMask(~(fps::LayerMask::Of(fps::kIgnoreQueriesLayer).bits |
                            fps::LayerMask::Of(Owner().Layer()).bits));
}

// ---- life cycle ---------------------------------------------------------------------

void kx_FirstPersonController::OnCreate() {
    kx_FirstPersonControllerBase::OnCreate();
    playerReferences_.Reset(GetComponent<kx_PlayerReferences>());
    controller_.Reset(GetComponent<fps::CharacterMover>());
    Joystick.Reset(GetWorld().FindObjectOfType<kx_Joystick>());
    // The camera's resting position, taken before any movement can shift it.
    if (CameraRoot) defaultCameraRPosition = CameraRoot->LocalPosition();
    fps::AudioSource* source = GetComponent<fps::AudioSource>();
    if (!source) {
        source = Owner().AddComponent<fps::AudioSource>();
        // Set only on a source added here; one already on the player keeps its own setting.
        source->playOnEnable = false;
    }
    audio_.Reset(source);
    if (headRoot) mouseLook.Init(GetTransform(), *headRoot);
    lastJumpTime = static_cast<float>(fps::Time::Now());
    if (fps::CharacterMover* m = Mover()) {
        defaultStepOffset = m->StepOffset();
        // A tenth of the capsule's radius: 0.5 m gives 0.05, which is also the field's default.
        capsuleRadious = m->Radius() * 0.1f;
    }
    // Finds the health component by what it can do, not by its class: the first other component
    // with a "DoFallDamage" operation taking an int. Component and operation are stored together,
    // and both stay null when there is no match.
    for (const auto& c : Owner().Components()) {
        if (c.get() == this || !c->Type()) continue;
        if (const fps::OperationInfo* op = c->Type()->FindOperation("DoFallDamage");
            op && op->argKind == fps::ValueKind::Int) {
            _playerHeartManager.Reset(c.get());
            fallDamageOp_ = op;
            break;
        }
    }
    // Starting from the current state and contact keeps the first frame from reporting a state
    // change that never happened.
    lastState = State;
    m_PreviouslyGrounded = isGrounded();
}

// Each handler captures this, so every token taken here has to be given back in OnDisabled; a new
// subscription needs its own token there too.
void kx_FirstPersonController::OnEnabled() {
    kx_FirstPersonControllerBase::OnEnabled();
    roundEndToken_ = kx_EventHandler::onRoundEnd.Subscribe([this] { Finish = true; });
    weaponToken_ = kx_EventHandler::onChangeWeapon.Subscribe([this](int gunID) {
        isAiming = false;
        kx_GameData* data = kx_GameData::Instance();
        // A negative id or absent game data counts as weightless, so speeds then lose nothing.
        WeaponWeight = gunID >= 0 && data ? data->GetWeapon(gunID).Weight : 0.0f;
    });
    matchToken_ = kx_EventHandler::onMatchStart.Subscribe([this] { m_isControlable = true; });
    settingsToken_ = kx_EventHandler::onGameSettingsChange.Subscribe([this] {
        mouseLook.FetchSettings();
        mouseLook.ApplyLookSettings(kx_Vanta::Settings());
    });
    // The controller's flag and the look's aim state change together.
    aimToken_ = kx_EventHandler::onLocalAimChanged.Subscribe([this](bool aim) {
        isAiming = aim;
        mouseLook.OnAimChange(aim);
    });
    crouchToken_ = kx_TouchHelper::OnCrouch.Subscribe([this] { OnCrouch(); });
    // Only records the request, since touch events arrive outside the physics step; MoveStep calls
    // DoJump at a grounded step. A press while crouching is dropped, not kept for later.
    jumpToken_ = kx_TouchHelper::OnJump.Subscribe([this] {
        if (!m_Jump && State != PlayerState::Crouching) m_Jump = true;
    });
}

void kx_FirstPersonController::OnDisabled() {
    kx_EventHandler::onRoundEnd.Unsubscribe(roundEndToken_);
    kx_EventHandler::onChangeWeapon.Unsubscribe(weaponToken_);
    kx_EventHandler::onMatchStart.Unsubscribe(matchToken_);
    kx_EventHandler::onGameSettingsChange.Unsubscribe(settingsToken_);
    kx_EventHandler::onLocalAimChanged.Unsubscribe(aimToken_);
    kx_TouchHelper::OnCrouch.Unsubscribe(crouchToken_);
    kx_TouchHelper::OnJump.Unsubscribe(jumpToken_);
    roundEndToken_ = weaponToken_ = matchToken_ = settingsToken_ = aimToken_ = crouchToken_ =
        jumpToken_ = 0;
    kx_FirstPersonControllerBase::OnDisabled();
}

// ---- what the rest of the kit reads ---------------------------------------------------

bool kx_FirstPersonController::isGrounded() const {
    const fps::CharacterMover* m = controller_.Get();
    return m && m->IsGrounded();
}

// Turns the world velocity into the body's own axes, so z is forward speed whichever way the
// player faces.
fps::Vector3 kx_FirstPersonController::GetLocalVelocity() const {
    return GetTransform().InverseTransformDirection(m_Velocity);
}

// Holds until the next full physics step, which works out _speed again from desiredSpeed.
void kx_FirstPersonController::SetSpeed(float value) {
    _speed = SpeedWithWeight(value, WeaponWeight, State == PlayerState::Stealth);
}

// The nominal speed of a state, not the current one. States without a case, stealth and sliding
// included, give WalkSpeed. The weight comes off without the floor of SpeedWithWeight: crouching
// at 2 with weight 1 gives 1 here. Dropping returns its upper factor with no weight taken off.
float kx_FirstPersonController::GetSpeedOnState(PlayerState state, bool includeModifiers) {
    float s = WalkSpeed;
    switch (state) {
        case PlayerState::Running:
            s = runSpeed;
            break;
        case PlayerState::Crouching:
            s = crouchSpeed;
            break;
        case PlayerState::Dropping:
            return dropTiltSpeedRange.y;
        default:
            break;
    }
    return includeModifiers ? s - WeaponWeight : s;
}

float kx_FirstPersonController::GetHeadBobMagnitudes(bool vertical) {
    return vertical ? headVerticalBobMagnitude : headBobMagnitude;
}

void kx_FirstPersonController::PlaySound(const fps::Ref<fps::AudioClip>& clip, float volume) {
    fps::AudioSource* s = audio_.Get();
    if (s && clip) s->PlayOneShot(clip.Get(), volume);
}

// ---- the frame ----------------------------------------------------------------------

void kx_FirstPersonController::UpdateMouseLook() {
    // Runs before the focus test, so it is called even while the player lacks focus; only the
    // turning of the view below waits for focus and a head.
    mouseLook.Update();
    if (!kx_GameInput::PlayerHasFocus() || !headRoot) return;
    fps::Transform* ladder = nullptr;
    // The ladder's insertion point is passed only while climbing; otherwise the look gets null.
    if (isClimbing)
        if (kx_Ladder* l = m_Ladder.Get()) ladder = l->InsertionPoint.Get();
    mouseLook.UpdateLook(GetTransform(), *headRoot, ladder);
}

void kx_FirstPersonController::OnFrameTick() {
    // Velocity is sampled first, so the steps below work with the capsule's latest motion.
    if (fps::CharacterMover* m = Mover()) {
        m_Velocity = m->Velocity();
        m_VelocityMagnitude = m_Velocity.Magnitude();
    }
    UpdateMouseLook();
    // After the round ends the player can still look around, but actions, slides and ground checks
    // stop.
    if (Finish) return;
    DesktopActions();
    SlideUpkeep();
    GroundDetection();
    // Compared once, after all steps, so changes made in physics steps since the last frame are
    // caught too. A state entered and left between two checks is not reported. lastState is
    // updated before the call, so a state set by a listener is picked up on the next frame.
    if (State != lastState) {
        const PlayerState from = lastState;
        lastState = State;
        StateChange(from, State);
    }
}

// The crouch transition restarts when either end of the change is crouching or sliding: running to
// sliding does, idle to running does not. It restarts before listeners hear of the change.
void kx_FirstPersonController::StateChange(PlayerState from, PlayerState to) {
    if (from == PlayerState::Crouching || from == PlayerState::Sliding ||
        to == PlayerState::Crouching || to == PlayerState::Sliding)
        RestartCrouchTransition();
    kx_EventHandler::onLocalPlayerStateChanged.Raise(from, to);
}

// ---- the physics step -----------------------------------------------------------------

void kx_FirstPersonController::OnPhysicsTick() {
    fps::CharacterMover* m = Mover();
    // MoveToStarted hands the capsule to the timed placement of MoveTo; moving it here as well
    // would fight that.
    if (Finish || !m || !m->IsActiveAndEnabled() || MoveToStarted) return;
    // Must come before the speed lines, because it settles State, which picks the floor used
    // below.
    const float outputSpeed = InputAndState();
    const float step = fps::Time::Delta();
    // Eases towards the wanted speed: with a 0.02 s step the share is 0.16, so from 4 towards 8
    // the first step gives 4.64.
    desiredSpeed = fps::mathf::Lerp(desiredSpeed, outputSpeed, step * 8);
    // The weight comes off after the easing, so a weapon change takes effect at the next step
    // instead of fading in.
    _speed = SpeedWithWeight(desiredSpeed, WeaponWeight, State == PlayerState::Stealth);
    m_JumpBob.Advance(step);
    // The flag alone is not enough: without a ladder to refer to, the player moves normally.
    if (isClimbing && m_Ladder)
        ClimbStep();
    else
        MoveStep();
}

void kx_FirstPersonController::MoveStep() {
    const float step = fps::Time::Delta();
    if (isGrounded()) {
        SurfaceStep();
        hasTouchGround = true;
        // A steady downward speed presses the capsule to the ground, so it keeps contact on slopes
        // and small drops.
        moveDirection.y = -m_StickToGroundForce;
        // Comes after the line above, which would otherwise overwrite any upward speed the jump
        // sets.
        if (m_Jump || hasPlatformJump) DoJump();
    } else {
        // Gliding and dropping matter only in the air, and both return before the shared blend and
        // capsule move below.
        if (State == PlayerState::Gliding) {
            GlideStep();
            return;
        }
        if (State == PlayerState::Dropping) {
            DropStep();
            return;
        }
        AirStep();
    }
    // Blends all three axes, the vertical one included. At acceleration 9 and a 0.02 s step the
    // share is 0.18; the clamp stops steps longer than 1/9 s from overshooting the target.
    moveDirection =
        Vector3::Lerp(moveDirection, targetDirection, fps::mathf::Clamp01(acceleration * step));
    // moveDirection is in metres per second, so the step turns it into this tick's displacement.
    MoveCapsule(moveDirection * step);
}
