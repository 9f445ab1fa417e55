/*
 * Lets the player change the primary key of each action and marks actions that share a key.
 * BeginRebind makes a row pending, OnFrame waits for the next key press, and Assign writes it into
 * the working copy held by kx_InputData, where it acts at once. Apply stores that copy, while
 * Revert rebuilds it. changed_ records that an assignment was neither applied nor reverted.
 * Refresh redraws the rows from the current bindings and looks each binding up again, because a
 * revert invalidates earlier pointers.
 */
#include "fpskit/input/kx_KeyBindingPanel.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "fpskit/input/kx_InputData.h"
#include "fpskit/input/kx_KeyBindingRow.h"
#include "fpskit/settings/kx_TextTable.h"

namespace {
// The keys of a binding that can clash: axis-bound halves trigger on an axis.
bool Uses(const ButtonData& d, fps::KeyCode key) {
    // Unbound halves hold None; without this test two actions that both lack a second key would
    // count as clashing.
    if (key == fps::KeyCode::None) return false;
    return (!d.PrimaryIsAxis && d.PrimaryKey == key) ||
           (!d.AlternativeIsAxis && d.AlternativeKey == key);
}

// The binding is told apart from the others by address, so d must be an element of all; a copy
// would clash with itself. With W as the primary key of one action and the alternative key of
// another, both are reported.
bool Clashes(const ButtonData& d, const std::vector<ButtonData>& all) {
    for (const ButtonData& other : all) {
        if (&other == &d) continue;
        if ((!d.PrimaryIsAxis && Uses(other, d.PrimaryKey)) ||
            (!d.AlternativeIsAxis && Uses(other, d.AlternativeKey)))
            return true;
    }
    return false;
}
}  // namespace

void kx_KeyBindingPanel::Reflect(fps::TypeBuilder<kx_KeyBindingPanel>& b) {
    b.Field("conflictNote", &kx_KeyBindingPanel::conflictNote)
        .Field("normalColor", &kx_KeyBindingPanel::normalColor)
        .Field("conflictColor", &kx_KeyBindingPanel::conflictColor)
        .Field("pendingColor", &kx_KeyBindingPanel::pendingColor)
        .Field("rowColor", &kx_KeyBindingPanel::rowColor)
        .Field("conflictRowColor", &kx_KeyBindingPanel::conflictRowColor)
        .Operation("Open", &kx_KeyBindingPanel::Open)
        .Operation("Close", &kx_KeyBindingPanel::Close)
        .Operation("Apply", &kx_KeyBindingPanel::Apply)
        .Operation("Revert", &kx_KeyBindingPanel::Revert)
        .Operation("CancelRebind", &kx_KeyBindingPanel::CancelRebind);
}

void kx_KeyBindingPanel::CollectRows() {
    std::vector<kx_KeyBindingRow*> found;
    Owner().GetComponentsInChildren(found, true);
    rows_.assign(found.begin(), found.end());
    rowsCollected_ = true;
}

void kx_KeyBindingPanel::OnEnabled() {
    Refresh();
}

// Only the wait for a key ends here. Changes that were not applied stay in the working copy, and
// changed_ stays set, when the panel is hidden by other means than Close.
void kx_KeyBindingPanel::OnDisabled() {
    pending_.Reset();
}

void kx_KeyBindingPanel::Open() {
    Owner().SetActive(true);
    Refresh();
}

void kx_KeyBindingPanel::Close() {
    if (changed_) Revert();
    pending_.Reset();
    Owner().SetActive(false);
}

void kx_KeyBindingPanel::Apply() {
    // Ends a running wait first, so a key pressed after the save cannot slip in as a new change.
    CancelRebind();
    kx_InputData* data = kx_InputData::Instance();
    if (!data) return;
    data->SaveMappedInstance();
    changed_ = false;
    Refresh();
}

void kx_KeyBindingPanel::Revert() {
    pending_.Reset();
    if (kx_InputData* data = kx_InputData::Instance()) data->RevertMappedInstance();
    changed_ = false;
    Refresh();
}

void kx_KeyBindingPanel::BeginRebind(kx_KeyBindingRow& row) {
    pending_.Reset(&row);
    // The click that chose the row must not become its key.
    pendingFrame_ = GetWorld().Clock().FrameCount();
    Refresh();
}

