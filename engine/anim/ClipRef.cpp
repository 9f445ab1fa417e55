/*
 * Turns the text "model#clip" from content into a clip pointer plus a share in the model that owns
 * the clip; the codec's Read passes its JSON string to Resolve.
 */
#include "engine/anim/ClipRef.h"

#include <nlohmann/json.hpp>

#include "engine/anim/ModelLibrary.h"

namespace fps {

const std::string& ClipRef::Name() const {
    static const std::string kEmpty;
    return clip ? clip->name : kEmpty;
}

bool ClipRef::Resolve(const std::string& text, ClipRef& out, std::string& reason) {
    out = ClipRef{};
    // The last '#' splits, so a path may contain one: "a#b.gltf#Fire" gives "a#b.gltf" and "Fire".
    auto hash = text.rfind('#');
    if (hash == std::string::npos || hash == 0 || hash + 1 == text.size()) {
        reason = "a clip is named \"model#clip\", not '" + text + "'";
        return false;
    }
    std::string model = text.substr(0, hash), name = text.substr(hash + 1);
    LoadError e;
    auto m = Models().Load(model, e);
    if (!m) {
        reason = "model '" + model + "': " + e.reason;
        return false;
    }
    const AnimationClip* clip = m->FindClip(name);
    if (!clip) {
        reason = "model '" + model + "' has no clip '" + name + "'";
        return false;
    }
    // `out` is filled only here, so a failure leaves it empty. The model is stored with the clip
    // because the pointer leads into the model's data.
    out.path = text;
    out.model = std::move(m);
    out.clip = clip;
    return true;
}

bool FieldCodec<ClipRef>::Read(const nlohmann::json& j, ClipRef& v, LoadContext& c) {
    v = ClipRef{};
    // Null is a valid value and means no clip.
    if (j.is_null()) return true;
    if (!j.is_string()) return c.Fail("expected a clip \"model#clip\" or null");
    std::string reason;
    if (!ClipRef::Resolve(j.get<std::string>(), v, reason)) return c.Fail(reason);
    return true;
}

}  // namespace fps
