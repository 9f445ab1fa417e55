#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <typeinfo>

#include "engine/core/Component.h"

namespace fps {

// dynamic_cast<T*>(c) for the component searches, remembered per concrete
// type: the answer (and the pointer offset) depends only on the most-derived
// type of the component, and a search asks it of every component it passes.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        struct Entry {
            const std::type_info* type = nullptr;
            std::ptrdiff_t offset = 0;
            bool is = false;
        };
        static thread_local Entry cache[16];
        const std::type_info* type = &typeid(*c);
        Entry& e = cache[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 15];
        if (e.type != type) {
            T* t = dynamic_cast<T*>(c);
            e.type = type;
            e.is = t != nullptr;
            e.offset = t ? reinterpret_cast<const volatile char*>(t) -
                               reinterpret_cast<const volatile char*>(c)
                         : 0;
            return t;
        }
        return e.is ? reinterpret_cast<T*>(reinterpret_cast<char*>(c) + e.offset) : nullptr;
    }
}

}  // namespace fps
