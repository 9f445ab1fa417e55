/*
 * Sets and reads the animator's parameter values by name or by hash. A name is hashed first, then
 * one shared lookup checks that the parameter exists and has the wanted kind, and gives an index
 * that fits both the graph's parameter list and `values_`. A setter whose lookup fails changes
 * nothing, and a getter returns zero or false. The state machine reads the same `values_` when it
 * tests transitions and weighs blends.
 */
#include "engine/anim/Animator.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace fps {

// Repeats are matched on `name` alone, not on the message, so a second, different problem under
// the same name stays quiet.
void Animator::Unknown(std::string_view name, const std::string& what) const {
    for (const std::string& w : warned_)
        if (w == name) return;
    warned_.emplace_back(name);
    Log::Warning("Animator on " + Owner().Name() + ": " + what);
}

// Kinds must match exactly; an Int is not converted where a Float is asked for. Passing `log` as
// false lets a caller probe for a kind without a warning.
int Animator::Parameter(std::uint32_t hash, std::string_view name, ParameterKind kind,
                        bool log) const {
    if (!bound_) {
        if (log) Unknown(name, "no controller to set parameter '" + std::string(name) + "' on");
        return -1;
    }
    int i = bound_->FindParameter(hash);
    // Hash callers pass an empty name, so the hash in decimal stands in for it, both in the
    // message and as the key that silences repeats.
    std::string label = name.empty() ? "hash " + std::to_string(hash) : std::string(name);
    if (i < 0) {
        if (log) Unknown(label, "parameter '" + label + "' does not exist");
        return -1;
    }
    ParameterKind actual = bound_->graph.parameters[i].kind;
    if (actual != kind) {
        if (log)
            Unknown(label, ("parameter '" + label + "' is a " + ParameterKindName(actual) +
                            ", not a " + ParameterKindName(kind)));
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    if (int i = Parameter(AnimatorHash(name), name, ParameterKind::Float, true); i >= 0)
        values_[i].f = value;
}
void Animator::SetFloat(std::uint32_t hash, float value) {
    if (int i = Parameter(hash, {}, ParameterKind::Float, true); i >= 0) values_[i].f = value;
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    if (int i = Parameter(AnimatorHash(name), name, ParameterKind::Float, true); i >= 0) {
        ParameterValue& v = values_[i];
        // Without this exit the division below would be by zero. Clearing the velocity makes a
        // later damped call start from rest.
        if (dampTime <= 0) {
            v.f = value;
            v.velocity = 0;
            return;
        }
        // Critically damped spring toward the value (it never overshoots).
        float omega = 2.0f / dampTime;
        // With dampTime 0.2 and deltaTime 0.02, omega is 10, x is 0.2 and decay about 0.819. Going
        // from 0 at rest toward 1, the value becomes about 0.017 and the velocity about 1.64,
        // which the next call builds on.
        float x = omega * deltaTime;
        float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
        float change = v.f - value;
        float temp = (v.velocity + omega * change) * deltaTime;
        v.velocity = (v.velocity - omega * temp) * decay;
        v.f = value + (change + temp) * decay;
    }
}
void Animator::SetFloat(std::uint32_t hash, float value, float dampTime, float deltaTime) {
    if (!bound_) return;
    int i = bound_->FindParameter(hash);
    if (i < 0) {
        // Called just for its warning; the index is already known to be missing.
        Parameter(hash, {}, ParameterKind::Float, true);
        return;
    }
    SetFloat(bound_->graph.parameters[i].name, value, dampTime, deltaTime);
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(AnimatorHash(name), name, ParameterKind::Int, true); i >= 0)
        values_[i].i = value;
}
void Animator::SetInteger(std::uint32_t hash, int value) {
    if (int i = Parameter(hash, {}, ParameterKind::Int, true); i >= 0) values_[i].i = value;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(AnimatorHash(name), name, ParameterKind::Bool, true); i >= 0)
        values_[i].b = value;
}
void Animator::SetBool(std::uint32_t hash, bool value) {
    if (int i = Parameter(hash, {}, ParameterKind::Bool, true); i >= 0) values_[i].b = value;
}
// A trigger shares the `b` field with bools and stays set until a transition that names it starts
// or ResetTrigger clears it.
void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(AnimatorHash(name), name, ParameterKind::Trigger, true); i >= 0)
        values_[i].b = true;
}
void Animator::SetTrigger(std::uint32_t hash) {
    if (int i = Parameter(hash, {}, ParameterKind::Trigger, true); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(AnimatorHash(name), name, ParameterKind::Trigger, true); i >= 0)
        values_[i].b = false;
}
float Animator::GetFloat(std::string_view name) const {
    int i = Parameter(AnimatorHash(name), name, ParameterKind::Float, true);
    return i >= 0 ? values_[i].f : 0.0f;
}
int Animator::GetInteger(std::string_view name) const {
    int i = Parameter(AnimatorHash(name), name, ParameterKind::Int, true);
    return i >= 0 ? values_[i].i : 0;
}
bool Animator::GetBool(std::string_view name) const {
    int i = Parameter(AnimatorHash(name), name, ParameterKind::Bool, false);
    // Both probes are silent because either kind is a valid answer; the third lookup runs just to
    // log when neither matched.
    if (i < 0) i = Parameter(AnimatorHash(name), name, ParameterKind::Trigger, false);
    if (i < 0) Parameter(AnimatorHash(name), name, ParameterKind::Bool, true);
    return i >= 0 && values_[i].b;
}

}  // namespace fps
