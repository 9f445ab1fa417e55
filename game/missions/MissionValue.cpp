/*
 * Tracks one run of a mission through its stages. The constructor binds the targets and listens to
 * the stages, Calculate moves the stage index and raises StageComplite or Win, and Stop ends the
 * run. The stages belong to the shared asset, so the record must take its listeners off them
 * before it goes.
 */
#include "game/missions/MissionValue.h"

#include "engine/core/EventList.h"
#include "game/missions/Mission.h"

void MissionCallback::Raise() const {
    if (*this) list->Raise();
}

MissionValue::MissionValue(Mission* origin, const std::vector<MissionKey*>& targets,
                           MissionCallback onFinish, bool isActive)
    : m_origin(origin), m_isActive(isActive) {
    if (origin) origin->Init(targets);
    _onFinish = onFinish;
    if (!origin) return;
    // Remembered apart from m_origin, because SetOrigin can change that one while the tokens still
    // belong to this mission's stages.
    m_subscribedTo.Reset(origin);
    for (Stage& stage : origin->Stages())
        m_stageTokens.push_back(stage.ChangeTarget.Subscribe([this] { OnChangeTarget(); }));
}

MissionValue::~MissionValue() {
    // A record dropped without Stop (its manager went away) must not be
    // called by the shared stages later on.
    UnsubscribeFromStages();
}

void MissionValue::SetOrigin(Mission* origin) {
    m_origin.Reset(origin);
}

// Token i belongs to stage i. Clearing both members makes a second call harmless, as when the
// destructor follows Stop.
void MissionValue::UnsubscribeFromStages() {
    Mission* m = m_subscribedTo.Get();
    if (m) {
        auto& stages = m->Stages();
        for (std::size_t i = 0; i < stages.size() && i < m_stageTokens.size(); ++i)
            stages[i].ChangeTarget.Unsubscribe(m_stageTokens[i]);
    }
    m_stageTokens.clear();
    m_subscribedTo.Reset();
}

fps::Transform* MissionValue::CurrentTarget() const {
    Mission* m = Origin();
    if (!m || _stageIndex >= m->StageCount()) return nullptr;
    return m->Stages()[static_cast<std::size_t>(_stageIndex)].CurrentTarget();
}

bool MissionValue::Calculate(kx_PlayerReferences* playerReferences) {
    Mission* m = Origin();
    if (!m || !m->Calculate(_stageIndex, playerReferences)) return false;
    // The index moves before the lists are raised, so handlers that ask for CurrentTarget get the
    // next stage's. With three stages, completing the first makes the index 1 and raises
    // StageComplite with stage 0; completing the last makes it 3 and raises Win alone.
    ++_stageIndex;
    if (_stageIndex == m->StageCount())
        Win.Raise(*this);
    else
        StageComplite.Raise(m->Stages()[static_cast<std::size_t>(_stageIndex - 1)], *this);
    return true;
}

void MissionValue::Stop() {
    m_isActive = false;
    Mission* m = Origin();
    if (m) {
        // The listener on each stage, then each stage's own on its conditions.
        UnsubscribeFromStages();
        for (Stage& stage : m->Stages())
            stage.Unsubscribe();
    }
    _onFinish.Raise();
}

void MissionValue::OnChangeTarget() {
    ChangeTarget.Raise(*this);
}
