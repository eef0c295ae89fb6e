// What the benchmarks that print ratios share: a reporter that collects each benchmark's rate, and
// the default run (interleaved repetitions, medians).
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

namespace bench {

/// Keeps the console output and collects each benchmark's items per second: the median of its
/// repetitions when there are several, else its one run.
class CollectingReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> rates;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            const std::string name = run.run_name.str();
            if (run.aggregate_name == "median" || (run.aggregate_name.empty() && !rates.contains(name)))
                rates[name] = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

/// Initializes Google Benchmark with the command line, or, without arguments, with seven
/// interleaved repetitions of each benchmark (so that a busy machine shifts every contender
/// alike) and the median of each shown.
inline void Initialize(int argc, char** argv) {
    static std::string repetitions = "--benchmark_repetitions=7",
                       interleave = "--benchmark_enable_random_interleaving=true",
                       aggregates = "--benchmark_display_aggregates_only=true",
                       minTime = "--benchmark_min_time=0.2";
    std::vector<char*> args(argv, argv + argc);
    if (argc == 1)
        args.insert(args.end(), {repetitions.data(), interleave.data(), aggregates.data(), minTime.data()});
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
}

}  // namespace bench
