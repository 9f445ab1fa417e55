#pragma once

#include <memory>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace fps {
class Transform;
class VerticalLayoutGroup;
}  // namespace fps
class MissionValue;
class MissionViewItem;
class Stage;
class TargetPointer;

// The HUD list of running missions, one row each, and the target pointer
// aimed at the target of whichever mission last started, completed a stage
// or changed its target.
class MissionWindow : public fps::Component {
    FPS_TYPE(MissionWindow, fps::Component)

public:
    void AddMission(std::shared_ptr<MissionValue> mission);
    void RefreshPointer(MissionValue& mission);
    void OnChangeTarget(MissionValue& mission);
    void OnStageComplite(Stage& stage, MissionValue& mission);
    void OnWin(MissionValue& mission);

    // The row shown for `mission`, if any.
    MissionViewItem* RowOf(const MissionValue& mission) const;
    int RowCount() const { return static_cast<int>(_missionViews.size()); }

protected:
    void OnCreate() override;
    void OnDestroyed() override;

private:
    struct View {
        std::shared_ptr<MissionValue> mission;
        fps::Ref<MissionViewItem> item;
        fps::CallbackToken win = 0, stageComplite = 0, changeTarget = 0;
    };
    // Six end-of-frame flips of the layout's expand flag, so that the list is
    // laid out again after rows came or went; the flag ends as it began.
    fps::Routine FixLayout();

    fps::Ref<fps::Transform> _missionBar;
    fps::Ref<MissionViewItem> _itemTemplate;
    fps::Ref<TargetPointer> _pointer;
    std::vector<View> _missionViews;
    fps::Ref<fps::VerticalLayoutGroup> _layoutGroup;
};
