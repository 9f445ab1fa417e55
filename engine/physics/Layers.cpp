/*
 * Looks up layer names and numbers for game code and reads layer masks from content. Both take the
 * names from the current world's PhysicsWorld, but they treat an unknown name differently: GetMask
 * logs it and carries on with the rest, while the codec fails the read.
 */
#include "engine/physics/Layers.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace fps {

void LayerNames::Reflect(TypeBuilder<LayerNames>& b) {
    b.Field("names", &LayerNames::names);
}

namespace Layers {

int NameToLayer(std::string_view name) {
    return World::Current().System<PhysicsWorld>().NameToLayer(name);
}

std::string LayerToName(int layer) {
    return World::Current().System<PhysicsWorld>().LayerToName(layer);
}

LayerMask GetMask(std::initializer_list<std::string_view> names) {
    PhysicsWorld& physics = World::Current().System<PhysicsWorld>();
    LayerMask mask;
    for (std::string_view n : names) {
        int layer = physics.NameToLayer(n);
        // The test has to come before the shift, because shifting by a negative count is
        // undefined.
        if (layer < 0)
            Log::Warning("layer mask: no layer is named '" + std::string(n) +
                         "'; check resources/Layers.json");
        else
            mask.bits |= 1u << layer;
    }
    return mask;
}

}  // namespace Layers

// `v` is written only on success, so a failed read leaves its earlier value in place.
bool FieldCodec<LayerMask>::Read(const nlohmann::json& j, LayerMask& v, LoadContext& c) {
    if (j.is_number_integer()) {
        // Masks are bit sets; a negative number is the usual way to write "all"
        // (the 32 bits as a signed int). Anything wider would be cut.
        if (j.is_number_unsigned() ? j.get<std::uint64_t>() > 0xFFFFFFFFull
                                   : j.get<std::int64_t>() < INT32_MIN)
            return c.Fail("a layer mask has 32 bits: a number from -2147483648 to 4294967295");
        // A 64-bit signed value holds both accepted ranges, and the cast keeps the low 32 bits: -1
        // and 4294967295 both become 0xFFFFFFFF.
        v.bits = static_cast<std::uint32_t>(j.get<std::int64_t>());
        return true;
    }
    if (j.is_number()) return c.Fail("a layer mask is a whole number or a list of layer names");
    if (!j.is_array()) return c.Fail("expected a layer mask: a number or a list of layer names");
    World* world = World::CurrentOrNull();
    if (!world) return c.Fail("layer names need a running world");
    PhysicsWorld& physics = world->System<PhysicsWorld>();
    LayerMask mask;
    for (std::size_t i = 0; i < j.size(); ++i) {
        c.Push(i);
        if (!j[i].is_string()) return c.Fail("expected a layer name");
        const std::string& name = j[i].get_ref<const std::string&>();
        int layer = physics.NameToLayer(name);
        if (layer < 0) return c.Fail("no layer is named '" + name + "'");
        mask.bits |= 1u << layer;
        c.Pop();
    }
    // An empty list gives a mask with no layers, and a repeated name sets the same bit again.
    v = mask;
    return true;
}

}  // namespace fps
