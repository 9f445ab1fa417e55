#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/ClipRef.h"
#include "engine/core/Asset.h"

namespace fps {

// Hash of a parameter or state name, for setting and testing by hash.
std::uint32_t AnimatorHash(std::string_view name);

enum class ParameterKind : std::uint8_t { Float, Int, Bool, Trigger };
const char* ParameterKindName(ParameterKind kind);

struct ControllerParameter {
    std::string name;
    std::uint32_t hash = 0;
    ParameterKind kind = ParameterKind::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
};

enum class ConditionMode : std::uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct TransitionCondition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct ControllerTransition {
    int destination = -1;
    std::vector<TransitionCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;  // normalised time of the source state
    float duration = 0.25f;
    bool fixedDuration = true;  // seconds; else a fraction of the source state's length
    float offset = 0;           // normalised start time in the destination
    // Whether the destination state's transitions may cut this one short.
    bool interruptibleByNext = false;
};

enum class MotionKind : std::uint8_t { Clip, Blend1D, Blend2D };

struct BlendChild {
    int clip = -1;
    float threshold = 0;
    Vector2 position;
    float speed = 1;
};

struct ControllerState {
    std::string name;
    std::uint32_t hash = 0;
    MotionKind kind = MotionKind::Clip;
    int clip = -1;
    int blendParameter = -1;
    int blendParameterY = -1;
    std::vector<BlendChild> children;
    float speed = 1;
    int speedParameter = -1;  // multiplies `speed` when set
    bool loop = false;
    std::vector<ControllerTransition> transitions;
};

enum class LayerBlending : std::uint8_t { Override, Additive };

struct ControllerLayer {
    std::string name;
    std::uint32_t hash = 0;
    float defaultWeight = 1;
    LayerBlending blending = LayerBlending::Override;
    // Roots of the bone subtrees this layer drives; empty drives every bone.
    std::vector<std::string> mask;
    int defaultState = 0;
    std::vector<ControllerState> states;
    std::vector<ControllerTransition> anyStateTransitions;

    int FindState(std::uint32_t hash) const;
};

// The compiled graph of an animation controller; read from content by its
// own reader so that every cross-reference is checked with its position.
struct ControllerGraph {
    std::vector<ClipRef> clips;
    std::vector<ControllerParameter> parameters;
    std::vector<ControllerLayer> layers;
};

template <>
struct FieldCodec<ControllerGraph> {
    static constexpr const char* kName = "controller graph";
    static bool Read(const nlohmann::json& j, ControllerGraph& v, LoadContext& c);
    static void Copy(ControllerGraph& d, const ControllerGraph& s, const CopyContext&) { d = s; }
};

// An animation controller (data asset, shared by every animator using it):
//   {"type": "AnimatorController", "fields": {"graph": {
//      "model": "models/soldier.gltf",          clips named without '#' come from it
//      "clips": {"Walk": "models/soldier.gltf#Walk"},   optional aliases
//      "parameters": [{"name": "Speed", "type": "float", "default": 0}, ...],
//      "layers": [{"name": "Base", "weight": 1, "blending": "override",
//                  "mask": ["Spine"], "defaultState": "Idle",
//                  "states": [{"name": "Idle", "clip": "Idle", "loop": true,
//                              "speed": 1, "speedParameter": "RunSpeed",
//                              "blendTree": {"type": "1D", "parameter": "Speed",
//                                            "children": [{"clip": "Idle", "threshold": 0}]},
//                              "transitions": [{"to": "Fire", "conditions":
//                                  [{"parameter": "Fire", "mode": "if"}],
//                                  "exitTime": 0.9, "duration": 0.1, "fixedDuration": true,
//                                  "offset": 0, "interruption": "next"}]}],
//                  "anyState": [transitions...]}]}}}
// Condition modes: "if", "ifNot" (bools and triggers), "greater", "less"
// (floats and ints), "equals", "notEqual" (ints).
class AnimatorController : public Asset {
    FPS_TYPE(AnimatorController, Asset)

public:
    ControllerGraph graph;

    int FindParameter(std::uint32_t hash) const;
    int FindLayer(std::string_view name) const;
    const AnimationClip* Clip(int index) const {
        return index >= 0 && index < static_cast<int>(graph.clips.size()) ? graph.clips[index].Get()
                                                                          : nullptr;
    }
};

}  // namespace fps
