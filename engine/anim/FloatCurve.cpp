/*
 * Evaluates a keyed curve with cubic Hermite segments and reads its keys from JSON, where it
 * insists on rising times because the search in Evaluate relies on them.
 */
#include "engine/anim/FloatCurve.h"

#include <nlohmann/json.hpp>

namespace fps {

FloatCurve FloatCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return FloatCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

float FloatCurve::Evaluate(float time) const {
    if (keys_.empty()) return 0;
    if (time <= keys_.front().time) return keys_.front().value;
    if (time >= keys_.back().time) return keys_.back().value;
    // The time now lies between the first and last key, so the search stops before i + 1 passes
    // the end.
    std::size_t i = 0;
    while (keys_[i + 1].time < time)
        ++i;
    const Key& a = keys_[i];
    const Key& b = keys_[i + 1];
    float dt = b.time - a.time;
    // The constructor does not check its keys, so two may share a time; this avoids dividing by 0.
    if (dt <= 0) return b.value;
    // Slopes are per unit of time, and dt scales them to the 0 to 1 range of u. EaseInOut(0, 0, 2,
    // 1) at time 0.5 has u = 0.25 and gives 0.15625.
    float u = (time - a.time) / dt, u2 = u * u, u3 = u2 * u;
    return (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * dt * a.outSlope +
           (-2 * u3 + 3 * u2) * b.value + (u3 - u2) * dt * b.inSlope;
}

bool FieldCodec<FloatCurve>::Read(const nlohmann::json& j, FloatCurve& v, LoadContext& c) {
    if (!j.is_array()) return c.Fail("expected a curve: [[time, value], ...]");
    std::vector<FloatCurve::Key> keys;
    for (std::size_t i = 0; i < j.size(); ++i) {
        c.Push(i);
        const nlohmann::json& k = j[i];
        if (!k.is_array() || (k.size() != 2 && k.size() != 4))
            return c.Fail("a key is [time, value] or [time, value, inSlope, outSlope]");
        for (const auto& x : k)
            if (!x.is_number()) return c.Fail("a key holds numbers");
        FloatCurve::Key key{k[0].get<float>(), k[1].get<float>(), 0, 0};
        if (k.size() == 4) {
            key.inSlope = k[2].get<float>();
            key.outSlope = k[3].get<float>();
        }
        if (!keys.empty() && key.time <= keys.back().time) return c.Fail("key times must increase");
        keys.push_back(key);
        c.Pop();
    }
    // `v` is assigned only after every key has passed, so a failed read leaves it as it was.
    v = FloatCurve(std::move(keys));
    return true;
}

}  // namespace fps
