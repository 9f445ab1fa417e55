/*
 * Draws one action of the controls screen and turns its key codes into readable labels. The panel
 * calls Show with the current binding; KeyLabel picks the text for each half, and Write puts it
 * into the text objects that are present. In the other direction, StartRebind hands the row to the
 * panel above it, which waits for the key and later calls Show again. The row keeps no copy of the
 * binding, so it shows a change only when the panel redraws it.
 */
#include "fpskit/input/kx_KeyBindingRow.h"

#include <cctype>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "fpskit/input/kx_InputData.h"
#include "fpskit/input/kx_KeyBindingPanel.h"
#include "fpskit/settings/kx_TextTable.h"

namespace {
struct NamedKey {
    std::string_view name;
    const char* tableKey;
    const char* english;
};
// The first column must match the result of KeyCodeName exactly, lower case and spaces included. A
// key missing here still gets a label from the general rules in KeyLabel, but not a translated
// one.
constexpr NamedKey kNamedKeys[] = {
    {"space", "keys.space", "Space"},
    {"tab", "keys.tab", "Tab"},
    {"left shift", "keys.left_shift", "Left Shift"},
    {"right shift", "keys.right_shift", "Right Shift"},
    {"left ctrl", "keys.left_ctrl", "Left Ctrl"},
    {"right ctrl", "keys.right_ctrl", "Right Ctrl"},
    {"left alt", "keys.left_alt", "Left Alt"},
    {"right alt", "keys.right_alt", "Right Alt"},
    {"up", "keys.up", "Up"},
    {"down", "keys.down", "Down"},
    {"left", "keys.left", "Left"},
    {"right", "keys.right", "Right"},
    {"mouse 0", "keys.mouse_0", "Left mouse"},
    {"mouse 1", "keys.mouse_1", "Right mouse"},
    {"mouse 2", "keys.mouse_2", "Middle mouse"},
    {"return", "keys.return", "Enter"},
    {"backspace", "keys.backspace", "Backspace"},
    {"delete", "keys.delete", "Delete"},
};

std::string Upper(std::string s) {
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF, which a plain char can hold.
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Letters, digits and function keys read as their key caps ("W", "F5"); the
// keys with words in their names come from the locale table. The rest (extra
// mouse and gamepad buttons) show their engine names with capitals.
std::string KeyLabel(fps::KeyCode key) {
    if (key == fps::KeyCode::None) return kx_TextTable::Get("keys.none", "None");
    const std::string_view name = fps::KeyCodeName(key);
    for (const NamedKey& k : kNamedKeys)
        if (k.name == name) return kx_TextTable::Get(k.tableKey, k.english);
    // Matches "f5" and "f12": an f, a digit and at most one more character. The letter key "f" is
    // too short and is handled by the length test below.
    const bool functionKey = name.size() <= 3 && name.size() >= 2 && name[0] == 'f' &&
                             std::isdigit(static_cast<unsigned char>(name[1]));
    if (name.size() == 1 || functionKey) return Upper(std::string(name));
    std::string out(name);
    // Raises the first letter of each word: start is true at the beginning and after each space.
    // "mouse 3" becomes "Mouse 3", since toupper leaves the digit alone.
    bool start = true;
    for (char& c : out) {
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = c == ' ';
    }
    return out;
}

std::string KeyLabel(const ButtonData& d, bool primary) {
    // An axis-bound half shows its axis name as it stands, untranslated; an empty name gets the
    // same label as an unbound key.
    if (primary ? d.PrimaryIsAxis : d.AlternativeIsAxis) {
        const std::string& axis = primary ? d.PrimaryAxis : d.AlternativeAxis;
        return axis.empty() ? KeyLabel(fps::KeyCode::None) : axis;
    }
    return KeyLabel(primary ? d.PrimaryKey : d.AlternativeKey);
}

void Write(const fps::Ref<fps::Text>& ref, const std::string& text, fps::Color color) {
    if (fps::Text* t = ref.Get()) {
        t->SetText(text);
        t->SetColor(color);
    }
}
}  // namespace

void kx_KeyBindingRow::Reflect(fps::TypeBuilder<kx_KeyBindingRow>& b) {
    b.Field("KeyName", &kx_KeyBindingRow::KeyName)
        .Field("nameText", &kx_KeyBindingRow::nameText)
        .Field("keyText", &kx_KeyBindingRow::keyText)
        .Field("alternativeText", &kx_KeyBindingRow::alternativeText)
        .Field("background", &kx_KeyBindingRow::background)
        .Operation("StartRebind", &kx_KeyBindingRow::StartRebind);
}

void kx_KeyBindingRow::StartRebind() {
    // The panel is searched for among the parents on each press. A row outside a panel does
    // nothing.
    if (kx_KeyBindingPanel* panel = Owner().GetComponentInParent<kx_KeyBindingPanel>())
        panel->BeginRebind(*this);
}

void kx_KeyBindingRow::Show(const ButtonData* binding, bool pending, const Look& look) {
    // Only the colour is set, as the name itself comes from the content.
    if (fps::Text* t = nameText.Get()) t->SetColor(look.text);
    if (fps::Image* i = background.Get()) i->SetColor(look.row);
    // The prompt takes the place of the primary key alone, the half that a rebind changes. The
    // second key stays visible.
    if (pending) {
        Write(keyText, kx_TextTable::Get("controls.press_key", "Press a key"), look.text);
    } else {
        Write(keyText, binding ? KeyLabel(*binding, true) : KeyLabel(fps::KeyCode::None),
              look.text);
    }
    // Tells whether the second half is bound at all, by axis name or by key according to its flag.
    // It also guards the dereference below, being false for a null binding.
    const bool hasSecond =
        binding && (binding->AlternativeIsAxis ? !binding->AlternativeAxis.empty()
                                               : binding->AlternativeKey != fps::KeyCode::None);
    // An empty string is written when there is no second key, so a label from an earlier call does
    // not stay behind and no "None" appears.
    Write(alternativeText, hasSecond ? KeyLabel(*binding, false) : std::string(), look.text);
}
