// The animation pass over 100 soldiers, each with about 20 bones and a
// two-layer controller (a locomotion blend tree and a masked upper-body
// layer), against a bare loop that samples the same clips' curves into the
// same bones. Prints the ratio of the two, measured in the same run.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/RatioRuns.h"
#include "engine/anim/AnimationRegistration.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/anim/ModelInstance.h"
#include "engine/anim/ModelLibrary.h"
#include "engine/core/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace {

constexpr int kSoldiers = 100;
constexpr int kKeys = 16;
constexpr float kStep = 1.0f / 60;

// Hips > Spine > Chest > Neck > Head, arms and legs of four bones each.
std::shared_ptr<fps::ModelData> MakeSoldier() {
    auto m = std::make_shared<fps::ModelData>();
    // Returns the new node's index, which the code below passes as the parent of the next node.
    // The root has parent -1.
    auto node = [&](const std::string& name, int parent) {
        return m->AddNode(name, parent, {0, 0.1f, 0});
    };
    int hips = node("Hips", -1);
    int spine = node("Spine", hips);
    int chest = node("Chest", spine);
    int neck = node("Neck", chest);
    node("Head", neck);
    // Here p walks down one chain at a time, starting at the chest for the arm and reset to the
    // hips for the leg. Five trunk nodes plus two sides of eight make 21. The part names matter,
    // because MakeClip picks upper-body bones by them.
    for (const char* side : {"Left", "Right"}) {
        int p = chest;
        for (const char* part : {"Shoulder", "UpperArm", "LowerArm", "Hand"})
            p = node(std::string(side) + part, p);
        p = hips;
        for (const char* part : {"UpperLeg", "LowerLeg", "Foot", "Toes"})
            p = node(std::string(side) + part, p);
    }
    return m;
}

// Rotation and translation keys on every listed bone.
fps::AnimationClip MakeClip(const fps::ModelData& m, const char* name, float length, float amp,
                            bool upperOnly) {
    fps::AnimationClip c;
    c.name = name;
    c.length = length;
    for (std::size_t b = 0; b < m.nodes.size(); ++b) {
        const std::string& bone = m.nodes[b].name;
        // Matching is by substring, so LeftUpperArm counts as upper but LeftUpperLeg does not.
        // Twelve of the 21 bones pass: eight in the arms, plus Spine, Chest, Neck and Head.
        bool upper = bone.find("Arm") != std::string::npos ||
                     bone.find("Hand") != std::string::npos ||
                     bone.find("Shoulder") != std::string::npos || bone == "Spine" ||
                     bone == "Chest" || bone == "Neck" || bone == "Head";
        if (upperOnly && !upper) continue;
        fps::AnimationCurve r, t;
        // Both curves of a bone share one target index, which the bare loop later looks up in
        // targetNode.
        r.target = t.target = c.AddTarget(bone);
        r.path = fps::CurvePath::Rotation;
        t.path = fps::CurvePath::Translation;
        for (int k = 0; k < kKeys; ++k) {
            // Dividing by kKeys - 1 puts the first key at 0 and the last exactly at the clip's
            // end. With length 2, key 3 falls at 0.4 and key 15 at 2.
            float time = length * k / (kKeys - 1);
            // One full sine period over the clip brings the last key back to the first, up to
            // rounding, so looping shows no jump. Adding b shifts the phase from bone to bone.
            float a = amp * std::sin(6.2831853f * k / (kKeys - 1) + b);
            fps::Quaternion q = fps::Quaternion::Euler(a, a * 0.5f, -a);
            r.times.push_back(time);
            t.times.push_back(time);
            // Values are packed flat, four floats per rotation key and three per translation key,
            // in the same order as the times.
            r.values.insert(r.values.end(), {q.x, q.y, q.z, q.w});
            t.values.insert(t.values.end(), {0, 0.1f + a * 0.001f, a * 0.002f});
        }
        c.curves.push_back(r);
        c.curves.push_back(t);
    }
    return c;
}

// The model path must equal the one given to Adopt, and the clip names those given to MakeClip,
// all in the Fixture constructor.
const char* kController = R"({"type": "AnimatorController", "fields": {"graph": {
  "model": "models/bench_soldier.gltf",
  "parameters": [{"name": "Speed", "type": "float"}],
  "layers": [
    {"name": "Base", "states": [{"name": "Move", "loop": true, "blendTree": {"type": "1D",
      "parameter": "Speed", "children": [{"clip": "Idle", "threshold": 0},
                                         {"clip": "Walk", "threshold": 1}]}}]},
    {"name": "Upper", "mask": ["Spine"], "states": [{"name": "Aim", "clip": "Aim", "loop": true}]}]}}})";

struct Fixture {
    std::string root;
    std::unique_ptr<fps::World> world;
    std::shared_ptr<fps::ModelData> model;
    std::vector<fps::Transform*> soldiers;
    struct Bare {
        std::vector<std::vector<fps::Transform*>> bones;  // per soldier, per clip target
    };
    // Lets the bare loop go from a curve to its bone by index, with no name lookup while timing.
    std::vector<std::vector<int>> targetNode;         // per clip, per target: node index
    // Must be in the model's node order, since targetNode's indices are used on it directly. The
    // world owns the transforms.
    std::vector<std::vector<fps::Transform*>> nodes;  // per soldier, per node
    float time = 0;

