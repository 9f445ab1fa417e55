#pragma once

#include <vector>

#include "engine/core/Reflection.h"

namespace fps {

// A curve of one float over time for editor-tuned shapes (ease curves, dips):
// keys with in and out slopes, Hermite between keys, the end values held
// outside. In content: [[time, value], [time, value, inSlope, outSlope], ...].
class FloatCurve {
public:
    struct Key {
        float time = 0, value = 0, inSlope = 0, outSlope = 0;
    };

    FloatCurve() = default;
    explicit FloatCurve(std::vector<Key> keys) : keys_(std::move(keys)) {}
    // Flat slopes at both ends: slow out of the first key, slow into the last.
    static FloatCurve EaseInOut(float t0, float v0, float t1, float v1);

    float Evaluate(float time) const;
    const std::vector<Key>& Keys() const { return keys_; }

private:
    std::vector<Key> keys_;
};

template <>
struct FieldCodec<FloatCurve> {
    static constexpr const char* kName = "curve";
    static bool Read(const nlohmann::json& j, FloatCurve& v, LoadContext& c);
    static void Copy(FloatCurve& d, const FloatCurve& s, const CopyContext&) { d = s; }
};

}  // namespace fps
