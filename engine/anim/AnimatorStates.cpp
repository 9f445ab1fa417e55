/*
 * Runs the state machine of each layer and answers queries about it. A layer has a current motion
 * and, while fading, a next one; a next state of -1 means no fade is under way. Transitions from
 * the graph and requests such as Play and CrossFade both change these two motions, and the pass
 * then advances and blends them. State lengths and blend weights are computed from the live
 * parameter values, so they can change from frame to frame.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

namespace fps {

// Writes one weight per child, so `w` needs room for them all.
void Animator::BlendWeights(const ControllerState& s, float* w) const {
    const auto& ch = s.children;
    const std::size_t n = ch.size();
    for (std::size_t i = 0; i < n; ++i)
        w[i] = 0;
    if (n == 0) return;
    if (s.kind == MotionKind::Blend1D) {
        float x = values_[s.blendParameter].f;
        // Outside the threshold range the nearest end child plays alone.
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
                // Thresholds 2 and 6 with a parameter of 3 give u = 0.25, so weights of 0.75 and
                // 0.25. The graph reader demands rising thresholds, which keeps the divisor above
                // zero.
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
            // Children at the same point have no line between them, and dividing by its length
            // would fail.
            if (len2 <= 0) continue;
            Vector2 d = p - ch[i].position;
            // `h` is 1 at child i and falls to 0 at child j. With children at (0,0) and (1,0) and
            // the parameters at (0.25,0), the weights are 0.75 and 0.25.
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

// Gives seconds at state speed 1. A blend averages its children by weight: 1 and 0.6 seconds at
// equal weights make 0.8. A child's speed shortens its share, with its sign dropped and 0 taken as
// 1.
float Animator::StateLength(const ControllerState& s) const {
    if (s.kind == MotionKind::Clip) {
        const AnimationClip* c = bound_->Clip(s.clip);
        return c ? c->length : 0.0f;
    }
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
    // The parameter multiplies the fixed speed, so a value of 0 freezes the state and a negative
    // product runs it backward.
    if (s.speedParameter >= 0) sp *= values_[s.speedParameter].f;
    return sp;
}

bool Animator::ConditionsHold(const ControllerTransition& t, const Motion& source) const {
    // Time is not wrapped, so in a looping state an exit time of 0.75 still holds at 2.1; it is
    // not tested anew in each round.
    if (t.hasExitTime && source.time < t.exitTime) return false;
    // Conditions are joined by "and"; an empty list holds once the exit time has passed.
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
                // Equality reads the integer field and cuts the threshold's fraction, so 2.7
                // compares as 2. The graph reader allows these modes for Int parameters alone.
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

// Clears just the triggers this transition names. Layers are updated in order and share the
// values, so a lower layer that takes a trigger hides it from the ones above.
void Animator::ConsumeTriggers(const ControllerTransition& t) {
    for (const TransitionCondition& c : t.conditions)
        if (bound_->graph.parameters[c.parameter].kind == ParameterKind::Trigger)
            values_[c.parameter].b = false;
}

void Animator::BeginFade(LayerRuntime& l, int state, float seconds, float offset) {
    // Previous and current time both start at the offset, so events before it are not due.
    Motion m{state, offset, offset, true};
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
    // A duration that is not fixed is a fraction of the source state's length: 0.25 of 2 seconds
    // is 0.5. It has to be worked out before BeginFade, which may replace the current motion.
    float seconds =
        t.fixedDuration ? t.duration : t.duration * StateLength(layer.states[l.current.state]);
    l.interruptible = t.interruptibleByNext;
    BeginFade(l, t.destination, seconds, t.offset);
}

// Starts at most one transition per pass. List order is priority, and any-state transitions go
// before the state's own.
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
    // During a fade just the destination's own transitions are tested, against its own time, and
    // not the any-state ones.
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

// Calls `visit` for each matching layer that has the state; a negative `layer` means all of them.
// Callers must check `bound_` first.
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
        // NaN stands for "keep the time": the new state starts at the normalized time the layer
        // has now.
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
        // A new target in mid-fade makes the old destination the source. This comes before the
        // time is read, so a NaN offset continues from that motion.
        if (l.next.state >= 0) l.current = l.next;
        float t = std::isnan(normalizedOffset) ? l.current.time : normalizedOffset;
        // Keeps graph transitions from cutting short a fade that was asked for by call.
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
            // The state is missing here, so the call changes nothing and just logs the warning.
            if (layer >= 0) CrossFadeInFixedTime(state, 0, li, normalizedOffset);
            continue;
        }
        // Each layer's current state sets its own fade time: a duration of 0.25 means 0.5 seconds
        // over a 2 second state and 0.25 over a 1 second one.
        float len = StateLength(cl.states[layers_[li].current.state]);
        CrossFadeInFixedTime(state, normalizedDuration * len, li, normalizedOffset);
    }
    // With all layers asked for, one that lacks the state is passed over quietly, and a warning
    // comes just when none has it.
    if (layer < 0) {
        bool any = false;
        for (const ControllerLayer& cl : bound_->graph.layers)
            any = any || cl.FindState(h) >= 0;
        if (!any) Unknown(state, "no state '" + std::string(state) + "' to cross-fade to");
    }
}

// During a fade this is still the state being left; the destination takes its place when the fade
// ends. A bad layer index gives a default info.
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

}  // namespace fps
