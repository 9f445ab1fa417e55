#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/CallbackList.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace fps {
class Text;
class Transform;
}  // namespace fps
class MissionValue;
class Stage;
class SubmissionViewItem;

// The HUD row of one running mission: its title and one row per stage.
class MissionViewItem : public fps::Component {
    FPS_TYPE(MissionViewItem, fps::Component)

public:
    // Shows the mission's title and a row for each stage, in stage order;
    // the stage bar is fitted once, after the last row.
    void Init(std::shared_ptr<MissionValue> mission);
    void AddSubmission(Stage& stage);
    void OnStageComplite(Stage& stage, MissionValue& mission);
    void SetTitle(std::string title);

    fps::Text* TitleText() const { return _title.Get(); }
    // The row shown for `stage`, if any.
    SubmissionViewItem* RowOf(const Stage& stage) const;
    std::vector<SubmissionViewItem*> Rows() const;

protected:
    void OnDestroyed() override;

private:
    // The row for `stage`, without fitting the bar to it.
    void AddRow(Stage& stage);
    // Grows the stage bar to hold every stage row, and the row with it, so a
    // mission of more stages than the template has room for does not spill
    // over the row below. Never shrinks below the template's size.
    void FitStages();

    fps::Ref<fps::Text> _title;
    fps::Ref<fps::Transform> _submissionBar;
    fps::Ref<SubmissionViewItem> _subitemTemplate;
    std::vector<std::pair<const Stage*, fps::Ref<SubmissionViewItem>>> _stagesView;
    // Each stage's place in _stagesView, so a completed stage finds its row
    // at once however many stages the mission has.
    std::unordered_map<const Stage*, std::size_t> m_rowIndex;
    std::shared_ptr<MissionValue> _mission;
    fps::CallbackToken m_stageCompliteToken = 0;
    // The stage bar's and the row's heights as the template made them; below
    // zero until the first stage row is added.
    float m_baseBarHeight = -1;
    float m_baseRowHeight = -1;
};
