#pragma once

// Programmer errors: a broken invariant that no content or input can cause.
// On in every build (sanitizer and release builds included), because the
// alternative is a use of freed or foreign memory far from the mistake.
// A failed check prints the message with its place and aborts.

namespace fps::detail {
[[noreturn]] void AssertFailed(const char* condition, const char* message, const char* file,
                               int line);
}  // namespace fps::detail

#define FPS_ASSERT(cond, message)                                              \
    do {                                                                       \
        if (!(cond)) [[unlikely]]                                              \
            ::fps::detail::AssertFailed(#cond, (message), __FILE__, __LINE__); \
    } while (0)
