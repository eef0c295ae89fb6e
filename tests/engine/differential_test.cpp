// The compiled evaluator against a plain postfix evaluator written straight from the word tables:
// random texts, every outcome compared (value bits, failure, error kind, range reports in order).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/NativeCode.h"
#include "engine/Walk.h"
#include "support.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

enum class Kind { kValue, kFailure, kInvalid, kOverflow };

struct Outcome {
    Kind kind = Kind::kFailure;
    double value = 0.0;
    std::vector<std::string> reports;
};

struct Invalid {};
struct Overflow {};

// The plain evaluator: a stack of values, each word looked up by its spelling.
class Reference {
public:
    Outcome Evaluate(const std::vector<JElem>& postfix, double x, double y) {
        m_outcome = Outcome{};
        try {
            double value = 0.0;
            m_outcome.kind = Run(postfix, x, y, value) ? Kind::kValue : Kind::kFailure;
            m_outcome.value = value;
        } catch (Invalid) {
            m_outcome.kind = Kind::kInvalid;
        } catch (Overflow) {
            m_outcome.kind = Kind::kOverflow;
        }
        return m_outcome;
    }

private:
    static void Compare(double v) {
        if (std::isnan(v)) throw Invalid{};
    }
    static double Checked(double r, double left, double right) {
        if (std::isinf(r) && std::isfinite(left) && std::isfinite(right)) throw Overflow{};
        if (std::isnan(r) && !std::isnan(left) && !std::isnan(right)) throw Invalid{};
        return r;
    }
    static double Trig(double c, double (*f)(double)) { return std::fabs(c) < 0x1p53 ? f(c) : NAN; }
    double Reported(double r, double operand, const char* name) {
        if (std::isinf(r) && std::isfinite(operand)) m_outcome.reports.emplace_back(name);
        return r;
    }

    // clang-format off
    bool Binary(const std::string& w, double b, double a, double& r) {
        if (w == "+") r = Checked(b + a, b, a);
        else if (w == "-") r = Checked(b - a, b, a);
        else if (w == "*") r = Checked(b * a, b, a);
        else if (w == "/") {
            Compare(a);
            if (a == 0) return false;
            r = Checked(b / a, b, a);
        } else if (w == "E") {
            const double power = Reported(std::pow(10.0, a), a, "pow");
            r = power * b;
            if (std::isinf(r) && std::isfinite(power) && std::isfinite(b)) return false;
            if (std::isnan(r) && !std::isnan(power) && !std::isnan(b)) return false;
        } else if (w == "pow") {
            Compare(b);
            if (b == 0) {
                Compare(a);
                if (a <= 0) return false;
            } else if (b < 0) {
                if (!(std::fabs(a) < 0x1p63)) throw Invalid{};
                const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::int64_t>(a)));
                if (a - low != 0) return false;
            }
            r = std::pow(b, a);
            if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) m_outcome.reports.emplace_back("pow");
        } else {  // mod
            Compare(a);
            if (a == 0) return false;
            r = !std::isfinite(b) ? 0.0 : std::isinf(a) ? b : std::fmod(b, a);
        }
        return true;
    }

    bool Unary(const std::string& w, double c, double x, double& r) {
        const auto reciprocal = [&](double d) {
            Compare(d);
            if (d == 0) return false;
            r = Checked(1.0 / d, 1.0, d);
            return true;
        };
        if (w == "~") r = -c;
        else if (w == "sin") r = Trig(c, std::sin);
        else if (w == "cos") r = Trig(c, std::cos);
        else if (w == "tan") r = Trig(c, std::tan);
        else if (w == "cot") return reciprocal(Trig(c, std::tan));
        else if (w == "sec") return reciprocal(Trig(c, std::cos));
        else if (w == "csc") return reciprocal(Trig(c, std::sin));
        else if (w == "arcsin" || w == "arccos") {
            Compare(c);
            if (c > 1 || c < -1) return false;
            r = w == "arcsin" ? std::asin(c) : std::acos(c);
        } else if (w == "arctan") r = std::atan(c);
        else if (w == "arccot") r = 1.57079632675 - std::atan(c);
        else if (w == "exp") r = Reported(std::exp(c), c, "exp");
        else if (w == "abs") r = std::fabs(c);
        else if (w == "SinH") r = Reported(std::sinh(c), c, "sinh");
        else if (w == "CosH") r = Reported(std::cosh(c), c, "cosh");
        else if (w == "TanH") r = std::tanh(c);
        else if (w == "!") {
            Compare(c);
            if (c > 170 || c < 0) return false;
            r = 1.0;
            for (int i = 1; i <= static_cast<int>(c); ++i) r *= i;
        } else if (w == "ln" || w == "lg") {
            Compare(c);
            if (c <= 0) return false;
            r = w == "ln" ? std::log(c) : std::log10(c);
        } else if (w == "sqrt") {
            Compare(c);
            if (c < 0) return false;
            r = std::sqrt(c);
        } else if (w == "Sa") {
            Compare(c);
            if (c == 0) return false;
            r = Trig(c, std::sin) / c;
        } else {  // rect
            Compare(c);
            if (c < 0 || c >= 0x1p31) return false;
            const std::string digits = std::to_string(static_cast<std::int32_t>(c));
            r = 0.0;
            if (digits.size() >= 2) {
                const double t = x / (digits[0] - '0');
                Compare(t);
                for (std::size_t i = 1; i < digits.size(); ++i)
                    if (i - 1 <= t && t <= i) {
                        r = digits[i] == '0' ? -1.0 : 1.0;
                        break;
                    }
            }
        }
        return true;
    }

    bool Run(const std::vector<JElem>& postfix, double x, double y, double& value) {
        // clang-format on
        const auto& words = GetOperatorSet()->GetWords();
        const auto& arities = GetOperatorSet()->GetArities();
        std::vector<double> stack;
        for (const JElem& e : postfix) {
            if (e.Kind != ekOperator) {
                stack.push_back(e.Kind == ekNumber ? e.Value : e.Index == 0 ? x : y);
                continue;
            }
            const std::string& word = words[e.Index];
            const int arity = arities[e.Index];
            if (static_cast<int>(stack.size()) < arity) return false;
            const double a = stack.back();
            stack.pop_back();
            double r = 0.0;
            if (arity == 2) {
                const double b = stack.back();
                stack.pop_back();
                if (!Binary(word, b, a, r)) return false;
            } else if (word == "(" || word == ")") {
                continue;
            } else if (!Unary(word, a, x, r)) {
                return false;
            }
            stack.push_back(r);
        }
        if (stack.size() != 1) return false;
        value = stack[0];
        return true;
    }

    Outcome m_outcome;
};

