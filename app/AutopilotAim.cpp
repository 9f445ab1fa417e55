#include "app/AutopilotAim.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Math.h"

namespace {
// A person's hand: about a quarter of a second to react, a brisk wrist turn,
// and shots that land within about a degree of where they meant.
constexpr float kHumanReaction = 0.25f;
constexpr float kHumanTurnSpeed = 180;
constexpr float kHumanSettle = 0.12f;
constexpr float kHumanAimError = 1.0f;
constexpr float kHumanErrorInterval = 0.4f;
// Half the width of the view a person watches.
constexpr float kHumanNoticeAngle = 45;
constexpr float kHumanPressAfter = 4;
}  // namespace

AimHand AimHand::Bot(float turnSpeed) {
    AimHand hand;
    hand.turnSpeed = turnSpeed;
    return hand;
}

AimHand AimHand::Human() {
    AimHand hand;
    hand.reactionTime = kHumanReaction;
    hand.turnSpeed = kHumanTurnSpeed;
    hand.settleTime = kHumanSettle;
    hand.aimError = kHumanAimError;
    hand.errorInterval = kHumanErrorInterval;
    hand.noticeAngle = kHumanNoticeAngle;
    hand.pressAfter = kHumanPressAfter;
    return hand;
}

AutopilotAim::AutopilotAim(AimHand hand, std::uint64_t seed) : hand_(hand), random_(seed) {
    DrawError();
}

void AutopilotAim::NewEnemy() {
    seen_ = 0;
    tracking_ = false;
    DrawError();
}

void AutopilotAim::DrawError() {
    sinceError_ = 0;
    if (hand_.aimError <= 0) return;
    errorYaw_ = random_.Range(-hand_.aimError, hand_.aimError);
    errorPitch_ = random_.Range(-hand_.aimError, hand_.aimError);
}

AutopilotAim::Step AutopilotAim::Track(float yaw, float pitch, float fireAngle, float gain,
                                       float dt) {
    Step step;
    seen_ += dt;
    if (seen_ < hand_.reactionTime) return step;
    sinceError_ += dt;
    if (hand_.aimError > 0 && sinceError_ >= hand_.errorInterval) DrawError();
    // Without an error the sights go for the enemy itself, to the bit.
    const bool off = hand_.aimError > 0;
    const float wantYaw = off ? yaw + errorYaw_ : yaw;
    const float wantPitch = off ? pitch + errorPitch_ : pitch;
    const float most = hand_.turnSpeed * dt;
    if (hand_.settleTime > 0) {
        // The gap grew since the last turn by the enemy's drift: follow it,
        // and close a share of the rest.
        gain = std::min(gain, dt / hand_.settleTime);
        const float driftYaw = tracking_ ? yaw - leftYaw_ : 0;
        const float driftPitch = tracking_ ? pitch - leftPitch_ : 0;
        step.yaw = fps::mathf::Clamp(driftYaw + (wantYaw - driftYaw) * gain, -most, most);
        step.pitch = fps::mathf::Clamp(driftPitch + (wantPitch - driftPitch) * gain, -most, most);
        tracking_ = true;
        leftYaw_ = yaw - step.yaw;
        leftPitch_ = pitch - step.pitch;
    } else {
        step.yaw = fps::mathf::Clamp(wantYaw * gain, -most, most);
        step.pitch = fps::mathf::Clamp(wantPitch * gain, -most, most);
    }
    step.onTarget = std::fabs(wantYaw) <= fireAngle && std::fabs(wantPitch) <= fireAngle;
    return step;
}
