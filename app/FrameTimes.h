#pragma once

#include <cstddef>
#include <vector>

// A window of recent frame times (seconds) and its percentiles, for
// --show-fps, the headless summary and the measurements. Adding never
// allocates once the window is full.
class FrameTimes {
public:
    explicit FrameTimes(std::size_t capacity = 1024);

    void Add(double seconds);
    std::size_t Count() const { return count_; }
    void Clear() { count_ = next_ = 0; }
    // The p-th percentile (0..100) by nearest rank over the kept frames; 0 when empty.
    double Percentile(double p) const;

private:
    std::vector<double> samples_;
    mutable std::vector<double> sorted_;
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};
