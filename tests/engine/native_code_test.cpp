// The machine code path: where it runs, what memory it runs from, and that it gives the
// evaluator's outcome whatever the floating-point environment or the build.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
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

enum class Expect { kValue, kFails, kOverflow };

struct Case {
    const char* text;
    double x, y;
    Expect expect;
    double value = 0.0;
};

// Evaluates c and says how its outcome differs from the expected one (empty when it does not).
std::string Mismatch(const Case& c) {
    JExpress express;
    CompileExpression(express, c.text);
    double value = -12345.678;
    std::ostringstream out;
    out.precision(17);
    try {
        const bool ok = EvaluateExpression(express, value, c.x, c.y);
        if (c.expect == Expect::kFails && ok) out << "gave " << value << " instead of failing";
        if (c.expect == Expect::kOverflow) out << (ok ? "gave a value" : "failed") << " instead of overflowing";
        if (c.expect == Expect::kValue && (!ok || value != c.value)) {
            if (ok)
                out << "gave " << value << " instead of " << c.value;
            else
                out << "failed instead of giving " << c.value;
        }
    } catch (const FloatOverflowError&) {
        if (c.expect != Expect::kOverflow) out << "overflowed";
    } catch (const std::exception& error) {
        out << "threw " << error.what();
    }
    return out.str();
}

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
            const std::string mismatch = Mismatch(c);
            _mm_setcsr(saved);
            EXPECT_EQ(mismatch, "") << c.text << " under MXCSR mode " << mode;
        }
    }
}

// With a floating-point trap unmasked, an evaluation ends as the evaluator's does (a value, a
// failure or its error), not with SIGFPE. Each case runs in a child process of its own, so that a
// trap fails that case alone.
TEST(NativeCode, UnmaskedTrapsGiveTheEvaluatorsOutcome) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        int traps;
        Case c;
    } cases[] = {
        {FE_INVALID, {"x", inf, 1, Expect::kValue, inf}},
        {FE_INVALID, {"1/x", inf, 1, Expect::kValue, 0}},
        {FE_INVALID, {"sqrt(~x)", 1, 1, Expect::kFails}},
        {FE_INVALID, {"lnx", 0, 1, Expect::kFails}},
        {FE_INVALID, {"x/y", 1, 0, Expect::kFails}},
        {FE_INVALID, {"x*y", 1e300, 1e300, Expect::kOverflow}},
        // the evaluator stops at the overflow, before an infinity meets another infinity
        {FE_INVALID, {"x*y+1-x*y", 1e300, 1e300, Expect::kOverflow}},
        {FE_INVALID, {"sqrt(x*y)-sqrt(x*y)", 1e300, 1e300, Expect::kOverflow}},
        {FE_DIVBYZERO, {"lnx", 0, 1, Expect::kFails}},
        {FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW, {"sin(x)*cos(y)+x*x", 0.5, 2, Expect::kValue,
                                                   std::sin(0.5) * std::cos(2.0) + 0.25}},
    };
    for (const auto& [traps, c] : cases) {
        EXPECT_EXIT(
            {
                feenableexcept(traps);
                const std::string mismatch = Mismatch(c);
                fedisableexcept(traps);
                if (!mismatch.empty()) std::fprintf(stderr, "%s\n", mismatch.c_str());
                std::_Exit(mismatch.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.text << " with traps " << traps;
    }
}

bool SwitchedOff() { return std::getenv("VEXTORIN_NO_NATIVE_CODE") != nullptr; }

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

// The plot's usual formulas run as machine code unless the environment switches it off, from
// memory that is never writable: the code is written through its file, not through a mapping.
TEST(NativeCode, CommonFormulasRunAsMachineCodeNeverWritable) {
    if (!SwitchedOff() && !SystemAllowsExecutableMemory())
        GTEST_SKIP() << "this system refuses executable memory, so the evaluator runs every program";
    if (!SwitchedOff() && UnderMemoryDenyWriteExecute())
        GTEST_SKIP() << "this process is under memory-deny-write-execute, so the evaluator runs every program";
    JExpress express;
    CompileExpression(express, "sin(x)*cos(y)+x*x");
    double value = 0;
    ASSERT_TRUE(EvaluateExpression(express, value, 0.5, 2));
    EXPECT_EQ(value, std::sin(0.5) * std::cos(2.0) + 0.25);

    bool executable = false;
    for (const CodeMapping& mapping : CodeMappings()) {
        EXPECT_NE(mapping.permissions[1], 'w') << std::hex << mapping.from << " " << mapping.permissions;
        executable = executable || mapping.permissions[2] == 'x';
    }
    EXPECT_EQ(executable, !SwitchedOff());
}

// Under memory-deny-write-execute the engine makes no machine code, not even in memory it mapped
// before the policy was set, and every program still runs.
TEST(NativeCode, NoMachineCodeUnderMemoryDenyWriteExecute) {
    if (prctl(kGetMdwe, 0L, 0L, 0L, 0L) < 0)
        GTEST_SKIP() << "this kernel has no memory-deny-write-execute (Linux 6.3 and later)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            JExpress before;
            CompileExpression(before, "x*x+y*y");  // an arena mapped before the policy
            if (prctl(kSetMdwe, kRefuseExecGain, 0L, 0L, 0L) != 0) std::_Exit(2);
            const auto fallback = [](const JExpress&, double&, double, double) { return false; };
            for (const char* text : {"x*x+y*y", "sin(x)*cos(y)+x*x"}) {
                JExpress parsed;
                CompileExpression(parsed, text);
                if (native::Compile(parsed.Elements(), fallback).entry) std::_Exit(3);
            }
            JExpress after;
            CompileExpression(after, "sin(x)*cos(y)+x*x");
            double value = 0;
            const bool ok = EvaluateExpression(after, value, 0.5, 2) && EvaluateExpression(before, value, 3, 4);
            std::_Exit(ok && value == 25 ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}

// Memory is held in proportion to the routines alive: many compiles keeping a few leave a few
// arenas' worth mapped, not every arena that one of the few lies in.
TEST(NativeCode, MemoryHeldInProportionToTheLiveRoutines) {
    constexpr int kCompiles = 100000, kKeepEvery = 500;
    std::vector<JExpress> kept;
    for (int i = 0; i < kCompiles; ++i) {
        JExpress express;
        CompileExpression(express, "sin(x)*" + std::to_string(i) + "+y/(1+x*x)");
        if (i % kKeepEvery == 0) kept.push_back(express);
    }
    std::uintptr_t mapped = 0;
    for (const CodeMapping& mapping : CodeMappings()) mapped += mapping.to - mapping.from;
    const std::size_t live = kept.size();
    EXPECT_LE(mapped, live * (std::uintptr_t{32} << 10)) << live << " live routines";
    double value = 0;
    ASSERT_TRUE(EvaluateExpression(kept.back(), value, 0.5, 2));
    EXPECT_EQ(value, std::sin(0.5) * (kCompiles - kKeepEvery) + 2 / (1 + 0.5 * 0.5));
}

#else

TEST(NativeCode, MachineCode) {
    GTEST_SKIP() << "the machine code is generated on x86-64 Linux only; the evaluator runs every program";
}

#endif

}  // namespace