std::vector<std::string> g_engineReports;

Outcome EvaluateCompiled(const JExpress& express, double x, double y) {
    Outcome out;
    g_engineReports.clear();
    try {
        out.kind = EvaluateExpression(express, out.value, x, y) ? Kind::kValue : Kind::kFailure;
    } catch (const FloatInvalidOperationError&) {
        out.kind = Kind::kInvalid;
    } catch (const FloatOverflowError&) {
        out.kind = Kind::kOverflow;
    }
    out.reports = g_engineReports;
    return out;
}

bool Same(const Outcome& a, const Outcome& b) {
    if (a.kind != b.kind || a.reports != b.reports) return false;
    if (a.kind != Kind::kValue) return true;
    return std::memcmp(&a.value, &b.value, sizeof a.value) == 0 ||
           (std::isnan(a.value) && std::isnan(b.value));
}

// Compiles text and compares both evaluators at every point of a small grid that includes the
// non-finite values; counts comparisons and mismatches, reporting the first few.
class Comparison {
public:
    Comparison() {
        SetRangeErrorReporter([](std::string_view name) { g_engineReports.emplace_back(name); });
    }
    ~Comparison() { SetRangeErrorReporter({}); }

    void Check(const std::string& text) {
        JExpress express;
        try {
            CompileExpression(express, text);
        } catch (const NumberConversionError&) {
            return;  // numbers written next to each other ran together into one with two points
        }
        ++programs;
        EvaluateOnce(express, 1.0, 1.0);  // so that every point below runs the routine, where there is one
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const double inf = std::numeric_limits<double>::infinity();
        static const double xs[] = {1.0, 0.0, -1.5, nan, inf, -inf, 3.0, 1e308, 1e-310};
        static const double ys[] = {1.0, nan, 0.0, 2.0};
        for (double x : xs)
            for (double y : ys) {
                const Outcome expected = m_reference.Evaluate(express.Elements(), x, y);
                const Outcome actual = EvaluateCompiled(express, x, y);
                ++compared;
                if (!Same(expected, actual) && ++mismatches <= 5)
                    ADD_FAILURE() << text << " at x = " << x << ", y = " << y << ": expected kind "
                                  << static_cast<int>(expected.kind) << " value " << expected.value
                                  << ", got kind " << static_cast<int>(actual.kind) << " value "
                                  << actual.value;
            }
    }

    int programs = 0, compared = 0, mismatches = 0;

private:
    Reference m_reference;
};

