#pragma once

namespace fps::test {

// Counts heap allocations (global operator new) made while it is alive. The
// harness replaces the global allocation functions of every test program
// with counting ones that forward to malloc and free.
class AllocationCounter {
public:
    AllocationCounter();
    long Count() const;

private:
    long start_;
};

}  // namespace fps::test