    Fixture() {
        fps::RegisterAnimationTypes();
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/fpsgame-bench-XXXXXX";
        root = mkdtemp(tmpl);
        std::string dir = root + "/assets/anim";
        std::system(("mkdir -p " + dir).c_str());
        if (FILE* f = std::fopen((dir + "/soldier.json").c_str(), "w")) {
            std::fputs(kController, f);
            std::fclose(f);
        }
        fps::WorldOptions o;
        o.contentRoot = root;
        world = std::make_unique<fps::World>(o);
        model = MakeSoldier();
        model->clips.push_back(MakeClip(*model, "Idle", 2.0f, 5, false));
        model->clips.push_back(MakeClip(*model, "Walk", 1.0f, 25, false));
        model->clips.push_back(MakeClip(*model, "Aim", 1.5f, 10, true));
        // The controller names this path but no such file is written, so the model built in memory
        // is put under that name before the controller is loaded.
        fps::Models().Adopt("models/bench_soldier.gltf", model);
        auto* ctl = world->Assets().Load<fps::AnimatorController>("anim/soldier");
        for (int i = 0; i < kSoldiers; ++i) {
            fps::SceneObject& s = world->CreateObject("Soldier");
            auto made = fps::InstantiateModel(*world, model, &s.GetTransform());
            auto* a = s.AddComponent<fps::Animator>();
            a->SetController(ctl);
            // Speeds cycle through 0.3, 0.55 and 0.8, all strictly between the thresholds 0 and 1,
            // so every soldier blends Idle with Walk instead of playing one alone.
            a->SetFloat("Speed", 0.3f + 0.5f * (i % 3) / 2.0f);
            std::vector<fps::Transform*> n;
            for (fps::SceneObject* m : made)
                n.push_back(&m->GetTransform());
            nodes.push_back(n);
        }
        for (const fps::AnimationClip& c : model->clips) {
            std::vector<int> t;
            for (const std::string& name : c.targets)
                t.push_back(model->FindNode(name));
            targetNode.push_back(t);
        }
        // One whole frame runs here so that first-frame work stays out of the timed loops.
        world->Step();
    }
    ~Fixture() { std::system(("rm -rf " + root).c_str()); }
};

// Built on the first call, which both benchmarks make before their timed loop, so they work on the
// same soldiers and bones.
Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_AnimationPass(benchmark::State& state) {
    Fixture& f = Shared();
    fps::AnimationSystem& sys = f.world->System<fps::AnimationSystem>();
    for (auto _ : state) {
        // Only the animation system is driven here, not a whole world step, to keep other frame
        // work out of the ratio.
        sys.Animate(kStep);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_AnimationPass);

// Each clip's curves sampled at its own looping time and written straight
// into the bones they target: what the pass does, without a controller.
void BM_BareCurveSampling(benchmark::State& state) {
    Fixture& f = Shared();
    const auto& clips = f.model->clips;
    for (auto _ : state) {
        f.time += kStep;
        for (int s = 0; s < kSoldiers; ++s) {
            const std::vector<fps::Transform*>& bones = f.nodes[s];
            // Clips are written one after another with no blending, so on upper-body bones Aim,
            // the last, overwrites the others. That is 42 + 42 + 24 = 108 curves per soldier.
            for (std::size_t c = 0; c < clips.size(); ++c) {
                const fps::AnimationClip& clip = clips[c];
                // Each clip wraps at its own length: at time 2.5, Idle is sampled at 0.5, Walk at
                // 0.5 and Aim at 1.0.
                float t = std::fmod(f.time, clip.length);
                float v[4];
                for (const fps::AnimationCurve& curve : clip.curves) {
                    fps::Transform* bone = bones[f.targetNode[c][curve.target]];
                    curve.Sample(t, v);
                    if (curve.path == fps::CurvePath::Rotation)
                        bone->SetLocalRotation({v[0], v[1], v[2], v[3]});
                    else
                        bone->SetLocalPosition({v[0], v[1], v[2]});
                }
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSoldiers);
}
BENCHMARK(BM_BareCurveSampling);

}  // namespace

int main(int argc, char** argv) {
    fps::Log::SetQuiet(true);
    auto times = bench::RunForRatios(argc, argv);
    // The results are looked up by benchmark name, so renaming either function means changing
    // these strings too.
    double ratio = bench::Ratio(times, "BM_AnimationPass", "BM_BareCurveSampling");
    std::printf(
        "animation pass (100 soldiers, two layers, 21 bones): %.0f ns, bare curve sampling: "
        "%.0f ns, ratio %.3f (target <= 1.5)\n",
        times["BM_AnimationPass"], times["BM_BareCurveSampling"], ratio);
    benchmark::Shutdown();
    return 0;
}
