#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace fps {

class Transform;

struct BonePose {
    Vector3 t;
    Quaternion r;
    Vector3 s{1, 1, 1};
};

// The transforms of a tree by name, each name answered as FindDeep does
// (the first in depth-first order): for a run of lookups over a tree that
// does not change meanwhile, instead of a walk of the tree per name.
class BoneNames {
public:
    explicit BoneNames(Transform& root);
    Transform* Find(const std::string& name) const;

private:
    void Add(Transform& t);
    // Sorted by name, stably: of equal names the first in depth-first order leads.
    std::vector<std::pair<std::string_view, Transform*>> byName_;
};

// The bones an animation drives under one root, bound by name once; clips
// are bound to them as tables from a clip's targets to bone slots.
class PoseBinding {
public:
    void Reset(Transform* root);
    Transform* Root() const { return root_.Get(); }
    // The slot of the bone named `name` under the root (the root itself
    // included), binding it on first use; -1 when there is none.
    // With `names` (made for this root), bones are looked up in it.
    int Bind(const std::string& name, const BoneNames* names = nullptr);
    int Find(const std::string& name) const;
    int Count() const { return static_cast<int>(bones_.size()); }
    Transform* Bone(int slot) const { return bones_[slot].Get(); }
    const BonePose& Rest(int slot) const { return rest_[slot]; }
    const std::string& Name(int slot) const { return names_[slot]; }
    // Slot per target of `clip` (-1 for targets that are not under the root).
    std::vector<int> BindClip(const AnimationClip& clip, const BoneNames* names = nullptr);
    // Whether slot `bone` lies in the subtree of slot-less transform `top`.
    bool IsUnder(int slot, const Transform& top) const;

    static Transform* FindDeep(Transform& from, const std::string& name);

private:
    Ref<Transform> root_;
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> slots_;
    std::vector<Ref<Transform>> bones_;
    std::vector<BonePose> rest_;
};

// Weighted sum of sampled clips over the bones of one binding. Bones no clip
// touched keep a zero weight; Resolve() fills what the clips left with the
// rest pose.
class PoseAccumulator {
public:
    void Resize(int bones);
    void Clear();
    // Adds `clip` at `time` with weight `w`; bones whose `mask` entry is 0 are
    // skipped (a null mask takes every bone).
    void Add(const AnimationClip& clip, const std::vector<int>& binding, float time, float w,
             const std::uint8_t* mask);
    bool Touched(int bone) const { return wt_[bone] > 0 || wr_[bone] > 0 || ws_[bone] > 0; }
    BonePose Resolve(int bone, const BonePose& rest) const;

private:
    std::vector<Vector3> t_, s_;
    std::vector<Quaternion> r_;
    std::vector<float> wt_, wr_, ws_;
};

// Blends toward `to` by `w` (rotation by normalised linear interpolation).
BonePose BlendPose(const BonePose& from, const BonePose& to, float w);
// Adds the difference of `pose` from `rest`, scaled by `w`, onto `base`.
BonePose AddPose(const BonePose& base, const BonePose& pose, const BonePose& rest, float w);
void WritePose(Transform& bone, const BonePose& pose);

}  // namespace fps
