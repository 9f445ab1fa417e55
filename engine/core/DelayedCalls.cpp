/*
 * Keeps the delayed calls in one vector that Run goes through against the game clock. Cancelling
 * or finishing a call just marks it, and the sweep at the end of Run removes it, so operations may
 * add or cancel calls while Run is looping.
 */
#include "engine/core/DelayedCalls.h"

#include "engine/core/Clock.h"
#include "engine/core/Component.h"
#include "engine/core/Reflection.h"
#include "engine/core/Value.h"

namespace fps {

void DelayedCalls::Add(Component& c, const OperationInfo& op, double due, float repeat) {
    calls_.push_back({Ref<Component>(&c), &c, &op, due, repeat, nextSeq_++, false});
    // Lowered again when the entry is swept, not when it is cancelled, so a nonzero count may
    // cover cancelled calls alone.
    ++c.callCount_;
}

void DelayedCalls::Cancel(const Component& c, std::string_view operation) {
    if (c.callCount_ == 0) return;
    for (auto& call : calls_)
        if (call.raw == &c && (operation.empty() || call.op->name == operation))
            call.cancelled = true;
}

bool DelayedCalls::Has(const Component& c, std::string_view operation) const {
    if (c.callCount_ == 0) return false;
    for (auto& call : calls_)
        if (!call.cancelled && call.raw == &c && call.target &&
            (operation.empty() || call.op->name == operation))
            return true;
    return false;
}

void DelayedCalls::Run(const GameClock& clock) {
    if (calls_.empty()) return;
    // With nextSeq_ at 4, a call added during this run gets 4 and is skipped until the next.
    const std::uint64_t lastSeq = nextSeq_;
    for (std::size_t i = 0; i < calls_.size(); ++i) {
        // A copy, because the operation may add calls and make the vector reallocate.
        auto call = calls_[i];
        if (call.cancelled || call.seq >= lastSeq) continue;
        Component* c = call.target.Get();
        if (!c) {
            calls_[i].cancelled = true;
            continue;
        }
        if (clock.Time() < call.due) continue;
        // Settled before the call, so the operation can cancel its own repeat. Counting from due
        // avoids drift: due 1.0 with repeat 0.5, run at 1.2, is next due at 1.5.
        if (call.repeat > 0)
            calls_[i].due += call.repeat;
        else
            calls_[i].cancelled = true;
        call.op->invoke(call.op->declaringType->fromObject(c), Value{});
    }
    std::erase_if(calls_, [](const Call& c) {
        if (!c.cancelled) return false;
        // The raw pointer may be followed only while the component is live.
        if (c.target.IsLive()) --c.raw->callCount_;
        return true;
    });
}

}  // namespace fps
