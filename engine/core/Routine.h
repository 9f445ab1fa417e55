#pragma once

// Timed routines: coroutines that wait for frames, physics steps, scaled
// seconds, the end of the frame or a condition. Write them as straight-line
// code:
//
//   fps::Routine Blink() {
//       co_await fps::WaitSeconds{2};
//       Hide();
//       co_await fps::WaitFrame{};
//   }
//   StartRoutine(Blink());
//
// A routine may await another routine, which then runs to its end first.
// A routine that is a member function of a component (or whose first
// parameter is one) belongs to that component as well as to the one that
// started it: `co_await gun->Reload()` runs Reload as a part of the awaiting
// routine, and when the gun or the awaiting component is destroyed the
// whole chain ends at once: Reload stops and the awaiting routine does not
// resume (the code after the co_await never runs, the frames' locals are
// destroyed before either component's memory is freed).
//
// Only an active and enabled component starts routines: a start from
// OnCreate (or on a disabled component) is dropped with an error in the log
// (see Component::StartRoutine).
//
// The waits below only work inside a routine run by the world's scheduler;
// awaiting one anywhere else is a programmer error and aborts.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace fps {

using RoutineId = std::uint64_t;

enum class WaitKind { None, Frame, PhysicsStep, Seconds, EndOfFrame, Condition };

class Routine {
public:
    struct promise_type {
        std::coroutine_handle<> continuation;
        // The object whose member this routine is, when it is one.
        Ref<Object> self;
        bool hasSelf = false;

        promise_type() = default;
        template <class Self, class... Args>
        explicit promise_type(Self& s, Args&&...) {
            if constexpr (std::is_base_of_v<Object, std::remove_cvref_t<Self>>) {
                self.Reset(&s);
                hasSelf = true;
            }
        }
        template <class Self, class... Args>
        explicit promise_type(Self* s, Args&&...) {
            if constexpr (std::is_base_of_v<Object, std::remove_cv_t<Self>>) {
                self.Reset(s);
                hasSelf = s != nullptr;
            }
        }

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto c = h.promise().continuation;
                return c ? c : std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        // Routines run inside the frame; an escaping exception is a bug.
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }
    bool Valid() const { return bool(handle_); }

    // Awaiting a routine runs it as a part of the awaiting one.
    bool await_ready() const noexcept { return !handle_ || handle_.done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> awaiting) noexcept {
        handle_.promise().continuation = awaiting;
        return handle_;
    }
    void await_resume() noexcept {}

private:
    std::coroutine_handle<promise_type> handle_;
};

namespace detail {
// Records what the running routine waits for; called from the awaiters.
void SuspendRoutine(std::coroutine_handle<> h, WaitKind kind, double seconds,
                    std::function<bool()> condition);
}  // namespace detail

struct WaitFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRoutine(h, WaitKind::Frame, 0, {});
    }
    void await_resume() const noexcept {}
};

struct WaitPhysicsStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRoutine(h, WaitKind::PhysicsStep, 0, {});
    }
    void await_resume() const noexcept {}
};

// Scaled game seconds: at time scale 0 the wait never ends.
struct WaitSeconds {
    float seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRoutine(h, WaitKind::Seconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

struct WaitEndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRoutine(h, WaitKind::EndOfFrame, 0, {});
    }
    void await_resume() const noexcept {}
};

// Checked once per frame, with the frame's routines.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition && condition(); }
    void await_suspend(std::coroutine_handle<> h) const {
        detail::SuspendRoutine(h, WaitKind::Condition, 0, condition);
    }
    void await_resume() const noexcept {}
};

}  // namespace fps
