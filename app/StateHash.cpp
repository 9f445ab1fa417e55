/*
 * Reduces the state of a level to one 64-bit number, so that two runs can be compared by a short
 * text. LevelStateHash feeds transforms, then health, then mission progress into one running hash.
 * Every byte is mixed with the result of those before it, so the order of the objects matters as
 * well as their values.
 */
#include "app/StateHash.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/combat/HealthManager.h"
#include "game/missions/Mission.h"
#include "game/missions/MissionManager.h"
#include "game/missions/MissionValue.h"

namespace {

class Fnv1a {
public:
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            h_ ^= p[i];
            h_ *= 0x100000001b3ull;
        }
    }
    void Int(std::int64_t v) {
        // The bytes are taken lowest first by shifting, so the result doesn't depend on the
        // machine's byte order: 258 becomes 2, 1 and six zeros.
        unsigned char b[8];
        const auto u = static_cast<std::uint64_t>(v);
        for (int i = 0; i < 8; ++i)
            b[i] = static_cast<unsigned char>(u >> (8 * i));
        Bytes(b, sizeof b);
    }
    void Text(std::string_view s) {
        // The length goes in first, so "ab" then "c" differs from "a" then "bc".
        Int(static_cast<std::int64_t>(s.size()));
        Bytes(s.data(), s.size());
    }
    // `v` in units of 1/scale, rounded to the nearest.
    void Quantised(double v, double scale) {
        constexpr double kLimit = 9.2e18;  // inside int64's range
        if (std::isnan(v)) {
            Int(std::numeric_limits<std::int64_t>::min());
            return;
        }
        const double q = std::round(v * scale);
        // Casting a double outside int64's range is undefined, so large values are clamped. The
        // negative end stops at min + 1 because min itself marks NaN.
        Int(q >= kLimit    ? std::numeric_limits<std::int64_t>::max()
            : q <= -kLimit ? std::numeric_limits<std::int64_t>::min() + 1
                           : static_cast<std::int64_t>(q));
    }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

// Positions are kept to four decimals and rotations to six, so smaller differences mostly vanish:
// 1.23456 is hashed as 12346.
constexpr double kPositionScale = 1e4;
constexpr double kRotationScale = 1e6;

}  // namespace

std::uint64_t LevelStateHash(const fps::World& world,
                             const std::vector<fps::Ref<MissionManager>>& managers) {
    Fnv1a h;
    std::vector<fps::Transform*> transforms;
    world.FindObjectsOfType(transforms, true);
    for (const fps::Transform* t : transforms) {
        h.Int(t->Owner().ActiveInHierarchy() ? 1 : 0);
        const fps::Vector3 p = t->Position();
        h.Quantised(p.x, kPositionScale);
        h.Quantised(p.y, kPositionScale);
        h.Quantised(p.z, kPositionScale);
        fps::Quaternion q = t->Rotation();
        // q and -q are the same rotation.
        const double sign = q.w < 0 ? -1 : 1;
        h.Quantised(sign * q.x, kRotationScale);
        h.Quantised(sign * q.y, kRotationScale);
        h.Quantised(sign * q.z, kRotationScale);
        h.Quantised(sign * q.w, kRotationScale);
    }
    std::vector<HealthManager*> healths;
    world.FindObjectsOfType(healths, true);
    for (HealthManager* health : healths) {
        h.Int(health->GetHealth());
        h.Int(health->GetMaxHealth());
    }
    for (const auto& ref : managers) {
        const MissionManager* m = ref.Get();
        if (!m) continue;
        h.Int(m->WonMissions());
        for (const MissionValue* record : m->ActiveMissions()) {
            h.Text(record->Origin() ? record->Origin()->name() : std::string());
            h.Int(record->StageIndex());
            h.Int(record->IsActive() ? 1 : 0);
        }
    }
    return h.Value();
}

std::string FormatStateHash(std::uint64_t hash) {
    // Sixteen hex digits and the terminator; 255 gives fourteen zeros and "ff".
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(hash));
    return buf;
}
