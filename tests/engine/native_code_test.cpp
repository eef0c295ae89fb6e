// The machine code path: where it runs, what memory it runs from, and that it gives the
// evaluator's outcome whatever the floating-point environment or the build.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support.h"

#if defined(__x86_64__) && defined(__linux__)
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <xmmintrin.h>

#include "engine/NativeCode.h"
#endif

namespace {

enum class Expect { kValue, kFails, kOverflow, kTrap };

struct Case {
    const char* text;
    double x, y;
    Expect expect;
    double value = 0.0;
};

// How an evaluation ended: a value, a failure, or an error.
struct Outcome {
    bool ok = false;
    double value = 0.0;
    const char* error = nullptr;  // the exception's type
};

// Compiles and evaluates c twice, and only that: what runs in between is all that meets the
// environment the caller set. The second evaluation makes the routine, where there is one, and
// runs it.
Outcome EvaluateCase(const Case& c) {
    Outcome outcome;
    try {
        JExpress express;
        CompileExpression(express, c.text);
        EvaluateOnce(express, c.x, c.y);
        outcome.ok = EvaluateExpression(express, outcome.value, c.x, c.y);
    } catch (const FloatOverflowError&) {
        outcome.error = "overflow";
    } catch (const std::exception&) {
        outcome.error = "another error";
    }
    return outcome;
}

// How an outcome differs from the one c expects (empty when it does not).
std::string Mismatch(const Case& c, const Outcome& o) {
    std::ostringstream out;
    out.precision(17);
    if (o.error) {
        if (c.expect != Expect::kOverflow || std::string(o.error) != "overflow") out << "threw " << o.error;
        return out.str();
    }
    const bool same = std::isnan(c.value) ? std::isnan(o.value) : o.value == c.value;
    if (c.expect == Expect::kFails && o.ok) out << "gave " << o.value << " instead of failing";
    if (c.expect == Expect::kOverflow) out << (o.ok ? "gave a value" : "failed") << " instead of overflowing";
    if (c.expect == Expect::kTrap) out << "did not trap";
    if (c.expect == Expect::kValue && !o.ok) out << "failed instead of giving " << c.value;
    if (c.expect == Expect::kValue && o.ok && !same) out << "gave " << o.value << " instead of " << c.value;
    return out.str();
}
std::string Mismatch(const Case& c) { return Mismatch(c, EvaluateCase(c)); }

// Each operation rounds once: built for a processor with fused multiply-add, x-x*x must not be
// computed as one fused operation by either path.
TEST(NativeCode, OneRoundingPerOperation) {
    for (const double x : {0.1, 0.3, 1.0 / 3.0, 2.7, 1e-3}) {
        const volatile double square = x * x, product = x * 3.0;
        const Case cases[] = {
            {"x-x*x", x, 1, Expect::kValue, x - square},
            {"x*x+y", x, 0.7, Expect::kValue, square + 0.7},
            {"1-x*3", x, 1, Expect::kValue, 1 - product},
        };
        for (const Case& c : cases) EXPECT_EQ(Mismatch(c), "") << c.text << " at x = " << x;
    }
}

#if defined(__x86_64__) && defined(__linux__)

// The largest subnormal double.
const double kSubnormal = std::numeric_limits<double>::min() - std::numeric_limits<double>::denorm_min();

// With subnormals read as zero (as a library built with -ffast-math sets at load), or flushed to
// zero too, the outcome is the evaluator's in that environment: ln of a subnormal fails there.
TEST(NativeCode, SubnormalsReadAsZeroGiveTheEvaluatorsOutcome) {
    constexpr unsigned kDaz = 0x40, kFtz = 0x8000;
    const Case cases[] = {
        {"lnx", kSubnormal, 1, Expect::kFails},
        {"ln(x)+1", kSubnormal, 1, Expect::kFails},
        {"y/x", kSubnormal, 1, Expect::kFails},
        {"x*x+y*y", 3, 4, Expect::kValue, 25},
    };
    const unsigned saved = _mm_getcsr();
    for (const unsigned mode : {kDaz, kDaz | kFtz}) {
        for (const Case& c : cases) {
            _mm_setcsr(saved | mode);
            const Outcome outcome = EvaluateCase(c);
            _mm_setcsr(saved);
            const std::string mismatch = Mismatch(c, outcome);
            EXPECT_EQ(mismatch, "") << c.text << " under MXCSR mode " << mode;
        }
    }
}

bool SwitchedOff() { return std::getenv("VEXTORIN_NO_NATIVE_CODE") != nullptr; }

// How an evaluation of a compiled expression ended, to the bit: kind 0 a value, 1 a failure, 2 an
// overflow, 3 another error.
std::pair<int, std::uint64_t> Ending(const JExpress& express, double x, double y) {
    double value = 0;
    try {
        if (!EvaluateExpression(express, value, x, y)) return {1, 0};
    } catch (const FloatOverflowError&) {
        return {2, 0};
    } catch (const std::exception&) {
        return {3, 0};
    }
    return {0, std::bit_cast<std::uint64_t>(value)};
}

// The machine code gives the evaluator's outcome to the bit in every rounding mode and with
// subnormals read as zero or flushed, with repeated operations computed once and exact operations
// on constants computed when compiling (here in the default environment, as a program usually
// is), and on the arguments where the evaluator stops.
TEST(NativeCode, SameOutcomeAsTheEvaluatorInEveryEnvironment) {
    const char* const texts[] = {
        "x*x+y*y",
        "sin(x)*cos(y)+x*x",
        "exp(x)/(1+x*x)",
        "sqrt(abs(x))+y*y*y-2*x*y+1",
        "(x+1)*(x-1)*(x+2)*(x-2)/(1+y*y)",
        "sin(x*y)+cos(x/(1+y*y))-tan(x*0.5)",
        "arctan(x)*arccot(y)+sin(\xCF\x80*x)",
        "SinH(x)-CosH(y)*TanH(x*y)",
        "exp(~x*x)+ln(1+y*y)-lg(3+x)",
        "sqrt(abs(x*y))+abs(x)*~y-sqrt(x*x+y*y)",
        "(x*x+y*y-1)*(x*x+y*y-1)*(x*x+y*y-1)-x*x*y*y*y",
        "((((2*x-3)*x+5)*x-7)*x+11)*x-13+y*(y*(y-1)+1)",
        "\xCF\x80*x*x-2*\xCF\x80*y+Vm*x*y+g",
        // constants whose operations round (not computed when compiling) or are exact
        "0.1*3*x+1/3*y-0.1-0.2",
        "x*(1-1)+y*(2-3)",
        "2*\xCF\x80*x/(0.5*4)",
        "~(0.1+0.2)*x+abs(~3)*y",
        // repeated parts where the evaluator stops
        "1/(x-x)+1/(x-x)",
        "sqrt(x-2)*sqrt(x-2)",
        "ln(y)/ln(y)",
        "exp(x*y)-exp(x*y)",
        "TanH(x*y)+TanH(x*y)",
    };
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    const double xs[] = {0.5, -1.5, 2, 3, 0, 1e-310, 1e300, 710, inf, nan};
    const double ys[] = {0.7, 0, -2, 1e-310, 1e300};
    constexpr unsigned kDaz = 0x40, kFtz = 0x8000, kRounding = 0x6000;
    const unsigned saved = _mm_getcsr();
    const unsigned environments[] = {0,    0x2000, 0x4000,      0x6000,
                                     kDaz, kFtz,   kDaz | kFtz, kDaz | kFtz | 0x6000};
    for (const char* text : texts) {
        JExpress machine, evaluator;
        CompileExpression(machine, text);
        EvaluateOnce(machine, 0.5, 0.7);
        EvaluateOnce(machine, 0.5, 0.7);  // the routine made in the default environment
        native::SetEnabled(false);
        CompileExpression(evaluator, text);
        native::SetEnabled(!SwitchedOff());
        for (const unsigned environment : environments)
            for (const double x : xs)
                for (const double y : ys) {
                    _mm_setcsr((saved & ~(kDaz | kFtz | kRounding)) | environment);
                    const auto expected = Ending(evaluator, x, y), actual = Ending(machine, x, y);
                    _mm_setcsr(saved);
                    EXPECT_EQ(actual, expected)
                        << text << " at " << x << ", " << y << " in MXCSR mode " << std::hex << environment;
                }
    }
}

// MXCSR's trap masks: invalid, denormal operand, division by zero, overflow, underflow, inexact.
constexpr unsigned kInvalid = 0x80, kDenormal = 0x100, kDivideByZero = 0x200, kOverflow = 0x400,
                   kUnderflow = 0x800, kInexact = 0x1000;

// With a floating-point trap unmasked when the expression is compiled and evaluated, an
// evaluation ends as the evaluator's does: a value, a failure, its error, or the trap where the
// evaluator's own operation traps (after the range error it reports first). The machine code
// computes where the evaluator may have stopped before, and checks a value only where it is used,
// so these ran into traps the evaluator never meets, or missed one it meets. Each case runs in a
// child process of its own, so that a trap fails that case alone.
TEST(NativeCode, UnmaskedTrapsGiveTheEvaluatorsOutcome) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const double inf = std::numeric_limits<double>::infinity();
    const double signalling = std::numeric_limits<double>::signaling_NaN();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        unsigned traps;
        Case c;
        const char* report = "";  // what the child prints before a trap
    } cases[] = {
        {kInvalid, {"x", inf, 1, Expect::kValue, inf}},
        {kInvalid, {"1/x", inf, 1, Expect::kValue, 0}},
        {kInvalid, {"sqrt(~x)", 1, 1, Expect::kFails}},
        {kInvalid, {"lnx", 0, 1, Expect::kFails}},
        {kInvalid, {"x/y", 1, 0, Expect::kFails}},
        {kInvalid, {"x*y", 1e300, 1e300, Expect::kOverflow}},
        // the evaluator stops at the overflow, before an infinity meets another infinity
        {kInvalid, {"x*y+1-x*y", 1e300, 1e300, Expect::kOverflow}},
        {kInvalid, {"sqrt(x*y)-sqrt(x*y)", 1e300, 1e300, Expect::kOverflow}},
        {kDivideByZero, {"lnx", 0, 1, Expect::kFails}},
        {kInvalid | kDivideByZero | kOverflow,
         {"sin(x)*cos(y)+x*x", 0.5, 2, Expect::kValue, std::sin(0.5) * std::cos(2.0) + 0.25}},
        // the evaluator stops at the first failure; a sibling computed first would trap
        {kInvalid, {"1/x+sin(x)/x", 0, 1, Expect::kFails}},
        {kDivideByZero, {"sqrt(x)*x+1/y", 1e300, 0, Expect::kOverflow}},
        {kOverflow, {"sqrt(x)/y+x*x", 1e200, 0, Expect::kFails}},
        {kUnderflow, {"sqrt(x)/y+x*x", 1e-200, 0, Expect::kFails}},
        {kInexact, {"sqrt(x)/y+x/3", 1, 0, Expect::kFails}},
        // a program of calls runs as a tree of nodes, which compute every operand first
        {kDivideByZero, {"ln(x)+sin(1/y)-cos(y)", 0, 0, Expect::kFails}},
        // the range error reported, then inf / inf traps in the evaluator too
        {kInvalid, {"SinH(1000)+x/x", inf, 1, Expect::kTrap}, "range error: sinh"},
        // the denormal trap: x alone is never an operand in the evaluator; a subnormal product
        // is one of cosh's
        {kDenormal, {"x", 5e-324, 1, Expect::kValue, 5e-324}},
        {kDenormal, {"CosH(x*y)", 0x1p-1022, 0.5, Expect::kTrap}},
        // a signalling NaN is only moved, never an operand, in the evaluator
        {kInvalid, {"x", signalling, 1, Expect::kValue, nan}},
        {kInvalid, {"~x", signalling, 1, Expect::kValue, nan}},
    };
    for (const auto& [traps, c, report] : cases) {
        const auto run = [&] {
            // A sanitizer's handler would turn the trap into an exit of its own.
            std::signal(SIGFPE, SIG_DFL);
            SetRangeErrorReporter([](std::string_view function) {
                std::fprintf(stderr, "range error: %.*s\n", static_cast<int>(function.size()),
                             function.data());
            });
            const unsigned saved = _mm_getcsr();
            _mm_setcsr(saved & ~traps);
            const Outcome outcome = EvaluateCase(c);
            _mm_setcsr(saved);
            const std::string mismatch = Mismatch(c, outcome);
            if (!mismatch.empty()) std::fprintf(stderr, "%s\n", mismatch.c_str());
            std::_Exit(mismatch.empty() ? 0 : 1);
        };
        if (c.expect == Expect::kTrap)
            EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGFPE), report)
                << c.text << " with traps " << std::hex << traps;
        else
            EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "")
                << c.text << " with traps " << std::hex << traps;
    }
}

