#pragma once

// Content form of a key code: its name ("left shift") or its number.

#include "engine/core/Reflection.h"
#include "engine/input/KeyCode.h"

namespace fps {

bool ReadKeyCode(const nlohmann::json& j, KeyCode& out, LoadContext& ctx);

template <>
struct FieldCodec<KeyCode> {
    static constexpr const char* kName = "key";
    static bool Read(const nlohmann::json& j, KeyCode& v, LoadContext& c) {
        return ReadKeyCode(j, v, c);
    }
    static void Copy(KeyCode& d, const KeyCode& s, const CopyContext&) { d = s; }
};

}  // namespace fps
