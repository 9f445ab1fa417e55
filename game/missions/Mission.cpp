/*
 * Runs a mission as a list of stages, where a stage is complete when its conditions hold in one
 * and the same evaluation. Mission::Init indexes the markers by key once, and each Stage uses that
 * index to give its conditions their own markers and to subscribe to their target changes, which
 * it passes on through its ChangeTarget. Calculate evaluates just the stage the caller names.
 */
#include "game/missions/Mission.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "game/missions/MissionCondition.h"
#include "game/missions/MissionKey.h"
#include "game/missions/MissionWork.h"

void Stage::Reflect(fps::TypeBuilder<Stage>& b) {
    b.Field("_title", &Stage::_title).Field("_conditions", &Stage::_conditions);
}

void Mission::Reflect(fps::TypeBuilder<Mission>& b) {
    b.Field("_stages", &Mission::_stages).Field("_nextMission", &Mission::_nextMission);
}

// The markers a mission was started with, by key: each key's positions in
// the start's list, in order.
struct TargetsByKey {
    // Refers to the caller's list without copying it, so this index must not outlive the
    // Mission::Init call that builds it.
    const std::vector<MissionKey*>& targets;
    std::unordered_map<std::string_view, std::vector<std::size_t>> positions;
};

// ---- Stage -----------------------------------------------------------------

fps::Transform* Stage::CurrentTarget() const {
    // The first condition that still has a target wins, so the order of _conditions decides where
    // the stage points.
    for (const auto& c : _conditions)
        if (MissionCondition* cond = c.Get())
            if (fps::Transform* t = cond->CurrentTarget()) return t;
    return nullptr;
}

void Stage::Init(const TargetsByKey& targets) {
    m_tokens.resize(_conditions.size());
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < _conditions.size(); ++i) {
        MissionCondition* cond = _conditions[i].Get();
        if (!cond) continue;
        positions.clear();
        // With markers keyed a, b, a and the condition listing "b", "a", "a", this collects 1, 0,
        // 2, 0, 2; sorting and removing repeats leaves 0, 1, 2.
        for (const std::string& key : cond->TargetsKeys())
            if (auto it = targets.positions.find(key); it != targets.positions.end())
                positions.insert(positions.end(), it->second.begin(), it->second.end());
        // A key listed twice still hands its markers once, in the start's order.
        std::sort(positions.begin(), positions.end());
        positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
        MissionWork::Tally().markersMatched += cond->TargetsKeys().size() + positions.size();
        std::vector<MissionKey*> mine;
        mine.reserve(positions.size());
        for (std::size_t p : positions)
            mine.push_back(targets.targets[p]);
        cond->Init(mine);
        // The handler holds a plain pointer to this Stage, which lives inside its Mission.
        // Checking the owner first stops a late call from touching a destroyed stage.
        fps::Ref<Mission> owner = m_owner;
        m_tokens[i].push_back(cond->SubscribeChangeTarget([this, owner] {
            if (owner) OnChangeTarget();
        }));
    }
}

bool Stage::IsComplite(kx_PlayerReferences* playerReferences) {
    for (const auto& c : _conditions) {
        MissionCondition* cond = c.Get();
        // A missing condition asset fails to load with an error; never here.
        if (cond) ++MissionWork::Tally().conditionsEvaluated;
        // Conditions after the first unmet one are not evaluated, so a distance condition placed
        // there takes no waypoints yet. A stage without conditions is complete at once.
        if (cond && !cond->Calculate(playerReferences)) return false;
    }
    return true;
}

void Stage::Unsubscribe() {
    for (std::size_t i = 0; i < _conditions.size() && i < m_tokens.size(); ++i) {
        if (m_tokens[i].empty()) continue;
        // Each Init adds one token per condition and each call here removes the latest, so two
        // starts need two calls.
        if (MissionCondition* cond = _conditions[i].Get())
            cond->UnsubscribeChangeTarget(m_tokens[i].back());
        m_tokens[i].pop_back();
    }
}

std::vector<std::string> Stage::GetTargetsKeys() const {
    std::vector<std::string> keys;
    for (const auto& c : _conditions)
        if (MissionCondition* cond = c.Get())
            keys.insert(keys.end(), cond->TargetsKeys().begin(), cond->TargetsKeys().end());
    return keys;
}

void Stage::OnChangeTarget() {
    ChangeTarget.Raise();
}

void Stage::Configure(std::string title, std::vector<MissionCondition*> conditions) {
    _title = std::move(title);
    _conditions.clear();
    for (MissionCondition* c : conditions)
        _conditions.emplace_back(c);
}

// ---- Mission ---------------------------------------------------------------

void Mission::Init(const std::vector<MissionKey*>& targets) {
    TargetsByKey byKey{targets, {}};
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (MissionKey* k = targets[i]) byKey.positions[k->Key()].push_back(i);
    MissionWork::Tally().markersMatched += targets.size();
    for (Stage& s : _stages) {
        // Must come before Stage::Init, whose handlers copy m_owner and do nothing when it is
        // empty.
        s.m_owner.Reset(this);
        s.Init(byKey);
    }
}

std::vector<std::string> Mission::GetTargetsKeys() const {
    std::vector<std::string> keys;
    for (const Stage& s : _stages) {
        auto k = s.GetTargetsKeys();
        keys.insert(keys.end(), k.begin(), k.end());
    }
    return keys;
}

bool Mission::Calculate(int stageIndex, kx_PlayerReferences* playerReferences) {
    // An index outside the stages, such as one past the last, counts as not complete.
    if (stageIndex < 0 || stageIndex >= StageCount()) return false;
    return _stages[static_cast<std::size_t>(stageIndex)].IsComplite(playerReferences);
}

void Mission::SetNextMission(Mission* next) {
    _nextMission.Reset(next);
}
