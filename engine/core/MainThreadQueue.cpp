/*
 * Passes actions from any thread to the one that calls Drain, through a vector guarded by a mutex.
 */
#include "engine/core/MainThreadQueue.h"

#include <mutex>
#include <vector>

namespace fps {

namespace {
std::mutex g_mutex;
std::vector<std::function<void()>> g_queue;
}  // namespace

void MainThreadQueue::Enqueue(std::function<void()> action) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_queue.push_back(std::move(action));
}

void MainThreadQueue::Drain() {
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_queue.empty()) return;
        // Emptying the queue under the lock and running the batch after releasing it lets an
        // action call Enqueue without deadlocking.
        batch.swap(g_queue);
    }
    for (auto& a : batch)
        a();
}

std::size_t MainThreadQueue::Pending() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_queue.size();
}

}  // namespace fps
