/*
 * Drives bones from animation clips. PoseBinding resolves bone names to slots and remembers each
 * bone's rest pose; PoseAccumulator sums weighted curve samples per slot and resolves them against
 * that rest. The resulting poses can be blended or layered and are finally written to the
 * transforms. The accumulator must be sized for the binding's slots before clips are added, and
 * cleared before a new sum begins.
 */
#include "engine/anim/Pose.h"

#include <algorithm>

#include "engine/core/Transform.h"

namespace fps {

// The index holds views, not copies, of the names, so it must not outlive the transforms or see
// them renamed.
BoneNames::BoneNames(Transform& root) {
    byName_.reserve(128);
    Add(root);
    std::stable_sort(byName_.begin(), byName_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
}

void BoneNames::Add(Transform& t) {
    byName_.emplace_back(t.Name(), &t);
    for (Transform* c : t.Children())
        Add(*c);
}

Transform* BoneNames::Find(const std::string& name) const {
    auto it = std::lower_bound(byName_.begin(), byName_.end(), std::string_view(name),
                               [](const auto& e, std::string_view n) { return e.first < n; });
    return it != byName_.end() && it->first == name ? it->second : nullptr;
}

// Slots are numbered afresh afterwards, so tables from earlier BindClip calls no longer apply.
void PoseBinding::Reset(Transform* root) {
    root_.Reset(root);
    names_.clear();
    slots_.clear();
    bones_.clear();
    rest_.clear();
}

Transform* PoseBinding::FindDeep(Transform& from, const std::string& name) {
    if (from.Name() == name) return &from;
    for (Transform* c : from.Children())
        if (Transform* t = FindDeep(*c, name)) return t;
    return nullptr;
}

int PoseBinding::Find(const std::string& name) const {
    auto it = slots_.find(name);
    return it == slots_.end() ? -1 : it->second;
}

int PoseBinding::Bind(const std::string& name, const BoneNames* names) {
    // A name that was not found keeps a slot with a null bone, so asking again costs no tree walk
    // and gives -1 until Reset.
    if (int i = Find(name); i >= 0) return bones_[i] ? i : -1;
    Transform* root = root_.Get();
    Transform* t = !root ? nullptr : names ? names->Find(name) : FindDeep(*root, name);
    slots_.emplace(name, static_cast<int>(names_.size()));
    names_.push_back(name);
    bones_.emplace_back(t);
    BonePose rest;
    // The rest pose is whatever the bone holds at its first binding, so bind before animation
    // moves it.
    if (t) rest = {t->LocalPosition(), t->LocalRotation(), t->LocalScale()};
    rest_.push_back(rest);
    return t ? static_cast<int>(names_.size()) - 1 : -1;
}

std::vector<int> PoseBinding::BindClip(const AnimationClip& clip, const BoneNames* names) {
    std::vector<int> slots(clip.targets.size(), -1);
    for (std::size_t i = 0; i < clip.targets.size(); ++i)
        slots[i] = Bind(clip.targets[i], names);
    return slots;
}

bool PoseBinding::IsUnder(int slot, const Transform& top) const {
    for (const Transform* t = bones_[slot].Get(); t; t = t->Parent())
        if (t == &top) return true;
    return false;
}

void PoseAccumulator::Resize(int bones) {
    t_.assign(bones, {});
    s_.assign(bones, {});
    // Starts from all zeros, not identity, which would count as an extra sample in the sum.
    r_.assign(bones, Quaternion{0, 0, 0, 0});
    wt_.assign(bones, 0);
    wr_.assign(bones, 0);
    ws_.assign(bones, 0);
}

void PoseAccumulator::Clear() {
    const std::size_t n = t_.size();
    for (std::size_t i = 0; i < n; ++i) {
        t_[i] = {};
        s_[i] = {};
        r_[i] = {0, 0, 0, 0};
        wt_[i] = wr_[i] = ws_[i] = 0;
    }
}

void PoseAccumulator::Add(const AnimationClip& clip, const std::vector<int>& binding, float time,
                          float w, const std::uint8_t* mask) {
    if (w <= 0) return;
    float v[4];
    for (const AnimationCurve& c : clip.curves) {
        // `binding` must come from BindClip for this same clip. Slots bound after the last Resize
        // fall outside the arrays and are skipped.
        int bone = binding[c.target];
        if (bone < 0 || bone >= static_cast<int>(t_.size()) || (mask && !mask[bone])) continue;
        c.Sample(time, v);
        switch (c.path) {
            case CurvePath::Translation:
                t_[bone] += Vector3{v[0], v[1], v[2]} * w;
                wt_[bone] += w;
                break;
            case CurvePath::Scale:
                s_[bone] += Vector3{v[0], v[1], v[2]} * w;
                ws_[bone] += w;
                break;
            case CurvePath::Rotation: {
                Quaternion& a = r_[bone];
                // Keep the sum in one hemisphere so opposite signs do not cancel.
                float sign = (a.x * v[0] + a.y * v[1] + a.z * v[2] + a.w * v[3]) < 0 ? -w : w;
                a.x += v[0] * sign;
                a.y += v[1] * sign;
                a.z += v[2] * sign;
                a.w += v[3] * sign;
                // Adds w even when the sample was negated, since the sign only picks between two
                // forms of the same rotation.
                wr_[bone] += w;
                break;
            }
        }
    }
}

BonePose PoseAccumulator::Resolve(int bone, const BonePose& rest) const {
    BonePose p;
    float wt = wt_[bone], wr = wr_[bone], ws = ws_[bone];
    // Weights below 1 are topped up with the rest pose, larger sums are averaged. A sample of 2 at
    // weight 0.25 over a rest of 4 gives 0.5 + 3 = 3.5; samples 2 at 1 and 5 at 0.5 give 4.5 / 1.5
    // = 3.
    p.t = wt >= 1 ? t_[bone] / wt : t_[bone] + rest.t * (1 - wt);
    p.s = ws >= 1 ? s_[bone] / ws : s_[bone] + rest.s * (1 - ws);
    Quaternion q = r_[bone];
    if (wr < 1) {
        const Quaternion& b = rest.r;
        float rest_w = 1 - wr;
        float sign = (q.x * b.x + q.y * b.y + q.z * b.z + q.w * b.w) < 0 ? -rest_w : rest_w;
        q = {q.x + b.x * sign, q.y + b.y * sign, q.z + b.z * sign, q.w + b.w * sign};
    }
    // Normalising also removes the total weight, so rotations need no division.
    p.r = q.Normalized();
    return p;
}

namespace {
Quaternion Nlerp(Quaternion a, Quaternion b, float w) {
    float d = Quaternion::Dot(a, b);
    // Flipping `b` when the dot product is negative takes the shorter way round.
    float s = d < 0 ? -w : w;
    return Quaternion{a.x * (1 - w) + b.x * s, a.y * (1 - w) + b.y * s, a.z * (1 - w) + b.z * s,
                      a.w * (1 - w) + b.w * s}
        .Normalized();
}
}  // namespace

BonePose BlendPose(const BonePose& from, const BonePose& to, float w) {
    if (w >= 1) return to;
    if (w <= 0) return from;
    return {Vector3::Lerp(from.t, to.t, w), Nlerp(from.r, to.r, w), Vector3::Lerp(from.s, to.s, w)};
}

BonePose AddPose(const BonePose& base, const BonePose& pose, const BonePose& rest, float w) {
    BonePose out;
    out.t = base.t + (pose.t - rest.t) * w;
    out.s = base.s + (pose.s - rest.s) * w;
    // The change from rest is taken in the bone's own frame, so it multiplies on the right: with
    // `base` equal to `rest` and w at 1 the result is `pose`. Scale is added rather than
    // multiplied: base 1, pose 1.2, rest 1 at w 0.5 give 1.1.
    Quaternion delta = rest.r.Inverse() * pose.r;
    out.r = (base.r * Nlerp(Quaternion::Identity(), delta, w)).Normalized();
    return out;
}

void WritePose(Transform& bone, const BonePose& pose) {
    bone.SetLocalPosition(pose.t);
    bone.SetLocalRotation(pose.r);
    bone.SetLocalScale(pose.s);
}

}  // namespace fps
