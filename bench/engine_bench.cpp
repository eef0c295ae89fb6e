// Evaluations per second of fourteen formulas over the plot grid: ours, muparser, exprtk (when the
// build is given its header), and plain C++ called through a function pointer; prints the ratios
// measured in this run and whether ours meets its targets. It measures twice: with machine code,
// then (running itself again, with VEXTORIN_NO_NATIVE_CODE=1) the evaluator alone, which is what
// every processor without machine code runs.
#include <benchmark/benchmark.h>
#include <muParser.h>
#ifdef VEXTORIN_HAVE_EXPRTK
#include <exprtk.hpp>
#endif

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/NativeCode.h"
#include "engine/engine.h"

namespace {

using NativeFunction = double (*)(double, double);

double NativeA(double x, double y) { return x * x + y * y; }
double NativeB(double x, double y) { return std::sin(x) * std::cos(y) + x * x; }
double NativeC(double x, double) { return std::exp(x) / (1 + x * x); }
double NativeD(double x, double y) { return std::sqrt(std::fabs(x)) + y * y * y - 2 * x * y + 1; }
double NativeE(double x, double y) { return (x + 1) * (x - 1) * (x + 2) * (x - 2) / (1 + y * y); }
double NativeF(double x, double y) { return std::sin(x * y) + std::cos(x / (1 + y * y)) - std::tan(x * 0.5); }
double NativeG(double x, double y) {
    return std::atan(x) * (1.57079632675 - std::atan(y)) + std::sin(3.141592653589793 * x);
}
double NativeH(double x, double y) { return std::sinh(x) - std::cosh(y) * std::tanh(x * y); }
double NativeI(double x, double y) { return std::exp(-x * x) + std::log(1 + y * y) - std::log10(3 + x); }
double NativeJ(double x, double y) {
    return std::sqrt(std::fabs(x * y)) + std::fabs(x) * -y - std::sqrt(x * x + y * y);
}
double NativeK(double x, double y) {
    return (x * x + y * y - 1) * (x * x + y * y - 1) * (x * x + y * y - 1) - x * x * y * y * y;
}
double NativeL(double x, double y) {
    return ((((2 * x - 3) * x + 5) * x - 7) * x + 11) * x - 13 + y * (y * (y - 1) + 1);
}
double NativeM(double x, double y) {
    return 3.141592653589793 * x * x - 2 * 3.141592653589793 * y + 0.02241383 * x * y + 9.80665;
}
double NativeN(double x, double y) {
    return x + y - x * y + x * x - y * y + std::sin(x) - std::cos(y) + std::exp(-x * x) +
           std::sqrt(std::fabs(y)) + x * x * x - y * y * y + 2 * x * y - 3 * x + 4 * y - 5 + std::tanh(x) +
           std::atan(y);
}

struct Formula {
    const char* name;
    const char* text;  // ours
    NativeFunction native;
    double nativeTarget;  // the least fraction of the native call's speed ours must reach
    // The same formula in the peers' languages where ours differs (null: the same text).
    const char* muparserText = nullptr;
    const char* exprtkText = nullptr;
    const char* MuparserText() const { return muparserText ? muparserText : text; }
    const char* ExprtkText() const { return exprtkText ? exprtkText : text; }
};

// Every word the machine code takes appears at least once: the four arithmetic words, ~, abs,
// sqrt, sin, cos, tan, arctan, arccot, exp, ln, lg, SinH, CosH, TanH, constants, deep products and
// polynomials, and a long text.
// clang-format off
const Formula kFormulas[] = {
    {"A", "x*x+y*y", NativeA, 0.99},
    {"B", "sin(x)*cos(y)+x*x", NativeB, 0.95},
    {"C", "exp(x)/(1+x*x)", NativeC, 0.95},
    {"D", "sqrt(abs(x))+y*y*y-2*x*y+1", NativeD, 0.95},
    {"E", "(x+1)*(x-1)*(x+2)*(x-2)/(1+y*y)", NativeE, 0.95},
    {"F", "sin(x*y)+cos(x/(1+y*y))-tan(x*0.5)", NativeF, 0.95},
    {"G", "arctan(x)*arccot(y)+sin(\xCF\x80*x)", NativeG, 0.95,
     "atan(x)*(1.57079632675-atan(y))+sin(3.141592653589793*x)",
     "atan(x)*(1.57079632675-atan(y))+sin(3.141592653589793*x)"},
    {"H", "SinH(x)-CosH(y)*TanH(x*y)", NativeH, 0.95,
     "sinh(x)-cosh(y)*tanh(x*y)", "sinh(x)-cosh(y)*tanh(x*y)"},
    {"I", "exp(~x*x)+ln(1+y*y)-lg(3+x)", NativeI, 0.95,
     "exp(-x*x)+ln(1+y*y)-log10(3+x)", "exp(-x*x)+log(1+y*y)-log10(3+x)"},
    {"J", "sqrt(abs(x*y))+abs(x)*~y-sqrt(x*x+y*y)", NativeJ, 0.95,
     "sqrt(abs(x*y))+abs(x)*(-y)-sqrt(x*x+y*y)", "sqrt(abs(x*y))+abs(x)*(-y)-sqrt(x*x+y*y)"},
    {"K", "(x*x+y*y-1)*(x*x+y*y-1)*(x*x+y*y-1)-x*x*y*y*y", NativeK, 0.95},
    {"L", "((((2*x-3)*x+5)*x-7)*x+11)*x-13+y*(y*(y-1)+1)", NativeL, 0.95},
    {"M", "\xCF\x80*x*x-2*\xCF\x80*y+Vm*x*y+g", NativeM, 0.95,
     "3.141592653589793*x*x-2*3.141592653589793*y+0.02241383*x*y+9.80665",
     "3.141592653589793*x*x-2*3.141592653589793*y+0.02241383*x*y+9.80665"},
    {"N", "x+y-x*y+x*x-y*y+sin(x)-cos(y)+exp(~x*x)+sqrt(abs(y))+x*x*x-y*y*y+2*x*y-3*x+4*y-5+TanH(x)+arctan(y)",
     NativeN, 0.95,
     "x+y-x*y+x*x-y*y+sin(x)-cos(y)+exp(-x*x)+sqrt(abs(y))+x*x*x-y*y*y+2*x*y-3*x+4*y-5+tanh(x)+atan(y)",
     "x+y-x*y+x*x-y*y+sin(x)-cos(y)+exp(-x*x)+sqrt(abs(y))+x*x*x-y*y*y+2*x*y-3*x+4*y-5+tanh(x)+atan(y)"},
};
// clang-format on
// The evaluator alone against exprtk: at least its speed on each formula, and this much in
// geometric mean.
constexpr double kExprtkMeanTarget = 1.2;

// The first argument of the second run, which measures the evaluator alone.
constexpr const char* kEvaluatorOnlyFlag = "--vextorin_evaluator_only";

#ifdef VEXTORIN_HAVE_EXPRTK
constexpr bool kWithExprtk = true;
#else
constexpr bool kWithExprtk = false;
#endif

// The 512 × 358 plot grid at the default frame: x from -2.56 to 2.55, y from 1.79 to -1.78.
struct Grid {
    std::vector<double> xs, ys;
    Grid() {
        for (int c = 0; c < 512; ++c) xs.push_back((c - 256) / 100.0);
        for (int r = 0; r < 358; ++r) ys.push_back((179 - r) / 100.0);
    }
    std::size_t Points() const { return xs.size() * ys.size(); }
};
const Grid kGrid;

void Ours(benchmark::State& state, const Formula& f) {
    JExpress express;
    CompileExpression(express, f.text);
    double sum = 0;
    for (auto _ : state) {
        for (double y : kGrid.ys)
            for (double x : kGrid.xs) {
                double value = 0;
                if (EvaluateExpression(express, value, x, y)) sum += value;
            }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGrid.Points()));
}

