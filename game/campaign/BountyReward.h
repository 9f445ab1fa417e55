#pragma once

#include "engine/core/Component.h"

class ResultCounter;

// Pays a destroyed objective into the level's results as a kill does:
// bound in content to the objective's own events. Finds the level's
// results counter before its first frame, as enemies do.
class BountyReward : public fps::Component {
    FPS_TYPE(BountyReward, fps::Component)

public:
    // Once per objective; later calls pay nothing.
    void Pay();

protected:
    void OnStart() override;

private:
    fps::Ref<ResultCounter> counter_;
    bool paid_ = false;
};
