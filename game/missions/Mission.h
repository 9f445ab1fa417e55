#pragma once

#include <string>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Object.h"
#include "engine/core/Reflection.h"
#include "game/missions/NonAllocAsset.h"

namespace fps {
class Transform;
}
class Mission;
class MissionCondition;
class MissionKey;
class kx_PlayerReferences;
struct TargetsByKey;

// One step of a mission: complete when all of its conditions hold at once.
// A record inside its mission asset.
class Stage {
public:
    FPS_RECORD(Stage)

    // Raised whenever one of the stage's conditions changes its current target.
    fps::CallbackList<> ChangeTarget;

    const std::string& Title() const { return _title; }
    int ConditionsCount() const { return static_cast<int>(_conditions.size()); }
    // The current target of the first condition that names one.
    fps::Transform* CurrentTarget() const;

    // The conditions in order; the first that does not hold ends the check,
    // so the ones after it are not asked (and do not advance) in this call.
    bool IsComplite(kx_PlayerReferences* playerReferences);
    void Unsubscribe();
    std::vector<std::string> GetTargetsKeys() const;
    void OnChangeTarget();

    // For missions built by code.
    void Configure(std::string title, std::vector<MissionCondition*> conditions);

private:
    friend class Mission;

    // Hands each condition the markers whose keys it lists, in the order in
    // which the mission was given them, and listens to its target changes.
    void Init(const TargetsByKey& targets);

    std::string _title;
    std::vector<fps::Ref<MissionCondition>> _conditions;
    // One list per condition: a token for each Init not yet undone.
    std::vector<std::vector<fps::CallbackToken>> m_tokens;
    // The mission holding this stage; the condition listeners check it.
    fps::Ref<Mission> m_owner;
};

// A level objective as a data asset: stages completed in order, and an
// optional follow-up mission started when this one is won. Its name is the
// stem of its text keys ("<name>.Name", "<name>.<stage title>.Name") and of
// its log lines.
class Mission : public NonAllocAsset {
    FPS_TYPE(Mission, NonAllocAsset)

public:
    const std::vector<Stage>& Stages() const { return _stages; }
    std::vector<Stage>& Stages() { return _stages; }
    int StageCount() const { return static_cast<int>(_stages.size()); }
    Mission* NextMission() const { return _nextMission.Get(); }

    // Hands every stage's conditions their markers out of `targets`; the
    // markers are sorted by key once, so a start costs the stages plus the
    // markers, not their product.
    void Init(const std::vector<MissionKey*>& targets);
    // Every stage's keys, stage by stage; a key listed twice comes twice.
    std::vector<std::string> GetTargetsKeys() const;
    bool Calculate(int stageIndex, kx_PlayerReferences* playerReferences);

    // For missions built by code.
    void SetStages(std::vector<Stage> stages) { _stages = std::move(stages); }
    void SetNextMission(Mission* next);

private:
    std::vector<Stage> _stages;
    fps::Ref<Mission> _nextMission;
};