// Rounds per test; VEXTORIN_DIFFERENTIAL_ROUNDS raises it for a long run after a change to the
// evaluator (a million or more).
bool MachineCodeSwitchedOff() { return std::getenv("VEXTORIN_NO_NATIVE_CODE") != nullptr; }

int Rounds() {
    const char* rounds = std::getenv("VEXTORIN_DIFFERENTIAL_ROUNDS");
    return rounds ? std::max(1, std::atoi(rounds)) : 4000;
}

// A well-formed text: mostly the arithmetic words over x, y and small constants, so that the
// lowering's fused shapes (trees of leaves, functions of a leaf, either consumed by an operation)
// occur in every position; now and then another word or a bracket.
class TextGrammar {
public:
    explicit TextGrammar(std::uint32_t seed) : m_random(seed) {}

    std::string Expression(int depth) {
        const unsigned pick = m_random() % 16;
        if (depth <= 0 || pick < 5) return Leaf();
        if (pick < 9) return Expression(depth - 1) + Pick(kArithmetic) + Expression(depth - 1);
        if (pick < 11) return Expression(depth - 1) + Pick(kArithmetic) + "(" + Expression(depth - 1) + ")";
        if (pick < 12) return "(" + Expression(depth - 1) + ")" + Pick(kArithmetic) + Expression(depth - 1);
        if (pick < 13) return "(" + Expression(depth - 1) + ")";
        if (pick < 15) return Pick(kFunctions) + "(" + Expression(depth - 1) + ")";
        return Expression(depth - 1) + Pick(kOtherWords) + Expression(depth - 1);
    }

    // Nested to the right, levels deep: at each level a leaf (now and then under a function) and
    // an arithmetic word before the rest in brackets, now and then under a function. Each level
    // leaves a value waiting, so the stack grows a value a level, and functions are applied with
    // values waiting below them.
    std::string Nested(int levels) {
        if (levels <= 0) return Leaf();
        const std::string left = m_random() % 3 == 0 ? Pick(kFunctions) + "(" + Leaf() + ")" : Leaf();
        const std::string function = m_random() % 3 == 0 ? Pick(kFunctions) : "";
        return left + Pick(kArithmetic) + function + "(" + Nested(levels - 1) + ")";
    }

    // A sum of two to eight terms, most of them functions of a pair of leaves, of a leaf or of a
    // small text, now and then multiplied or divided by another: programs of several calls, which
    // run as a tree of nodes (with a node for the whole sum).
    std::string SumOfCalls(int terms) {
        std::string text = Call();
        for (int i = 1; i < terms; ++i) text += Pick(kSigns) + Call();
        return text;
    }

    // One part three times, now and then under a function: the machine code computes it once.
    std::string Repeated(int depth) {
        const std::string part = "(" + Expression(depth) + ")";
        return part + Pick(kArithmetic) + Pick(kFunctions) + part + Pick(kArithmetic) + part;
    }

private:
    static constexpr const char* kArithmetic[] = {"+", "-", "*", "/"};
    static constexpr const char* kFunctions[] = {"sin",    "cos", "tan", "exp",  "abs",  "~",      "sqrt",
                                                 "arctan", "ln",  "lg",  "SinH", "TanH", "arccot", "Sa"};
    static constexpr const char* kOtherWords[] = {"pow", "mod", "E"};
    static constexpr const char* kLeaves[] = {"x", "y",   "x", "y",     "1",   "2",
                                              "0", "0.5", "3", "1E300", "710", "1E~320"};

    static constexpr const char* kSigns[] = {"+", "-"};
    // The words a node computes, most of them calls of the maths library.
    static constexpr const char* kCalledFunctions[] = {"sin",    "cos",  "tan",  "exp",  "arctan",
                                                       "ln",     "lg",   "SinH", "CosH", "TanH",
                                                       "arccot", "sqrt", "abs",  "~"};

    // Leaves without E, a word the nodes leave to the steps; large enough for exp, SinH and CosH
    // to overflow.
    static constexpr const char* kCallLeaves[] = {"x", "y",   "x", "y",   "1",   "2",
                                                  "0", "0.5", "3", "710", "1000"};

    std::string Call() {
        const unsigned pick = m_random() % 8;
        const std::string argument = pick < 3   ? Pick(kCallLeaves) + Pick(kArithmetic) + Pick(kCallLeaves)
                                     : pick < 6 ? Pick(kCallLeaves)
                                                : Expression(2);
        std::string call = Pick(kCalledFunctions) + "(" + argument + ")";
        if (pick == 7) call += Pick(kArithmetic) + Pick(kCalledFunctions) + "(" + Pick(kCallLeaves) + ")";
        return call;
    }

