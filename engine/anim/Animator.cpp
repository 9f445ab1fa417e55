/*
 * Prepares an animator for playback by resolving the controller's clips, parameters, layers and
 * masks against the bones under the object, into arrays indexed like the controller graph.
 * Enabling joins the animation system and binds a controller that is not bound yet; SetController
 * binds at once. Bind starts parameters and layers over and looks up the rig through BindBones,
 * while OnStart repeats the bone lookup alone. Masks come last, as they need both the layers and
 * the bone slots.
 */
#include "engine/anim/Animator.h"

#include <algorithm>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace fps {

void HumanBoneMapping::Reflect(TypeBuilder<HumanBoneMapping>& b) {
    b.Field("bone", &HumanBoneMapping::bone).Field("name", &HumanBoneMapping::name);
}

void Animator::Reflect(TypeBuilder<Animator>& b) {
    b.Field("controller", &Animator::controller)
        .Field("speed", &Animator::speed)
        .Field("applyRootMotion", &Animator::applyRootMotion)
        .Field("rootMotionHandler", &Animator::rootMotionHandler)
        .Field("rootBone", &Animator::rootBone)
        .Field("humanBones", &Animator::humanBones);
}

Animator::~Animator() = default;

void Animator::OnCreate() {
    deltaRotation = Quaternion::Identity();
}

void Animator::OnEnabled() {
    system_ = &GetWorld().System<AnimationSystem>();
    system_->Add(*this);
    // Re-enabling with the same controller skips the bind, so parameters and layer states survive
    // being disabled.
    if (controller.Get() != bound_) SetController(controller.Get());
}

void Animator::OnDisabled() {
    if (system_) system_->Remove(*this);
}

void Animator::SetController(AnimatorController* c) {
    controller.Reset(c);
    bound_ = c;
    Bind();
}

void Animator::BindHumanBones(const BoneNames& names) {
    for (int h = 0; h < static_cast<int>(HumanBone::Count); ++h) {
        std::string name = HumanBoneName(static_cast<HumanBone>(h));
        // Later mappings overwrite earlier ones, so the last entry for a bone wins; without an
        // entry the standard name stays.
        for (const auto& m : humanBones)
            if (m.bone == h) name = m.name;
        human_[h].Reset(names.Find(name));
    }
}

void Animator::Bind() {
    values_.clear();
    layers_.clear();
    // layers_ is empty at this point, so the mask step inside BindBones has nothing to fill; the
    // BindMasks call at the end does that.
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
        l.current = {layer.defaultState, 0, 0, true};
        l.next.state = -1;
        layers_.push_back(std::move(l));
    }
    // The first layer starts at full weight whatever its defaultWeight says.
    if (!layers_.empty()) layers_[0].weight = 1;
    BindMasks();
}

void Animator::BindBones() {
    binding_.Reset(&GetTransform());
    clipBindings_.clear();
    rootT_.clear();
    rootR_.clear();
    rootSlot_ = -1;
    const BoneNames names(GetTransform());
    BindHumanBones(names);
    if (!bound_) return;
    const ControllerGraph& g = bound_->graph;
    clipBindings_.reserve(g.clips.size());
    // An empty clip reference still adds an entry, so that an index means the same clip here, in
    // rootT_ and in g.clips.
    for (const ClipRef& c : g.clips)
        clipBindings_.push_back(c ? binding_.BindClip(*c.Get(), &names) : std::vector<int>{});
    std::string root = rootBone.empty() ? HumanBoneName(HumanBone::Hips) : rootBone;
    rootSlot_ = binding_.Find(root);
    // A slot without a bone counts as no root, and every clip then gets null root curves.
    if (rootSlot_ >= 0 && !binding_.Bone(rootSlot_)) rootSlot_ = -1;
    for (std::size_t i = 0; i < g.clips.size(); ++i) {
        const AnimationCurve* t = nullptr;
        const AnimationCurve* r = nullptr;
        if (rootSlot_ >= 0 && g.clips[i])
            for (const AnimationCurve& c : g.clips[i].Get()->curves)
                if (clipBindings_[i][c.target] == rootSlot_) {
                    // These pointers reach into the clip's own curve vector, so changing its
                    // curves calls for a new bind.
                    if (c.path == CurvePath::Translation) t = &c;
                    if (c.path == CurvePath::Rotation) r = &c;
                }
        rootT_.push_back(t);
        rootR_.push_back(r);
    }
    const int bones = binding_.Count();
    // One weight buffer fits the widest blend: states with 0, 3 and 5 children give 5 entries, and
    // a graph without blends gives 1.
    std::size_t maxChildren = 1;
    for (const ControllerLayer& layer : g.layers)
        for (const ControllerState& s : layer.states)
            maxChildren = std::max(maxChildren, s.children.size());
    scratch_.Resize(bones);
    pose_.assign(bones, {});
    weights_.assign(maxChildren, 0);
    pending_.clear();
    pending_.reserve(16);
    BindMasks(names);
}

void Animator::BindMasks() {
    if (!bound_ || layers_.size() != bound_->graph.layers.size()) return;
    BindMasks(BoneNames(GetTransform()));
}

void Animator::BindMasks(const BoneNames& names) {
    if (!bound_ || layers_.size() != bound_->graph.layers.size()) return;
    const int bones = binding_.Count();
    for (std::size_t li = 0; li < layers_.size(); ++li) {
        const ControllerLayer& layer = bound_->graph.layers[li];
        LayerRuntime& l = layers_[li];
        l.mask.clear();
        if (layer.mask.empty()) continue;
        // Every bone starts switched off. If none of the names is found, the mask stays all zeros,
        // which is not the same as an empty mask.
        l.mask.assign(bones, 0);
        for (const std::string& name : layer.mask)
            if (Transform* top = names.Find(name))
                for (int b = 0; b < bones; ++b)
                    if (binding_.Bone(b) && binding_.IsUnder(b, *top)) l.mask[b] = 1;
    }
}

void Animator::OnStart() {
    // Bones built by other components' creation (a model instance) exist by
    // now; the states and parameters set since are kept.
    if (bound_) BindBones();
}

Transform* Animator::GetBoneTransform(HumanBone bone) const {
    int i = static_cast<int>(bone);
    return i >= 0 && i < static_cast<int>(HumanBone::Count) ? human_[i].Get() : nullptr;
}

}  // namespace fps
