/*
 * Runs a level's missions from start to win. Activators are found in OnCreate and listened to
 * between OnEnabled and OnDisabled; markers are collected in OnStart, before the first mission
 * needs them. Each start wraps the mission asset in a MissionValue record shared with the HUD, and
 * each physics step evaluates the active records. A win comes back through the record's Win list
 * to OnWin, which notes it, starts the follow-up and then drops the finished record. The started
 * and won lists feed LevelMissions and AllMissionsWon.
 */
#include "game/missions/MissionManager.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "fpskit/player/kx_PlayerReferences.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionActivator.h"
#include "game/missions/MissionKey.h"
#include "game/missions/MissionWork.h"
#include "game/missions/ui/MissionWindow.h"

void MissionManager::Reflect(fps::TypeBuilder<MissionManager>& b) {
    // The cast picks the one-argument StartMission; the name is overloaded, so its address alone
    // would be ambiguous.
    b.Field("_startMission", &MissionManager::_startMission)
        .Field("_playerReferences", &MissionManager::_playerReferences, fps::FieldFlags::Required)
        .Field("_missionView", &MissionManager::_missionView, fps::FieldFlags::Required)
        .Operation("StartMission",
                   static_cast<void (MissionManager::*)(Mission*)>(&MissionManager::StartMission));
}

void MissionManager::OnCreate() {
    std::vector<MissionActivator*> found;
    GetWorld().FindObjectsOfType(found, true);
    _activators.assign(found.begin(), found.end());
}

void MissionManager::OnEnabled() {
    for (auto& a : _activators) {
        MissionActivator* activator = a.Get();
        if (!activator) continue;
        fps::Ref<MissionManager> self(this);
        auto token = activator->Active.Subscribe([self](MissionActivator& m) {
            if (self) self->OnActive(m);
        });
        m_activatorTokens.emplace_back(a, token);
    }
}

void MissionManager::OnDisabled() {
    for (auto& [activator, token] : m_activatorTokens)
        if (activator) activator->Active.Unsubscribe(token);
    // Emptied so that the next OnEnabled begins with no tokens and a later disable does not undo
    // old ones again.
    m_activatorTokens.clear();
}

void MissionManager::OnStart() {
    // Taken once, and before the first start, because GetMissionParameters searches only this
    // list.
    std::vector<MissionKey*> found;
    GetWorld().FindObjectsOfType(found, true);
    _missionKeys.assign(found.begin(), found.end());
    if (Mission* first = _startMission.Get()) StartMission(first, {}, {});
}

void MissionManager::StartMission(Mission* mission) {
    StartMission(mission, {}, {});
}

void MissionManager::StartMission(Mission* mission, MissionCallback onStart,
                                  MissionCallback onFinish) {
    // Every refusal comes before onStart is raised, so a mission turned away raises nothing and is
    // not noted in m_started. Only running records block a start: a mission already won and
    // dropped can run again.
    if (!mission) return;
    for (const Running& r : _activeMissions)
        if (r.record->Origin() == mission) return;
    if (mission->StageCount() == 0) {
        fps::Log::Error("Mission '" + mission->name() + "' (" + mission->AssetPath() +
                        ") has no stages and cannot be started; give it at least one stage.");
        return;
    }
    onStart.Raise();
    // Noted once, however often it runs, so that LevelMissions also covers missions begun by a
    // level event.
    if (std::find(m_started.begin(), m_started.end(), mission) == m_started.end())
        m_started.emplace_back(mission);
    std::vector<MissionKey*> targets = GetMissionParameters(mission);
    Running r;
    r.record = std::make_shared<MissionValue>(mission, targets, onFinish, true);
    MissionValue& record = *r.record;
    fps::Ref<MissionManager> self(this);
    r.win = record.Win.Subscribe([self](MissionValue& m) {
        if (self) self->OnWin(m);
    });
    r.fail = record.Fail.Subscribe([self](MissionValue& m) {
        if (self) self->OnFail(m);
    });
    r.stageComplite = record.StageComplite.Subscribe([self](Stage& s, MissionValue& m) {
        if (self) self->OnStageComplite(s, m);
    });
    // Copied before the move below empties r, because the view shares the record.
    std::shared_ptr<MissionValue> shared = r.record;
    _activeMissions.push_back(std::move(r));
    if (MissionWindow* view = _missionView.Get()) view->AddMission(shared);
}

std::vector<MissionKey*> MissionManager::GetMissionParameters(Mission* mission) {
    std::vector<MissionKey*> out;
    if (!mission) return out;
    // The set below holds views into these strings, so `keys` must outlive it. For keys a, b, a
    // the set holds a and b, and a marker with key a is handed over once.
    const std::vector<std::string> keys = mission->GetTargetsKeys();
    const std::unordered_set<std::string_view> wanted(keys.begin(), keys.end());
    for (const auto& k : _missionKeys) {
        MissionKey* key = k.Get();
        if (!key) continue;
        ++MissionWork::Tally().markersMatched;
        if (wanted.contains(key->Key())) out.push_back(key);
    }
    return out;
}