// The mappings of the routines' memory: address range and permissions.
struct CodeMapping {
    std::uintptr_t from, to;
    std::string permissions;
};
std::vector<CodeMapping> CodeMappings() {
    std::vector<CodeMapping> mappings;
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line)) {
        if (line.find("vextorin-code") == std::string::npos) continue;
        std::istringstream fields(line);
        CodeMapping mapping;
        char dash;
        fields >> std::hex >> mapping.from >> dash >> mapping.to >> mapping.permissions;
        mappings.push_back(mapping);
    }
    return mappings;
}

// Whether this process may map a file in memory executable, as the routines' memory is.
bool SystemAllowsExecutableMemory() {
    const int file = memfd_create("vextorin-probe", MFD_CLOEXEC);
    if (file < 0) return false;
    bool allowed = false;
    if (ftruncate(file, 4096) == 0) {
        void* mapped = mmap(nullptr, 4096, PROT_READ | PROT_EXEC, MAP_SHARED, file, 0);
        allowed = mapped != MAP_FAILED;
        if (allowed) munmap(mapped, 4096);
    }
    close(file);
    return allowed;
}

// prctl's memory-deny-write-execute requests and flag (Linux 6.3; older headers lack them).
constexpr int kSetMdwe = 65, kGetMdwe = 66, kRefuseExecGain = 1;

