#pragma once

#include <memory>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/missions/MissionValue.h"

class Mission;
class MissionActivator;
class MissionKey;
class MissionWindow;
class Stage;
class kx_PlayerReferences;

// The level's missions: starts the first one before the first frame and
// others from activators or level events, evaluates every running mission
// once per physics step, and on a win chains to the follow-up mission and
// stops the finished one. Every started mission is handed to the HUD. A
// mission that names itself as its follow-up is not started again on its win:
// that is logged as an error.
class MissionManager : public fps::Component {
    FPS_TYPE(MissionManager, fps::Component)

public:
    // For level events: starts with no start or finish callbacks.
    void StartMission(Mission* mission);
    // Does nothing when a running record already runs `mission`. A mission
    // with no stages is refused with an error.
    void StartMission(Mission* mission, MissionCallback onStart, MissionCallback onFinish);
    // The level's markers whose key the mission lists, in the level's order;
    // markers whose objects no longer exist are left out.
    std::vector<MissionKey*> GetMissionParameters(Mission* mission);

    void OnActive(MissionActivator& activator);
    void OnWin(MissionValue& mission);
    void OnStageComplite(Stage& stage, MissionValue& mission);
    void OnFail(MissionValue& mission);

    // The running missions in start order.
    std::vector<MissionValue*> ActiveMissions() const;
    bool HasActiveMissions() const { return !_activeMissions.empty(); }
    // Missions won in this level so far.
    int WonMissions() const { return _wonMissions; }
    // The missions this level can run: the first one, every activator's, the
    // follow-ups of those, and any other mission a level event started.
    // The list is the manager's and holds until the next call.
    const std::vector<Mission*>& LevelMissions() const;
    // True once the level has missions, each of them has been won and none
    // runs.
    bool AllMissionsWon() const;
    // Whether `mission` has been won in this level.
    bool HasWon(const Mission* mission) const;

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;
    void OnPhysicsStep() override;
    void OnDestroyed() override;

private:
    struct Running {
        std::shared_ptr<MissionValue> record;
        fps::CallbackToken win = 0, fail = 0, stageComplite = 0;
    };
    void Unsubscribe(Running& r);

    fps::Ref<Mission> _startMission;
    fps::Ref<kx_PlayerReferences> _playerReferences;
    fps::Ref<MissionWindow> _missionView;
    std::vector<fps::Ref<MissionActivator>> _activators;
    std::vector<Running> _activeMissions;
    std::vector<fps::Ref<MissionKey>> _missionKeys;
    std::vector<std::pair<fps::Ref<MissionActivator>, fps::CallbackToken>> m_activatorTokens;
    int _wonMissions = 0;
    std::vector<fps::Ref<Mission>> m_started;
    std::vector<fps::Ref<Mission>> m_won;
    // Storage kept between calls, so that per-frame questions allocate nothing.
    mutable std::vector<Mission*> m_levelMissions;
    std::vector<std::shared_ptr<MissionValue>> m_stepRecords;
};
