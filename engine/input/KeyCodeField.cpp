/*
 * Reads a key from JSON given as a name or a number, where "None", an empty string and 0 mean no
 * key; `out` is written only on success.
 */
#include "engine/input/KeyCodeField.h"

#include <nlohmann/json.hpp>

namespace fps {

bool ReadKeyCode(const nlohmann::json& j, KeyCode& out, LoadContext& ctx) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        if (name == "None" || name.empty()) {
            out = KeyCode::None;
            return true;
        }
        const KeyCode k = KeyCodeFromName(name);
        if (k == KeyCode::None) return ctx.Fail("unknown key name '" + name + "'");
        out = k;
        return true;
    }
    int code = 0;
    if (!ReadInt(j, code, ctx)) return false;
    // Zero is let through separately because IsValidKey rejects it.
    if (code != 0 && !IsValidKey(static_cast<KeyCode>(code)))
        return ctx.Fail("key code " + std::to_string(code) + " is out of range");
    out = static_cast<KeyCode>(code);
    return true;
}

}  // namespace fps
