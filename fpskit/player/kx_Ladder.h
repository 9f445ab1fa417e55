#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace fps {
class Transform;
}

// A ladder of the level. Its object's forward axis points up along the
// ladder (the way the player climbs); its children "BottomTrigger" and
// "TopTrigger" are trigger volumes facing the ladder. Optional children
// "BottomPoint" and "TopPoint" mark where the player stands to start
// climbing and where he steps off at the top; without them the triggers'
// own positions are used.
class kx_Ladder : public fps::Component {
    FPS_TYPE(kx_Ladder, fps::Component)

public:
    bool CanUse = true;
    // A placement of the player (MoveTo) is waiting to run.
    bool HasPending = false;
    // The trigger the player came in through.
    fps::Ref<fps::Transform> InsertionPoint;
    // How far below the top trigger a player coming from the top is placed.
    float topMountDrop = 1.0f;

    // The point of the waiting placement.
    fps::Vector3 GetCurrent() const { return current_; }
    // Climbing out at the top: the placement onto the top.
    void SetToTop();
    // Coming from the top: the placement onto the ladder below the top.
    void ToMiddle();
    // Coming from the bottom: the placement onto the foot of the ladder.
    void ToBottom();
    // Jumping off: nothing waits any more.
    void JumpOut() { HasPending = false; }
    // World direction of climbing up.
    fps::Vector3 ClimbDirection() const;

private:
    fps::Vector3 PointOf(const char* point, const char* trigger) const;
    fps::Vector3 current_{};
};
