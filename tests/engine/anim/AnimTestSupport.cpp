#include "tests/engine/anim/AnimTestSupport.h"

#include "engine/anim/Animator.h"

namespace fps::test {

void EventRecorder::Reflect(TypeBuilder<EventRecorder>& b) {
    b.Operation("Mark", &EventRecorder::Mark).Operation("Count", &EventRecorder::Count);
}

void RootMotionRecorder::Reflect(TypeBuilder<RootMotionRecorder>&) {}

void RootMotionRecorder::OnRootMotion() {
    total += anim->deltaPosition;
    ++calls;
}

std::shared_ptr<ModelData> MakeRig() {
    auto m = std::make_shared<ModelData>();
    auto node = [&](const std::string& name, int parent, Vector3 t) {
        NodeData n;
        n.name = name;
        n.parent = parent;
        n.translation = t;
        m->nodes.push_back(n);
        int i = static_cast<int>(m->nodes.size()) - 1;
        if (parent >= 0)
            m->nodes[parent].children.push_back(i);
        else
            m->roots.push_back(i);
        return i;
    };
    int root = node("Root", -1, {});
    int hips = node("Hips", root, {0, 1, 0});
    int spine = node("Spine", hips, {0, 0.2f, 0});
    int chest = node("Chest", spine, {0, 0.2f, 0});
    node("Head", chest, {0, 0.3f, 0});
    node("LeftLeg", hips, {-0.1f, -0.5f, 0});
    return m;
}

AnimationClip MakeClip(const std::string& name, float length, std::vector<BoneKey> keys) {
    AnimationClip c;
    c.name = name;
    for (const BoneKey& k : keys) {
        AnimationCurve curve;
        curve.target = c.AddTarget(k.bone);
        curve.path = CurvePath::Translation;
        curve.times = {0, length};
        curve.values = {k.from.x, k.from.y, k.from.z, k.to.x, k.to.y, k.to.z};
        c.curves.push_back(curve);
    }
    c.length = length;
    return c;
}

}  // namespace fps::test
