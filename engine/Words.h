// Each word's facts in one table, read by the symbol table (its arity), by the lowering (the
// function a step applies) and by the machine code (how a routine computes the word and what it
// must check). Adding a function is adding its row here, its spelling and priority in
// SymbolTables.cpp, and its key and help text in the window. Internal to the engine.
#pragma once

#include <cmath>
#include <cstdint>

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

// How the machine code computes a word; kNone for a word it leaves to the evaluator.
enum class Native : std::uint8_t { kNone, kAdd, kSubtract, kMultiply, kDivide, kNegate, kAbs, kSqrt, kCall };

// Which of the evaluator's functions a word has (told apart by this rather than by comparing the
// functions with null, which is not a constant expression in every build).
enum class Form : std::uint8_t { kOwnStep, kValue, kChecked, kBinary };

struct Word {
    std::int32_t arity = 1;
    // The evaluator's function: of one argument that cannot fail, of one that may fail, or of
    // two (b, a); none for the grouping marks and rect, which have steps of their own.
    Form form = Form::kOwnStep;
    double (*value)(double) = nullptr;
    bool (*checked)(double, double&) = nullptr;
    bool (*binary)(double, double, double&) = nullptr;

    Native native = Native::kNone;
    // For kCall: the maths library's function the routine calls, applied as `value` applies it:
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
    // The value is never below zero.
    bool nonNegative = false;
};

using namespace steps;

// Row order is the operator index (OperatorIndex in SymbolTables.h).
// clang-format off
inline constexpr Word kWords[JOperatorSet::kCount] = {
    /* (      */ {},
    /* )      */ {},
    /* ~      */ {.form = Form::kValue, .value = NegateValue, .native = Native::kNegate},
    /* E      */ {.arity = 2, .form = Form::kBinary, .binary = Exponent},
    /* sin    */ {.form = Form::kValue, .value = Sine,
                  .native = Native::kCall, .library = ::sin, .periodic = true},
    /* cos    */ {.form = Form::kValue, .value = Cosine,
                  .native = Native::kCall, .library = ::cos, .periodic = true},
    /* tan    */ {.form = Form::kValue, .value = Tangent,
                  .native = Native::kCall, .library = ::tan, .periodic = true},
    /* cot    */ {.form = Form::kChecked, .checked = CotValue},
    /* arcsin */ {.form = Form::kChecked, .checked = ArcSinValue},
    /* arccos */ {.form = Form::kChecked, .checked = ArcCosValue},
    /* arctan */ {.form = Form::kValue, .value = ArcTanValue,
                  .native = Native::kCall, .library = ::atan, .turnsInfinityFinite = true},
    /* arccot */ {.form = Form::kValue, .value = ArcCotValue,
                  .native = Native::kCall, .library = ::atan, .fromHalfPi = true,
                  .turnsInfinityFinite = true},
    /* sec    */ {.form = Form::kChecked, .checked = SecValue},
    /* csc    */ {.form = Form::kChecked, .checked = CscValue},
    /* exp    */ {.form = Form::kValue, .value = ExpValue,
                  .native = Native::kCall, .library = ::exp, .turnsInfinityFinite = true,
                  .mayOverflow = true, .nonNegative = true},
    /* abs    */ {.form = Form::kValue, .value = AbsValue, .native = Native::kAbs, .nonNegative = true},
    /* SinH   */ {.form = Form::kValue, .value = SinHValue,
                  .native = Native::kCall, .library = ::sinh, .mayOverflow = true},
    /* CosH   */ {.form = Form::kValue, .value = CosHValue,
                  .native = Native::kCall, .library = ::cosh, .mayOverflow = true,
                  .nonNegative = true},
    /* TanH   */ {.form = Form::kValue, .value = TanHValue,
                  .native = Native::kCall, .library = ::tanh, .turnsInfinityFinite = true},
    /* !      */ {.form = Form::kChecked, .checked = Factorial},
    /* ln     */ {.form = Form::kChecked, .checked = Ln,
                  .native = Native::kCall, .library = ::log, .positiveArgument = true},
    /* lg     */ {.form = Form::kChecked, .checked = Lg,
                  .native = Native::kCall, .library = ::log10, .positiveArgument = true},
    /* sqrt   */ {.form = Form::kChecked, .checked = Sqrt, .native = Native::kSqrt, .nonNegative = true},
    /* mod    */ {.arity = 2, .form = Form::kBinary, .binary = Mod},
    /* pow    */ {.arity = 2, .form = Form::kBinary, .binary = Pow},
    /* *      */ {.arity = 2, .form = Form::kBinary, .binary = Multiply, .native = Native::kMultiply},
    /* /      */ {.arity = 2, .form = Form::kBinary, .binary = Divide, .native = Native::kDivide},
    /* +      */ {.arity = 2, .form = Form::kBinary, .binary = Add, .native = Native::kAdd},
    /* -      */ {.arity = 2, .form = Form::kBinary, .binary = Subtract, .native = Native::kSubtract},
    /* rect   */ {},
    /* Sa     */ {.form = Form::kChecked, .checked = Sa},
};
// clang-format on

inline const Word& Of(std::int32_t index) { return kWords[index]; }

}  // namespace words
