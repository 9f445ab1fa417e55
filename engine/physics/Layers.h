#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"
#include "engine/core/Reflection.h"

namespace fps {

constexpr int kLayerCount = 32;
// Layer 2 is the one queries skip unless asked for it by mask.
constexpr int kIgnoreQueriesLayer = 2;

// A set of layers, one bit per layer (bit n is layer n).
struct LayerMask {
    std::uint32_t bits = 0;

    constexpr LayerMask() = default;
    constexpr LayerMask(std::uint32_t b) : bits(b) {}
    static constexpr LayerMask Of(int layer) {
        return layer >= 0 && layer < kLayerCount ? LayerMask(1u << layer) : LayerMask();
    }
    constexpr bool Contains(int layer) const { return (bits & Of(layer).bits) != 0; }
    constexpr LayerMask operator|(LayerMask o) const { return bits | o.bits; }
    constexpr LayerMask operator&(LayerMask o) const { return bits & o.bits; }
    constexpr LayerMask operator~() const { return ~bits; }
    constexpr bool operator==(const LayerMask&) const = default;
};

constexpr LayerMask kAllLayers{0xFFFFFFFFu};
// What queries look at when no mask is given: everything but layer 2.
constexpr LayerMask kDefaultQueryLayers{~(1u << kIgnoreQueriesLayer)};

// The names of the 32 layers, from the resource "Layers" of the content
// (resources/Layers.json): {"type": "LayerNames", "fields": {"names": [...]}},
// entry n naming layer n; missing or empty entries are unnamed layers.
class LayerNames : public Asset {
    FPS_TYPE(LayerNames, Asset)

public:
    std::vector<std::string> names;
};

// Layer lookups on the current world's layer names.
namespace Layers {
// -1 for a name that names no layer.
int NameToLayer(std::string_view name);
// "" for an unnamed layer or one out of range.
std::string LayerToName(int layer);
// The mask of the named layers; unknown names are reported in the log and left out.
LayerMask GetMask(std::initializer_list<std::string_view> names);
}  // namespace Layers

// Content form of a mask: a number (the bits) or a list of layer names.
template <>
struct FieldCodec<LayerMask> {
    static constexpr const char* kName = "layer mask";
    static bool Read(const nlohmann::json& j, LayerMask& v, LoadContext& c);
    static void Copy(LayerMask& d, const LayerMask& s, const CopyContext&) { d = s; }
};

}  // namespace fps
