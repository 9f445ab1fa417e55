#pragma once

#include <cstdint>

#include "engine/core/Random.h"

// How a hand moves the sights onto an enemy. The bot's hand sees at once,
// turns as fast as it likes and lands exactly; a person's waits a reaction
// time after an enemy shows, turns at a wrist's pace, eases in as the sights
// near it and lands a little off, never the same way twice.
struct AimHand {
    // Seconds from the first sight of an enemy to the first move.
    float reactionTime = 0;
    // Degrees per second at the most, for each axis.
    float turnSpeed = 360;
    // Seconds over which the hand closes the gap: each frame takes
    // frame time / settleTime of it, and follows the enemy's drift across
    // the view as it was seen the frame before. 0 takes all the gap (up to
    // the turn speed).
    float settleTime = 0;
    // The sights go for a point up to this many degrees off the enemy on
    // each axis, drawn anew every `errorInterval` seconds.
    float aimError = 0;
    float errorInterval = 0.5f;
    // Enemies further than this many degrees off the view go unnoticed,
    // until a hit says where to look; 180 sees all round.
    float noticeAngle = 180;
    // Seconds a fight with one enemy may drag on before it walks at that
    // enemy (a shot from far off that keeps missing); 0 stands its ground.
    float pressAfter = 0;

    static AimHand Bot(float turnSpeed);
    static AimHand Human();
};

// The sights of the autopilot, one frame at a time: given where the enemy
// is from the sights, how far to turn and whether they are on it.
class AutopilotAim {
public:
    struct Step {
        // Degrees to turn right and down this frame.
        float yaw = 0;
        float pitch = 0;
        // The sights are (as far as the hand knows) on the enemy.
        bool onTarget = false;
    };

    explicit AutopilotAim(AimHand hand = {}, std::uint64_t seed = 1);

    const AimHand& Hand() const { return hand_; }
    // An enemy has just come into sight (or another one taken its place):
    // the reaction starts again.
    void NewEnemy();
    // One frame with the enemy `yaw` degrees right of the sights and
    // `pitch` degrees below them; on target within `fireAngle` degrees.
    // `gain` is the share of the gap a frame may close at the most (a
    // finger's drag reaches the view a frame late, and would swing past).
    Step Track(float yaw, float pitch, float fireAngle, float gain, float dt);

private:
    void DrawError();

    AimHand hand_;
    fps::RandomStream random_;
    float seen_ = 0;
    float sinceError_ = 0;
    float errorYaw_ = 0;
    float errorPitch_ = 0;
    // What was left of the gap after last frame's turn, while tracking.
    bool tracking_ = false;
    float leftYaw_ = 0;
    float leftPitch_ = 0;
};
