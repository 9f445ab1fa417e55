#pragma once

#include <functional>

namespace fps {

// Work handed to the main thread from other threads (the ad SDK's callback
// thread). Enqueue is thread-safe; the world drains the queue at the start of
// each frame, in enqueue order. Work enqueued while draining waits for the
// next frame.
class MainThreadQueue {
public:
    static void Enqueue(std::function<void()> action);
    static void Drain();
    static std::size_t Pending();
};

}  // namespace fps
