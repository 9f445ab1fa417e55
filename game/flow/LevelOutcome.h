#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

class MissionManager;

// Opens the level's result screen: raises `onWon` once, in the frame after
// every mission of the level was won. Without a manager set in content it
// uses the level's own.
class LevelOutcome : public fps::Component {
    FPS_TYPE(LevelOutcome, fps::Component)

public:
    fps::Ref<MissionManager> _missionManager;
    fps::EventList onWon;

    // Raises `onWon` now (once); the frame check calls it when the level is won.
    void ShowResults();
    bool Raised() const { return raised_; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    bool raised_ = false;
};