    template <std::size_t N>
    std::string Pick(const char* const (&words)[N]) {
        return words[m_random() % N];
    }
    std::string Leaf() { return Pick(kLeaves); }

    std::mt19937 m_random;
};

}  // namespace

TEST(Differential, CompiledEvaluatorAgreesOnRandomTokens) {
    const char* const tokens[] = {
        "x", "y", "1", "2", "0", "0.5", "3", "1E300", "1E308", "710", "1E~320", "2101", "9", "~", "(", ")",
        "+", "-", "*", "/", "E", "pow", "mod", "sin", "cos", "tan", "cot", "sec", "csc", "arcsin", "arccos",
        "arctan", "arccot", "exp", "abs", "SinH", "CosH", "TanH", "!", "ln", "lg", "sqrt", "rect", "Sa",
        // the arithmetic and the variables again, so that they make up most of a text
        "x", "y", "x", "y", "2", "3", "+", "-", "*", "/", "+", "-", "*", "/", "(", ")"};
    std::mt19937 random(20261215);
    Comparison comparison;
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) {
        // Now and then a long text, past the points where the program returns to its driver.
        const int length = 1 + static_cast<int>(random() % (round % 10 == 0 ? 300 : 24));
        std::string text;
        for (int i = 0; i < length; ++i) text += tokens[random() % std::size(tokens)];
        comparison.Check(text);
    }
    EXPECT_EQ(comparison.mismatches, 0) << "of " << comparison.compared;
}

// Compares both evaluators on a text the grammar makes for each round.
template <class Make>
void CompareOnGrammarTexts(std::uint32_t seed, Make&& make) {
    TextGrammar grammar(seed);
    Comparison comparison;
    const int rounds = Rounds();
    for (int round = 0; round < rounds; ++round) comparison.Check(make(grammar, round));
    EXPECT_GT(comparison.programs, rounds / 2);
    EXPECT_EQ(comparison.mismatches, 0) << "of " << comparison.compared;
}

TEST(Differential, CompiledEvaluatorAgreesOnWellFormedTexts) {
    CompareOnGrammarTexts(1215,
                          [](TextGrammar& grammar, int round) { return grammar.Expression(1 + round % 6); });
}

TEST(Differential, CompiledEvaluatorAgreesOnDeepTexts) {
    // From 8 to 17 levels: a stack from 9 to 18 values deep.
    CompareOnGrammarTexts(20261216,
                          [](TextGrammar& grammar, int round) { return grammar.Nested(8 + round % 10); });
}

// The nodes of a program of calls, without the machine code (which would run every evaluation
// after the first): sums alone, a sum under a function, and a sum in a product.
TEST(Differential, CompiledEvaluatorAgreesOnSumsOfCalls) {
    native::SetEnabled(false);
    CompareOnGrammarTexts(20261218, [](TextGrammar& grammar, int round) {
        // Now and then a long sum, whose node adds its terms in a loop.
        const int terms = round % 50 == 0 ? 40 : 2 + round % 7;
        if (round % 4 == 1) return "cos(" + grammar.SumOfCalls(terms) + ")*" + grammar.SumOfCalls(3);
        if (round % 4 == 2) return "(" + grammar.SumOfCalls(terms) + ")/exp(" + grammar.SumOfCalls(2) + ")";
        return grammar.SumOfCalls(terms);
    });
    native::SetEnabled(!MachineCodeSwitchedOff());
}

