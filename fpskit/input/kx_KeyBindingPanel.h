#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/input/KeyCode.h"

namespace fps {
class SceneObject;
}  // namespace fps
class kx_InputData;
class kx_KeyBindingRow;

// The controls screen of the settings menu: one kx_KeyBindingRow per action
// below it. A row's key is changed by pressing the new key (Escape cancels);
// actions that share a key are marked. Changes act at once and are stored in
// the key map store by Apply; Revert (and Close) go back to the stored map.
class kx_KeyBindingPanel : public fps::Component {
    FPS_TYPE(kx_KeyBindingPanel, fps::Component)

public:
    // Shown while two actions share a key.
    fps::Ref<fps::SceneObject> conflictNote;
    fps::Color normalColor{1, 1, 1, 1};
    fps::Color conflictColor{1, 0.55f, 0.15f, 1};
    fps::Color pendingColor{1, 0.9f, 0.3f, 1};
    fps::Color rowColor{0.12f, 0.15f, 0.2f, 1};
    fps::Color conflictRowColor{0.38f, 0.16f, 0.06f, 1};

    void Open();
    // Drops changes that were not applied, then hides the panel.
    void Close();
    void Apply();
    void Revert();
    void BeginRebind(kx_KeyBindingRow& row);
    void CancelRebind();

    bool Pending() const { return pending_.Get() != nullptr; }
    // Whether the binding's key or second key also triggers another action.
    bool InConflict(const std::string& keyName) const;
    bool AnyConflict() const;
    // Whether the working key map differs from the stored one.
    bool HasUnappliedChanges() const { return changed_; }

    void Refresh();

protected:
    void OnEnabled() override;
    void OnDisabled() override;
    void OnFrame() override;

private:
    void CollectRows();
    void Assign(fps::KeyCode key);

    std::vector<fps::Ref<kx_KeyBindingRow>> rows_;
    bool rowsCollected_ = false;
    fps::Ref<kx_KeyBindingRow> pending_;
    std::uint64_t pendingFrame_ = 0;
    std::uint32_t textGeneration_ = 0;
    bool changed_ = false;
};
