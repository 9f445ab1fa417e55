/*
 * Maps humanoid bone identifiers to names and back through one table indexed by the identifier's
 * integer value.
 */
#include "engine/anim/HumanBones.h"

#include <cstring>

namespace fps {

namespace {
// Entry order must follow the enum values, so index 10 is "Head"; the assertion below compares
// only the counts, not the order.
const char* const kNames[] = {
    "Hips",         "LeftUpperLeg",  "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
    "LeftFoot",     "RightFoot",     "Spine",         "Chest",        "Neck",
    "Head",         "LeftShoulder",  "RightShoulder", "LeftUpperArm", "RightUpperArm",
    "LeftLowerArm", "RightLowerArm", "LeftHand",      "RightHand",    "LeftToes",
    "RightToes",
};
static_assert(sizeof(kNames) / sizeof(kNames[0]) == static_cast<int>(HumanBone::Count));
}  // namespace

// Count itself is out of range and gives an empty string, not null.
const char* HumanBoneName(HumanBone bone) {
    int i = static_cast<int>(bone);
    return i >= 0 && i < static_cast<int>(HumanBone::Count) ? kNames[i] : "";
}

HumanBone HumanBoneFromName(const char* name) {
    for (int i = 0; i < static_cast<int>(HumanBone::Count); ++i)
        if (std::strcmp(kNames[i], name) == 0) return static_cast<HumanBone>(i);
    return HumanBone::Count;
}

}  // namespace fps
