/*
 * Samples keyframed curves and maintains the targets, events and length of a clip. Sample clamps
 * times outside the keys, finds the two keys around any other time and blends them by the curve's
 * interpolation; rotations pass through Normalize4 or SlerpInto on the way out. The clip methods
 * are plain linear searches and sorted inserts over its vectors.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace fps {

namespace {

void Normalize4(float* q) {
    float m = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A quaternion of almost no length has no usable direction, so it becomes the identity instead
    // of being divided by nearly zero.
    if (m < 1e-12f) {
        q[0] = q[1] = q[2] = 0;
        q[3] = 1;
        return;
    }
    for (int i = 0; i < 4; ++i)
        q[i] /= m;
}

void SlerpInto(const float* a, const float* b, float t, float* out) {
    float d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1;
    // q and -q are the same rotation, so a negative dot product flips b to take the shorter arc.
    if (d < 0) {
        d = -d;
        sign = -1;
    }
    float wa, wb;
    // Nearly equal rotations make sin(th) approach zero, so plain linear weights replace the
    // division; Normalize4 then restores unit length.
    if (d > 0.9995f) {
        wa = 1 - t;
        wb = t;
    } else {
        float th = std::acos(d);
        float s = std::sin(th);
        wa = std::sin((1 - t) * th) / s;
        wb = std::sin(t * th) / s;
    }
    for (int i = 0; i < 4; ++i)
        out[i] = a[i] * wa + sign * b[i] * wb;
    Normalize4(out);
}

}  // namespace

void AnimationCurve::Sample(float time, float* out) const {
    const int n = Components();
    const std::size_t keys = times.size();
    const bool cubic = interpolation == CurveInterpolation::CubicSpline;
    // A cubic rotation key takes 12 floats, with its value at offset 4, between the two tangents.
    const int stride = cubic ? 3 * n : n;
    const int valueOffset = cubic ? n : 0;
    if (keys == 0) {
        // A curve without keys yields the neutral pose: scale 1, translation 0, rotation (0, 0, 0,
        // 1).
        for (int i = 0; i < n; ++i)
            out[i] = (path == CurvePath::Scale || (path == CurvePath::Rotation && i == 3)) ? 1 : 0;
        return;
    }
    auto at = [&](std::size_t k) { return values.data() + k * stride + valueOffset; };
    if (keys == 1 || time <= times[0]) {
        std::copy_n(at(0), n, out);
        if (path == CurvePath::Rotation) Normalize4(out);
        return;
    }
    if (time >= times[keys - 1]) {
        std::copy_n(at(keys - 1), n, out);
        if (path == CurvePath::Rotation) Normalize4(out);
        return;
    }
    // The clamps above guarantee a key on both sides. With keys at 0, 1 and 2 and time 1,
    // upper_bound gives index 2, so k0 is 1 and u is 0.
    std::size_t k1 = static_cast<std::size_t>(std::upper_bound(times.begin(), times.end(), time) -
                                              times.begin());
    std::size_t k0 = k1 - 1;
    float t0 = times[k0], t1 = times[k1];
    float dt = t1 - t0;
    float u = dt > 0 ? (time - t0) / dt : 0;
    switch (interpolation) {
        case CurveInterpolation::Step:
            std::copy_n(at(k0), n, out);
            break;
        case CurveInterpolation::Linear:
            if (path == CurvePath::Rotation) {
                SlerpInto(at(k0), at(k1), u, out);
                return;
            }
            for (int i = 0; i < n; ++i)
                out[i] = at(k0)[i] + (at(k1)[i] - at(k0)[i]) * u;
            break;
        case CurveInterpolation::CubicSpline: {
            const float* v0 = at(k0);
            const float* b0 = values.data() + k0 * stride + 2 * n;  // out-tangent of k0
            const float* v1 = at(k1);
            const float* a1 = values.data() + k1 * stride;  // in-tangent of k1
            float u2 = u * u, u3 = u2 * u;
            // Hermite weights: at u 0.5 both values weigh 0.5 and the tangents 0.125 and -0.125.
            // Tangents are slopes per second, hence the factor dt below.
            float h00 = 2 * u3 - 3 * u2 + 1, h10 = u3 - 2 * u2 + u, h01 = -2 * u3 + 3 * u2,
                  h11 = u3 - u2;
            for (int i = 0; i < n; ++i)
                out[i] = h00 * v0[i] + h10 * dt * b0[i] + h01 * v1[i] + h11 * dt * a1[i];
            break;
        }
    }
    if (path == CurvePath::Rotation) Normalize4(out);
}

int AnimationClip::TargetIndex(const std::string& targetName) const {
    for (std::size_t i = 0; i < targets.size(); ++i)
        if (targets[i] == targetName) return static_cast<int>(i);
    return -1;
}

int AnimationClip::AddTarget(const std::string& targetName) {
    int i = TargetIndex(targetName);
    if (i >= 0) return i;
    targets.push_back(targetName);
    return static_cast<int>(targets.size()) - 1;
}

void AnimationClip::AddEvent(ClipEvent e) {
    // Inserting after equal times keeps simultaneous events in the order they were added.
    auto at = std::upper_bound(events.begin(), events.end(), e.time,
                               [](float t, const ClipEvent& x) { return t < x.time; });
    events.insert(at, std::move(e));
}

void AnimationClip::ComputeLength() {
    length = 0;
    // Relies on each curve's times increasing, so only its last key is looked at.
    for (const auto& c : curves)
        if (!c.times.empty()) length = std::max(length, c.times.back());
}

const AnimationCurve* AnimationClip::FindCurve(int target, CurvePath path) const {
    for (const auto& c : curves)
        if (c.target == target && c.path == path) return &c;
    return nullptr;
}

}  // namespace fps
