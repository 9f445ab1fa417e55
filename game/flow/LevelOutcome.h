#pragma once

#include "engine/core/Component.h"
#include "engine/core/EventList.h"

class MissionManager;
class PlayerHeartManager;

// Opens the level's result screens: raises `onWon` once, in the frame after
// every mission of the level was won, or `onLost` once when the player dies
// first. Without a manager or player set in content it uses the level's own.
class LevelOutcome : public fps::Component {
    FPS_TYPE(LevelOutcome, fps::Component)

public:
    fps::Ref<MissionManager> _missionManager;
    fps::Ref<PlayerHeartManager> _player;
    fps::EventList onWon;
    fps::EventList onLost;

    // Raises `onWon` now (once); the frame check calls it when the level is won.
    void ShowResults();
    void ShowFailed();
    // Either screen was opened.
    bool Raised() const { return raised_; }
    bool Lost() const { return lost_; }

protected:
    void OnStart() override;
    void OnFrame() override;
    void OnDestroyed() override;

private:
    bool raised_ = false;
    bool lost_ = false;
    fps::CallbackToken deathToken_ = 0;
};
