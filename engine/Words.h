// The words of the expression language, each in one row of one table: its spelling and priority
// (read by the symbol table, and so by the scanner and the converter), its arity and kind and
// what the evaluator computes (the lowering), whether a fused tree step may apply it to x or y,
// and how the machine code computes it. Adding a word is adding its row here (with its name in
// OperatorIndex), its computation in Checked.h, and rows in the tests. Internal to the engine.
#pragma once

#include <math.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/Checked.h"
#include "engine/SymbolTables.h"

namespace steps {

// The functions of one argument that cannot fail, as the evaluator applies them.
inline double NegateValue(double c) { return -c; }
inline double ArcTanValue(double c) { return std::atan(c); }
inline double ArcCotValue(double c) { return kHalfPi - std::atan(c); }
inline double AbsValue(double c) { return std::fabs(c); }
inline double ExpValue(double c) { return Reported(std::exp(c), c, "exp"); }
inline double SinHValue(double c) { return Reported(std::sinh(c), c, "sinh"); }
inline double CosHValue(double c) { return Reported(std::cosh(c), c, "cosh"); }
inline double TanHValue(double c) { return std::tanh(c); }
// And those that may fail.
inline bool CotValue(double c, double& r) { return Reciprocal(Tangent(c), r); }
inline bool SecValue(double c, double& r) { return Reciprocal(Cosine(c), r); }
inline bool CscValue(double c, double& r) { return Reciprocal(Sine(c), r); }
inline bool ArcSinValue(double c, double& r) { return ArcSinOrCos(c, true, r); }
inline bool ArcCosValue(double c, double& r) { return ArcSinOrCos(c, false, r); }

}  // namespace steps

namespace words {

// What a word is to the evaluator, and so which of its functions the row gives (told apart by
// this rather than by comparing the functions with null, which is not a constant expression in
// every build).
enum class Kind : std::uint8_t {
    kOpen,        // "(": left in the list only when unmatched; consumes its operand, pushes nothing
    kClose,       // ")": likewise
    kValue,       // one argument, cannot fail: `value`
    kChecked,     // one argument, may fail: `checked`
    kRect,        // rect, which also reads x: a step of its own
    kArithmetic,  // + - * /: `arithmetic`, with fast paths and fused tree steps
    kBinary,      // E, mod, pow: `binary`
};

// How the machine code computes a word; kNone for a word it leaves to the evaluator.
enum class Native : std::uint8_t { kNone, kAdd, kSubtract, kMultiply, kDivide, kNegate, kAbs, kSqrt, kCall };

// Bounds on |f(c)| for |c| <= argument (a NaN aside), by which the machine code knows a value
// finite without a check.
inline double UpToOne(double) { return 1.0; }
inline double UpToFour(double) { return 4.0; }        // arctan, arccot
inline double TangentBound(double) { return 1e300; }  // below 2^53: about 1E16
inline double LnBound(double argument) {
    return argument <= std::numeric_limits<double>::max() ? 746.0 : steps::kInfinity;
}
inline double LgBound(double argument) {
    return argument <= std::numeric_limits<double>::max() ? 324.0 : steps::kInfinity;
}
inline double ExpBound(double argument) { return argument < 690.0 ? std::exp(argument) : steps::kInfinity; }
inline double CosHBound(double argument) { return argument < 690.0 ? std::cosh(argument) : steps::kInfinity; }

// Whether a fused tree step may apply a word to x or y, and what its fast path then calls: the
// word's `value` itself, or (for a word that reports range errors) the maths library's `library`,
// which reports nothing. The fast path holds only where every value is finite, and so only where
// no function could have reported; the full rules call `value`.
enum class Leaf : std::uint8_t { kNo, kValue, kLibrary };

struct Word {
    OperatorIndex index;  // the row's position, checked below
    const char* spelling;
    std::int32_t priority;  // smaller binds tighter
    std::int32_t arity = 1;
    Kind kind = Kind::kValue;
    // The evaluator's function, by kind: of one argument that cannot fail, of one that may fail,
    // or of two (b, a).
    double (*value)(double) = nullptr;
    bool (*checked)(double, double&) = nullptr;
    bool (*binary)(double, double, double&) = nullptr;
    steps::Arithmetic arithmetic = steps::Arithmetic::kAdd;
    Leaf leaf = Leaf::kNo;