// For the libraries that read x and y from variables of their caller: sets them to each point of
// the grid in turn and sums what evaluate gives.
template <class Evaluate>
void SumOverGrid(benchmark::State& state, double& x, double& y, Evaluate&& evaluate) {
    double sum = 0;
    for (auto _ : state) {
        for (double yv : kGrid.ys)
            for (double xv : kGrid.xs) {
                x = xv;
                y = yv;
                sum += evaluate();
            }
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGrid.Points()));
}

void MuParser(benchmark::State& state, const Formula& f) {
    double x = 0, y = 0;
    mu::Parser parser;
    parser.DefineVar("x", &x);
    parser.DefineVar("y", &y);
    parser.SetExpr(f.MuparserText());
    SumOverGrid(state, x, y, [&] { return parser.Eval(); });
}

#ifdef VEXTORIN_HAVE_EXPRTK
void Exprtk(benchmark::State& state, const Formula& f) {
    double x = 0, y = 0;
    exprtk::symbol_table<double> symbols;
    symbols.add_variable("x", x);
    symbols.add_variable("y", y);
    exprtk::expression<double> expression;
    expression.register_symbol_table(symbols);
    exprtk::parser<double> parser;
    if (!parser.compile(f.ExprtkText(), expression)) {
        state.SkipWithError("exprtk did not compile the formula");
        return;
    }
    SumOverGrid(state, x, y, [&] { return expression.value(); });
}
#endif

void Native(benchmark::State& state, const Formula& f) {
    // Called through a volatile pointer so that the loop is not vectorised or inlined.
    NativeFunction volatile function = f.native;
    double sum = 0;
    for (auto _ : state) {
        for (double y : kGrid.ys)
            for (double x : kGrid.xs) sum += function(x, y);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kGrid.Points()));
}

