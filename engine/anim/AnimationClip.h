#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Value.h"

namespace fps {

enum class CurvePath : std::uint8_t { Translation, Rotation, Scale };
enum class CurveInterpolation : std::uint8_t { Step, Linear, CubicSpline };

// One animated property of one target: key times (seconds, increasing) and
// values, 3 floats per key for translation and scale, 4 (x, y, z, w) for
// rotation. Cubic-spline curves store in-tangent, value, out-tangent per key.
struct AnimationCurve {
    int target = 0;  // index into the clip's target names
    CurvePath path = CurvePath::Translation;
    CurveInterpolation interpolation = CurveInterpolation::Linear;
    std::vector<float> times;
    std::vector<float> values;

    int Components() const { return path == CurvePath::Rotation ? 4 : 3; }
    // The value at `time`, clamped to the first and last keys. Rotations
    // come out normalised. `out` holds Components() floats.
    void Sample(float time, float* out) const;
};

// A named event in a clip: at `time` the animation calls `operation` with
// `argument` on the components of the animated object.
struct ClipEvent {
    float time = 0;
    std::string operation;
    Value argument;
};

// Keyframed motion of a set of named targets (bones or nodes, bound by name
// when an animator or clip player takes the clip).
class AnimationClip {
public:
    std::string name;
    // Seconds; the last key time of any curve, unless set otherwise.
    float length = 0;
    std::vector<std::string> targets;
    std::vector<AnimationCurve> curves;
    // Kept sorted by time.
    std::vector<ClipEvent> events;

    int TargetIndex(const std::string& targetName) const;
    // Adds a target name once and returns its index.
    int AddTarget(const std::string& targetName);
    void AddEvent(ClipEvent e);
    // Length recomputed from the curves.
    void ComputeLength();
    // The curve of `path` for target `t`, or null.
    const AnimationCurve* FindCurve(int target, CurvePath path) const;
};

}  // namespace fps
