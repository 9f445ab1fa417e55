#pragma once

namespace fps {

// Humanoid bone identifiers, stored as integers in content (the head is 10).
enum class HumanBone : int {
    Hips = 0,
    LeftUpperLeg = 1,
    RightUpperLeg = 2,
    LeftLowerLeg = 3,
    RightLowerLeg = 4,
    LeftFoot = 5,
    RightFoot = 6,
    Spine = 7,
    Chest = 8,
    Neck = 9,
    Head = 10,
    LeftShoulder = 11,
    RightShoulder = 12,
    LeftUpperArm = 13,
    RightUpperArm = 14,
    LeftLowerArm = 15,
    RightLowerArm = 16,
    LeftHand = 17,
    RightHand = 18,
    LeftToes = 19,
    RightToes = 20,
    Count = 21,
};

// The bone names a rig uses when its animator names no other: the humanoid
// identifiers' own names ("Hips", "LeftUpperArm", ...).
const char* HumanBoneName(HumanBone bone);
// The identifier of a name, or Count.
HumanBone HumanBoneFromName(const char* name);

}  // namespace fps
