#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Object.h"

namespace fps {
class World;
}
class MissionManager;

// A fingerprint of a running level, for telling two headless runs apart: the
// same content, seed and frame count give the same value on every machine
// with IEEE floats.
//
// It is 64-bit FNV-1a (offset basis 0xcbf29ce484222325, prime 0x100000001b3)
// over little-endian 64-bit integers, in this order:
// - every live scene object of the loaded scenes, in creation order: its
//   active flag, its world position in tenths of a millimetre (x, y, z) and
//   its world rotation as a quaternion with w >= 0 in units of 1e-6 (x, y, z,
//   w);
// - every health component, in creation order: GetHealth(), GetMaxHealth();
// - every mission manager: the number of missions won, then each running
//   mission in start order: the bytes of its asset name, its stage index and
//   its active flag.
// Rounding to those units first keeps the last bits of a float out of it; a
// value beyond what 64 bits hold is cut to the nearest end, NaN hashes as a
// value of its own.
std::uint64_t LevelStateHash(const fps::World& world,
                             const std::vector<fps::Ref<MissionManager>>& managers);

// The hash as 16 lower-case hex digits.
std::string FormatStateHash(std::uint64_t hash);
