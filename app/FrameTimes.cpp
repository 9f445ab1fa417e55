/*
 * Keeps the latest frame times in a ring that overwrites its oldest entry once full, and sorts a
 * copy of them whenever a percentile is asked for.
 */
#include "app/FrameTimes.h"

#include <algorithm>
#include <cmath>

FrameTimes::FrameTimes(std::size_t capacity)
    : samples_(capacity > 0 ? capacity : 1), sorted_(samples_.size()) {}

void FrameTimes::Add(double seconds) {
    samples_[next_] = seconds;
    next_ = (next_ + 1) % samples_.size();
    if (count_ < samples_.size()) ++count_;
}

double FrameTimes::Percentile(double p) const {
    if (count_ == 0) return 0;
    std::copy_n(samples_.begin(), count_, sorted_.begin());
    const auto end = sorted_.begin() + static_cast<std::ptrdiff_t>(count_);
    std::sort(sorted_.begin(), end);
    const double clamped = std::clamp(p, 0.0, 100.0);
    // With 4 samples, p 50 gives rank 2, the second smallest; p 0 gives rank 0, which is raised to
    // 1.
    std::size_t rank =
        static_cast<std::size_t>(std::ceil(clamped / 100.0 * static_cast<double>(count_)));
    if (rank < 1) rank = 1;
    return sorted_[rank - 1];
}