bool UnderMemoryDenyWriteExecute() {
    const int policy = prctl(kGetMdwe, 0L, 0L, 0L, 0L);
    return policy > 0 && (policy & kRefuseExecGain);
}

// The first evaluation runs on the evaluator and the second makes the routine, which runs from then
// on, in the floating-point environment of that second evaluation. Told apart by a trap only the
// routine meets: it computes sin(x)/x beside 1/x, which the evaluator never reaches once 1/x fails.
TEST(NativeCode, TheSecondEvaluationMakesTheRoutine) {
    if (!SwitchedOff() && (!SystemAllowsExecutableMemory() || UnderMemoryDenyWriteExecute()))
        GTEST_SKIP() << "this system or process refuses executable memory";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int maskedEvaluations : {1, 2}) {
        const auto run = [&] {
            std::signal(SIGFPE, SIG_DFL);
            JExpress express;
            CompileExpression(express, "1/x+sin(x)/x");
            for (int i = 0; i < maskedEvaluations; ++i) EvaluateOnce(express, 1, 1);
            const unsigned saved = _mm_getcsr();
            _mm_setcsr(saved & ~kInvalid);
            double value = 0;
            const bool ok = EvaluateExpression(express, value, 0, 1);
            _mm_setcsr(saved);
            std::_Exit(ok ? 1 : 0);
        };
        // After one evaluation the routine is made with the trap unmasked: none is made.
        if (maskedEvaluations == 1 || SwitchedOff())
            EXPECT_EXIT(run(), ::testing::ExitedWithCode(0), "") << maskedEvaluations;
        else
            EXPECT_EXIT(run(), ::testing::KilledBySignal(SIGFPE), "") << maskedEvaluations;
    }
}

