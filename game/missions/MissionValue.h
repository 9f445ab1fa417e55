#pragma once

#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"

namespace fps {
class EventList;
class Transform;
}  // namespace fps
class Mission;
class MissionKey;
class Stage;
class kx_PlayerReferences;

// An editor-configured callback list handed over with a mission start (an
// activator's OnStart or OnFinish). When the list belongs to a component, it
// is raised only while that component lives.
struct MissionCallback {
    fps::EventList* list = nullptr;
    fps::Ref<fps::Object> owner;
    bool owned = false;

    MissionCallback() = default;
    // A list that outlives the mission run (tests, code).
    explicit MissionCallback(fps::EventList& l) : list(&l) {}
    MissionCallback(fps::Object& listOwner, fps::EventList& l)
        : list(&l), owner(&listOwner), owned(true) {}

    explicit operator bool() const { return list && (!owned || owner); }
    void Raise() const;
};

// The run of one mission asset: the stage being worked on, whether it is
// evaluated, and the lists that announce stage completions, target changes
// and the win. The conditions' working state lives in the shared assets, so
// an asset runs in one record at a time (the manager sees to it).
class MissionValue {
public:
    // Binds the mission's conditions to `targets` and listens to every stage.
    MissionValue(Mission* origin, const std::vector<MissionKey*>& targets, MissionCallback onFinish,
                 bool isActive);
    ~MissionValue();
    MissionValue(const MissionValue&) = delete;
    MissionValue& operator=(const MissionValue&) = delete;

    // Raised once, when the last stage completes.
    fps::CallbackList<MissionValue&> Win;
    // Raised when a stage other than the last completes, with that stage.
    fps::CallbackList<Stage&, MissionValue&> StageComplite;
    // Raised when a condition of any stage changes its current target.
    fps::CallbackList<MissionValue&> ChangeTarget;
    // Nothing raises it: a mission ends only by its win.
    fps::CallbackList<MissionValue&> Fail;

    Mission* Origin() const { return m_origin.Get(); }
    void SetOrigin(Mission* origin);
    bool IsActive() const { return m_isActive; }
    void SetIsActive(bool active) { m_isActive = active; }
    int StageIndex() const { return _stageIndex; }

    // The current stage's target; null once the last stage is complete.
    fps::Transform* CurrentTarget() const;
    // One evaluation (one physics step): completes at most one stage and
    // tells whether it did.
    bool Calculate(kx_PlayerReferences* playerReferences);
    // Deactivates the record, drops its listeners on the stages and raises
    // the finish list given at the start.
    void Stop();
    void OnChangeTarget();

private:
    void UnsubscribeFromStages();

    int _stageIndex = 0;
    MissionCallback _onFinish;
    fps::Ref<Mission> m_origin;
    bool m_isActive;
    // The mission this record subscribed to, and one token per stage.
    fps::Ref<Mission> m_subscribedTo;
    std::vector<fps::CallbackToken> m_stageTokens;
};
