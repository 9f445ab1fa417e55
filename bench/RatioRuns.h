#pragma once

// Runs the registered benchmarks repeated and interleaved (so "ours" and the
// bare baseline see the same machine state) and returns each benchmark's
// median real time per iteration, by function name, for the ratios a
// benchmark program prints.

#include <benchmark/benchmark.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> times;
    std::set<std::string> medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        // With repetitions the median stands for the run, else the one run.
        for (const Run& r : runs) {
            if (r.run_type == Run::RT_Iteration && !medians.count(r.run_name.function_name))
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times[r.run_name.function_name] = r.GetAdjustedRealTime();
                medians.insert(r.run_name.function_name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

inline std::map<std::string, double> RunForRatios(int argc, char** argv) {
    std::vector<char*> args{argv[0]};
    std::string reps = "--benchmark_repetitions=5",
                mix = "--benchmark_enable_random_interleaving=true",
                only = "--benchmark_report_aggregates_only=true";
    args.insert(args.end(), {reps.data(), mix.data(), only.data()});
    args.insert(args.end(), argv + 1, argv + argc);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return reporter.times;
}

// ours / bare, or a negative number when either is missing.
inline double Ratio(const std::map<std::string, double>& times, const std::string& ours,
                    const std::string& bare) {
    auto o = times.find(ours), b = times.find(bare);
    if (o == times.end() || b == times.end() || b->second <= 0) return -1;
    return o->second / b->second;
}

}  // namespace bench
