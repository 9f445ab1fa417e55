/*
 * Plays a graph of states, layers and parameters on a skeleton. SetController copies the graph's
 * defaults into values_ and layers_ and ties clip curves to bone slots; the parameter setters and
 * the Play and CrossFade calls then only change that runtime state. Advance does the work once per
 * pass: it moves state times and fades, blends the layers into pose_, writes the bones, hands over
 * root motion, applies bone overrides and look-at, and sends clip events last. The scratch buffers
 * are sized in BindBones and shared between methods, so binding has to come before anything that
 * reads a state's length or weights.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace fps {

void HumanBoneMapping::Reflect(TypeBuilder<HumanBoneMapping>& b) {
    b.Field("bone", &HumanBoneMapping::bone).Field("name", &HumanBoneMapping::name);
}

// Only the set-up fields are registered; parameter values, layer states and bone bindings are
// runtime data that Bind and BindBones rebuild.
void Animator::Reflect(TypeBuilder<Animator>& b) {
    b.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("rootMotionHandler", &Animator::rootMotionHandler)
        .Field("rootBone", &Animator::rootBone)
        .Field("humanBones", &Animator::humanBones);
}

namespace {

// Turns a normalised time, which keeps counting past 1, into seconds within the clip. With a
// length of 2, a looping 2.25 gives 0.5 and a looping -0.25 gives 1.5, because floor rounds down;
// without looping they give 2 and 0.
float ClipTime(float normalized, float length, bool loop) {
    if (loop) return (normalized - std::floor(normalized)) * length;
    return std::min(std::max(normalized, 0.0f), 1.0f) * length;
}

// Heading in degrees about the vertical axis, read from where the rotation sends forward: +z gives
// 0 and +x gives 90. Pitch and roll drop out because only x and z of the turned vector are used.
float Yaw(Quaternion q) {
    Vector3 f = q * Vector3::Forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

// Shortest turn from a to b. The cross product with 1 + dot as w, once normalised, is the
// half-angle quaternion: forward to right gives (0, 1, 0, 1) before scaling, a turn of 90 degrees
// about up.
Quaternion FromTo(Vector3 a, Vector3 b) {
    a = a.Normalized();
    b = b.Normalized();
    float d = Vector3::Dot(a, b);
    // For opposite directions both the cross product and 1 + d approach zero and give no axis, so
    // a half turn about some perpendicular axis is used. The second cross product covers a lying
    // along Right, where the first one vanishes.
    if (d < -0.9999f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return Quaternion::AngleAxis(180, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    return Quaternion{c.x, c.y, c.z, 1 + d}.Normalized();
}

}  // namespace

Animator::~Animator() = default;

void Animator::OnCreate() {
    // Until the first pass has run, deltaRotation reads as no turn.
    deltaRotation = Quaternion::Identity();
}

void Animator::OnEnabled() {
    system_ = &GetWorld().System<AnimationSystem>();
    system_->Add(*this);
    // Enabling again with the same controller skips the bind, so parameters and states carry on
    // from where they were.
    if (controller.Get() != bound_) SetController(controller.Get());
}

void Animator::OnDisabled() {
    if (system_) system_->Remove(*this);
}

// Rebinds even when given the controller already bound, which puts parameters and layers back to
// their defaults. The controller field can also be assigned directly; OnEnabled and Advance notice
// that by comparing it with bound_ and come here.
void Animator::SetController(AnimatorController* c) {
    controller.Reset(c);
    bound_ = c;
    Bind();
}

void Animator::BindHumanBones() {
    for (int h = 0; h < static_cast<int>(HumanBone::Count); ++h) {
        // The standard bone name applies unless humanBones maps this bone. The search does not
        // stop at a match, so the last of several mappings for one bone wins.
        std::string name = HumanBoneName(static_cast<HumanBone>(h));
        for (const auto& m : humanBones)
            if (m.bone == h) name = m.name;
        human_[h].Reset(PoseBinding::FindDeep(GetTransform(), name));
    }
}

// values_ runs parallel to the graph's parameters and layers_ to its layers, both addressed by the
// graph's own indices. They are rebuilt together here, so an index found in the graph is valid in
// the runtime arrays.
void Animator::Bind() {
    values_.clear();
    layers_.clear();
    BindBones();
    if (!bound_) return;
    const ControllerGraph& g = bound_->graph;
    for (const ControllerParameter& p : g.parameters) {
        ParameterValue v;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.defaultBool;
        values_.push_back(v);
    }
    for (const ControllerLayer& layer : g.layers) {
        LayerRuntime l;
        l.weight = layer.defaultWeight;
        // Each layer starts in its default state at time 0, marked fresh so that an event at time
        // 0 is not passed over; a next state of -1 means no fade is running.
        l.current = {layer.defaultState, 0, 0, true};
        l.next.state = -1;
        layers_.push_back(std::move(l));
    }
    // The base layer ignores its default weight, in keeping with SetLayerWeight, which refuses to
    // change it.
    if (!layers_.empty()) layers_[0].weight = 1;
    // BindBones has already tried the masks, but while layers_ was still empty, so they are built
    // here now that the layers exist.
    BindMasks();
}

// Rebuilds what depends on the transforms present, leaving parameter values and layer states alone
// so that OnStart can repeat it. clipBindings_, rootT_ and rootR_ all use the controller's clip
// index, so a missing clip still gets an empty or null entry to keep the later ones in line.
void Animator::BindBones() {
    binding_.Reset(&GetTransform());
    clipBindings_.clear();
    rootT_.clear();
    rootR_.clear();
    rootSlot_ = -1;
    BindHumanBones();
    if (!bound_) return;
    const ControllerGraph& g = bound_->graph;
    for (const ClipRef& c : g.clips)
        clipBindings_.push_back(c ? binding_.BindClip(*c.Get()) : std::vector<int>{});
    std::string root = rootBone.empty() ? HumanBoneName(HumanBone::Hips) : rootBone;
    rootSlot_ = binding_.Find(root);
    // A slot with no transform behind it counts as no root at all. Advance relies on this when it
    // takes the parent of Bone(rootSlot_) without a test.
    if (rootSlot_ >= 0 && !binding_.Bone(rootSlot_)) rootSlot_ = -1;
    for (std::size_t i = 0; i < g.clips.size(); ++i) {
        const AnimationCurve* t = nullptr;
        const AnimationCurve* r = nullptr;
        if (rootSlot_ >= 0 && g.clips[i])
            for (const AnimationCurve& c : g.clips[i].Get()->curves)
                if (clipBindings_[i][c.target] == rootSlot_) {
                    if (c.path == CurvePath::Translation) t = &c;
                    if (c.path == CurvePath::Rotation) r = &c;
                }
        // These point into the clip's own curve list, so the curves must stay in place for as long
        // as the binding is used; null means the clip does not move or does not turn the root.
        rootT_.push_back(t);
        rootR_.push_back(r);
    }
    const int bones = binding_.Count();
    // BlendWeights writes one weight per child without a bounds check, so weights_ must fit the
    // state with the most children in the whole graph.
    std::size_t maxChildren = 1;
    for (const ControllerLayer& layer : g.layers)
        for (const ControllerState& s : layer.states)
            maxChildren = std::max(maxChildren, s.children.size());
    scratch_.Resize(bones);
    pose_.assign(bones, {});
    weights_.assign(maxChildren, 0);
    pending_.clear();
    pending_.reserve(16);
    BindMasks();
}

void Animator::BindMasks() {
    // Masks go into layers_, so there is nothing to fill until Bind has made one runtime layer per
    // graph layer.
    if (!bound_ || layers_.size() != bound_->graph.layers.size()) return;
    const int bones = binding_.Count();
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const ControllerLayer& layer = bound_->graph.layers[li];
        LayerRuntime& l = layers_[li];
        l.mask.clear();
        // An empty mask means no restriction, and AddMotion passes null for it. A mask whose names
        // match no bone is different: it stays all zeros and is still passed on as a mask.
        if (layer.mask.empty()) continue;
        l.mask.assign(bones, 0);
        for (const std::string& name : layer.mask)
            if (Transform* top = PoseBinding::FindDeep(GetTransform(), name))
                for (int b = 0; b < bones; ++b)
                    if (binding_.Bone(b) && binding_.IsUnder(b, *top)) l.mask[b] = 1;
    }
}

void Animator::OnStart() {
    // Bones built by other components' creation (a model instance) exist by
    // now; the states and parameters set since are kept.
    if (bound_) BindBones();
}

// ---- parameters -----------------------------------------------------------------

void Animator::Unknown(std::string_view name, const std::string& what) const {
    // One list serves parameters, states and clip events, so each text is reported once per
    // animator, and a bad call repeated every frame does not flood the log. A second problem under
    // the same text is not logged either.
    for (const std::string& w : warned_)
        if (w == name) return;
    warned_.emplace_back(name);
    Log::Warning("Animator on " + Owner().Name() + ": " + what);
}

// Gives the index into values_, or -1 when there is no controller, no such parameter, or one of
// another kind. Callers test only for -1, so a wrong name or kind makes a setter do nothing and a
// getter return its zero value. Calls by hash pass an empty name, and the label then shows the
// hash.
int Animator::Parameter(std::uint32_t hash, std::string_view name, ParameterKind kind,
                        bool log) const {
    if (!bound_) {
        if (log) Unknown(name, "no controller to set parameter '" + std::string(name) + "' on");
        return -1;
    }
    int i = bound_->FindParameter(hash);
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
        // The spring's speed is kept in the parameter between calls, so this is meant to be called
        // each frame with that frame's deltaTime.
        ParameterValue& v = values_[i];
        if (dampTime <= 0) {
            v.f = value;
            // Jumping straight to the value also stops the spring; otherwise a later damped call
            // would start with the old speed.
            v.velocity = 0;
            return;
        }
        // Critically damped spring toward the value (it never overshoots).
        float omega = 2.0f / dampTime;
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
        // Called only for its warning, since the hash is already known to be missing.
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
    // A trigger can be read as a bool too. Both lookups are silent, because failing the first is
    // normal for a trigger; only when both fail does the third call run, and its result is dropped
    // since it is there to log.
    int i = Parameter(AnimatorHash(name), name, ParameterKind::Bool, false);
    if (i < 0) i = Parameter(AnimatorHash(name), name, ParameterKind::Trigger, false);
    if (i < 0) Parameter(AnimatorHash(name), name, ParameterKind::Bool, true);
    return i >= 0 && values_[i].b;
}

// ---- states ---------------------------------------------------------------------

void Animator::BlendWeights(const ControllerState& s, float* w) const {
    // Fills w with one weight per child of the state; the caller provides room for them. A state
    // without children writes nothing.
    const auto& ch = s.children;
    const std::size_t n = ch.size();
    for (std::size_t i = 0; i < n; ++i)
        w[i] = 0;
    if (n == 0) return;
    if (s.kind == MotionKind::Blend1D) {
        // Thresholds must rise from first to last child. Below the first or above the last, the
        // end child plays alone and nothing is extrapolated.
        float x = values_[s.blendParameter].f;
        if (x <= ch[0].threshold) {
            w[0] = 1;
            return;
        }
        if (x >= ch[n - 1].threshold) {
            w[n - 1] = 1;
            return;
        }
        for (std::size_t i = 0; i + 1 < n; ++i)
            if (x <= ch[i + 1].threshold) {
                // With thresholds 0, 2 and 6 and x = 3, the second pair matches: u = (3 - 2) / 4 =
                // 0.25, giving weights 0, 0.75 and 0.25. Getting here means x is above
                // ch[i].threshold and at most the next one, so the divisor is above zero.
                float u = (x - ch[i].threshold) / (ch[i + 1].threshold - ch[i].threshold);
                w[i] = 1 - u;
                w[i + 1] = u;
                return;
            }
        return;
    }
    // Gradient bands: each child's weight falls off toward every other child
    // along the line between them; the bands are then normalised.
    Vector2 p{values_[s.blendParameter].f, values_[s.blendParameterY].f};
    float total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        float wi = 1;
        for (std::size_t j = 0; j < n && wi > 0; ++j) {
            if (i == j) continue;
            Vector2 e = ch[j].position - ch[i].position;
            float len2 = e.x * e.x + e.y * e.y;
            // Two children at the same position have no line between them, and the division below
            // would be by zero.
            if (len2 <= 0) continue;
            Vector2 d = p - ch[i].position;
            // How far p has gone from child i toward child j, taken from 1. With children at (0,0)
            // and (2,0) and p at (0.5,0), the first gets 1 - 1/4 = 0.75 and the second 1 - 3/4 =
            // 0.25. Taking the smallest value means the nearest rival in this sense decides.
            float h = 1 - (d.x * e.x + d.y * e.y) / len2;
            wi = std::min(wi, mathf::Clamp01(h));
        }
        w[i] = wi;
        total += wi;
    }
    if (total > 0)
        for (std::size_t i = 0; i < n; ++i)
            w[i] /= total;
}

// Seconds one cycle of the state takes with the parameters as they are now. A blend averages its
// children by weight: clips of 1 s at speed 1 and 2 s at speed 2, half each, give 0.5 + 0.5 = 1 s.
// Child speeds count by size only, and 0 counts as 1 so that the division holds.
float Animator::StateLength(const ControllerState& s) const {
    if (s.kind == MotionKind::Clip) {
        const AnimationClip* c = bound_->Clip(s.clip);
        return c ? c->length : 0.0f;
    }
    // This overwrites the shared weights_ buffer, so it must not be called while another method,
    // such as AddMotion, is still reading weights from it.
    float* w = weights_.data();
    BlendWeights(s, w);
    float len = 0;
    for (std::size_t i = 0; i < s.children.size(); ++i) {
        const AnimationClip* c = bound_->Clip(s.children[i].clip);
        float sp = s.children[i].speed != 0 ? std::fabs(s.children[i].speed) : 1.0f;
        if (c) len += w[i] * c->length / sp;
    }
    return len;
}

float Animator::StateSpeed(const ControllerState& s) const {
    float sp = s.speed;
    if (s.speedParameter >= 0) sp *= values_[s.speedParameter].f;
    return sp;
}

bool Animator::ConditionsHold(const ControllerTransition& t, const Motion& source) const {
    // Exit time is compared with the running time, which does not wrap: an exit time of 0.75 holds
    // from 0.75 onward, also at 1.2 in the second loop.
    if (t.hasExitTime && source.time < t.exitTime) return false;
    // Conditions are joined by "and". With none listed, the exit time alone decides, and without
    // that the transition holds at once.
    for (const TransitionCondition& c : t.conditions) {
        const ParameterValue& v = values_[c.parameter];
        ParameterKind kind = bound_->graph.parameters[c.parameter].kind;
        float x = kind == ParameterKind::Float ? v.f : static_cast<float>(v.i);
        bool ok = false;
        switch (c.mode) {
            case ConditionMode::If:
                ok = v.b;
                break;
            case ConditionMode::IfNot:
                ok = !v.b;
                break;
            case ConditionMode::Greater:
                ok = x > c.threshold;
                break;
            case ConditionMode::Less:
                ok = x < c.threshold;
                break;
            case ConditionMode::Equals:
                ok = v.i == static_cast<int>(c.threshold);
                break;
            case ConditionMode::NotEqual:
                ok = v.i != static_cast<int>(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

// Clears just the triggers named by the transition taken; others stay set until their own
// transition is taken or ResetTrigger is called. Layers update in order, so a trigger used by a
// lower layer is already off when a higher one tests it in the same pass.
void Animator::ConsumeTriggers(const ControllerTransition& t) {
    for (const TransitionCondition& c : t.conditions)
        if (bound_->graph.parameters[c.parameter].kind == ParameterKind::Trigger)
            values_[c.parameter].b = false;
}

void Animator::BeginFade(LayerRuntime& l, int state, float seconds, float offset) {
    // Time and previous time both start at the offset, so the first step measures events and root
    // motion from there and not from the clip's start.
    Motion m{state, offset, offset, true};
    // No duration means a cut: the state replaces the current one at once, and any fade in
    // progress is dropped.
    if (seconds <= 0) {
        l.current = m;
        l.next.state = -1;
        return;
    }
    l.next = m;
    l.transitionElapsed = 0;
    l.transitionDuration = seconds;
}

void Animator::StartTransition(LayerRuntime& l, int layerIndex, const ControllerTransition& t) {
    ConsumeTriggers(t);
    const ControllerLayer& layer = bound_->graph.layers[layerIndex];
    // A relative duration is a share of the source state's length: 0.25 of a 2 s state fades for
    // 0.5 s. The source is read from l.current, so a caller interrupting a fade must move the next
    // state there first.
    float seconds =
        t.fixedDuration ? t.duration : t.duration * StateLength(layer.states[l.current.state]);
    l.interruptible = t.interruptibleByNext;
    BeginFade(l, t.destination, seconds, t.offset);
}

// Starts at most one transition per layer and pass, the first in list order that holds. Any-state
// transitions go before the state's own and skip the state already playing, so a condition that
// stays true does not restart it.
void Animator::UpdateTransitions(LayerRuntime& l, int layerIndex) {
    const ControllerLayer& layer = bound_->graph.layers[layerIndex];
    if (l.next.state < 0) {
        for (const ControllerTransition& t : layer.anyStateTransitions)
            if (t.destination != l.current.state && ConditionsHold(t, l.current)) {
                StartTransition(l, layerIndex, t);
                return;
            }
        for (const ControllerTransition& t : layer.states[l.current.state].transitions)
            if (ConditionsHold(t, l.current)) {
                StartTransition(l, layerIndex, t);
                return;
            }
        return;
    }
    // During a fade only the destination's own transitions are tried, against the destination's
    // time, and only if the transition that began the fade allows it. Any-state transitions wait
    // until the fade is over.
    if (!l.interruptible) return;
    for (const ControllerTransition& t : layer.states[l.next.state].transitions)
        if (t.destination != l.next.state && ConditionsHold(t, l.next)) {
            // The destination becomes the source; the cut-short fade ends here.
            l.current = l.next;
            l.next.state = -1;
            StartTransition(l, layerIndex, t);
            return;
        }
}

// Calls visit with the runtime layer and state index for each layer that has the state; a negative
// layer means all of them. It reads bound_ without a test, so callers return early when there is
// no controller. False means nothing matched, which callers turn into a warning.
template <class Visit>
bool Animator::ForLayersWithState(std::string_view state, int layer, Visit&& visit) {
    std::uint32_t h = AnimatorHash(state);
    bool found = false;
    for (int li = 0; li < LayerCount(); ++li) {
        if (layer >= 0 && li != layer) continue;
        int s = bound_->graph.layers[li].FindState(h);
        if (s < 0) continue;
        found = true;
        visit(layers_[li], s);
    }
    return found;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!bound_) return;
    bool found = ForLayersWithState(state, layer, [&](LayerRuntime& l, int s) {
        // NaN asks to keep the current normalised time, so a swap between two matching cycles does
        // not jump back to the start.
        float t = std::isnan(normalizedTime) ? l.current.time : normalizedTime;
        l.current = {s, t, t, true};
        l.next.state = -1;
    });
    if (!found) Unknown(state, "no state '" + std::string(state) + "' to play");
}

void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer,
                                    float normalizedOffset) {
    if (!bound_) return;
    bool found = ForLayersWithState(state, layer, [&](LayerRuntime& l, int s) {
        // Asking again for the fade under way, or for the state already
        // playing, leaves it alone, so a request repeated each frame settles.
        if (l.next.state == s || (l.next.state < 0 && l.current.state == s)) return;
        // A new request cuts the running fade short: its destination becomes the full source. This
        // comes before the time is read below, so a NaN offset continues from the state now being
        // left.
        if (l.next.state >= 0) l.current = l.next;
        float t = std::isnan(normalizedOffset) ? l.current.time : normalizedOffset;
        // A fade asked for by code is not interrupted by the graph's transitions; they resume once
        // it has finished.
        l.interruptible = false;
        BeginFade(l, s, seconds, t);
    });
    if (!found) Unknown(state, "no state '" + std::string(state) + "' to cross-fade to");
}

void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer,
                         float normalizedOffset) {
    if (!bound_) return;
    std::uint32_t h = AnimatorHash(state);
    for (int li = 0; li < LayerCount(); ++li) {
        if (layer >= 0 && li != layer) continue;
        const ControllerLayer& cl = bound_->graph.layers[li];
        if (cl.FindState(h) < 0) {
            // The layer asked for lacks the state, and this call is made only for the warning it
            // logs. When all layers are searched, one without the state is normal, and the check
            // at the end warns only if none had it.
            if (layer >= 0) CrossFadeInFixedTime(state, 0, li, normalizedOffset);
            continue;
        }
        float len = StateLength(cl.states[layers_[li].current.state]);
        // The length differs from layer to layer, so each gets its own call and its own duration
        // in seconds: 0.25 on a layer playing a 2 s state becomes 0.5 s.
        CrossFadeInFixedTime(state, normalizedDuration * len, li, normalizedOffset);
    }
    if (layer < 0) {
        bool any = false;
        for (const ControllerLayer& cl : bound_->graph.layers)
            any = any || cl.FindState(h) >= 0;
        if (!any) Unknown(state, "no state '" + std::string(state) + "' to cross-fade to");
    }
}

// While a fade runs this is still the state being left. A bad layer index or no controller gives a
// default-built info.
AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!bound_ || layer < 0 || layer >= LayerCount()) return info;
    const ControllerState& s = bound_->graph.layers[layer].states[layers_[layer].current.state];
    info = {s.hash, layers_[layer].current.time, StateLength(s), StateSpeed(s), s.loop, true};
    return info;
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (!bound_ || layer < 0 || layer >= LayerCount() || layers_[layer].next.state < 0) return info;
    const ControllerState& s = bound_->graph.layers[layer].states[layers_[layer].next.state];
    info = {s.hash, layers_[layer].next.time, StateLength(s), StateSpeed(s), s.loop, true};
    return info;
}

bool Animator::IsInTransition(int layer) const {
    return layer >= 0 && layer < LayerCount() && layers_[layer].next.state >= 0;
}

int Animator::GetLayerIndex(std::string_view name) const {
    return bound_ ? bound_->FindLayer(name) : -1;
}

float Animator::GetLayerWeight(int layer) const {
    return layer >= 0 && layer < LayerCount() ? layers_[layer].weight : 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
    // The base layer always plays at full weight.
    if (layer > 0 && layer < LayerCount()) layers_[layer].weight = mathf::Clamp01(weight);
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    int i = static_cast<int>(bone);
    return i >= 0 && i < static_cast<int>(HumanBone::Count) ? human_[i].Get() : nullptr;
}

// ---- the pass ---------------------------------------------------------------------

void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool loop, bool fresh) {
    // Only collects events into pending_; Advance sends them after the pose is written. The times
    // are in seconds and unwrapped. An event is due when it lies after from and up to to; fresh
    // includes the start as well, since a motion just begun has no earlier frame that could have
    // covered it.
    const auto& ev = clip.events;
    if (ev.empty()) return;
    const float len = clip.length;
    auto due = [&](const ClipEvent& e) { pending_.push_back({&e}); };
    if (!loop || len <= 0) {
        // Both ends are held at the clip's length. Once the clip has finished, a equals b and
        // nothing further is due, though the state's time keeps growing.
        float a = std::min(from, len), b = std::min(to, len);
        for (const ClipEvent& e : ev)
            if ((e.time > a || (fresh && e.time >= a)) && e.time <= b) due(e);
        return;
    }
    float span = to - from;
    // A looping clip running backward raises no events.
    if (span < 0) return;
    float pa = from - std::floor(from / len) * len;
    if (span >= len) {
        // A frame longer than the clip: each event once, in the order met.
        for (const ClipEvent& e : ev)
            if (e.time > pa || (fresh && e.time >= pa)) due(e);
        for (const ClipEvent& e : ev)
            if (!(e.time > pa || (fresh && e.time >= pa))) due(e);
        return;
    }
    // With a length of 2, going from 1.8 to 2.3 gives pa = 1.8 and pb = 2.3: the first loop takes
    // events after 1.8, the second those up to 0.3, so they are queued in playing order across the
    // seam.
    float pb = pa + span;
    for (const ClipEvent& e : ev)
        if ((e.time > pa || (fresh && e.time >= pa)) && e.time <= pb) due(e);
    if (pb > len)
        for (const ClipEvent& e : ev)
            if (e.time <= pb - len && e.time < pa) due(e);
}

void Animator::RootDelta(const AnimationClip& clip, int clipIndex, float from, float to, bool loop,
                         float w) {
    // Adds the root bone's weighted movement and turn between two times to rootDeltaLocal_ and
    // rootYaw_. These are sums over both sides of a fade and the children of a blend, so Advance
    // clears them at the start of the pass.
    const AnimationCurve* tc = rootT_[clipIndex];
    const AnimationCurve* rc = rootR_[clipIndex];
    if ((!tc && !rc) || w <= 0 || clip.length <= 0) return;
    const float len = clip.length;
    float a = loop ? from : std::min(std::max(from, 0.0f), len);
    float b = loop ? to : std::min(std::max(to, 0.0f), len);
    // Sampled in pieces that never cross the clip's end.
    auto sampleT = [&](float t) {
        float v[4];
        tc->Sample(t, v);
        return Vector3{v[0], v[1], v[2]};
    };
    auto sampleYaw = [&](float t) {
        float v[4];
        rc->Sample(t, v);
        return Yaw({v[0], v[1], v[2], v[3]});
    };
    // Shifts both ends by the same number of whole loops. With a length of 2, from 3.5 to 4.5
    // becomes la = 1.5 and lb = 2.5, which splits into 1.5 to 2 and 0 to 0.5. Subtracting the
    // wrapped samples directly would throw the object back by a whole cycle at the seam.
    float la = loop ? a - std::floor(a / len) * len : a;
    float loops = loop ? std::floor(a / len) : 0;
    float lb = b - loops * len;
    Vector3 dt;
    float dy = 0;
    while (lb > len + 1e-6f) {
        if (tc) dt += sampleT(len) - sampleT(la);
        // Yaw jumps from 180 to -180, so turns are taken with DeltaAngle and not by plain
        // subtraction.
        if (rc) dy += mathf::DeltaAngle(sampleYaw(la), sampleYaw(len));
        la = 0;
        lb -= len;
    }
    if (tc) dt += sampleT(lb) - sampleT(la);
    if (rc) dy += mathf::DeltaAngle(sampleYaw(la), sampleYaw(lb));
    rootDeltaLocal_ += dt * w;
    rootYaw_ += dy * w;
}

void Animator::AddMotion(const LayerRuntime& l, const Motion& m, float weight, int layerIndex) {
    if (weight <= 0 || m.state < 0) return;
    const ControllerState& s = bound_->graph.layers[layerIndex].states[m.state];
    const std::uint8_t* mask = l.mask.empty() ? nullptr : l.mask.data();
    // Root motion comes from the base layer alone; upper layers add to the pose but do not move
    // the object.
    const bool root = layerIndex == 0 && rootSlot_ >= 0;
    if (s.kind == MotionKind::Clip) {
        const AnimationClip* c = bound_->Clip(s.clip);
        if (!c) return;
        scratch_.Add(*c, clipBindings_[s.clip], ClipTime(m.time, c->length, s.loop), weight, mask);
        FireEvents(*c, m.previous * c->length, m.time * c->length, s.loop, m.fresh);
        if (root) RootDelta(*c, s.clip, m.previous * c->length, m.time * c->length, s.loop, weight);
        return;
    }
    float* w = weights_.data();
    BlendWeights(s, w);
    std::size_t top = 0;
    for (std::size_t i = 0; i < s.children.size(); ++i) {
        // A tie keeps the earlier child, since the comparison is strict.
        if (w[i] > w[top]) top = i;
        const int ci = s.children[i].clip;
        const AnimationClip* c = bound_->Clip(ci);
        if (!c || w[i] <= 0) continue;
        // The children share one normalised time, so clips of different lengths stay in step: at
        // 0.5, a 1 s clip is read at 0.5 s and a 2 s clip at 1 s.
        scratch_.Add(*c, clipBindings_[ci], ClipTime(m.time, c->length, s.loop), weight * w[i],
                     mask);
        if (root)
            RootDelta(*c, ci, m.previous * c->length, m.time * c->length, s.loop, weight * w[i]);
    }
    // Only the strongest child's events fire, so blended steps do not double.
    if (const AnimationClip* c = bound_->Clip(s.children[top].clip))
        FireEvents(*c, m.previous * c->length, m.time * c->length, s.loop, m.fresh);
}

void Animator::Advance(float deltaTime) {
    if (controller.Get() != bound_) SetController(controller.Get());
    if (!bound_) return;
    // Undoes last pass's look-at before anything is posed, and empties the slots so that a bone is
    // not put back twice.
    for (LookedBone& l : looked_) {
        if (Transform* t = l.bone.Get()) t->SetLocalRotation(l.local);
        l.bone.Reset();
    }
    const float dt = deltaTime * speed;
    const ControllerGraph& g = bound_->graph;
    rootDeltaLocal_ = {};
    rootYaw_ = 0;
    pending_.clear();

    for (int li = 0; li < LayerCount(); ++li) {
        LayerRuntime& l = layers_[li];
        const ControllerLayer& layer = g.layers[li];
        // Steps in units of the state's length: 0.1 s at state speed 1.5 in a 2 s state adds
        // 0.075. The length is asked anew each pass because a blend's length follows its
        // parameters.
        auto advance = [&](Motion& m) {
            m.previous = m.time;
            const ControllerState& s = layer.states[m.state];
            float len = StateLength(s);
            float step = dt * StateSpeed(s);
            // A clip of no length is over as soon as it is played.
            m.time += len > 0 ? step / len : (step > 0 ? 1.0f : 0.0f);
        };
        advance(l.current);
        if (l.next.state >= 0) {
            advance(l.next);
            // Fades run on the animator's speed but not on the states' own speeds, so an animator
            // speed of 0 holds them too.
            l.transitionElapsed += dt;
            if (l.transitionElapsed >= l.transitionDuration) {
                l.current = l.next;
                l.next.state = -1;
            }
        }
        // Comes after a finished fade has been settled, so the state just reached can already
        // leave again in the same pass.
        UpdateTransitions(l, li);
    }

    const int bones = binding_.Count();
    for (int li = 0; li < LayerCount(); ++li) {
        LayerRuntime& l = layers_[li];
        // A layer at zero weight still keeps time and changes state, but is not sampled and sends
        // no events. Its fresh marks are cleared so that it does not count as just begun when its
        // weight rises later.
        if (li > 0 && l.weight <= 0) {
            l.current.fresh = l.next.fresh = false;
            continue;
        }
        scratch_.Clear();
        if (l.next.state >= 0) {
            float w = l.transitionDuration > 0
                          ? mathf::Clamp01(l.transitionElapsed / l.transitionDuration)
                          : 1.0f;
            AddMotion(l, l.current, 1 - w, li);
            AddMotion(l, l.next, w, li);
        } else {
            AddMotion(l, l.current, 1, li);
        }
        l.current.fresh = l.next.fresh = false;
        const bool additive = g.layers[li].blending == LayerBlending::Additive;
        for (int b = 0; b < bones; ++b) {
            const BonePose& rest = binding_.Rest(b);
            // The base layer writes every bone, touched by a clip or not, so nothing of last
            // pass's pose remains and the layers above have something to blend onto.
            if (li == 0) {
                pose_[b] = scratch_.Resolve(b, rest);
                continue;
            }
            // Bones this layer's clips do not reach, or its mask shuts out, keep the pose of the
            // layers below.
            if (!scratch_.Touched(b)) continue;
            // An additive layer is measured against the rest pose and added on top; an override
            // layer is resolved against the pose so far and blended toward by the layer's weight.
            if (additive)
                pose_[b] = AddPose(pose_[b], scratch_.Resolve(b, rest), rest, l.weight);
            else
                pose_[b] = BlendPose(pose_[b], scratch_.Resolve(b, pose_[b]), l.weight);
        }
    }

    const bool rootMotion = rootSlot_ >= 0 && (applyRootMotion || rootMotionHandler.Get());
    if (rootMotion) {
        // The move leaves the bone for the object, so it is not shown twice.
        BonePose& p = pose_[rootSlot_];
        const BonePose& rest = binding_.Rest(rootSlot_);
        p.t.x = rest.t.x;
        p.t.z = rest.t.z;
        // Takes out just the heading beyond the rest pose: a bone at 100 degrees with rest at 90
        // is turned back by 10. That turn reaches the object through rootYaw_ instead.
        float yaw = Yaw(p.r) - Yaw(rest.r);
        p.r = (Quaternion::AngleAxis(-yaw, Vector3::Up()) * p.r).Normalized();
    }
    for (int b = 0; b < bones; ++b)
        if (Transform* t = binding_.Bone(b)) WritePose(*t, pose_[b]);

    Transform& self = GetTransform();
    if (rootMotion) {
        Transform* parent = binding_.Bone(rootSlot_)->Parent();
        // The root curves are in the space of the bone's parent, so the sum is turned into world
        // space before the object is moved by it.
        deltaPosition = parent ? parent->TransformVector(rootDeltaLocal_) : rootDeltaLocal_;
        deltaRotation = Quaternion::AngleAxis(rootYaw_, Vector3::Up());
    } else {
        deltaPosition = {};
        deltaRotation = Quaternion::Identity();
    }
    rootRotation = (self.Rotation() * deltaRotation).Normalized();
    if (rootMotion) {
        // A handler takes the place of the built-in movement, even with applyRootMotion set; the
        // object then moves only as the handler decides.
        if (Component* h = rootMotionHandler.Get())
            DeliverRootMotion(*h);
        else
            ApplyBuiltinRootMotion();
    }
    // Runs after the object has moved, because look-at uses the object's forward and the bones'
    // world positions.
    ApplyOverrides();

    // Events last: an operation may change this animator or destroy it.
    Ref<SceneObject> owner(&Owner());
    // The size is read again each time round: a receiver that sets another controller empties
    // pending_ through BindBones, and the loop then ends.
    for (std::size_t i = 0; i < pending_.size() && owner; ++i) {
        const ClipEvent& e = *pending_[i].event;
        // A result of 0 means nobody took the event. The list is searched before Unknown is called
        // so that the message text is not built again each time the event comes round.
        if (Owner().Send(e.operation, e.argument, SendMode::DontRequireReceiver) == 0 &&
            std::find(warned_.begin(), warned_.end(), e.operation) == warned_.end())
            Unknown(e.operation, "clip event '" + e.operation + "' has no receiver");
    }
    pending_.clear();
}

void Animator::ApplyBuiltinRootMotion() {
    Transform& self = GetTransform();
    self.SetPositionAndRotation(self.Position() + deltaPosition,
                                (self.Rotation() * deltaRotation).Normalized());
}

// Position and weights stay in force from pass to pass until set again, unlike bone overrides,
// which last for one pass.
void Animator::SetLookAtPosition(Vector3 worldPosition) {
    lookAt_ = worldPosition;
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight) {
    lookWeight_ = mathf::Clamp01(weight);
    lookBody_ = mathf::Clamp01(bodyWeight);
    lookHead_ = mathf::Clamp01(headWeight);
}

// Queued until the next time ApplyOverrides runs and dropped afterwards, so a lasting override
// must be set again for each pass. For one bone set twice, the later call wins.
void Animator::SetBoneLocalRotation(HumanBone bone, Quaternion localRotation) {
    overrides_.push_back({bone, localRotation});
}

void Animator::ApplyOverrides() {
    for (const BoneOverride& o : overrides_)
        if (Transform* t = GetBoneTransform(o.bone)) t->SetLocalRotation(o.rotation);
    // Look-at comes after the overrides, so it turns a bone from the rotation an override has just
    // given it.
    overrides_.clear();
    if (lookWeight_ <= 0) return;
    const Vector3 forward = GetTransform().Forward();
    int k = 0;
    auto turn = [&](HumanBone bone, float w) {
        Transform* t = GetBoneTransform(bone);
        // The index moves on even when the bone is missing or its share is zero, so each of the
        // three calls below keeps its own slot in looked_.
        LookedBone& saved = looked_[k++];
        if (!t || w <= 0) return;
        // Bones the clips do not pose would keep the turn and add to it next
        // pass; they get their own rotation back first.
        saved.bone.Reset(t);
        saved.local = t->LocalRotation();
        Vector3 dir = lookAt_ - t->Position();
        // A target right at the bone gives no direction to turn to.
        if (dir.SqrMagnitude() < 1e-8f) return;
        // The full turn leads from the object's forward, not the bone's own axis, to the target,
        // and w takes a share of it. It is applied in world space, so it does not depend on how
        // the bone's axes are laid out.
        Quaternion q = Quaternion::Slerp(Quaternion::Identity(), FromTo(forward, dir), w);
        t->SetRotation((q * t->Rotation()).Normalized());
    };
    // Parents first; each share turns what is left for the bones below.
    turn(HumanBone::Spine, lookWeight_ * lookBody_ * 0.5f);
    turn(HumanBone::Chest, lookWeight_ * lookBody_ * 0.5f);
    turn(HumanBone::Head, lookWeight_ * lookHead_);
}

}  // namespace fps
