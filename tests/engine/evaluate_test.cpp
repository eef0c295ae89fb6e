// Evaluation: values, failures, arithmetic errors and range reports of every word.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support.h"

namespace {

// Checks what formula texts evaluate to, distinguishing three endings: true with a value, false
// with the caller's variable left alone, and a thrown floating point error. Most tests are tables
// of formulas run through one helper, which compiles a fresh JExpress per text and evaluates it
// once. A fixture installs a hook that collects the names of functions whose results overflow,
// since such an overflow is reported while evaluation continues. The later tests turn to threads,
// deep nesting, many live expressions, copies and moves, and operations on x and y.
constexpr double kUntouched = -12345.678;

// When ok is false, value still holds kUntouched. An evaluation that throws produces no Outcome at
// all.
struct Outcome {
    bool ok;
    double value;
};

// Nothing is caught here, so an arithmetic error travels on to the calling test, which
// EXPECT_THROW relies on. With x and y left at 1, a formula such as x*y+1 gives 2. The check
// inside is an EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
Outcome Evaluate(const std::string& text, double x = 1.0, double y = 1.0) {
    JExpress express;
    CompileExpression(express, text);
    double value = kUntouched;
    const bool ok = EvaluateExpression(express, value, x, y);
    if (!ok) {
        EXPECT_EQ(value, kUntouched) << "a failure must leave the caller's value alone";
    }
    return {ok, value};
}

// Records the range reports of one test and removes the hook afterwards.
class RangeReports : public ::testing::Test {
protected:
    void SetUp() override {
        // The hook captures the fixture, so it must not outlive it. The name arrives as a view and
        // is copied into a string, because the view does not own its characters.
        SetRangeErrorReporter([this](std::string_view name) {
            std::lock_guard lock(mutex);
            names.emplace_back(name);
        });
    }
    // An empty callable replaces the hook while the fixture still exists; without this, a later
    // report would call a lambda whose this pointer is dangling.
    void TearDown() override { SetRangeErrorReporter({}); }

    // Guards names while hooks run, possibly on several threads at once. The tests read and clear
    // names without it, which holds because they do so only when no evaluation is running.
    std::mutex mutex;
    std::vector<std::string> names;
};

}  // namespace

// Some rows mark boundaries that the failure table completes. 2.9! is 2, so the operand is
// truncated, yet 170.5! fails although 170! works, so the limit applies before truncation. An
// unclosed 2(3 gives 2, while 2(3) fails. For rect(2101) the upper edges belong to the span they
// close: x = 2 still gives 1 and x = 6 gives 1, but 6.5 gives 0.
TEST(Evaluate, Values) {
    struct Case {
        const char* text;
        double x;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const Case cases[] = {
        {"2+3*4", 1, 14},
        {"2.3E3", 1, 2300},
        {"7mod2", 1, 1},
        {"(~7)mod2", 1, -1},
        {"3pow2", 1, 9},
        {"(~2)pow3", 1, -8},
        {"(~2)pow(~2)", 1, 0.25},
        {"0pow2", 1, 0},
        {"5!", 1, 120},
        {"2.9!", 1, 2},
        {"0!", 1, 1},
        {"1.5!", 1, 1},
        {"sqrt(0)", 1, 0},
        {"ln(1)", 1, 0},
        {"lg(1000)", 1, 3},
        {"sec(0)", 1, 1},
        {"arccot(0)", 1, 1.57079632675},
        {"arccot(1)", 1, 1.57079632675 - std::atan(1.0)},
        {"x", 7.5, 7.5},
        {"x*y+1", 1, 2},
        {"2(3", 1, 2},
        {"rect(2101)", 1, 1},
        {"rect(2101)", 3, -1},
        {"rect(2101)", 6, 1},
        {"rect(2101)", 6.5, 0},
        {"rect(2101)", -0.1, 0},
        {"rect(2101)", 0, 1},
        {"rect(2101)", 2, 1},                      // t = 1 selects p1, the first i that fits
        {"rect(7)", 3, 0},
        {"rect(0)", 3, 0},
        {"rect(2101)", inf, 0},
        {"Sa(π)", 1, std::sin(M_PI) / M_PI},
        {"abs(~5)", 1, 5},
        {"exp(~800)", 1, 0},                       // underflow is quiet
        {"TanH(1000)", 1, 1},
        {"5mod(1/0.0000000000000000000000000000000000000000000000000000000000001)", 1, 5},
        {"1E400", 1, inf},                         // pow overflows (reported), inf × 1 is no error
        {"sin(9007199254740992)", 1, std::numeric_limits<double>::quiet_NaN()},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Outcome out = Evaluate(c.text, c.x);
        ASSERT_TRUE(out.ok);
        // NaN compares unequal even to itself, so it needs its own check. The other values may
        // differ by a few units in the last place, as EXPECT_DOUBLE_EQ allows.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(out.value));
        else
            EXPECT_DOUBLE_EQ(out.value, c.value);
    }
}

TEST(Evaluate, ExactConstantsAndFactorialOrder) {
    // Each multiplication rounds, so exact equality holds only if the evaluator's order gives the
    // same rounding as multiplying upwards from 1 to 170. 170! is about 7.3E306 and still fits a
    // double; 171! would not.
    EXPECT_EQ(Evaluate("170!").value, [] {
        double p = 1.0;
        for (int i = 1; i <= 170; ++i) p *= i;
        return p;
    }());
    EXPECT_EQ(Evaluate("arccot(1E20)").value, 1.57079632675 - std::atan(1e20));
    // The constant 1.57079632675 is about 4.49e-11 below π/2. For a huge argument atan returns
    // π/2, so the result is slightly negative instead of a tiny positive number, and changing the
    // constant would break this line.
    EXPECT_NEAR(Evaluate("arccot(1E20)").value, -4.49e-11, 1e-13);
    EXPECT_EQ(Evaluate("π").value, 3.141592653589793);
    EXPECT_EQ(Evaluate("c").value, 299792458.0);
}

// Malformed text does not throw when compiled; it shows up as false on evaluation. 9E308 fails
// because 10^308 is finite but nine times that overflows, and inside the E word the error becomes
// a failure. The same kind of overflow in 1E300*1E300 is thrown instead.
TEST(Evaluate, Failures) {
    // clang-format off
    const char* cases[] = {
        "(~8)pow(1/3)", "0pow0", "0pow(~1)", "(~2)pow2147483648", "(~2)pow0.5",
        "1/0", "0/0", "5mod0",
        "171!", "170.5!", "(~1)!",
        "arcsin(2)", "arccos(~1.5)", "ln(0)", "lg(~3)", "sqrt(~1)",
        "cot(0)", "csc(0)", "Sa(0)", "rect(~1)", "rect(2147483648)",
        "", "-5", "1+", "sin", ")", "(1+2", "2(3)", "~sin(x)", "~~5", "2x",
        "9E308", "0E400",
    };
    // clang-format on
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(Evaluate(text).ok);
    }
}

