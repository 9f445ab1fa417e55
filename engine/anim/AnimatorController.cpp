/*
 * Looks up controller parameters, states and layers by linear search, giving the index of the
 * first match or -1. Parameters and states are matched by their stored hash, layers by name.
 */
#include "engine/anim/AnimatorController.h"

namespace fps {

// This is 32-bit FNV-1a over the bytes: "a" gives 0xE40C292C, and an empty name gives the starting
// value.
std::uint32_t AnimatorHash(std::string_view name) {
    std::uint32_t h = 2166136261u;
    for (char c : name) {
        // Without the cast, a byte above 127 would sign-extend where char is signed and change the
        // hash.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return h;
}

const char* ParameterKindName(ParameterKind kind) {
    switch (kind) {
        case ParameterKind::Float:
            return "float";
        case ParameterKind::Int:
            return "int";
        case ParameterKind::Bool:
            return "bool";
        case ParameterKind::Trigger:
            return "trigger";
    }
    return "?";
}

int ControllerLayer::FindState(std::uint32_t h) const {
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].hash == h) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::uint32_t h) const {
    for (std::size_t i = 0; i < graph.parameters.size(); ++i)
        if (graph.parameters[i].hash == h) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
    for (std::size_t i = 0; i < graph.layers.size(); ++i)
        if (graph.layers[i].name == name) return static_cast<int>(i);
    return -1;
}

void AnimatorController::Reflect(TypeBuilder<AnimatorController>& b) {
    b.Field("graph", &AnimatorController::graph);
}

}  // namespace fps
