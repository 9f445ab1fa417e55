#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"
#include "engine/anim/HumanBones.h"
#include "engine/anim/Pose.h"
#include "engine/core/Component.h"

namespace fps {

class AnimationSystem;

struct AnimatorStateInfo {
    std::uint32_t nameHash = 0;
    // Cumulative: 1.5 is halfway through the second loop.
    float normalizedTime = 0;
    float length = 0;  // seconds at speed 1
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view name) const { return nameHash == AnimatorHash(name); }
    bool valid = false;
};

// A humanoid bone mapped onto a rig bone of another name.
struct HumanBoneMapping {
    FPS_RECORD(HumanBoneMapping)
    int bone = 0;
    std::string name;
};

// Plays an animation controller on the bones under its scene object. The
// animation system advances it once per frame (after frame handlers): the
// controller moves through its states, clip events are called by name on the
// object's components, root motion goes to `rootMotionHandler` (or moves the
// object when `applyRootMotion`), the pose is written to the bones, and the
// bone overrides (look-at, set rotations) are applied last.
class Animator : public Component {
    FPS_TYPE(Animator, Component)

public:
    // Normalised times meaning "keep the time the layer's current state has".
    static constexpr float kKeepTime = std::numeric_limits<float>::quiet_NaN();

    Ref<AnimatorController> controller;
    float speed = 1;
    bool applyRootMotion = false;
    // Gets the root motion instead of the object (its OnRootMotion reads
    // deltaPosition and deltaRotation).
    Ref<Component> rootMotionHandler;
    // The bone whose horizontal motion and turn become root motion; empty
    // takes the hips.
    std::string rootBone;
    std::vector<HumanBoneMapping> humanBones;

    ~Animator() override;

    // Replaces the controller and starts every layer in its default state.
    void SetController(AnimatorController* c);
    bool HasController() const { return bound_ != nullptr; }

    // Parameters, by name or by AnimatorHash. Unknown names and kinds that do
    // not fit are logged once per name and change nothing.
    void SetFloat(std::string_view name, float value);
    void SetFloat(std::uint32_t hash, float value);
    // Moves toward `value` with a smoothing time of `dampTime` over `deltaTime`.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetFloat(std::uint32_t hash, float value, float dampTime, float deltaTime);
    void SetInteger(std::string_view name, int value);
    void SetInteger(std::uint32_t hash, int value);
    void SetBool(std::string_view name, bool value);
    void SetBool(std::uint32_t hash, bool value);
    void SetTrigger(std::string_view name);
    void SetTrigger(std::uint32_t hash);
    void ResetTrigger(std::string_view name);
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    bool GetBool(std::string_view name) const;

    // Jumps to `state` at `normalizedTime` (layer -1: every layer that has it).
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0);
    // Blends into `state` over a fraction of the current state's length.
    void CrossFade(std::string_view state, float normalizedDuration, int layer = -1,
                   float normalizedOffset = 0);
    void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1,
                              float normalizedOffset = 0);

    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
    bool IsInTransition(int layer) const;
    int GetLayerIndex(std::string_view name) const;
    int LayerCount() const { return static_cast<int>(layers_.size()); }
    float GetLayerWeight(int layer) const;
    void SetLayerWeight(int layer, float weight);

    // The rig bone of a humanoid identifier, or null.
    Transform* GetBoneTransform(HumanBone bone) const;

    // Root motion of the last pass: the move in world space and the turn.
    Vector3 deltaPosition;
    Quaternion deltaRotation;
    // The object's rotation with this pass's turn applied.
    Quaternion rootRotation;
    // Moves the object by the last pass's root motion (for handlers that want
    // the default as well).
    void ApplyBuiltinRootMotion();

    // Overrides applied after the pose is written. Look-at turns the head
    // (and the chest and spine by `bodyWeight`) toward the point.
    void SetLookAtPosition(Vector3 worldPosition);
    void SetLookAtWeight(float weight, float bodyWeight = 0, float headWeight = 1);
    // Sets a bone's local rotation after the next pass's pose (once).
    void SetBoneLocalRotation(HumanBone bone, Quaternion localRotation);

    // One pass: advance by `deltaTime` seconds, events, root motion, pose,
    // overrides. Called by the animation system.
    void Advance(float deltaTime);

