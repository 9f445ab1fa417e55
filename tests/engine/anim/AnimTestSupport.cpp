/*
 * Builds the small rig and the clips that the animation tests share, and implements the components
 * that record events and root motion.
 */
#include "tests/engine/anim/AnimTestSupport.h"

#include "engine/anim/Animator.h"

namespace fps::test {

void EventRecorder::Reflect(TypeBuilder<EventRecorder>& b) {
    // An event finds its operation by the name registered here, so the events in the test clips
    // must use these names.
    b.Operation("Mark", &EventRecorder::Mark).Operation("Count", &EventRecorder::Count);
}

void RootMotionRecorder::Reflect(TypeBuilder<RootMotionRecorder>&) {}

void RootMotionRecorder::OnRootMotion() {
    // Reads `anim` directly, so a test has to set it before the first pass.
    total += anim->deltaPosition;
    ++calls;
}

std::shared_ptr<ModelData> MakeRig() {
    auto m = std::make_shared<ModelData>();
    int root = m->AddNode("Root", -1, {});
    int hips = m->AddNode("Hips", root, {0, 1, 0});
    int spine = m->AddNode("Spine", hips, {0, 0.2f, 0});
    int chest = m->AddNode("Chest", spine, {0, 0.2f, 0});
    m->AddNode("Head", chest, {0, 0.3f, 0});
    m->AddNode("LeftLeg", hips, {-0.1f, -0.5f, 0});
    return m;
}

AnimationClip MakeClip(const std::string& name, float length, std::vector<BoneKey> keys) {
    AnimationClip c;
    c.name = name;
    for (const BoneKey& k : keys) {
        AnimationCurve curve;
        curve.target = c.AddTarget(k.bone);
        curve.path = CurvePath::Translation;
        // Two keys span the whole clip; equal `from` and `to` hold the bone still.
        curve.times = {0, length};
        curve.values = {k.from.x, k.from.y, k.from.z, k.to.x, k.to.y, k.to.z};
        c.curves.push_back(curve);
    }
    c.length = length;
    return c;
}

}  // namespace fps::test
