#pragma once

#include "engine/core/Component.h"

// Builds the level's navigation mesh from its static colliders before the
// first frame, with the agent sizes set in the scene.
class LevelNavigation : public fps::Component {
    FPS_TYPE(LevelNavigation, fps::Component)

public:
    float agentRadius = 0.4f;
    float agentHeight = 1.8f;
    float agentClimb = 0.4f;
    float agentMaxSlope = 45;
    float cellSize = 0.2f;
    float cellHeight = 0.1f;

    bool Built() const { return built_; }

protected:
    void OnStart() override;

private:
    bool built_ = false;
};
