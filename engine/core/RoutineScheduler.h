#pragma once

#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace fps {

class Component;
class GameClock;

// Runs the timed routines of one world. Each routine belongs to the
// component that started it; it stops when that component is disabled or
// destroyed, and when the component of a routine it awaits is destroyed.
class RoutineScheduler {
public:
    explicit RoutineScheduler(const GameClock& clock);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine at once up to its first wait.
    RoutineId Start(Component& owner, Routine routine);
    void Stop(RoutineId id);
    void StopAllOf(Component& owner);
    // Resumes the routines waiting for `kind` that are due.
    void Resume(WaitKind kind);
    // Ends every routine whose owner, or the owner of a routine it awaits, is
    // no longer live. Run before destroyed components are freed.
    void EndOrphans();
    // Ends every routine (the world is going away).
    void Clear();

    struct Entry;

private:
    void Run(Entry& e);
    void Finish(Entry& e);
    bool ChainLive(const Entry& e) const;
    void Compact();

    const GameClock& clock_;
    std::vector<std::unique_ptr<Entry>> entries_;
    RoutineId next_ = 1;
    int resuming_ = 0;
};

}  // namespace fps
