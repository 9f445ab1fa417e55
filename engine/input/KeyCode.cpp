/*
 * Maps key codes to names and back through one table indexed by code. The table is built on the
 * first lookup and then only read, and a code without a name keeps an empty string there, which
 * both directions treat as no key. Names are stored in lower case, which the case-insensitive
 * comparison relies on.
 */
#include "engine/input/KeyCode.h"

#include <array>
#include <cctype>
#include <string>

namespace fps {
namespace {

struct NameTable {
    std::array<std::string, kKeyCodeCount> names;

    NameTable() {
        // Character codes double as indices, so letters without an enumerator, such as 'f', get a
        // name too.
        for (char c = 'a'; c <= 'z'; ++c)
            names[static_cast<unsigned char>(c)] = std::string(1, c);
        for (char c = '0'; c <= '9'; ++c)
            names[static_cast<unsigned char>(c)] = std::string(1, c);
        Set(KeyCode::Backspace, "backspace");
        Set(KeyCode::Tab, "tab");
        Set(KeyCode::Return, "return");
        Set(KeyCode::Escape, "escape");
        Set(KeyCode::Space, "space");
        Set(KeyCode::Delete, "delete");
        Set(KeyCode::UpArrow, "up");
        Set(KeyCode::DownArrow, "down");
        Set(KeyCode::LeftArrow, "left");
        Set(KeyCode::RightArrow, "right");
        Set(KeyCode::LeftShift, "left shift");
        Set(KeyCode::RightShift, "right shift");
        Set(KeyCode::LeftControl, "left ctrl");
        Set(KeyCode::RightControl, "right ctrl");
        Set(KeyCode::LeftAlt, "left alt");
        Set(KeyCode::RightAlt, "right alt");
        for (int i = 0; i < 12; ++i)
            names[static_cast<int>(KeyCode::F1) + i] = "f" + std::to_string(i + 1);
        // Codes 300 to 306 become "mouse 0" to "mouse 6".
        for (int i = 0; i <= 6; ++i)
            names[static_cast<int>(KeyCode::Mouse0) + i] = "mouse " + std::to_string(i);
        for (int i = 0; i <= 19; ++i)
            names[static_cast<int>(KeyCode::JoystickButton0) + i] =
                "joystick button " + std::to_string(i);
    }
    void Set(KeyCode k, const char* name) { names[static_cast<int>(k)] = name; }
};

// The table is static, so the views KeyCodeName returns into it stay valid after the call.
const NameTable& Table() {
    static const NameTable table;
    return table;
}

// Only `a` is lowered, so the table's name must be passed as `b`; with the arguments swapped,
// "Left Shift" would not match.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    if (name.empty()) return KeyCode::None;
    const NameTable& t = Table();
    for (int i = 1; i < kKeyCodeCount; ++i)
        if (!t.names[i].empty() && EqualsIgnoringCase(name, t.names[i]))
            return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    if (!IsValidKey(key)) return "None";
    const std::string& n = Table().names[static_cast<int>(key)];
    return n.empty() ? std::string_view("None") : std::string_view(n);
}

}  // namespace fps
