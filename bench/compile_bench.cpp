// What machine code adds to a compile: short formulas compiled and evaluated once (a calculation),
// with machine code on and without it (the evaluator alone), in one run; prints the ratio for
// each and whether it stays within its target. And, for information, a compile evaluated twice,
// the second evaluation making the routine, as a plot's first two points do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/NativeCode.h"
#include "engine/engine.h"

namespace {

const char* const kFormulas[] = {"x*x+y*y", "sin(x)*cos(y)+x*x", "exp(x)/(1+x*x)",
                                 "sqrt(abs(x))+y*y*y-2*x*y+1"};
// A compile with machine code costs at most this many compiles without.
constexpr double kTarget = 2.0;

void CompileAndEvaluate(benchmark::State& state, const char* text, bool machineCode, int evaluations) {
    native::SetEnabled(machineCode);
    double sum = 0;
    for (auto _ : state) {
        JExpress express;
        CompileExpression(express, text);
        for (int i = 0; i < evaluations; ++i) {
            double value = 0;
            if (EvaluateExpression(express, value, 0.5, 2)) sum += value;
        }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

}  // namespace

int main(int argc, char** argv) {
    for (const char* text : kFormulas) {
        benchmark::RegisterBenchmark((std::string("machine code/") + text).c_str(), CompileAndEvaluate, text,
                                     true, 1);
        benchmark::RegisterBenchmark((std::string("evaluator/") + text).c_str(), CompileAndEvaluate, text,
                                     false, 1);
        benchmark::RegisterBenchmark((std::string("routine made/") + text).c_str(), CompileAndEvaluate, text,
                                     true, 2);
    }
    bench::Initialize(argc, argv);
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-30s %14s %14s %9s %16s\n", "formula", "µs machine", "µs evaluator", "ratio",
                "µs routine made");
    bool met = true;
    int measured = 0;
    for (const char* text : kFormulas) {
        const double machine = reporter.rates[std::string("machine code/") + text];
        const double evaluator = reporter.rates[std::string("evaluator/") + text];
        const double made = reporter.rates[std::string("routine made/") + text];
        if (machine <= 0 || evaluator <= 0) continue;
        const double ratio = evaluator / machine;
        std::printf("%-30s %14.2f %14.2f %9.2f %16.2f%s\n", text, 1e6 / machine, 1e6 / evaluator, ratio,
                    made > 0 ? 1e6 / made : 0.0, ratio <= kTarget ? "" : " MISSED");
        met = met && ratio <= kTarget;
        ++measured;
    }
    if (measured == static_cast<int>(std::size(kFormulas)))
        std::printf("compile with machine code / without: target %.1f %s\n", kTarget, met ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