protected:
    void OnCreate() override;
    void OnEnabled() override;
    void OnDisabled() override;
    void OnStart() override;

private:
    struct ParameterValue {
        float f = 0;
        int i = 0;
        bool b = false;
        float velocity = 0;  // of damped sets
    };
    struct Motion {
        int state = -1;
        float time = 0;      // normalised, cumulative
        float previous = 0;  // at the start of this pass
        bool fresh = true;   // events at the very start still due
    };
    struct LayerRuntime {
        Motion current, next;
        float transitionElapsed = 0, transitionDuration = 0;
        bool interruptible = false;
        float weight = 1;
        std::vector<std::uint8_t> mask;  // per bone; empty drives every bone
    };

    void Bind();
    void BindBones();
    void BindMasks();
    void BindMasks(const BoneNames& names);
    int Parameter(std::uint32_t hash, std::string_view name, ParameterKind kind, bool log) const;
    void Unknown(std::string_view name, const std::string& what) const;
    float StateLength(const ControllerState& s) const;
    float StateSpeed(const ControllerState& s) const;
    void BlendWeights(const ControllerState& s, float* weights) const;
    bool ConditionsHold(const ControllerTransition& t, const Motion& source) const;
    void ConsumeTriggers(const ControllerTransition& t);
    void StartTransition(LayerRuntime& l, int layerIndex, const ControllerTransition& t);
    void BeginFade(LayerRuntime& l, int state, float seconds, float offset);
    void UpdateTransitions(LayerRuntime& l, int layerIndex);
    // visit(layer, stateIndex) on each layer (only `layer` when not negative)
    // that has `state`; false when none has it.
    template <class Visit>
    bool ForLayersWithState(std::string_view state, int layer, Visit&& visit);
    void AddMotion(const LayerRuntime& l, const Motion& m, float weight, int layerIndex);
    void FireEvents(const AnimationClip& clip, float from, float to, bool loop, bool fresh);
    void RootDelta(const AnimationClip& clip, int clipIndex, float from, float to, bool loop,
                   float w);
    // The steps of one pass, in order.
    void AdvanceStates(float dt);
    void BlendLayers();
    void WriteBones(bool rootMotion);
    void PassRootMotion(bool rootMotion);
    void ApplyOverrides();
    void SendEvents();

    friend class AnimationSystem;
    AnimationSystem* system_ = nullptr;
    const AnimatorController* bound_ = nullptr;
    PoseBinding binding_;
    std::vector<std::vector<int>> clipBindings_;        // per controller clip
    std::vector<const AnimationCurve*> rootT_, rootR_;  // per controller clip
    std::vector<ParameterValue> values_;
    std::vector<LayerRuntime> layers_;
    PoseAccumulator scratch_;
    std::vector<BonePose> pose_;
    std::vector<std::uint8_t> written_;
    mutable std::vector<float> weights_;  // blend-tree scratch
    Ref<Transform> human_[static_cast<int>(HumanBone::Count)];
    struct PendingEvent {
        const ClipEvent* event;
    };
    std::vector<PendingEvent> pending_;
    void BindHumanBones(const BoneNames& names);
    int rootSlot_ = -1;
    Vector3 rootDeltaLocal_;
    float rootYaw_ = 0;
    mutable std::vector<std::string> warned_;
    Vector3 lookAt_;
    float lookWeight_ = 0, lookBody_ = 0, lookHead_ = 1;
    struct BoneOverride {
        HumanBone bone;
        Quaternion rotation;
    };
    std::vector<BoneOverride> overrides_;
    struct LookedBone {
        Ref<Transform> bone;
        Quaternion local;
    };
    LookedBone looked_[3];
};

}  // namespace fps