    Native native = Native::kNone;
    // For kCall (and Leaf::kLibrary): the maths library's function, applied as `value` applies it:
    // to an argument below kTwoPow53 (periodic; from there on the value is NaN), above zero
    // (positiveArgument; otherwise the word fails), and the result taken from kHalfPi
    // (fromHalfPi).
    double (*library)(double) = nullptr;
    bool periodic = false;
    bool positiveArgument = false;
    bool fromHalfPi = false;
    // An infinite argument may give a finite value (exp(-inf) = 0, tanh, atan).
    bool turnsInfinityFinite = false;
    // A finite argument may give an infinity (exp, sinh, cosh).
    bool mayOverflow = false;
    // For kCall: a bound on the value's magnitude given one on the argument's (none: nothing).
    double (*resultBound)(double argument) = nullptr;
    // The value is never below zero.
    bool nonNegative = false;
};

// The row of an arithmetic word: all its facts follow from its operation.
constexpr Word ArithmeticWord(OperatorIndex index, const char* spelling, std::int32_t priority,
                              steps::Arithmetic o) {
    using steps::Arithmetic;
    static_assert(static_cast<int>(Native::kSubtract) - static_cast<int>(Native::kAdd) ==
                          static_cast<int>(Arithmetic::kSubtract) &&
                      static_cast<int>(Native::kMultiply) - static_cast<int>(Native::kAdd) ==
                          static_cast<int>(Arithmetic::kMultiply) &&
                      static_cast<int>(Native::kDivide) - static_cast<int>(Native::kAdd) ==
                          static_cast<int>(Arithmetic::kDivide),
                  "the machine code's arithmetic forms keep the order of Arithmetic");
    using Checked = bool (*)(double, double, double&);
    return {
        .index = index,
        .spelling = spelling,
        .priority = priority,
        .arity = 2,
        .kind = Kind::kArithmetic,
        .binary = steps::WithArithmetic(o, []<Arithmetic O>() { return Checked{steps::ApplyChecked<O>}; }),
        .arithmetic = o,
        .native = static_cast<Native>(static_cast<int>(Native::kAdd) + static_cast<int>(o))};
}

using namespace steps;

// Row order is the operator index, and so the table of words the scanner walks.
// clang-format off
inline constexpr Word kWords[JOperatorSet::kCount] = {
    {.index = opOpen, .spelling = "(", .priority = 0, .kind = Kind::kOpen},
    {.index = opClose, .spelling = ")", .priority = 0, .kind = Kind::kClose},
    {.index = opNegate, .spelling = "~", .priority = 1, .value = NegateValue, .leaf = Leaf::kValue,
     .native = Native::kNegate},
    {.index = opExponent, .spelling = "E", .priority = 2, .arity = 2, .kind = Kind::kBinary, .binary = Exponent},
    {.index = opSin, .spelling = "sin", .priority = 3, .value = Sine, .leaf = Leaf::kValue,
     .native = Native::kCall, .library = ::sin, .periodic = true,
     .resultBound = UpToOne},
    {.index = opCos, .spelling = "cos", .priority = 3, .value = Cosine, .leaf = Leaf::kValue,
     .native = Native::kCall, .library = ::cos, .periodic = true,
     .resultBound = UpToOne},
    {.index = opTan, .spelling = "tan", .priority = 3, .value = Tangent, .leaf = Leaf::kValue,
     .native = Native::kCall, .library = ::tan, .periodic = true,
     .resultBound = TangentBound},
    {.index = opCot, .spelling = "cot", .priority = 3, .kind = Kind::kChecked, .checked = CotValue},
    {.index = opArcSin, .spelling = "arcsin", .priority = 3, .kind = Kind::kChecked, .checked = ArcSinValue},
    {.index = opArcCos, .spelling = "arccos", .priority = 3, .kind = Kind::kChecked, .checked = ArcCosValue},
    {.index = opArcTan, .spelling = "arctan", .priority = 3, .value = ArcTanValue, .leaf = Leaf::kValue,
     .native = Native::kCall, .library = ::atan, .turnsInfinityFinite = true, .resultBound = UpToFour},
    {.index = opArcCot, .spelling = "arccot", .priority = 3, .value = ArcCotValue, .leaf = Leaf::kValue,
     .native = Native::kCall, .library = ::atan, .fromHalfPi = true, .turnsInfinityFinite = true,
     .resultBound = UpToFour},
    {.index = opSec, .spelling = "sec", .priority = 3, .kind = Kind::kChecked, .checked = SecValue},
    {.index = opCsc, .spelling = "csc", .priority = 3, .kind = Kind::kChecked, .checked = CscValue},
    {.index = opExp, .spelling = "exp", .priority = 3, .value = ExpValue, .leaf = Leaf::kLibrary,
     .native = Native::kCall, .library = ::exp, .turnsInfinityFinite = true, .mayOverflow = true,
     .resultBound = ExpBound, .nonNegative = true},
    {.index = opAbs, .spelling = "abs", .priority = 3, .value = AbsValue, .leaf = Leaf::kValue,
     .native = Native::kAbs, .nonNegative = true},
    {.index = opSinH, .spelling = "SinH", .priority = 3, .value = SinHValue, .leaf = Leaf::kLibrary,
     .native = Native::kCall, .library = ::sinh, .mayOverflow = true, .resultBound = CosHBound},
    {.index = opCosH, .spelling = "CosH", .priority = 3, .value = CosHValue, .leaf = Leaf::kLibrary,
     .native = Native::kCall, .library = ::cosh, .mayOverflow = true, .resultBound = CosHBound,
     .nonNegative = true},
    {.index = opTanH, .spelling = "TanH", .priority = 3, .value = TanHValue, .leaf = Leaf::kValue,
     .native = Native::kCall, .library = ::tanh, .turnsInfinityFinite = true, .resultBound = UpToOne},
    {.index = opFactorial, .spelling = "!", .priority = 3, .kind = Kind::kChecked, .checked = Factorial},
    {.index = opLn, .spelling = "ln", .priority = 3, .kind = Kind::kChecked, .checked = Ln,
     .native = Native::kCall, .library = ::log, .positiveArgument = true, .resultBound = LnBound},
    {.index = opLg, .spelling = "lg", .priority = 3, .kind = Kind::kChecked, .checked = Lg,
     .native = Native::kCall, .library = ::log10, .positiveArgument = true, .resultBound = LgBound},
    {.index = opSqrt, .spelling = "sqrt", .priority = 3, .kind = Kind::kChecked, .checked = Sqrt,
     .native = Native::kSqrt, .nonNegative = true},
    {.index = opMod, .spelling = "mod", .priority = 22, .arity = 2, .kind = Kind::kBinary, .binary = Mod},
    {.index = opPow, .spelling = "pow", .priority = 22, .arity = 2, .kind = Kind::kBinary, .binary = Pow},
    ArithmeticWord(opMultiply, "*", 22, Arithmetic::kMultiply),
    ArithmeticWord(opDivide, "/", 22, Arithmetic::kDivide),
    ArithmeticWord(opAdd, "+", 27, Arithmetic::kAdd),
    ArithmeticWord(opSubtract, "-", 27, Arithmetic::kSubtract),
    {.index = opRect, .spelling = "rect", .priority = 3, .kind = Kind::kRect},
    {.index = opSa, .spelling = "Sa", .priority = 3, .kind = Kind::kChecked, .checked = Sa},
};
// clang-format on

constexpr bool RowsInOrder() {
    for (int i = 0; i < JOperatorSet::kCount; ++i)
        if (kWords[i].index != i) return false;
    return true;
}
static_assert(RowsInOrder(), "each word's row must stand at its operator index");

constexpr bool ArityFitsKind() {
    for (const Word& word : kWords)
        if ((word.arity == 2) != (word.kind == Kind::kArithmetic || word.kind == Kind::kBinary)) return false;
    return true;
}
static_assert(ArityFitsKind(), "the words of two arguments are the arithmetic and binary kinds");

constexpr bool LongestNameFits() {
    for (const Word& word : kWords)
        if (std::string_view(word.spelling).size() > kLongestName) return false;
    return true;
}
static_assert(LongestNameFits(), "kLongestName bounds the scanner's candidates");

inline const Word& Of(std::int32_t index) { return kWords[index]; }

}  // namespace words