#if defined(__x86_64__)
// The nodes against the steps in each rounding mode and with subnormals read as zero or flushed:
// the same operations on the same operands, so the same outcome, failures and reports included.
TEST(Differential, NodesGiveTheStepsOutcomeInEveryEnvironment) {
    native::SetEnabled(false);
    TextGrammar grammar(20261219);
    constexpr unsigned kDaz = 0x40, kFtz = 0x8000, kRounding = 0x6000;
    const unsigned environments[] = {0x2000, 0x4000, 0x6000, kDaz, kFtz, kDaz | kFtz, kDaz | kFtz | 0x6000};
    const double xs[] = {0.5, -1.5, 3, 0, 1e-310, -1e-310, 1e300, 710, 9.1e15};
    const double ys[] = {0.7, 0, -2, 1e-310, 1e300};
    const unsigned saved = _mm_getcsr();
    int mismatches = 0, walked = 0;
    for (int round = 0; round < 300; ++round) {
        const std::string text = grammar.SumOfCalls(2 + round % 5);
        JExpress nodes, steps;
        try {
            CompileExpression(nodes, text);
        } catch (const NumberConversionError&) {
            continue;
        }
        walked += walk::Build(nodes.Elements()) != nullptr;
        walk::SetEnabled(false);
        CompileExpression(steps, text);
        walk::SetEnabled(true);
        for (const unsigned environment : environments)
            for (const double x : xs)
                for (const double y : ys) {
                    _mm_setcsr((saved & ~(kDaz | kFtz | kRounding)) | environment);
                    const Outcome expected = EvaluateCompiled(steps, x, y),
                                  actual = EvaluateCompiled(nodes, x, y);
                    _mm_setcsr(saved);
                    if (!Same(expected, actual) && ++mismatches <= 5)
                        ADD_FAILURE() << text << " at " << x << ", " << y << " in MXCSR mode " << std::hex
                                      << environment << ": " << expected.value << " against " << actual.value;
                }
    }
    native::SetEnabled(!MachineCodeSwitchedOff());
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(walked, 100) << "of 300 texts ran as nodes";
}
#endif

TEST(Differential, CompiledEvaluatorAgreesOnRepeatedParts) {
    CompareOnGrammarTexts(20261217,
                          [](TextGrammar& grammar, int round) { return grammar.Repeated(1 + round % 4); });
}

// Calls f with each small tree the lowering fuses, for every combination of the four words in
// every position of each shape; and each shape again with a function of x or y as its first leaf,
// and as its first two, those functions calls or computed in place (~ and abs).
template <class F>
void ForEachTree(F&& f) {
    struct Shape {
        const char* text;  // {a} and {b} its first two leaves
        const char* a;
        const char* b;
    };
    const Shape shapes[] = {{"{a}{0}{b}", "x", "y"},
                            {"({a}{0}{b}){1}y", "x", "2"},
                            {"{a}{1}({b}{0}x)", "x", "y"},
                            {"({a}{0}{b}){2}(2{1}x)", "x", "y"},
                            {"(({a}{0}{b}){1}3){2}x", "y", "x"},
                            {"{a}{2}({b}{1}(y{0}x))", "2", "x"}};
    const char* const words[] = {"+", "-", "*", "/"};
    const auto fill = [](std::string text, const std::string& mark, const std::string& by) {
        text.replace(text.find(mark), mark.size(), by);
        return text;
    };
    for (const Shape& shape : shapes) {
        const std::string text = shape.text;
        const int operations = static_cast<int>(std::count(text.begin(), text.end(), '{')) - 2;
        const std::pair<std::string, std::string> firstLeaves[] = {
            {shape.a, shape.b}, {"exp(x)", shape.b}, {"cos(y)", "~x"}, {"~y", shape.b}, {"abs(x)", "~y"}};
        for (const auto& [a, b] : firstLeaves) {
            for (int code = 0; code < 1 << (2 * operations); ++code) {
                std::string tree = fill(fill(text, "{a}", a), "{b}", b);
                for (int p = 0; p < operations; ++p)
                    tree = fill(tree, "{" + std::to_string(p) + "}", words[(code >> (2 * p)) & 3]);
                f(tree);
            }
        }
    }
}

// Each small tree the lowering fuses has a step made for its operations: each as the whole
// program, pushed below a function's value, and folded into the value before it (a whole program
// of a tree with calls in its first leaves has an entry made for its operations).
TEST(Differential, CompiledEvaluatorAgreesOnEveryOperationOfEachTree) {
    const char* const words[] = {"+", "-", "*", "/"};
    Comparison comparison;
    ForEachTree([&](const std::string& tree) {
        comparison.Check(tree);
        comparison.Check("sin(" + tree + ")");
        for (const char* outer : words) comparison.Check("cos(x)" + std::string(outer) + "(" + tree + ")");
    });
    EXPECT_EQ(comparison.mismatches, 0) << "of " << comparison.compared;
}

// And as a node of a program of calls, without the machine code: a term of a sum, and the argument
// of a call (a tree of three or four leaves is one node made for its operations).
TEST(Differential, NodesAgreeOnEveryOperationOfEachTree) {
    native::SetEnabled(false);
    Comparison comparison;
    ForEachTree([&](const std::string& tree) {
        comparison.Check("sin(x)*cos(y)-(" + tree + ")");
        comparison.Check("exp(" + tree + ")+TanH(y)");
    });
    native::SetEnabled(!MachineCodeSwitchedOff());
    EXPECT_EQ(comparison.mismatches, 0) << "of " << comparison.compared;
}
