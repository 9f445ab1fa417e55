#pragma once

// The values content may give an enum field: declare them beside the enum
// (in its namespace, after its class when it is nested) with FPS_ENUM_RANGE
// or FPS_ENUM_VALUES; the field reader finds them by argument-dependent
// lookup and refuses any other number.
#define FPS_ENUM_RANGE(E, First, Last)                                            \
    [[maybe_unused]] constexpr bool FpsEnumIsValid(E, int v) {                    \
        return v >= static_cast<int>(E::First) && v <= static_cast<int>(E::Last); \
    }
#define FPS_ENUM_VALUES(E, ...)                                \
    [[maybe_unused]] constexpr bool FpsEnumIsValid(E, int v) { \
        using enum E;                                          \
        for (E e : {__VA_ARGS__})                              \
            if (static_cast<int>(e) == v) return true;         \
        return false;                                          \
    }
