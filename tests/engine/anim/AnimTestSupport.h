#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/ModelData.h"
#include "engine/core/Component.h"

namespace fps {
class Animator;
}

namespace fps::test {

// A rig with a few bones: Root > Hips > (Spine > Chest > Head), (LeftLeg).
// Clips are made by the tests with constant or linear translation keys, so
// a bone's position shows which clips reached it and with what weight.
std::shared_ptr<ModelData> MakeRig();

// A clip of `length` seconds moving each listed bone's translation from
// `from` to `to` (x only unless `axis` says otherwise).
struct BoneKey {
    std::string bone;
    Vector3 from, to;
};
AnimationClip MakeClip(const std::string& name, float length, std::vector<BoneKey> keys);

// Records the clip events it gets.
class EventRecorder : public Component {
    FPS_TYPE(EventRecorder, Component)

public:
    std::vector<std::string> calls;
    void Mark(std::string what) { calls.push_back(std::move(what)); }
    void Count(int n) { calls.push_back("count " + std::to_string(n)); }
};

// Adds up the root motion it is handed.
class RootMotionRecorder : public Component {
    FPS_TYPE(RootMotionRecorder, Component)

public:
    Animator* anim = nullptr;
    Vector3 total;
    int calls = 0;

protected:
    void OnRootMotion() override;
};

}  // namespace fps::test