// Infinity from a function is not an error in itself, but arithmetic on it can be: exp(710) is
// infinite, so exp(710)-exp(710) is invalid. Overflow is thrown when finite operands give an
// infinite result, as 1E300/1E~300 does.
TEST(Evaluate, ArithmeticErrorsAreExceptions) {
    struct Case {
        const char* text;
        double x;
        const char* message;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // clang-format off
    const Case cases[] = {
        {"1E300*1E300", 1, "Floating point overflow"},
        {"1E300/1E~300", 1, "Floating point overflow"},
        {"1E308+1E308", 1, "Floating point overflow"},
        {"1/sin(1E~310)", 1, "Floating point overflow"},
        {"exp(710)-exp(710)", 1, "Invalid floating point operation"},
        {"0*exp(710)", 1, "Invalid floating point operation"},
        {"exp(710)/exp(710)", 1, "Invalid floating point operation"},
        {"cot(1E20)", 1, "Invalid floating point operation"},  // tan gives NaN; the guard compares it
        {"1/x", nan, "Invalid floating point operation"},
        {"sqrt(x)", nan, "Invalid floating point operation"},
        {"rect(2101)", nan, "Invalid floating point operation"},
        {"xpow2", nan, "Invalid floating point operation"},
        {"(~2)pow(1E20)", 1, "Invalid floating point operation"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JExpress express;
        CompileExpression(express, c.text);
        double value = kUntouched;
        // The exception type is a template argument and must be fixed at compile time, so the
        // message in the row picks between two instantiations.
        if (std::string(c.message) == "Floating point overflow")
            ExpectError<FloatOverflowError>([&] { EvaluateExpression(express, value, c.x, 1); }, c.message);
        else
            ExpectError<FloatInvalidOperationError>([&] { EvaluateExpression(express, value, c.x, 1); },
                                                    c.message);
        // The caller's variable must stay unchanged after a throw too, not only after a false
        // result.
        EXPECT_EQ(value, kUntouched);
    }
}

// A NaN that merely flows through sums, products or sin is a value like any other. It becomes an
// error where a word compares it, which is why 1/x with a NaN x throws while x+1 succeeds.
TEST(Evaluate, NaNReachingTheEndIsASuccess) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const char* text : {"x+1", "sin(x)", "x", "Sa(1E20)*0+x"}) {
        SCOPED_TRACE(text);
        const Outcome out = Evaluate(text, nan);
        ASSERT_TRUE(out.ok);
        EXPECT_TRUE(std::isnan(out.value));
    }
}

