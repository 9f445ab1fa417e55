#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace fps {

class Component;
class GameClock;
struct OperationInfo;

// Calls of registered operations by name after a delay, once or repeating.
// A call whose component is destroyed is dropped without a search: the
// handle it holds reads empty from that moment.
class DelayedCalls {
public:
    void Add(Component& c, const OperationInfo& op, double due, float repeat);
    // An empty name cancels every call of the component.
    void Cancel(const Component& c, std::string_view operation);
    bool Has(const Component& c, std::string_view operation) const;
    // Runs the calls due by the clock's time; calls added meanwhile wait for
    // the next run.
    void Run(const GameClock& clock);

private:
    struct Call {
        Ref<Component> target;
        Component* raw;
        const OperationInfo* op;
        double due;
        float repeat;
        std::uint64_t seq;
        bool cancelled;
    };
    std::vector<Call> calls_;
    std::uint64_t nextSeq_ = 1;
};

}  // namespace fps
