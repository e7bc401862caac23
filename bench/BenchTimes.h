#pragma once
// The console report of a benchmark program that keeps each benchmark's time
// and, once every run is done, prints how the cases compare.
#include <benchmark/benchmark.h>

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Allocator.h"

namespace vornel {

// Real time in the benchmark's unit by function name, then by arguments ("" for none).
using BenchTimes = std::map<std::string, std::map<std::string, double>>;
using BenchSummary = std::function<void(const BenchTimes&)>;

// Prints the console report and keeps the times; with repetitions the mean stands for them.
class TimesReporter : public benchmark::ConsoleReporter {
public:
    explicit TimesReporter(BenchSummary summary) : summary_(std::move(summary)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const bool mean = r.run_type == Run::RT_Aggregate && r.aggregate_name == "mean";
            if (r.run_type == Run::RT_Iteration || mean)
                times_[r.run_name.function_name][r.run_name.args] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        summary_(times_);
    }

private:
    BenchSummary summary_;
    BenchTimes times_;
};

// The program's main: runs the benchmarks asked for, then prints the summary.
inline int RunBenchmarks(int argc, char** argv, BenchSummary summary) {
    TuneAllocator(); // as the programs do
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter(std::move(summary));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

} // namespace vornel
