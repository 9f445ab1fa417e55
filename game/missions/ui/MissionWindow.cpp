/*
 * Keeps the HUD's list of running missions and aims its single target pointer. AddMission clones a
 * row from the template, subscribes to the record's events and stores the tokens beside the row in
 * a View. Target changes and stage completions re-aim the pointer, and a win destroys the row and
 * drops the view. Adding, completing a stage and winning each start FixLayout to make the bar lay
 * itself out again.
 */
#include "game/missions/ui/MissionWindow.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/missions/MissionValue.h"
#include "game/missions/ui/MissionViewItem.h"
#include "game/missions/ui/TargetPointer.h"

void MissionWindow::Reflect(fps::TypeBuilder<MissionWindow>& b) {
    b.Field("_missionBar", &MissionWindow::_missionBar, fps::FieldFlags::Required)
        .Field("_itemTemplate", &MissionWindow::_itemTemplate, fps::FieldFlags::Required)
        .Field("_pointer", &MissionWindow::_pointer, fps::FieldFlags::Required);
}

void MissionWindow::OnCreate() {
    if (fps::Transform* bar = _missionBar.Get())
        _layoutGroup.Reset(bar->Owner().GetComponent<fps::VerticalLayoutGroup>());
}

void MissionWindow::AddMission(std::shared_ptr<MissionValue> mission) {
    if (!mission) return;
    // The view is stored even if no row could be made, so the pointer still follows the mission;
    // its item then stays null.
    View view;
    view.mission = mission;
    if (MissionViewItem* original = _itemTemplate.Get()) {
        fps::SceneObject& copy = GetWorld().Instantiate(original->Owner(), _missionBar.Get());
        if (MissionViewItem* item = copy.GetComponent<MissionViewItem>()) {
            item->Init(mission);
            view.item.Reset(item);
        }
    }
    fps::Ref<MissionWindow> self(this);
    view.win = mission->Win.Subscribe([self](MissionValue& m) {
        if (self) self->OnWin(m);
    });
    view.stageComplite = mission->StageComplite.Subscribe([self](Stage& s, MissionValue& m) {
        if (self) self->OnStageComplite(s, m);
    });
    view.changeTarget = mission->ChangeTarget.Subscribe([self](MissionValue& m) {
        if (self) self->OnChangeTarget(m);
    });
    _missionViews.push_back(std::move(view));
    // All missions share one pointer, so the newest takes it over until another mission's event
    // aims it again.
    if (TargetPointer* pointer = _pointer.Get()) pointer->SetTarget(mission->CurrentTarget());
    StartRoutine(FixLayout());
}

void MissionWindow::RefreshPointer(MissionValue& mission) {
    if (TargetPointer* pointer = _pointer.Get()) pointer->SetTarget(mission.CurrentTarget());
}

void MissionWindow::OnChangeTarget(MissionValue& mission) {
    RefreshPointer(mission);
}

void MissionWindow::OnStageComplite(Stage&, MissionValue& mission) {
    RefreshPointer(mission);
    StartRoutine(FixLayout());
}

void MissionWindow::OnWin(MissionValue& mission) {
    auto it = std::find_if(_missionViews.begin(), _missionViews.end(),
                           [&](const View& v) { return v.mission.get() == &mission; });
    if (it == _missionViews.end()) return;
    // The record stays alive until this handler is done with it.
    std::shared_ptr<MissionValue> hold = it->mission;
    mission.Win.Unsubscribe(it->win);
    mission.ChangeTarget.Unsubscribe(it->changeTarget);
    if (MissionViewItem* item = it->item.Get()) GetWorld().Destroy(item->Owner());
    _missionViews.erase(it);
    StartRoutine(FixLayout());
}

MissionViewItem* MissionWindow::RowOf(const MissionValue& mission) const {
    for (const View& v : _missionViews)
        if (v.mission.get() == &mission) return v.item.Get();
    return nullptr;
}

fps::Routine MissionWindow::FixLayout() {
    // Flips the flag once at the end of each of six frames. Six is even, so it ends as it began:
    // true goes false, true, false, true, false, true. Overlapping runs that all finish also add
    // up to an even number of flips. Keep the count even if it changes.
    for (int i = 0; i < 6; ++i) {
        co_await fps::WaitEndOfFrame{};
        if (fps::VerticalLayoutGroup* group = _layoutGroup.Get())
            group->SetChildForceExpandHeight(!group->ChildForceExpandHeight());
    }
}

void MissionWindow::OnDestroyed() {
    // Covers the missions still shown. Their records are shared and can outlive the window;
    // v.mission is not null, since AddMission turns null away.
    for (View& v : _missionViews) {
        v.mission->Win.Unsubscribe(v.win);
        v.mission->StageComplite.Unsubscribe(v.stageComplite);
        v.mission->ChangeTarget.Unsubscribe(v.changeTarget);
    }
}
