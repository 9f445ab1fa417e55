#include "game/missions/DestroyMissionCondition.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "game/missions/MissionKey.h"

void DestroyMissionCondition::Reflect(fps::TypeBuilder<DestroyMissionCondition>& b) {
    b.Field("_targetsKeys", &DestroyMissionCondition::_targetsKeys);
}

fps::Transform* DestroyMissionCondition::CurrentTarget() {
    // A marker whose object was destroyed this frame hears of it at the end
    // of the frame; until then it is skipped rather than pointed at.
    for (const auto& k : _targets)
        if (MissionKey* key = k.Get()) return &key->GetTransform();
    return nullptr;
}

void DestroyMissionCondition::Init(const std::vector<MissionKey*>& targets) {
    _targets.clear();
    fps::Ref<DestroyMissionCondition> self(this);
    for (MissionKey* key : InTargetOrder(targets, _targetsKeys)) {
        _targets.emplace_back(key);
        fps::CallbackToken token = key->Destroying.Subscribe([self](MissionKey& k) {
            if (self) self->OnDestroying(k);
        });
        m_subscriptions.push_back({key, fps::Ref<MissionKey>(key), token});
    }
}

bool DestroyMissionCondition::Remove(MissionKey* key) {
    auto it = std::find_if(_targets.begin(), _targets.end(),
                           [key](const fps::Ref<MissionKey>& k) { return k.Raw() == key; });
    if (it == _targets.end()) return false;
    _targets.erase(it);
    return true;
}

void DestroyMissionCondition::OnDestroying(MissionKey& key) {
    bool removed = Remove(&key);
    // One subscription per call, the latest first, as each start of the
    // mission added one.
    for (auto it = m_subscriptions.rbegin(); it != m_subscriptions.rend(); ++it) {
        if (it->key != &key) continue;
        key.Destroying.Unsubscribe(it->token);
        m_subscriptions.erase(std::next(it).base());
        break;
    }
    // A marker already dropped (see Calculate) was announced then.
    if (removed) ChangeTarget.Raise();
}

bool DestroyMissionCondition::Calculate(kx_PlayerReferences*) {
    // A destroyed marker normally removes itself at the end of its frame. One
    // whose object was never active gets no destruction handler and would be
    // waited for forever, so dead markers are dropped here as well.
    auto dead = std::remove_if(_targets.begin(), _targets.end(),
                               [](const fps::Ref<MissionKey>& k) { return !k; });
    if (dead != _targets.end()) {
        _targets.erase(dead, _targets.end());
        ChangeTarget.Raise();
    }
    return _targets.empty();
}

fps::CallbackToken DestroyMissionCondition::SubscribeChangeTarget(std::function<void()> handler) {
    return ChangeTarget.Subscribe(std::move(handler));
}

void DestroyMissionCondition::UnsubscribeChangeTarget(fps::CallbackToken token) {
    ChangeTarget.Unsubscribe(token);
}

std::vector<MissionKey*> DestroyMissionCondition::Targets() const {
    std::vector<MissionKey*> out;
    for (const auto& k : _targets)
        if (MissionKey* key = k.Get()) out.push_back(key);
    return out;
}
