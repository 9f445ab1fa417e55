#pragma once

#include <memory>
#include <string>

#include "engine/anim/ModelData.h"
#include "engine/core/Reflection.h"

namespace fps {

// A clip of a model, named in content as "models/rifle.gltf#Fire". Holds the
// model alive; empty when not set.
struct ClipRef {
    std::string path;
    std::shared_ptr<const ModelData> model;
    const AnimationClip* clip = nullptr;

    const AnimationClip* Get() const { return clip; }
    explicit operator bool() const { return clip != nullptr; }
    // Seconds at speed 1; 0 when empty.
    float Length() const { return clip ? clip->length : 0.0f; }
    const std::string& Name() const;

    // Resolves "model#clip"; false with the reason when either is missing.
    static bool Resolve(const std::string& text, ClipRef& out, std::string& reason);
};

template <>
struct FieldCodec<ClipRef> {
    static constexpr const char* kName = "clip";
    static bool Read(const nlohmann::json& j, ClipRef& v, LoadContext& c);
    static void Copy(ClipRef& d, const ClipRef& s, const CopyContext&) { d = s; }
};

}  // namespace fps
