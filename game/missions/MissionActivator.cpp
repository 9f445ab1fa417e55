/*
 * Passes a start request to whoever subscribed to Active, either from the trigger volume or from a
 * direct ActiveMission() call. Both routes set _wasActive, which blocks only the trigger route
 * afterwards.
 */
#include "game/missions/MissionActivator.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/missions/Mission.h"

void MissionActivator::Reflect(fps::TypeBuilder<MissionActivator>& b) {
    b.Field("_mission", &MissionActivator::_mission)
        .Field("OnStart", &MissionActivator::OnStart)
        .Field("OnFinish", &MissionActivator::OnFinish)
        .Operation("ActiveMission", &MissionActivator::ActiveMission);
}

::Mission* MissionActivator::Mission() const {
    return _mission.Get();
}

void MissionActivator::SetMission(::Mission* mission) {
    _mission.Reset(mission);
}

void MissionActivator::ActiveMission() {
    Active.Raise(*this);
    _wasActive = true;
}

void MissionActivator::OnEntered(fps::SceneObject& object) {
    if (_wasActive) return;
    if (!object.GetComponentInParent<kx_PlayerReferences>(true)) return;
    // The flag is set after the raise, so listeners still see WasActive() as false during the
    // call.
    Active.Raise(*this);
    _wasActive = true;
}

void MissionActivator::OnTriggerEnter(fps::Collider& other) {
    OnEntered(other.Owner());
}
