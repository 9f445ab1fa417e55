#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/Pose.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

// The name table answers every name as the walk of the tree does, duplicate
// names included (the first in depth-first order, children in their order).
TEST(BoneNamesTest, AnswersAsTheWalkOfTheTree) {
    auto tw = TestWorld::WithTempContent();
    World& world = tw->world();
    world.ResetActiveScene("Bones");
    struct Node {
        const char* name;
        int parent;
    };
    // Two "Hand" bones (the left one comes first), a "Spine" both at the
    // top and deep down, and a name equal to the root's.
    const std::vector<Node> nodes = {
        {"Root", -1},    {"Hips", 0}, {"Spine", 1}, {"LeftArm", 2}, {"Hand", 3},
        {"RightArm", 2}, {"Hand", 5}, {"Spine", 0}, {"Prop", 7},    {"Root", 8},
    };
    std::vector<SceneObject*> made;
    for (const Node& n : nodes)
        made.push_back(&world.CreateObject(
            n.name,
            n.parent < 0 ? nullptr : &made[static_cast<std::size_t>(n.parent)]->GetTransform()));
    for (SceneObject* from : {made[0], made[1], made[7]}) {
        SCOPED_TRACE(from->Name());
        const BoneNames names(from->GetTransform());
        for (const char* name :
             {"Root", "Hips", "Spine", "LeftArm", "Hand", "RightArm", "Prop", "Missing", ""})
            EXPECT_EQ(names.Find(name), PoseBinding::FindDeep(from->GetTransform(), name)) << name;
    }
    const BoneNames names(made[0]->GetTransform());
    EXPECT_EQ(names.Find("Hand"), &made[4]->GetTransform());
    EXPECT_EQ(names.Find("Spine"), &made[2]->GetTransform());
    EXPECT_EQ(names.Find("Root"), &made[0]->GetTransform());
}

// Binding through the table gives the slots binding by walks gives.
TEST(BoneNamesTest, BindingThroughTheTableMatchesBindingByWalks) {
    auto tw = TestWorld::WithTempContent();
    World& world = tw->world();
    world.ResetActiveScene("Bones");
    SceneObject& root = world.CreateObject("Root");
    SceneObject& hips = world.CreateObject("Hips", &root.GetTransform());
    world.CreateObject("Spine", &hips.GetTransform()).GetTransform().SetLocalPosition({0, 2, 0});
    world.CreateObject("Leg", &hips.GetTransform());
    AnimationClip clip;
    for (const char* t : {"Spine", "Nowhere", "Hips", "Spine", "Leg"})
        clip.targets.push_back(t);
    PoseBinding walked, tabled;
    walked.Reset(&root.GetTransform());
    tabled.Reset(&root.GetTransform());
    const BoneNames names(root.GetTransform());
    std::vector<int> a = walked.BindClip(clip);
    std::vector<int> b = tabled.BindClip(clip, &names);
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, (std::vector<int>{0, -1, 2, 0, 3}));
    ASSERT_EQ(walked.Count(), tabled.Count());
    for (int i = 0; i < tabled.Count(); ++i) {
        EXPECT_EQ(walked.Bone(i), tabled.Bone(i));
        EXPECT_EQ(walked.Name(i), tabled.Name(i));
        EXPECT_EQ(walked.Rest(i).t, tabled.Rest(i).t);
    }
    EXPECT_EQ(tabled.Find("Leg"), 3);
    EXPECT_EQ(tabled.Find("Nowhere"), 1);
    EXPECT_EQ(tabled.Find("Other"), -1);
}

}  // namespace
}  // namespace fps::test