// The plot's usual formulas run as machine code unless the environment switches it off, from
// memory that is never writable: the code is written through its file, not through a mapping.
TEST(NativeCode, CommonFormulasRunAsMachineCodeNeverWritable) {
    if (!SwitchedOff() && !SystemAllowsExecutableMemory())
        GTEST_SKIP() << "this system refuses executable memory, so the evaluator runs every program";
    if (!SwitchedOff() && UnderMemoryDenyWriteExecute())
        GTEST_SKIP()
            << "this process is under memory-deny-write-execute, so the evaluator runs every program";
    JExpress express;
    CompileExpression(express, "sin(x)*cos(y)+x*x");
    for (int evaluation = 0; evaluation < 2; ++evaluation) {
        double value = 0;
        ASSERT_TRUE(EvaluateExpression(express, value, 0.5, 2));
        EXPECT_EQ(value, std::sin(0.5) * std::cos(2.0) + 0.25);
    }

    bool executable = false;
    for (const CodeMapping& mapping : CodeMappings()) {
        EXPECT_NE(mapping.permissions[1], 'w') << std::hex << mapping.from << " " << mapping.permissions;
        executable = executable || mapping.permissions[2] == 'x';
    }
    EXPECT_EQ(executable, !SwitchedOff());
}

const JExpress::Entry kFallback = [](const JExpress&, double&, double, double) { return false; };

// The elements of a text, for native::Compile.
std::vector<JElem> Elements(const char* text) {
    JExpress express;
    CompileExpression(express, text);
    return express.Elements();
}

