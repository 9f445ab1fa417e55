/*
 * Drives the first-person player's capsule, view and movement state. The frame tick turns the
 * view, records jump and crouch presses, detects landings and announces state changes; the physics
 * tick turns input into a speed and a displacement for ground, air, drop, glide or ladder. The two
 * share State, the pending jump in m_Jump, and targetDirection, which moveDirection follows on the
 * ground and in the air. Crouching, sliding and being carried along a ladder run as routines
 * across frames, and MoveToStarted keeps the physics tick from moving the body during such a
 * carry.
 */
#include "fpskit/player/kx_FirstPersonController.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/CharacterMover.h"
#include "engine/physics/Physics.h"
#include "fpskit/core/kx_EventHandler.h"
#include "fpskit/core/kx_GameData.h"
#include "fpskit/input/kx_GameInput.h"
#include "fpskit/input/kx_Joystick.h"
#include "fpskit/input/kx_TouchHelper.h"
#include "fpskit/player/kx_Footstep.h"
#include "fpskit/player/kx_Ladder.h"
#include "fpskit/player/kx_PlayerReferences.h"

using fps::Vector3;

void LerpControlledBob::Reflect(fps::TypeBuilder<LerpControlledBob>& b) {
    b.Field("BobDuration", &LerpControlledBob::BobDuration);
    b.Field("BobAmount", &LerpControlledBob::BobAmount);
}

// A negative elapsed means that no bob is running. The offset rises to BobAmount over one
// BobDuration and returns to zero over the next: with 0.2 s and 0.1, it is 0.05 at 0.1 s and again
// at 0.3 s. The zero-duration test comes first, so neither division below can meet a zero.
void LerpControlledBob::Advance(float step) {
    if (elapsed < 0) return;
    elapsed += step;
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
    b.Operation("OnCrouch", &C::OnCrouch);
    b.Operation("DoJump", &C::DoJump);
    b.Operation("DoSlide", &C::DoSlide);
    b.Operation("DoDrop", &C::DoDrop);
    b.Operation("DoGliding", &C::DoGliding);
}

// Weight is taken straight off the speed, with a floor so that a heavy weapon cannot stop the
// player: speed 4 with weight 3 gives 1.75, or 1 in stealth.
float kx_FirstPersonController::SpeedWithWeight(float speed, float weight, bool stealth) {
    return std::max(speed - weight, stealth ? 1.0f : 1.75f);
}

fps::CharacterMover* kx_FirstPersonController::Mover() const {
    return controller_.Get();
}

fps::LayerMask kx_FirstPersonController::QueryMask() const {
    // Every layer but the one queries skip and the player's own (the capsule
    // itself must not be found by its own probes).
    return fps::LayerMask(~(fps::LayerMask::Of(fps::kIgnoreQueriesLayer).bits |
                            fps::LayerMask::Of(Owner().Layer()).bits));
}

void kx_FirstPersonController::OnCreate() {
    kx_FirstPersonControllerBase::OnCreate();
    playerReferences_.Reset(GetComponent<kx_PlayerReferences>());
    controller_.Reset(GetComponent<fps::CharacterMover>());
    Joystick.Reset(GetWorld().FindObjectOfType<kx_Joystick>());
    // Recorded before any crouch moves the camera root, as CrouchTransition returns to it on
    // standing up.
    if (CameraRoot) defaultCameraRPosition = CameraRoot->LocalPosition();
    fps::AudioSource* source = GetComponent<fps::AudioSource>();
    if (!source) {
        source = Owner().AddComponent<fps::AudioSource>();
        source->playOnEnable = false;
    }
    audio_.Reset(source);
    if (headRoot) mouseLook.Init(GetTransform(), *headRoot);
    lastJumpTime = static_cast<float>(fps::Time::Now());
    if (fps::CharacterMover* m = Mover()) {
        // DoJump sets the step offset to 0, so the original is kept here for LandingStep to
        // restore.
        defaultStepOffset = m->StepOffset();
        capsuleRadious = m->Radius() * 0.1f;
    }
    // The fall damage receiver is found by its reflected operation name and int argument, so this
    // class needs no knowledge of its type. The first matching component is used; with none,
    // DealFallDamage does nothing.
    for (const auto& c : Owner().Components()) {
        if (c.get() == this || !c->Type()) continue;
        if (const fps::OperationInfo* op = c->Type()->FindOperation("DoFallDamage");
            op && op->argKind == fps::ValueKind::Int) {
            _playerHeartManager.Reset(c.get());
            fallDamageOp_ = op;
            break;
        }
    }
    // Seeding both with the present values keeps the first frame from reporting a state change or
    // a landing that did not happen.
    lastState = State;
    m_PreviouslyGrounded = isGrounded();
}