TEST_F(RangeReports, ReportedOnceAndEvaluationGoesOn) {
    struct Case {
        const char* text;
        double value;
        const char* report;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const Case cases[] = {
        {"exp(710)", inf, "exp"},
        {"~(exp(710))", -inf, "exp"},
        {"2pow2000", inf, "pow"},
        {"(~2)pow2001", -inf, "pow"},
        {"1E400", inf, "pow"},
        {"SinH(800)", inf, "sinh"},
        {"SinH(~800)", -inf, "sinh"},
        {"CosH(~800)", inf, "cosh"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The hook appends, so the list is emptied for each row; otherwise the comparison with a
        // single name would fail from the second row on.
        names.clear();
        const Outcome out = Evaluate(c.text);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.value, c.value);
        EXPECT_EQ(names, std::vector<std::string>{c.report});
    }
    names.clear();
    // Neither line may add a name of its own: the underflow to 0 is silent, and exp of an infinite
    // argument is exactly infinite, so no range error arises there.
    EXPECT_EQ(Evaluate("exp(~800)").value, 0.0);
    EXPECT_EQ(Evaluate("exp(1E400)").value, std::numeric_limits<double>::infinity());  // one report, from pow
    EXPECT_EQ(names, std::vector<std::string>{"pow"});
}

TEST_F(RangeReports, FunctionsOfXInsideArithmeticReportOnce) {
    // A function of x under arithmetic words, where a fused step first computes quietly and then
    // again under the full rules: one report, and the error the full rules reach after it.
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* text;
        double x;
        const char* report;
    };
    // Here y is 1 by default. In the last row exp(710) is infinite and the divisor is 1 + 710*710
    // = 504101, so the quotient stays infinite without a further error.
    for (const Case& c : {Case{"SinH(x)*2+y", 800, "sinh"}, Case{"CosH(x)*CosH(y)", 800, "cosh"},
                          Case{"exp(x)/(1+x*x)", 710, "exp"}}) {
        SCOPED_TRACE(c.text);
        names.clear();
        const Outcome out = Evaluate(c.text, c.x);
        ASSERT_TRUE(out.ok);
        EXPECT_EQ(out.value, inf);
        EXPECT_EQ(names, std::vector<std::string>{c.report});
    }
    names.clear();
    EXPECT_THROW(Evaluate("SinH(x)*y", 800, 0), FloatInvalidOperationError);  // inf × 0 after the report
    EXPECT_EQ(names, std::vector<std::string>{"sinh"});
}

TEST_F(RangeReports, ExponentCatchesTheErrorButNotTheReport) {
    // Outside the E word the same product is thrown, as the 0*exp(710) row shows.
    EXPECT_FALSE(Evaluate("0E400").ok);  // pow reports, then 0 × inf is invalid: a failure
    EXPECT_EQ(names, std::vector<std::string>{"pow"});
}

TEST_F(RangeReports, HookIsCalledFromOtherThreads) {
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([] {
            // Each thread has its own expression, so the threads share the hook and the list
            // behind it. exp(1000) overflows on every pass, giving one report per evaluation.
            JExpress express;
            CompileExpression(express, "exp(x)");
            double value = 0;
            for (int k = 0; k < 100; ++k) EvaluateExpression(express, value, 1000, 0);
        });
    for (auto& t : threads) t.join();
    // Four threads times 100 evaluations make 400 reports. Joining first ensures that no hook is
    // still appending when the size is read.
    EXPECT_EQ(names.size(), 400u);
}

// The nesting is on the right, so 1000 left operands wait on the stack before the first addition
// can run. The sum is 1000 ones plus the innermost 1.
TEST(Evaluate, DeepStackBeyondTheInlineBuffer) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "1+(";
    text += "1";
    text += std::string(1000, ')');
    const Outcome out = Evaluate(text);
    ASSERT_TRUE(out.ok);
    EXPECT_EQ(out.value, 1001);
}

// Many expressions alive at once, each with its own constant, evaluate to their own values: the
// memory their programs run from is handed out in order and outlasts none of them.
TEST(Evaluate, ManyLiveExpressionsKeepTheirOwnPrograms) {
    std::vector<JExpress> expressions(30000);
    for (std::size_t i = 0; i < expressions.size(); ++i)
        CompileExpression(expressions[i], "sin(x)*" + std::to_string(i) + "+y/(1+x*x)");
    // Evaluation starts only after all 30000 are compiled, so a program overwritten by a later one
    // would show as a wrong constant. Every seventh is sampled.
    for (std::size_t i = 0; i < expressions.size(); i += 7) {
        double value = 0;
        ASSERT_TRUE(EvaluateExpression(expressions[i], value, 0.5, 2));
        // The expected value repeats the formula's operations in the same order, so exact equality
        // is reasonable; for i = 7 it is sin(0.5)*7 + 1.6.
        ASSERT_EQ(value, std::sin(0.5) * static_cast<double>(i) + 2 / (1 + 0.5 * 0.5)) << i;
    }
}

