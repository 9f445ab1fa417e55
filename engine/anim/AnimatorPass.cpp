/*
 * Runs one animation pass: time moves forward, the layers are blended into a pose, the pose goes
 * to the bones, and then root motion, overrides and clip events follow. Motions keep unwrapped
 * normalized time, and the step from `previous` to `time` decides which events are due and how far
 * the root moved. `scratch_` collects the weighted clips of one layer, while `pose_` carries the
 * result from layer to layer. Events and root deltas gathered during blending are held back until
 * the bones are written, so the order of calls in Advance matters.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace fps {

namespace {

// Looping time keeps its fraction, so 2.25 in a 2 second clip gives 0.5 seconds, and -0.25 gives
// 1.5. Otherwise the time is held at the first or last frame.
float ClipTime(float normalized, float length, bool loop) {
    if (loop) return (normalized - std::floor(normalized)) * length;
    return std::min(std::max(normalized, 0.0f), 1.0f) * length;
}

// Heading in degrees of the rotated forward vector: 0 along +Z, 90 along +X. Tilt does not count,
// as the y component is ignored.
float Yaw(Quaternion q) {
    Vector3 f = q * Vector3::Forward();
    return std::atan2(f.x, f.z) * kRad2Deg;
}

Quaternion FromTo(Vector3 a, Vector3 b) {
    a = a.Normalized();
    b = b.Normalized();
    float d = Vector3::Dot(a, b);
    // For nearly opposite vectors both the cross product and 1 + d approach zero and give no
    // usable axis. A half turn about a perpendicular axis is used instead, taken from Up when `a`
    // lies along Right.
    if (d < -0.9999f) {
        Vector3 axis = Vector3::Cross(Vector3::Right(), a);
        if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::Up(), a);
        return Quaternion::AngleAxis(180, axis);
    }
    Vector3 c = Vector3::Cross(a, b);
    // Cross product and 1 + dot form the half-angle quaternion once normalized. For perpendicular
    // unit vectors that is (c, 1), a 90 degree turn about c.
    return Quaternion{c.x, c.y, c.z, 1 + d}.Normalized();
}

}  // namespace

// Queues the events in the window (from, to], in unwrapped seconds. Leaving the start out keeps an
// event on the border of two frames from firing twice; `fresh` lets it in for the first frame of a
// motion.
void Animator::FireEvents(const AnimationClip& clip, float from, float to, bool loop, bool fresh) {
    const auto& ev = clip.events;
    if (ev.empty()) return;
    const float len = clip.length;
    auto due = [&](const ClipEvent& e) { pending_.push_back({&e}); };
    if (!loop || len <= 0) {
        // Past the end both bounds equal the length, so the window is empty and a finished clip
        // does not repeat its last event.
        float a = std::min(from, len), b = std::min(to, len);
        for (const ClipEvent& e : ev)
            if ((e.time > a || (fresh && e.time >= a)) && e.time <= b) due(e);
        return;
    }
    float span = to - from;
    // A looping clip played backward fires no events.
    if (span < 0) return;
    // The start is wrapped into the clip and the end is left to run over. In a 2 second clip, 3.8
    // to 4.3 becomes 1.8 to 2.3: events after 1.8 come first, then those up to 0.3 from the next
    // round.
    float pa = from - std::floor(from / len) * len;
    if (span >= len) {
        // A frame longer than the clip: each event once, in the order met.
        for (const ClipEvent& e : ev)
            if (e.time > pa || (fresh && e.time >= pa)) due(e);
        for (const ClipEvent& e : ev)
            if (!(e.time > pa || (fresh && e.time >= pa))) due(e);
        return;
    }
    float pb = pa + span;
    for (const ClipEvent& e : ev)
        if ((e.time > pa || (fresh && e.time >= pa)) && e.time <= pb) due(e);
    if (pb > len)
        for (const ClipEvent& e : ev)
            if (e.time <= pb - len && e.time < pa) due(e);
}

// Adds the weighted travel and turn of the root curves between two unwrapped times in seconds.
// Either curve may be missing.
void Animator::RootDelta(const AnimationClip& clip, int clipIndex, float from, float to, bool loop,
                         float w) {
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
    float la = loop ? a - std::floor(a / len) * len : a;
    float loops = loop ? std::floor(a / len) : 0;
    float lb = b - loops * len;
    Vector3 dt;
    float dy = 0;
    // Subtracting samples across the loop seam would undo the clip's whole travel. For a 1 second
    // clip going from 0.75 to 2.5, the pieces are 0.75 to 1, 0 to 1 and 0 to 0.5. The small margin
    // avoids an extra piece when the end differs from the length just by rounding.
    while (lb > len + 1e-6f) {
        if (tc) dt += sampleT(len) - sampleT(la);
        if (rc) dy += mathf::DeltaAngle(sampleYaw(la), sampleYaw(len));
        la = 0;
        lb -= len;
    }
    if (tc) dt += sampleT(lb) - sampleT(la);
    if (rc) dy += mathf::DeltaAngle(sampleYaw(la), sampleYaw(lb));
    rootDeltaLocal_ += dt * w;
    rootYaw_ += dy * w;
}

// Adds one motion to `scratch_` and queues its events. Root travel is taken from the base layer
// alone.
void Animator::AddMotion(const LayerRuntime& l, const Motion& m, float weight, int layerIndex) {
    if (weight <= 0 || m.state < 0) return;
    const ControllerState& s = bound_->graph.layers[layerIndex].states[m.state];
    const std::uint8_t* mask = l.mask.empty() ? nullptr : l.mask.data();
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
    // `weights_` is shared working space that StateLength also overwrites, so the weights are
    // computed afresh here.
    BlendWeights(s, w);
    std::size_t top = 0;
    for (std::size_t i = 0; i < s.children.size(); ++i) {
        if (w[i] > w[top]) top = i;
        const int ci = s.children[i].clip;
        const AnimationClip* c = bound_->Clip(ci);
        if (!c || w[i] <= 0) continue;
        // Children share one normalized time, which keeps clips of different lengths in step: at
        // 0.5, a 1 second clip is sampled at 0.5 seconds and a 0.6 second clip at 0.3.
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
    // `controller` can be assigned from outside, so a change is picked up here before the bound
    // graph is used.
    if (controller.Get() != bound_) SetController(controller.Get());
    if (!bound_) return;
    // Undoes the look-at turns of the previous pass before new poses are written.
    for (LookedBone& l : looked_) {
        if (Transform* t = l.bone.Get()) t->SetLocalRotation(l.local);
        l.bone.Reset();
    }
    rootDeltaLocal_ = {};
    rootYaw_ = 0;
    pending_.clear();
    AdvanceStates(deltaTime * speed);
    BlendLayers();
    const bool rootMotion = rootSlot_ >= 0 && (applyRootMotion || rootMotionHandler.Get());
    WriteBones(rootMotion);
    PassRootMotion(rootMotion);
    ApplyOverrides();
    // Events last: an operation may change this animator or destroy it.
    SendEvents();
}

void Animator::AdvanceStates(float dt) {
    const ControllerGraph& g = bound_->graph;
    for (int li = 0; li < LayerCount(); ++li) {
        LayerRuntime& l = layers_[li];
        const ControllerLayer& layer = g.layers[li];
        auto advance = [&](Motion& m) {
            // The old time is kept because events and root motion are worked out later from the
            // step between the two.
            m.previous = m.time;
            const ControllerState& s = layer.states[m.state];
            float len = StateLength(s);
            // Time is in clip lengths: 0.1 seconds at speed 1 in a 2 second state adds 0.05.
            float step = dt * StateSpeed(s);
            // A clip of no length is over as soon as it is played.
            m.time += len > 0 ? step / len : (step > 0 ? 1.0f : 0.0f);
        };
        advance(l.current);
        if (l.next.state >= 0) {
            advance(l.next);
            // Fades run on time scaled by the animator's speed, but not by the speed of either
            // state.
            l.transitionElapsed += dt;
            if (l.transitionElapsed >= l.transitionDuration) {
                l.current = l.next;
                l.next.state = -1;
            }
        }
        // Transitions are tested after the advance, so exit times see this frame's time.
        UpdateTransitions(l, li);
    }
}

void Animator::BlendLayers() {
    const ControllerGraph& g = bound_->graph;
    const int bones = binding_.Count();
    for (int li = 0; li < LayerCount(); ++li) {
        LayerRuntime& l = layers_[li];
        // A muted layer has already advanced its states, so it is in step when its weight returns,
        // but it adds no pose and queues no events.
        if (li > 0 && l.weight <= 0) {
            l.current.fresh = l.next.fresh = false;
            continue;
        }
        scratch_.Clear();
        if (l.next.state >= 0) {
            float w = l.transitionDuration > 0
                          ? mathf::Clamp01(l.transitionElapsed / l.transitionDuration)
                          : 1.0f;
            // The two weights sum to 1: 0.1 seconds into a 0.25 second fade gives 0.6 to the old
            // motion and 0.4 to the new.
            AddMotion(l, l.current, 1 - w, li);
            AddMotion(l, l.next, w, li);
        } else {
            AddMotion(l, l.current, 1, li);
        }
        l.current.fresh = l.next.fresh = false;
        const bool additive = g.layers[li].blending == LayerBlending::Additive;
        for (int b = 0; b < bones; ++b) {
            const BonePose& rest = binding_.Rest(b);
            // The base layer sets each bone, falling back to the rest pose, which gives later
            // layers a full pose to build on. Those change just the bones their clips touched.
            if (li == 0) {
                pose_[b] = scratch_.Resolve(b, rest);
                continue;
            }
            if (!scratch_.Touched(b)) continue;
            if (additive)
                pose_[b] = AddPose(pose_[b], scratch_.Resolve(b, rest), rest, l.weight);
            else
                pose_[b] = BlendPose(pose_[b], scratch_.Resolve(b, pose_[b]), l.weight);
        }
    }
}

void Animator::WriteBones(bool rootMotion) {
    if (rootMotion) {
        // The move leaves the bone for the object, so it is not shown twice.
        BonePose& p = pose_[rootSlot_];
        const BonePose& rest = binding_.Rest(rootSlot_);
        // Sideways and forward travel and the heading beyond the rest pose are removed; height and
        // lean stay on the bone.
        p.t.x = rest.t.x;
        p.t.z = rest.t.z;
        float yaw = Yaw(p.r) - Yaw(rest.r);
        p.r = (Quaternion::AngleAxis(-yaw, Vector3::Up()) * p.r).Normalized();
    }
    const int bones = binding_.Count();
    for (int b = 0; b < bones; ++b)
        if (Transform* t = binding_.Bone(b)) WritePose(*t, pose_[b]);
}

void Animator::PassRootMotion(bool rootMotion) {
    Transform& self = GetTransform();
    if (rootMotion) {
        Transform* parent = binding_.Bone(rootSlot_)->Parent();
        // The curves are in the space of the root bone's parent, so the delta is turned by that
        // parent before the object uses it.
        deltaPosition = parent ? parent->TransformVector(rootDeltaLocal_) : rootDeltaLocal_;
        deltaRotation = Quaternion::AngleAxis(rootYaw_, Vector3::Up());
    } else {
        deltaPosition = {};
        deltaRotation = Quaternion::Identity();
    }
    rootRotation = (self.Rotation() * deltaRotation).Normalized();
    if (rootMotion) {
        // A handler replaces the built-in move, so the deltas are not applied here on top of it.
        if (Component* h = rootMotionHandler.Get())
            DeliverRootMotion(*h);
        else
            ApplyBuiltinRootMotion();
    }
}

void Animator::SendEvents() {
    Ref<SceneObject> owner(&Owner());
    // The owner is tested before each event, so an operation that destroys the object ends the
    // loop.
    for (std::size_t i = 0; i < pending_.size() && owner; ++i) {
        const ClipEvent& e = *pending_[i].event;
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

void Animator::SetLookAtPosition(Vector3 worldPosition) {
    lookAt_ = worldPosition;
}

void Animator::SetLookAtWeight(float weight, float bodyWeight, float headWeight) {
    lookWeight_ = mathf::Clamp01(weight);
    lookBody_ = mathf::Clamp01(bodyWeight);
    lookHead_ = mathf::Clamp01(headWeight);
}

// Lasts for one pass, unlike the look-at settings, so a lasting override must be set again each
// frame. For the same bone, the last request wins.
void Animator::SetBoneLocalRotation(HumanBone bone, Quaternion localRotation) {
    overrides_.push_back({bone, localRotation});
}

void Animator::ApplyOverrides() {
    for (const BoneOverride& o : overrides_)
        if (Transform* t = GetBoneTransform(o.bone)) t->SetLocalRotation(o.rotation);
    overrides_.clear();
    if (lookWeight_ <= 0) return;
    const Vector3 forward = GetTransform().Forward();
    int k = 0;
    auto turn = [&](HumanBone bone, float w) {
        Transform* t = GetBoneTransform(bone);
        // The slot is taken before the early returns, so spine, chest and head keep slots 0, 1 and
        // 2, and `looked_` must hold at least three.
        LookedBone& saved = looked_[k++];
        if (!t || w <= 0) return;
        // Bones the clips do not pose would keep the turn and add to it next
        // pass; they get their own rotation back first.
        saved.bone.Reset(t);
        saved.local = t->LocalRotation();
        Vector3 dir = lookAt_ - t->Position();
        if (dir.SqrMagnitude() < 1e-8f) return;
        // The turn is measured from the object's forward, not the bone's, and `w` is the share of
        // it this bone takes.
        Quaternion q = Quaternion::Slerp(Quaternion::Identity(), FromTo(forward, dir), w);
        t->SetRotation((q * t->Rotation()).Normalized());
    };
    // Parents first; each share turns what is left for the bones below.
    turn(HumanBone::Spine, lookWeight_ * lookBody_ * 0.5f);
    turn(HumanBone::Chest, lookWeight_ * lookBody_ * 0.5f);
    turn(HumanBone::Head, lookWeight_ * lookHead_);
}

}  // namespace fps
