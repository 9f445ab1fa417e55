/*
 * Keeps one entry per started coroutine and resumes it when its wait is over. Start and Resume
 * both go through Run, which points g_running at the entry so that an awaiter inside the coroutine
 * can store its wait there through SuspendRoutine. Finish ends a routine but leaves its entry in
 * the list, and Compact erases finished entries only while no Resume loop is on the stack.
 */
#include "engine/core/RoutineScheduler.h"

#include <algorithm>

#include "engine/core/Assert.h"
#include "engine/core/Clock.h"
#include "engine/core/Component.h"

namespace fps {

using RoutineHandle = std::coroutine_handle<Routine::promise_type>;

// ownerRaw serves for address comparison, and is dereferenced only after owner has proved live.
struct RoutineScheduler::Entry {
    RoutineId id = 0;
    Ref<Component> owner;
    Component* ownerRaw = nullptr;
    RoutineHandle root;
    // The innermost awaited routine: the one that waits.
    std::coroutine_handle<> current;
    WaitKind kind = WaitKind::None;
    double until = 0;
    std::function<bool()> condition;
    std::uint64_t frame = 0;
    std::uint64_t step = 0;
    const GameClock* clock = nullptr;
    bool running = false;
    bool stop = false;
    bool done = false;
};

namespace {
RoutineScheduler::Entry* g_running = nullptr;
}  // namespace

void detail::SuspendRoutine(std::coroutine_handle<> h, WaitKind kind, double seconds,
                            std::function<bool()> condition) {
    RoutineScheduler::Entry* e = g_running;
    FPS_ASSERT(e, "a routine wait was awaited outside the world's routine scheduler");
    // The handle may belong to a nested routine; Run then resumes that one, not the root.
    e->current = h;
    e->kind = kind;
    // Started at time 10, a wait of 2 seconds is due once the clock reaches 12.
    e->until = e->clock->Time() + seconds;
    e->condition = std::move(condition);
    e->frame = e->clock->FrameCount();
    e->step = e->clock->PhysicsStepCount();
}

RoutineScheduler::RoutineScheduler(const GameClock& clock) : clock_(clock) {}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

RoutineId RoutineScheduler::Start(Component& owner, Routine routine) {
    if (!routine.Valid()) return 0;
    auto e = std::make_unique<Entry>();
    e->id = next_++;
    e->owner.Reset(&owner);
    e->ownerRaw = &owner;
    e->root = routine.Release();
    e->current = e->root;
    e->clock = &clock_;
    Entry* raw = e.get();
    entries_.push_back(std::move(e));
    ++owner.routineCount_;
    // Copied before Run, because a routine that ends at once has its entry erased by Compact
    // below.
    RoutineId id = raw->id;
    Run(*raw);
    if (resuming_ == 0) Compact();
    return id;
}

void RoutineScheduler::Run(Entry& e) {
    // A routine may start another one while it runs, so the outer entry is put back afterwards.
    Entry* outer = g_running;
    g_running = &e;
    e.running = true;
    e.kind = WaitKind::None;
    e.current.resume();
    e.running = false;
    g_running = outer;
    if (e.root.done() || e.stop) Finish(e);
}

// Destroying the root frame destroys the routines it awaits with it.
void RoutineScheduler::Finish(Entry& e) {
    if (e.done) return;
    // A coroutine can be destroyed only while suspended, so a stop from inside the routine is just
    // noted here and Run completes it.
    if (e.running) {
        e.stop = true;
        return;
    }
    e.done = true;
    if (e.owner.IsLive()) --e.ownerRaw->routineCount_;
    e.root.destroy();
    e.root = {};
    e.current = {};
    e.condition = {};
}

bool RoutineScheduler::ChainLive(const Entry& e) const {
    if (!e.owner.IsLive()) return false;
    // Walks from the innermost routine outwards through the continuations to the root. Each handle
    // is read as a Routine promise, so the waits may be awaited only from Routine coroutines.
    for (std::coroutine_handle<> h = e.current; h;) {
        auto& p = RoutineHandle::from_address(h.address()).promise();
        if (p.hasSelf && !p.self.IsLive()) return false;
        h = p.continuation;
    }
    return true;
}

void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : entries_)
        if (e->id == id) Finish(*e);
    if (resuming_ == 0) Compact();
}

void RoutineScheduler::StopAllOf(Component& owner) {
    if (owner.routineCount_ == 0) return;
    for (auto& e : entries_)
        if (e->ownerRaw == &owner && !e->done) Finish(*e);
    if (resuming_ == 0) Compact();
}

void RoutineScheduler::EndOrphans() {
    for (auto& e : entries_)
        if (!e->done && !ChainLive(*e)) Finish(*e);
    if (resuming_ == 0) Compact();
}

void RoutineScheduler::Clear() {
    for (auto& e : entries_) {
        e->running = false;
        Finish(*e);
    }
    entries_.clear();
}

void RoutineScheduler::Compact() {
    std::erase_if(entries_, [](const std::unique_ptr<Entry>& e) { return e->done; });
}

void RoutineScheduler::Resume(WaitKind kind) {
    ++resuming_;
    const std::uint64_t frame = clock_.FrameCount();
    const std::uint64_t step = clock_.PhysicsStepCount();
    // By index with the size read anew, since a resumed routine may start others and grow the
    // list.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry* e = entries_[i].get();
        if (e->done || e->running) continue;
        // Liveness before anything of the routine runs, its condition included.
        if (!ChainLive(*e) || !e->ownerRaw->IsActiveAndEnabled()) {
            Finish(*e);
            continue;
        }
        bool due = false;
        if (kind == WaitKind::PhysicsStep) {
            due = e->kind == WaitKind::PhysicsStep && e->step < step;
        } else if (kind == WaitKind::EndOfFrame) {
            due = e->kind == WaitKind::EndOfFrame;
        } else if (e->frame < frame) {
            if (e->kind == WaitKind::Frame) due = true;
            if (e->kind == WaitKind::Seconds) due = clock_.Time() >= e->until;
            if (e->kind == WaitKind::Condition) due = !e->condition || e->condition();
        }
        if (!due || e->done) continue;
        // Evaluating the condition may have destroyed a component of the chain, so liveness is
        // tested again.
        if (!ChainLive(*e)) {
            Finish(*e);
            continue;
        }
        Run(*e);
    }
    if (--resuming_ == 0) Compact();
}

}  // namespace fps