// Prints the ratios of one run, with the targets of the machine code (ours/native) or of the
// evaluator alone (ours/exprtk); true when every target holds.
bool PrintTable(bench::CollectingReporter& reporter, bool evaluatorOnly) {
    const auto rate = [&](const char* who, const Formula& f) {
        return reporter.rates[std::string(who) + f.name];
    };
    std::printf("\n%s\n", evaluatorOnly
                              ? "The evaluator alone (VEXTORIN_NO_NATIVE_CODE=1): ours/exprtk >= 1.00 each"
                              : "With machine code: ours/native at least each formula's target");
    std::printf("%-3s %-34s %12s %12s %12s %12s %9s %9s %9s %9s\n", "", "formula", "ours/s", "muparser/s",
                "exprtk/s", "native/s", "ours/mup", "ours/etk", "ours/nat", "etk/nat");
    double logMup = 0, logExprtk = 0;
    int formulas = 0;
    bool met = true;
    for (const Formula& f : kFormulas) {
        const double ours = rate("ours/", f), mup = rate("muparser/", f), etk = rate("exprtk/", f),
                     nat = rate("native/", f);
        if (ours <= 0 || mup <= 0 || nat <= 0 || (kWithExprtk && etk <= 0)) continue;
        // A column that needs exprtk shows "-" without it.
        const auto exprtkColumn = [](int width, int precision, double value) {
            if (kWithExprtk)
                std::printf("%*.*f ", width, precision, value);
            else
                std::printf("%*s ", width, "-");
        };
        std::printf("%-3s %-34s %12.0f %12.0f ", f.name, f.text, ours, mup);
        exprtkColumn(12, 0, etk);
        std::printf("%12.0f %9.2f ", nat, ours / mup);
        exprtkColumn(9, 2, ours / etk);
        std::printf("%9.2f ", ours / nat);
        exprtkColumn(9, 2, etk / nat);
        if (evaluatorOnly) {
            const bool exprtkMet = kWithExprtk && ours >= etk;
            std::printf("  %s\n", !kWithExprtk ? "" : exprtkMet ? "" : "below exprtk");
            met = met && exprtkMet;
        } else {
            const bool nativeMet = ours / nat >= f.nativeTarget;
            std::printf("  ours/nat target %.2f%s\n", f.nativeTarget, nativeMet ? "" : " MISSED");
            met = met && nativeMet;
        }
        logMup += std::log(ours / mup);
        if (kWithExprtk) logExprtk += std::log(ours / etk);
        ++formulas;
    }
    if (formulas == 0) return false;
    std::printf("geometric mean ours/muparser: %.2f\n", std::exp(logMup / formulas));
    if (kWithExprtk) {
        const double mean = std::exp(logExprtk / formulas);
        if (evaluatorOnly) {
            std::printf("geometric mean ours/exprtk: %.2f (target %.2f)\n", mean, kExprtkMeanTarget);
            met = met && mean >= kExprtkMeanTarget;
        } else {
            std::printf("geometric mean ours/exprtk: %.2f\n", mean);
        }
    }
    if (evaluatorOnly && !kWithExprtk)
        std::printf("the evaluator's targets are against exprtk: build with -DVEXTORIN_EXPRTK_DIR\n");
    return met && formulas == static_cast<int>(std::size(kFormulas));
}

// Runs this program again for the evaluator alone, with the same arguments; true when the
// evaluator's targets held there.
bool RunEvaluatorOnly(char** argv) {
    std::fflush(stdout);
    std::vector<char*> args{argv[0], const_cast<char*>(kEvaluatorOnlyFlag)};
    for (char** arg = argv + 1; *arg; ++arg) args.push_back(*arg);
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, args.data(), environ) != 0) {
        std::printf("could not run the evaluator alone: %s\n", std::strerror(errno));
        return false;
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // The second run, which the first starts: the machine code is off before anything compiles.
    const bool secondRun = argc > 1 && std::strcmp(argv[1], kEvaluatorOnlyFlag) == 0;
    // The engine reads VEXTORIN_NO_NATIVE_CODE before main, so the second run switches it off here.
    const bool evaluatorOnly = secondRun || std::getenv("VEXTORIN_NO_NATIVE_CODE") != nullptr;
    if (evaluatorOnly) native::SetEnabled(false);

    for (const Formula& f : kFormulas) {
        benchmark::RegisterBenchmark((std::string("ours/") + f.name).c_str(), Ours, f);
        benchmark::RegisterBenchmark((std::string("muparser/") + f.name).c_str(), MuParser, f);
#ifdef VEXTORIN_HAVE_EXPRTK
        benchmark::RegisterBenchmark((std::string("exprtk/") + f.name).c_str(), Exprtk, f);
#endif
        benchmark::RegisterBenchmark((std::string("native/") + f.name).c_str(), Native, f);
    }
    std::vector<char*> args{argv[0]};
    args.insert(args.end(), argv + (secondRun ? 2 : 1), argv + argc);
    bench::Initialize(static_cast<int>(args.size()), args.data());
    bench::CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const bool met = PrintTable(reporter, evaluatorOnly);
    benchmark::Shutdown();
    if (secondRun) return met ? 0 : 1;

    // A run started with the machine code off measures the evaluator only; any other goes on to
    // measure it in a second run.
    const bool evaluatorMet = evaluatorOnly ? met : RunEvaluatorOnly(argv);
    std::printf("\ntargets %s%s\n", (evaluatorOnly || met) && evaluatorMet ? "met" : "MISSED",
                evaluatorOnly ? " (the evaluator alone only)" : "");
    return 0;
}