// Every subscription captures this, so each needs its token released in OnDisabled; otherwise the
// event would go on calling a controller that is disabled or gone.
void kx_FirstPersonController::OnEnabled() {
    kx_FirstPersonControllerBase::OnEnabled();
    roundEndToken_ = kx_EventHandler::onRoundEnd.Subscribe([this] { Finish = true; });
    weaponToken_ = kx_EventHandler::onChangeWeapon.Subscribe([this](int gunID) {
        isAiming = false;
        kx_GameData* data = kx_GameData::Instance();
        WeaponWeight = gunID >= 0 && data ? data->GetWeapon(gunID).Weight : 0.0f;
    });
    matchToken_ = kx_EventHandler::onMatchStart.Subscribe([this] { m_isControlable = true; });
    settingsToken_ =
        kx_EventHandler::onGameSettingsChange.Subscribe([this] { mouseLook.FetchSettings(); });
    aimToken_ = kx_EventHandler::onLocalAimChanged.Subscribe([this](bool aim) {
        isAiming = aim;
        mouseLook.OnAimChange(aim);
    });
    crouchToken_ = kx_TouchHelper::OnCrouch.Subscribe([this] { OnCrouch(); });
    // Unlike the key press in DesktopActions, a touch jump is accepted while climbing, because
    // ClimbStep reads m_Jump on mobile to leave the ladder.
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

bool kx_FirstPersonController::isGrounded() const {
    const fps::CharacterMover* m = controller_.Get();
    return m && m->IsGrounded();
}

fps::Vector3 kx_FirstPersonController::GetLocalVelocity() const {
    return GetTransform().InverseTransformDirection(m_Velocity);
}

void kx_FirstPersonController::SetSpeed(float value) {
    _speed = SpeedWithWeight(value, WeaponWeight, State == PlayerState::Stealth);
}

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

fps::Vector2 kx_FirstPersonController::GetHeadBobMagnitudes(float verticalMagnitude) {
    const float m = verticalMagnitude != 0 ? headVerticalBobMagnitude : headBobMagnitude;
    return {m, m};
}

void kx_FirstPersonController::ToggleClimbing() {
    isClimbing = !isClimbing;
    State = isClimbing ? PlayerState::Climbing : PlayerState::Idle;
}

void kx_FirstPersonController::StartClimbing() {
    isClimbing = true;
    State = PlayerState::Climbing;
}

void kx_FirstPersonController::StopClimbing() {
    isClimbing = false;
    State = PlayerState::Idle;
}

void kx_FirstPersonController::PlaySound(const fps::Ref<fps::AudioClip>& clip, float volume) {
    fps::AudioSource* s = audio_.Get();
    if (s && clip) s->PlayOneShot(clip.Get(), volume);
}

void kx_FirstPersonController::DealFallDamage(int points) {
    fps::Component* target = _playerHeartManager.Get();
    if (!target || !fallDamageOp_ || !fallDamageOp_->declaringType->fromObject) return;
    fallDamageOp_->invoke(fallDamageOp_->declaringType->fromObject(target), fps::Value(points));
}

// The look's own Update runs even without focus or a head; only the turning by input is held back.
// While climbing, the ladder's insertion point, set in OnTriggerEnter, is passed along.
void kx_FirstPersonController::UpdateMouseLook() {
    mouseLook.Update();
    if (!kx_GameInput::PlayerHasFocus() || !headRoot) return;
    fps::Transform* ladder = nullptr;
    if (isClimbing)
        if (kx_Ladder* l = m_Ladder.Get()) ladder = l->InsertionPoint.Get();
    mouseLook.UpdateLook(GetTransform(), *headRoot, ladder);
}

// Velocity is read first because OnCrouch, reached through DesktopActions, uses it to decide on a
// slide. Once Finish is set, the view still turns but nothing after it runs.
void kx_FirstPersonController::OnFrameTick() {
    if (fps::CharacterMover* m = Mover()) {
        m_Velocity = m->Velocity();
        m_VelocityMagnitude = m_Velocity.Magnitude();
    }
    UpdateMouseLook();
    if (Finish) return;
    DesktopActions();
    SlideUpkeep();
    GroundDetection();
    // States are compared once per frame, so quick successive changes merge: a crouch that becomes
    // a slide goes out as Running to Sliding, without Crouching in between. lastState is updated
    // before the call, so a change made by a listener is reported on the next frame.
    if (State != lastState) {
        const PlayerState from = lastState;
        lastState = State;
        StateChange(from, State);
    }
}

void kx_FirstPersonController::DesktopActions() {
    if (kx_GameInput::isMobile() || !m_isControlable) return;
    const float now = static_cast<float>(fps::Time::Now());
    // A Down press lasts one frame and the physics tick may not run in that frame, so the jump is
    // latched in m_Jump until it is used. A press that comes sooner than JumpMinRate after the
    // last jump is dropped, not queued.
    if (kx_GameInput::Jump(GameInputType::Down) && !m_Jump && State != PlayerState::Crouching &&
        State != PlayerState::Climbing && now - lastJumpTime >= JumpMinRate)
        m_Jump = true;
    if (kx_GameInput::Crouch(GameInputType::Down))
        OnCrouch();
    else if (KeepToCrouch && Crounching && State == PlayerState::Crouching &&
             kx_GameInput::Crouch(GameInputType::Up))
        OnCrouch();
}

void kx_FirstPersonController::SlideUpkeep() {
    if (State != PlayerState::Sliding) return;
    slideForce -= fps::Time::Delta() * slideFriction;
    _speed = std::max(slideForce - WeaponWeight, 1.75f);
    // The press ends the slide at once, while the jump itself waits for the next grounded
    // MoveStep. SlideRoutine leaves the Jumping state alone when its time runs out.
    if (kx_GameInput::Jump(GameInputType::Down)) {
        State = PlayerState::Jumping;
        m_Jump = true;
    }
}

void kx_FirstPersonController::StateChange(PlayerState from, PlayerState to) {
    if (from == PlayerState::Crouching || from == PlayerState::Sliding ||
        to == PlayerState::Crouching || to == PlayerState::Sliding)
        RestartCrouchTransition();
    kx_EventHandler::onLocalPlayerStateChanged.Raise(from, to);
}

// The running transition is stopped first, since two of them would write different heights to the
// same capsule. The new one starts from the height reached so far.
void kx_FirstPersonController::RestartCrouchTransition() {
    if (crouchRoutine_) StopRoutine(crouchRoutine_);
    crouchRoutine_ = StartRoutine(CrouchTransition());
}

fps::Routine kx_FirstPersonController::CrouchTransition() {
    fps::CharacterMover* m = Mover();
    if (!m) co_return;
    // The target is chosen once, at the start, so a later change of Crounching or State needs a
    // new transition.
    const bool standing = !Crounching && State != PlayerState::Sliding;
    const float targetHeight = standing ? 2.0f : 1.4f;
    const Vector3 targetCenter = standing ? Vector3{0, 1, 0} : Vector3{0, 0.6f, 0};
    const Vector3 rootStart = CameraRoot ? CameraRoot->LocalPosition() : Vector3{};
    const Vector3 targetRoot =
        standing ? defaultCameraRPosition : Vector3{rootStart.x, 1.2f, rootStart.z};
    const float startHeight = m->Height();
    const Vector3 startCenter = m->Center();
    float t = 0;
    for (;;) {
        // crouchTransitionSpeed acts as a duration in seconds: at 0.25, after 0.1 s k is 0.4, and
        // a crouch from height 2 has reached 1.76. The lower bound avoids a division by zero.
        t += fps::Time::Delta() / std::max(crouchTransitionSpeed, 1e-4f);
        const float k = fps::mathf::Clamp01(t);
        // The mover may have gone during the wait, so it is fetched anew for each step.
        if ((m = Mover()) == nullptr) co_return;
        m->SetHeight(startHeight + (targetHeight - startHeight) * k);
        m->SetCenter(Vector3::Lerp(startCenter, targetCenter, k));
        if (CameraRoot) CameraRoot->SetLocalPosition(Vector3::Lerp(rootStart, targetRoot, k));
        if (t >= 1) break;
        co_await fps::WaitFrame{};
    }
    crouchRoutine_ = 0;
}

bool kx_FirstPersonController::HeadObstructed() const {
    const fps::CharacterMover* m = controller_.Get();
    if (!m) return false;
    const Vector3 top = GetTransform().Position() + m->Center() + Vector3{0, m->Height() / 2, 0};
    // The standing height of 2 plus a margin of 0.05: a capsule crouched to 1.4 probes 0.65
    // upward.
    const float length = 2.05f - m->Height();
    if (length <= 0) return false;
    return fps::Physics::Raycast(top, Vector3::Up(), length, QueryMask());
}

// Toggles the crouch. Under a low ceiling State stays Crouching, and forcedCrouch lets
// GroundDetection stand the player up once there is room.
void kx_FirstPersonController::OnCrouch() {
    Crounching = !Crounching;
    if (!Crounching) {
        if (HeadObstructed())
            forcedCrouch = true;
        else
            State = PlayerState::Idle;
        return;
    }
    // The state is set before DoSlide is tried: if the slide is refused, the player simply stays
    // crouched.
    State = PlayerState::Crouching;
    if (canSlide && m_VelocityMagnitude > WalkSpeed && GetLocalVelocity().z > 0.1f) DoSlide();
}

void kx_FirstPersonController::DoSlide() {
    const float now = static_cast<float>(fps::Time::Now());
    // slideCoolDown is a multiple of slideTime, counted from the end of the last slide: 1 s with
    // 1.2 blocks a new slide for 1.2 s.
    if (now - lastSlideTime < slideTime * slideCoolDown || m_Jumping) return;
    const fps::CharacterMover* m = Mover();
    const Vector3 forward = GetTransform().Forward();
    const Vector3 from =
        GetTransform().Position() - feetPositionOffset + forward * (m ? m->Radius() : 0.5f);
    if (fps::Physics::Linecast(from, from + forward, QueryMask(), fps::QueryTriggers::Ignore))
        return;
    slideForce = slideSpeed;
    State = PlayerState::Sliding;
    _speed = std::max(slideSpeed - WeaponWeight, 1.75f);
    mouseLook.SetTiltAngle(slideCameraTiltAngle);
    PlaySound(slideSound, 0.7f);
    mouseLook.UseOnlyCameraRotation();
    StartRoutine(SlideRoutine());
}

fps::Routine kx_FirstPersonController::SlideRoutine() {
    co_await fps::WaitSeconds{slideTime};
    // State and Crounching are settled before the transition restarts, because it reads them to
    // choose between the standing and the low pose.
    if (State != PlayerState::Jumping) State = PlayerState::Idle;
    Crounching = false;
    RestartCrouchTransition();
    lastSlideTime = static_cast<float>(fps::Time::Now());
    mouseLook.SetTiltAngle(0);
    mouseLook.PortBodyOrientationToCamera();
}

void kx_FirstPersonController::DoDrop() {
    if (isGrounded()) {
        fps::Log::Info("Can't drop when player is in a surface");
        return;
    }
    State = PlayerState::Dropping;
}

void kx_FirstPersonController::DoGliding() {
    if (isGrounded()) {
        fps::Log::Info("Can't gliding when player is in a surface");
        return;
    }
    State = PlayerState::Gliding;
}

// Only stores the request; the next MoveStep on the ground turns it into a jump with this force in
// place of jumpSpeed. JumpInmune spares the player the damage of one landing.
void kx_FirstPersonController::PlatformJump(float force) {
    PlatformJumpForce = force;
    hasPlatformJump = true;
    JumpInmune = true;
}

void kx_FirstPersonController::DoJump() {
    // AirStep adds this momentum to the air control, so the run-up carries into the jump.
    momentum = desiredMove * jumpMomentumBooster;
    const float js = hasPlatformJump ? PlatformJumpForce : jumpSpeed;
    // Both vectors get the upward speed: MoveStep eases moveDirection towards targetDirection, so
    // setting the target alone would let the jump build up only gradually.
    moveDirection.y = js;
    targetDirection.y = js;
    PlaySound(jumpSound, 1);
    m_Jump = false;
    m_Jumping = true;
    hasPlatformJump = false;
    if (State == PlayerState::Sliding) mouseLook.SetTiltAngle(0);
    Crounching = false;
    State = PlayerState::Jumping;
    lastJumpTime = static_cast<float>(fps::Time::Now());
    if (fps::CharacterMover* m = Mover()) m->SetStepOffset(0);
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

void kx_FirstPersonController::ReadInput(float& horizontal, float& vertical, float& stateVertical) {
    if (kx_GameInput::isMobile()) {
        if (!Joystick) Joystick.Reset(GetWorld().FindObjectOfType<kx_Joystick>());
        const kx_Joystick* j = Joystick.Get();
        horizontal = j ? j->Horizontal() : 0;
        // The factor puts a push beyond 0.8 above the run threshold of 1 in InputAndState: 0.9
        // becomes 1.125, while a light push of 0.1 becomes 0.125 and falls in the stealth band.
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

// Reads the input, settles State from it and returns the speed to aim for, before weapon weight.
// Crouching, climbing and sliding are left as they are here, since other methods begin and end
// them.
float kx_FirstPersonController::InputAndState() {
    if (!m_isControlable) return 0;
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
            // Run input alone is not enough: the body must also move forward faster than 0.1,
            // otherwise it counts as walking. Input with no velocity at all gives Idle, unless a
            // jump is under way.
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
    // Only longer inputs are shortened, so a half-pushed stick still moves slowly while a diagonal
    // run gains nothing: {1, 1.25} has length 1.6 and becomes about {0.62, 0.78}.
    if (m > 1) m_Input = m_Input / m;
    if (RunFovEffect) {
        const float target = State == PlayerState::Running && grounded ? runFOVAmount : 0.0f;
        RunFov = fps::mathf::Lerp(RunFov, target, fps::Time::Delta() * 6);
    }
    return outputSpeed;
}

void kx_FirstPersonController::OnPhysicsTick() {
    fps::CharacterMover* m = Mover();
    if (Finish || !m || !m->IsActiveAndEnabled() || MoveToStarted) return;
    const float outputSpeed = InputAndState();
    const float step = fps::Time::Delta();
    // Covers 16 % of the gap in a 0.02 s step: from 4 towards 7 the first result is 4.48. Weight
    // comes off afterwards, so a weapon change is felt at once instead of being eased in.
    desiredSpeed = fps::mathf::Lerp(desiredSpeed, outputSpeed, step * 8);
    _speed = SpeedWithWeight(desiredSpeed, WeaponWeight, State == PlayerState::Stealth);
    m_JumpBob.Advance(step);
    if (isClimbing && m_Ladder)
        ClimbStep();
    else
        MoveStep();
}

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
    // The sweeping sphere is slightly thinner than the capsule so that it does not start inside
    // what the capsule touches. For height 2 and radius 0.5, r is 0.475 and half 0.525, which
    // takes the sphere exactly to the capsule's bottom, and skin adds the reach beyond it.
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

void kx_FirstPersonController::MoveStep() {
    const float step = fps::Time::Delta();
    if (isGrounded()) {
        SurfaceStep();
        hasTouchGround = true;
        // The downward speed keeps the capsule pressed to the ground, so isGrounded holds on the
        // way down a slope. DoJump must come after it, as it overwrites the same component with
        // the upward speed.
        moveDirection.y = -m_StickToGroundForce;
        if (m_Jump || hasPlatformJump) DoJump();
    } else {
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
    moveDirection =
        Vector3::Lerp(moveDirection, targetDirection, fps::mathf::Clamp01(acceleration * step));
    MoveCapsule(moveDirection * step);
}

void kx_FirstPersonController::SurfaceStep() {
    const fps::Transform& body = GetTransform();
    desiredMove = body.Forward() * m_Input.y + body.Right() * m_Input.x;
    if (const fps::CharacterMover* m = Mover()) {
        if (fps::Physics::SphereCast(body.Position() + Vector3{0, 0.01f, 0}, capsuleRadious,
                                     {0, -1, 0}, SurfaceRay, m->Height() / 2, QueryMask(),
                                     fps::QueryTriggers::Ignore) &&
            SurfaceRay.normal.SqrMagnitude() > 0) {
            const Vector3 n = SurfaceRay.normal;
            // Removes the part of the move that points into or out of the ground, so that the
            // remainder runs along it. Walking straight up a 30 degree slope, {0, 0, 1} against n
            // {0, 0.87, -0.5} becomes about {0, 0.43, 0.75}, and the horizontal speed drops to
            // three quarters.
            desiredMove -= n * Vector3::Dot(desiredMove, n);
        }
    }
    targetDirection.x = desiredMove.x * _speed;
    targetDirection.z = desiredMove.z * _speed;
    // Too steep to stand on: pushed down the slope. The push depends on the
    // slope alone, never on where in the level the slope lies.
    const float a = Vector3::Angle(surfaceNormal, Vector3::Up());
    const fps::CharacterMover* m = Mover();
    // The upper bound of 75 leaves out walls, whose normals UpdateSurfaceContact also stores when
    // the capsule runs into them from the side.
    if (m && a < 75 && a > m->SlopeLimit()) {
        const Vector3 n = surfaceNormal;
        const float d = Vector3::Dot(Vector3::Up(), n);
        const float k = slideSpeed + 1 + fps::Time::Delta();
        // Up minus its share along n is the uphill direction in the slope's plane, with a length
        // equal to the sine of the angle. At 60 degrees that is 0.87, so steeper ground pushes
        // harder.
        targetDirection -= (Vector3::Up() - n * d) * k;
    }
}

void kx_FirstPersonController::AirStep() {
    const float step = fps::Time::Delta();
    const fps::Transform& body = GetTransform();
    // Backward input is cut to zero in the air; sideways input stays.
    const float v = fps::mathf::Clamp01(m_Input.y);
    desiredMove = body.Forward() * v + body.Right() * m_Input.x + momentum;
    // Gravity accumulates in the target from tick to tick: at -9.81 with a multiplier of 2, each
    // 0.02 s step adds about -0.39.
    targetDirection.y += fps::Physics::Gravity().y * m_GravityMultiplier * step;
    targetDirection.x = desiredMove.x * _speed * AirControlMultiplier;
    targetDirection.z = desiredMove.z * _speed * AirControlMultiplier;
    momentum = Vector3::Lerp(momentum, {}, fps::mathf::Clamp01(step * momentunDecaySpeed));
}

void kx_FirstPersonController::DropStep() {
    const float step = fps::Time::Delta();
    const float angle = mouseLook.VerticalAngle();
    // Angles from 180 up, where a pitch below zero lands, count as 0; 45 gives 0.5 and 90 up to
    // 180 gives the full 1. The fall multiplier moves between the ends of dropTiltSpeedRange
    // accordingly.
    const float t = angle <= 0 || angle >= 180 ? 0.0f : fps::mathf::Clamp01(angle / 90);
    Vector3 forward = headRoot ? headRoot->Forward() : GetTransform().Forward();
    desiredMove = forward * fps::mathf::Clamp01(m_Input.y);
    desiredMove.y = 0;
    const float f = fps::mathf::Lerp(m_GravityMultiplier * dropTiltSpeedRange.x,
                                     m_GravityMultiplier * dropTiltSpeedRange.y, t);
    // Assigned anew at each tick instead of accumulating, so the fall speed follows the tilt and
    // not the time spent falling.
    targetDirection = fps::Physics::Gravity() * f * step + desiredMove * dropControlSpeed;
    MoveCapsule(targetDirection * step);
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

void kx_FirstPersonController::ClimbStep() {
    kx_Ladder* ladder = m_Ladder.Get();
    if (!ladder) return;
    // The ladder still has a point the player must be brought to; MoveToRoutine clears HasPending
    // on arrival, and only then does climbing take input.
    if (ladder->HasPending) {
        if (!MoveToStarted) MoveTo(ladder->GetCurrent(), false);
        return;
    }
    desiredMove = ladder->ClimbDirection() * m_Input.y;
    targetDirection = desiredMove * climbSpeed;
    const bool jump = kx_GameInput::isMobile() ? m_Jump : kx_GameInput::Jump(GameInputType::Down);
    if (jump) {
        m_Jump = false;
        StopClimbing();
        ladder->JumpOut();
        targetDirection.z = 30;
        targetDirection.y = jumpSpeed;
        lastJumpTime = static_cast<float>(fps::Time::Now());
    }
    MoveCapsule(targetDirection * fps::Time::Delta());
}

void kx_FirstPersonController::MoveTo(Vector3 position, bool down) {
    // Set before the routine starts so that the next physics tick already leaves the body alone.
    MoveToStarted = true;
    StartRoutine(MoveToRoutine(position, down));
}

fps::Routine kx_FirstPersonController::MoveToRoutine(Vector3 position, bool down) {
    const Vector3 start = GetTransform().Position();
    float t = 0;
    for (;;) {
        t += fps::Time::Delta() / 0.4f;
        GetTransform().SetPosition(Vector3::Lerp(start, position, fps::mathf::Clamp01(t)));
        if (t >= 1) break;
        co_await fps::WaitFrame{};
    }
    if (down) kx_EventHandler::DispatchPlayerLandEvent(0.5f);
    if (kx_Ladder* l = m_Ladder.Get()) l->HasPending = false;
    // Speed left from before the carry would otherwise shoot into the next MoveStep.
    moveDirection = {};
    targetDirection = {};
    MoveToStarted = false;
}

// Ladder colliders are children of the ladder object and are told apart by name. Entering the
// bottom one while climbing means the player has come down; entering it otherwise mounts the
// ladder. The top one works the other way round: a climber is carried off onto the top, anyone
// else starts the climb there.
void kx_FirstPersonController::OnTriggerEnter(fps::Collider& other) {
    fps::Transform* parent = other.GetTransform().Parent();
    if (!parent) return;
    kx_Ladder* ladder = parent->Owner().GetComponent<kx_Ladder>();
    if (!ladder || !ladder->CanUse) return;
    m_Ladder.Reset(ladder);
    const std::string& name = other.Owner().Name();
    if (name == "BottomTrigger") {
        ladder->InsertionPoint.Reset(&other.GetTransform());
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
    // JumpDirection records the first vertical motion after leaving the ground: 1 for up, -1 for
    // down, 0 while undecided. Going up, PostGroundVerticalPos follows the highest point; going
    // down, it stays at the height of the edge.
    if (isFalling && y != PostGroundVerticalPos) {
        if (JumpDirection == 0) {
            JumpDirection = y > PostGroundVerticalPos ? 1 : -1;
            if (JumpDirection == 1) PostGroundVerticalPos = HigherPointOnJump = y;
        } else if (JumpDirection == 1) {
            if (y > PostGroundVerticalPos) PostGroundVerticalPos = y;
            HigherPointOnJump = PostGroundVerticalPos;
        }
    }
    // Walking off an edge begins the fall at zero vertical speed; a jump is excluded because it
    // needs its upward speed.
    if (!grounded && !m_Jumping && m_PreviouslyGrounded) targetDirection.y = 0;
    if (forcedCrouch && GetWorld().Clock().FrameCount() % 10 == 0 && !HeadObstructed()) {
        forcedCrouch = false;
        State = PlayerState::Idle;
    }
    // Written last, because the tests above compare against the previous frame's value.
    m_PreviouslyGrounded = grounded;
}

void kx_FirstPersonController::LandingStep() {
    m_JumpBob.Begin();
    isFalling = false;
    // Must run before JumpDirection and haslanding are set, since it reads both; the first landing
    // therefore deals no damage.
    const float d = FallCalculation();
    kx_EventHandler::DispatchPlayerLandEvent(d);
    haslanding = true;
    JumpDirection = 0;
    targetDirection.y = 0;
    m_Jumping = false;
    if (fps::CharacterMover* m = Mover()) m->SetStepOffset(defaultStepOffset);
    if (State != PlayerState::Crouching) State = PlayerState::Idle;
}

float kx_FirstPersonController::FallCalculation() {
    const float y = GetTransform().Position().y;
    // Measured from the peak after a jump, or from the edge after stepping off: leaving at 5,
    // rising to 6 and landing at 1 gives 5; dropping straight from 5 gives 4.
    const float d =
        JumpDirection != -1 ? HigherPointOnJump - y : std::fabs(PostGroundVerticalPos - y);
    if (!FallDamage || !hasTouchGround || !haslanding) {
        PlaySound(landSound, 1);
        return d;
    }
    // Used up by one landing, which then has neither damage nor landing sound.
    if (JumpInmune) {
        JumpInmune = false;
        return d;
    }
    const float now = static_cast<float>(fps::Time::Now());
    if (now - fallingTime > 0.4f) {
        // DeathFallDistance is the fall worth 100 points and must not be zero: at 15, a fall of
        // 7.5 gives 0.5, so 50 points if it exceeds SafeFallDistance, and half volume. Longer
        // falls go beyond 100, but the volume is capped at 1. Airtime of 0.4 s or less skips all
        // this.
        const float r = d / DeathFallDistance;
        if (d > SafeFallDistance) DealFallDamage(static_cast<int>(std::floor(r * 100)));
        PlaySound(landSound, fps::mathf::Clamp(r, 0.05f, 1.0f));
        fallingTime = now;
    } else {
        kx_EventHandler::DispatchPlayerLandEvent(0.2f);
    }
    return d;
}