// Under memory-deny-write-execute from the start the engine makes no machine code; set after
// the code memory was mapped, it maps no more (the kernel would refuse it), and every program
// still runs, on the routines made before or on the evaluator.
TEST(NativeCode, NoNewExecutableMemoryUnderMemoryDenyWriteExecute) {
    if (prctl(kGetMdwe, 0L, 0L, 0L, 0L) < 0)
        GTEST_SKIP() << "this kernel has no memory-deny-write-execute (Linux 6.3 and later)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (prctl(kSetMdwe, kRefuseExecGain, 0L, 0L, 0L) != 0) std::_Exit(2);
            const bool made = native::Compile(Elements("sin(x)*cos(y)+x*x"), kFallback).entry != nullptr;
            std::_Exit(made ? 3 : 0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(
        {
            JExpress before;
            CompileExpression(before, "x*x+y*y");
            EvaluateOnce(before, 3, 4);
            EvaluateOnce(before, 3, 4);  // its routine made
            const std::size_t mappings = CodeMappings().size();
            if (prctl(kSetMdwe, kRefuseExecGain, 0L, 0L, 0L) != 0) std::_Exit(2);
            std::vector<JExpress> after(3000);
            for (std::size_t i = 0; i < after.size(); ++i) {
                CompileExpression(after[i], "sin(x)*" + std::to_string(i) + "+x*x");
                EvaluateOnce(after[i], 0.5, 2);
            }
            double value = 0;
            const bool ok = EvaluateExpression(after.back(), value, 0.5, 2) &&
                            value == std::sin(0.5) * 2999 + 0.25 && EvaluateExpression(before, value, 3, 4) &&
                            value == 25;
            std::_Exit(!ok ? 4 : CodeMappings().size() != mappings ? 5 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A passing shortage is tried again: with no descriptor free at the first compile there is no
// machine code, and with one free again the next compile makes it.
TEST(NativeCode, MachineCodeComesBackAfterAShortageOfDescriptors) {
    if (SwitchedOff()) GTEST_SKIP() << "machine code is switched off";
    if (!SystemAllowsExecutableMemory() || UnderMemoryDenyWriteExecute())
        GTEST_SKIP() << "this system or process refuses executable memory";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            native::SetEnabled(false);  // nothing mapped before the descriptors run out
            const std::vector<JElem> elements = Elements("x*x+y*y");
            native::SetEnabled(true);
            int last = -1;
            for (int file; (file = dup(STDIN_FILENO)) >= 0;) last = file;
            if (last < 0) std::_Exit(2);
            if (native::Compile(elements, kFallback).entry) std::_Exit(3);
            close(last);
            const native::Code code = native::Compile(elements, kFallback);
            if (!code.entry) std::_Exit(4);
            JExpress express;
            double value = 0;
            std::_Exit(code.entry(express, value, 3, 4) && value == 25 ? 0 : 5);
        },
        ::testing::ExitedWithCode(0), "");
}

// The number of mappings in this process.
std::size_t Mappings() {
    std::ifstream maps("/proc/self/maps");
    std::size_t count = 0;
    for (std::string line; std::getline(maps, line);) ++count;
    return count;
}

// Code memory is bounded whatever is compiled and kept: keeping one routine in 30 once took a new
// arena every few hundred compiles until, after about 1.73 million, the process ran out of
// mappings (vm.max_map_count) and std::thread failed. Past the bound routines run on the
// evaluator, and room given back is used again.
TEST(NativeCode, CodeMemoryStaysBoundedWhateverIsKept) {
    constexpr int kCompiles = 1'800'000, kKeepEvery = 30, kLooks = 20;
    const std::vector<JElem> elements = Elements("x*x+y*y");
    const std::size_t before = Mappings();
    std::size_t most = before;
    std::vector<native::Code> kept;
    kept.reserve(kCompiles / kKeepEvery + 1);
    for (int i = 0; i < kCompiles; ++i) {
        native::Code code = native::Compile(elements, kFallback);
        if (i % kKeepEvery == 0) kept.push_back(std::move(code));
        if (i % (kCompiles / kLooks) == 0) most = std::max(most, Mappings());
    }
    EXPECT_LE(most, before + 4);
    EXPECT_LE(CodeMappings().size(), 2U);
    std::thread([] {}).join();

    // Room given back is used again: with every routine gone, new ones are made.
    const bool first = kept.front().entry != nullptr;
    kept.clear();
    const native::Code again = native::Compile(elements, kFallback);
    EXPECT_EQ(again.entry != nullptr, first);
    if (again.entry) {
        JExpress express;
        double value = 0;
        EXPECT_TRUE(again.entry(express, value, 3, 4));
        EXPECT_EQ(value, 25);
    }
}

#else

TEST(NativeCode, MachineCode) {
    GTEST_SKIP() << "the machine code is generated on x86-64 Linux only; the evaluator runs every program";
}

#endif

}  // namespace