void MissionManager::OnActive(MissionActivator& activator) {
    StartMission(activator.Mission(), MissionCallback(activator, activator.OnStart),
                 MissionCallback(activator, activator.OnFinish));
}

void MissionManager::OnPhysicsStep() {
    // A mission's step may start or end others: the step walks a copy of the
    // list, kept from one step to the next.
    std::vector<std::shared_ptr<MissionValue>>& snapshot = m_stepRecords;
    snapshot.clear();
    for (const Running& r : _activeMissions)
        snapshot.push_back(r.record);
    // A record deactivated earlier in this step is skipped when its turn comes, and one started
    // during the step waits for the next.
    for (const auto& record : snapshot)
        if (record->IsActive()) record->Calculate(_playerReferences.Get());
    // Lets go of the records, so a finished one is not kept alive until the next step.
    snapshot.clear();
}

void MissionManager::Unsubscribe(Running& r) {
    r.record->Win.Unsubscribe(r.win);
    r.record->Fail.Unsubscribe(r.fail);
    r.record->StageComplite.Unsubscribe(r.stageComplite);
}

void MissionManager::OnWin(MissionValue& mission) {
    auto it = std::find_if(_activeMissions.begin(), _activeMissions.end(),
                           [&](const Running& r) { return r.record.get() == &mission; });
    // Keeps the record alive through the steps below, whoever lets go of it.
    std::shared_ptr<MissionValue> hold = it != _activeMissions.end() ? it->record : nullptr;
    Mission* origin = mission.Origin();
    fps::Log::Info((origin ? origin->name() : std::string()) + " - Win");
    // Counts each win, while m_won holds a mission once: winning the same one twice gives 2 here
    // and one entry there.
    ++_wonMissions;
    if (origin && !HasWon(origin)) m_won.emplace_back(origin);
    // Uses `it` before StartMission below, which may grow _activeMissions and leave the iterator
    // dangling.
    if (it != _activeMissions.end()) Unsubscribe(*it);
    // Must come before the follow-up starts: AddMission aims the same pointer at the new mission's
    // target, and refreshing for the won mission afterwards would overwrite that.
    if (MissionWindow* view = _missionView.Get()) view->RefreshPointer(mission);
    if (origin && origin->NextMission() == origin) {
        // Still running at this point, so starting it would be skipped unseen.
        fps::Log::Error("Mission '" + origin->name() + "' (" + origin->AssetPath() +
                        ") names itself as its follow-up; it is not started again.");
    } else if (origin && origin->NextMission()) {
        StartMission(origin->NextMission(), {}, {});
    }
    mission.Stop();
    // Searched again by address, since `it` may no longer be valid. The removal comes after the
    // follow-up was added, so the list does not run empty between the two.
    std::erase_if(_activeMissions, [&](const Running& r) { return r.record.get() == &mission; });
}

void MissionManager::OnStageComplite(Stage& stage, MissionValue&) {
    fps::Log::Info(stage.Title() + " - StageComplite");
}

void MissionManager::OnFail(MissionValue&) {}

std::vector<MissionValue*> MissionManager::ActiveMissions() const {
    std::vector<MissionValue*> out;
    for (const Running& r : _activeMissions)
        out.push_back(r.record.get());
    return out;
}

const std::vector<Mission*>& MissionManager::LevelMissions() const {
    // Asked every frame by the level's outcome: the list keeps its storage.
    std::vector<Mission*>& out = m_levelMissions;
    out.clear();
    auto add = [&out](Mission* m) {
        // Follows the chain of follow-ups; a loop ends where it meets itself.
        for (; m && std::find(out.begin(), out.end(), m) == out.end(); m = m->NextMission())
            out.push_back(m);
    };
    // A mission already listed had its follow-ups walked too, so stopping at it loses none. With A
    // leading to B and B back to A, this adds A and B, and an activator naming B then adds
    // nothing.
    add(_startMission.Get());
    for (const auto& a : _activators)
        if (const MissionActivator* activator = a.Get()) add(activator->Mission());
    for (const auto& m : m_started)
        add(m.Get());
    return out;
}

bool MissionManager::HasWon(const Mission* mission) const {
    for (const auto& m : m_won)
        if (m.Get() == mission) return true;
    return false;
}

bool MissionManager::AllMissionsWon() const {
    if (!_activeMissions.empty()) return false;
    const std::vector<Mission*>& missions = LevelMissions();
    // Needed because all_of is true for an empty list, which would make a level without missions
    // count as won.
    if (missions.empty()) return false;
    return std::all_of(missions.begin(), missions.end(),
                       [this](const Mission* m) { return HasWon(m); });
}

void MissionManager::OnDestroyed() {
    // The HUD shares these records, so they can outlive the manager.
    for (Running& r : _activeMissions)
        Unsubscribe(r);
}
