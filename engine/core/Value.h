#pragma once

#include <string>
#include <typeinfo>
#include <variant>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace fps {

// A borrowed pointer to a value of any type, for messages whose argument is a
// record built by code (a damage record, a bullet record).
struct AnyRef {
    const std::type_info* type = nullptr;
    const void* ptr = nullptr;
    template <class T>
    static AnyRef Of(const T& v) {
        return {&typeid(T), &v};
    }
    template <class T>
    const T* As() const {
        return type && *type == typeid(T) ? static_cast<const T*>(ptr) : nullptr;
    }
};

// The argument of an operation called by name: nothing, a constant from
// content, an object, or a record passed by code.
using Value =
    std::variant<std::monostate, bool, int, float, std::string, Vector3, Ref<Object>, AnyRef>;

enum class ValueKind { None, Bool, Int, Float, String, Vector3, Object, Record };

inline ValueKind KindOf(const Value& v) {
    return static_cast<ValueKind>(v.index());
}
const char* ValueKindName(ValueKind k);

}  // namespace fps