void kx_KeyBindingPanel::CancelRebind() {
    if (!Pending()) return;
    pending_.Reset();
    Refresh();
}

void kx_KeyBindingPanel::OnFrame() {
    // A new generation of the text table means the labels have to be fetched again. Refresh
    // records the generation, so each change causes one redraw.
    if (textGeneration_ != kx_TextTable::Generation()) Refresh();
    // A row chosen in frame 100 starts listening in frame 101.
    if (!Pending() || GetWorld().Clock().FrameCount() <= pendingFrame_) return;
    fps::Input* input = fps::Input::Current();
    if (!input) return;
    const fps::KeyCode key = input->FirstKeyDown();
    if (key == fps::KeyCode::None) return;
    // Escape is taken as cancel before it can reach Assign, so it cannot be bound from this panel.
    if (key == fps::KeyCode::Escape)
        CancelRebind();
    else
        Assign(key);
}

void kx_KeyBindingPanel::Assign(fps::KeyCode key) {
    kx_KeyBindingRow* row = pending_.Get();
    // The row is taken out first and the wait ended on all paths, so that each Refresh below draws
    // the row as no longer waiting.
    pending_.Reset();
    kx_InputData* data = kx_InputData::Instance();
    ButtonData* binding = row && data ? data->FindBindingQuietly(row->KeyName) : nullptr;
    if (!binding) {
        Refresh();
        return;
    }
    // The key is accepted even if another action uses it; that is only marked as a conflict.
    // Clearing PrimaryIsAxis is needed because an axis-bound half ignores its key. If Space was
    // the second key and becomes the first, the second is set to None.
    binding->PrimaryKey = key;
    binding->PrimaryIsAxis = false;
    // The second key would otherwise repeat the new one.
    if (!binding->AlternativeIsAxis && binding->AlternativeKey == key)
        binding->AlternativeKey = fps::KeyCode::None;
    changed_ = true;
    fps::Log::Info("Key binding " + row->KeyName + " set to " + std::string(fps::KeyCodeName(key)));
    Refresh();
}

bool kx_KeyBindingPanel::InConflict(const std::string& keyName) const {
    kx_InputData* data = kx_InputData::Instance();
    if (!data) return false;
    const ButtonData* d = data->FindBindingQuietly(keyName);
    // The lookup has created the working copy if needed and returns an element of this very list,
    // as Clashes requires.
    return d && Clashes(*d, data->mappedInstance->mapped.ButtonMap);
}

bool kx_KeyBindingPanel::AnyConflict() const {
    kx_InputData* data = kx_InputData::Instance();
    if (!data) return false;
    // No lookup by name happens here, so the working copy may not exist yet.
    if (!data->mappedInstance) data->Initialize();
    const std::vector<ButtonData>& all = data->mappedInstance->mapped.ButtonMap;
    for (const ButtonData& d : all)
        if (Clashes(d, all)) return true;
    return false;
}

void kx_KeyBindingPanel::Refresh() {
    if (!rowsCollected_) CollectRows();
    textGeneration_ = kx_TextTable::Generation();
    kx_InputData* data = kx_InputData::Instance();
    bool anyConflict = false;
    for (const fps::Ref<kx_KeyBindingRow>& ref : rows_) {
        kx_KeyBindingRow* row = ref.Get();
        if (!row) continue;
        const ButtonData* binding = data ? data->FindBindingQuietly(row->KeyName) : nullptr;
        const bool pending = row == pending_.Get();
        const bool conflict = binding && InConflict(row->KeyName);
        anyConflict = anyConflict || conflict;
        kx_KeyBindingRow::Look look{normalColor, rowColor};
        if (conflict) look = {conflictColor, conflictRowColor};
        // Waiting overrides only the text colour; a row in conflict keeps its conflict background
        // meanwhile.
        if (pending) look.text = pendingColor;
        row->Show(binding, pending, look);
    }
    // AnyConflict also covers bindings that have no row on the panel. It is skipped when a row has
    // already shown a conflict.
    if (fps::SceneObject* note = conflictNote.Get()) note->SetActive(anyConflict || AnyConflict());
}
