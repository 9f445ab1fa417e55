/*
 * Builds and updates the HUD row of one mission. Init takes a share of the running record, sets
 * the localized title, subscribes to stage completions and clones the stage template once per
 * stage. Each clone is filed under its stage's address, which is how a later StageComplite event
 * finds the row to mark. The bar is then resized from its measured template height, and
 * OnDestroyed gives the subscription back.
 */
#include "game/missions/ui/MissionViewItem.h"

#include <algorithm>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "game/localization/Localizator.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionValue.h"
#include "game/missions/MissionWork.h"
#include "game/missions/ui/SubmissionViewItem.h"

void MissionViewItem::Reflect(fps::TypeBuilder<MissionViewItem>& b) {
    b.Field("_title", &MissionViewItem::_title)
        .Field("_submissionBar", &MissionViewItem::_submissionBar)
        .Field("_subitemTemplate", &MissionViewItem::_subitemTemplate);
}

namespace {
// The level scene must hold a Localizator; without one the key itself shows,
// as for any missing translation.
std::string LocalizedText(const std::string& key) {
    Localizator* loc = Localizator::Instance();
    return loc ? loc->Localize(key, {}) : key;
}

// Gives the stem of the text keys: a mission named reach has the title key reach.Name. With no
// mission or origin the stem is empty and the key is just .Name.
std::string MissionName(const MissionValue* mission) {
    Mission* origin = mission ? mission->Origin() : nullptr;
    return origin ? origin->name() : std::string();
}
}  // namespace

// Meant to be called once per row: a second call would append the stages again and overwrite the
// only token OnDestroyed can give back.
void MissionViewItem::Init(std::shared_ptr<MissionValue> mission) {
    _mission = std::move(mission);
    if (!_mission) return;
    SetTitle(LocalizedText(MissionName(_mission.get()) + ".Name"));
    fps::Ref<MissionViewItem> self(this);
    m_stageCompliteToken = _mission->StageComplite.Subscribe([self](Stage& s, MissionValue& m) {
        if (self) self->OnStageComplite(s, m);
    });
    if (Mission* origin = _mission->Origin()) {
        for (Stage& stage : origin->Stages())
            AddRow(stage);
        // One fit after the loop keeps the work in proportion: with ten stages alone in the bar it
        // counts 10 children, where a fit per row would count 1 + 2 + ... + 10 = 55.
        FitStages();
    }
}

void MissionViewItem::AddSubmission(Stage& stage) {
    AddRow(stage);
    FitStages();
}

void MissionViewItem::AddRow(Stage& stage) {
    SubmissionViewItem* original = _subitemTemplate.Get();
    if (!original) return;
    fps::SceneObject& copy = GetWorld().Instantiate(original->Owner(), _submissionBar.Get());
    SubmissionViewItem* row = copy.GetComponent<SubmissionViewItem>();
    if (!row) return;
    row->SetTitle(LocalizedText(MissionName(_mission.get()) + "." + stage.Title() + ".Name"));
    // The size before the append is the new row's position, 0 for the first. The key is the
    // stage's address, so the mission's stage vector must not be replaced or resized while this
    // row is shown. Adding a stage twice keeps the first position.
    m_rowIndex.try_emplace(&stage, _stagesView.size());
    _stagesView.emplace_back(&stage, fps::Ref<SubmissionViewItem>(row));
}

void MissionViewItem::FitStages() {
    fps::Transform* barTransform = _submissionBar.Get();
    if (!barTransform) return;
    auto* bar = barTransform->Owner().GetComponent<fps::RectTransform>();
    auto* group = barTransform->Owner().GetComponent<fps::VerticalLayoutGroup>();
    auto* own = GetComponent<fps::RectTransform>();
    if (!bar || !group || !own) return;
    // Measured once, before the first resize; measuring again later would take the grown heights
    // as the base.
    if (m_baseBarHeight < 0) {
        m_baseBarHeight = bar->Height();
        m_baseRowHeight = own->Height();
    }
    MissionWork::Tally().rowsVisited += barTransform->Children().size();
    // With a base bar of 40 and a base row of 60, a preferred height of 100 gives a bar of 100 and
    // a row of 60 + 100 - 40 = 120. A preferred height of 30 leaves them at 40 and 60.
    const float height = std::max(m_baseBarHeight, group->PreferredHeight());
    bar->SetHeight(height);
    own->SetHeight(m_baseRowHeight + height - m_baseBarHeight);
}

void MissionViewItem::OnStageComplite(Stage& stage, MissionValue&) {
    if (SubmissionViewItem* row = RowOf(stage)) row->Complite();
}

void MissionViewItem::SetTitle(std::string title) {
    if (fps::Text* t = _title.Get()) t->SetText(std::move(title));
}

SubmissionViewItem* MissionViewItem::RowOf(const Stage& stage) const {
    ++MissionWork::Tally().rowsVisited;
    auto it = m_rowIndex.find(&stage);
    // Positions stay valid because _stagesView only grows. The result is also null when the row
    // object is gone.
    return it != m_rowIndex.end() ? _stagesView[it->second].second.Get() : nullptr;
}

std::vector<SubmissionViewItem*> MissionViewItem::Rows() const {
    std::vector<SubmissionViewItem*> out;
    for (const auto& entry : _stagesView)
        if (SubmissionViewItem* row = entry.second.Get()) out.push_back(row);
    return out;
}

void MissionViewItem::OnDestroyed() {
    // The manager and window share the record, so it can outlive this row.
    if (_mission) _mission->StageComplite.Unsubscribe(m_stageCompliteToken);
}