// Copies and moves, before and after the routine is made: a copy evaluates as its original, and
// an expression moved from evaluates as one never compiled (false), not its departed program.
TEST(Evaluate, CopiesAndMovesKeepTheirPrograms) {
    const double expected = std::sin(0.5) * std::cos(2.0) + 0.25;
    for (const int evaluationsBefore : {0, 2}) {
        JExpress original;
        CompileExpression(original, "sin(x)*cos(y)+x*x");
        for (int i = 0; i < evaluationsBefore; ++i) EvaluateOnce(original, 0.5, 2);
        JExpress copy = original;
        JExpress assigned;
        assigned = copy;
        // The move comes after both copies are taken, so it also shows that emptying the original
        // leaves them their programs.
        JExpress moved = std::move(original);
        for (const JExpress* express : {&copy, &assigned, &moved})
            for (int i = 0; i < 3; ++i) {
                double value = 0;
                ASSERT_TRUE(EvaluateExpression(*express, value, 0.5, 2)) << evaluationsBefore;
                EXPECT_EQ(value, expected) << evaluationsBefore;
            }
        double value = 0;
        EXPECT_FALSE(EvaluateExpression(original, value, 0.5, 2))
            << evaluationsBefore;  // NOLINT(bugprone-use-after-move)
    }
}

// Operations on x, y and constants run as combined steps; each combination keeps every rule.
TEST(Evaluate, CombinedStepsKeepTheRules) {
    // kFails means false with the variable untouched, while kOverflow and kInvalid mean a thrown
    // error. The value column counts only for kValue rows.
    enum Expect { kValue, kFails, kOverflow, kInvalid };
    struct Case {
        const char* text;
        double x, y;
        Expect expect;
        double value;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // clang-format off
    const Case cases[] = {
        {"x*x+y*y", 3, 4, kValue, 25},
        {"x*x+y*y", 1e200, 1, kOverflow, 0},     // x and x multiplied in one step
        {"1+x*x", 1e200, 1, kOverflow, 0},       // the product feeds the sum in the same step
        {"2*x", 1e308, 1, kOverflow, 0},
        {"x*2", 1e308, 1, kOverflow, 0},
        {"y-x/y", 1, 0, kFails, 0},
        {"1/(x-y)", 2, 2, kFails, 0},
        {"1/(x-y)", 3, 2, kValue, 1},
        {"x/y", 1, nan, kInvalid, 0},
        {"1-x*y", inf, 0, kInvalid, 0},
        {"x+x", nan, 1, kValue, nan},
        {"x-y", inf, inf, kInvalid, 0},
        {"x-y", inf, 1, kValue, inf},            // an infinite operand is no overflow
        {"sin(x)", 1e300, 1, kValue, nan},
        {"~x", 2, 1, kValue, -2},
        {"abs(y)*x", 2, -3, kValue, 6},
        {"(x+1)*(x-1)*(x+2)*(x-2)/(1+y*y)", 3, 1, kValue, 4 * 2 * 5 * 1 / 2.0},
        {"x pow y", 2, 3, kValue, 2},            // the blank ends the text: x alone
        {"xpowy", 2, 3, kValue, 8},
        {"xmody", 7, 0, kFails, 0},
        {"xEy", 2, 3, kValue, 2000},
        {"xEy", 9, 308, kFails, 0},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JExpress express;
        CompileExpression(express, c.text);
        double value = kUntouched;
        switch (c.expect) {
            case kValue:
                ASSERT_TRUE(EvaluateExpression(express, value, c.x, c.y));
                // Apart from NaN, values are compared exactly, so a combined step may not round
                // differently from the expected result.
                if (std::isnan(c.value))
                    EXPECT_TRUE(std::isnan(value));
                else
                    EXPECT_EQ(value, c.value);
                break;
            case kFails:
                EXPECT_FALSE(EvaluateExpression(express, value, c.x, c.y));
                EXPECT_EQ(value, kUntouched);
                break;
            case kOverflow:
                ExpectError<FloatOverflowError>([&] { EvaluateExpression(express, value, c.x, c.y); },
                                                "Floating point overflow");
                break;
            case kInvalid:
                ExpectError<FloatInvalidOperationError>([&] { EvaluateExpression(express, value, c.x, c.y); },
                                                        "Invalid floating point operation");
                break;
        }
    }
}
