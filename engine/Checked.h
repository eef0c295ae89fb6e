// The language's checked arithmetic and functions: what each word computes under the full rules
// (its failures, its arithmetic errors, its range reports). Internal to the engine: the evaluator's
// steps apply them, and the machine code shares their constants.
#pragma once

#include <math.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/Errors.h"

namespace steps {

/// Tells the installed hook of a maths-library range error (defined with the hook).
[[gnu::cold, gnu::noinline]] void ReportRangeError(std::string_view function);

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kTwoPow53 = 9007199254740992.0;
constexpr double kTwoPow31 = 2147483648.0;
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kHalfPi = 1.57079632675;  // as the language defines arccot, not pi/2 exactly

[[noreturn, gnu::cold, gnu::noinline]] inline void ThrowInvalid() { throw FloatInvalidOperationError(); }
[[noreturn, gnu::cold, gnu::noinline]] inline void ThrowOverflow() { throw FloatOverflowError(); }

// An infinite result of finite operands overflowed; a NaN result of non-NaN operands was invalid.
[[gnu::cold, gnu::noinline]] inline void CheckArithmetic(double result, double left, double right) {
    if (std::isinf(result) && std::isfinite(left) && std::isfinite(right)) ThrowOverflow();
    if (std::isnan(result) && !std::isnan(left) && !std::isnan(right)) ThrowInvalid();
}

inline double Checked(double result, double left, double right) {
    if (!std::isfinite(result)) [[unlikely]]
        CheckArithmetic(result, left, right);
    return result;
}

// Every comparison a guard makes on a NaN operand is an invalid operation.
inline void Compared(double v) {
    if (std::isnan(v)) [[unlikely]]
        ThrowInvalid();
}

// sin, cos and tan give NaN for arguments of magnitude 2^53 or more, and for infinities.
inline double Sine(double c) { return std::fabs(c) < kTwoPow53 ? std::sin(c) : kNaN; }
inline double Cosine(double c) { return std::fabs(c) < kTwoPow53 ? std::cos(c) : kNaN; }
inline double Tangent(double c) { return std::fabs(c) < kTwoPow53 ? std::tan(c) : kNaN; }

inline double Reported(double result, double operand, std::string_view function) {
    if (std::isinf(result) && std::isfinite(operand)) [[unlikely]]
        ReportRangeError(function);
    return result;
}

// 1 / d, failing when d is zero.
inline bool Reciprocal(double d, double& result) {
    Compared(d);
    if (d == 0.0) return false;
    result = Checked(1.0 / d, 1.0, d);
    return true;
}

// The four arithmetic words.
enum class Arithmetic : std::uint8_t { kAdd, kSubtract, kMultiply, kDivide };
inline constexpr int kArithmeticCount = 4;

// b o a, rounded once, without a check.
template <Arithmetic O>
inline double Apply(double b, double a) {
    if constexpr (O == Arithmetic::kAdd) return b + a;
    if constexpr (O == Arithmetic::kSubtract) return b - a;
    if constexpr (O == Arithmetic::kMultiply) return b * a;
    return b / a;
}

// b o a under the full rules: a zero divisor fails, an overflow or invalid result is an error.
template <Arithmetic O>
inline bool ApplyChecked(double b, double a, double& r) {
    if constexpr (O == Arithmetic::kDivide) {
        Compared(a);
        if (a == 0.0) return false;
    }
    r = Checked(Apply<O>(b, a), b, a);
    return true;
}

// Calls f with the arithmetic word o as its template argument.
template <class F>
constexpr decltype(auto) WithArithmetic(Arithmetic o, F&& f) {
    switch (o) {
        case Arithmetic::kAdd: return f.template operator()<Arithmetic::kAdd>();
        case Arithmetic::kSubtract: return f.template operator()<Arithmetic::kSubtract>();
        case Arithmetic::kMultiply: return f.template operator()<Arithmetic::kMultiply>();
        default: return f.template operator()<Arithmetic::kDivide>();
    }
}

// b × 10^a; here any arithmetic error becomes a failure instead of leaving the evaluation.
inline bool Exponent(double b, double a, double& r) {
    const double power = Reported(std::pow(10.0, a), a, "pow");
    const double result = power * b;
    if (!std::isfinite(result)) {
        if (std::isinf(result) && std::isfinite(power) && std::isfinite(b)) return false;
        if (std::isnan(result) && !std::isnan(power) && !std::isnan(b)) return false;
    }
    r = result;
    return true;
}

inline bool Pow(double b, double a, double& r) {
    Compared(b);
    if (b == 0.0) {
        Compared(a);
        if (a <= 0.0) return false;
    } else if (b < 0.0) {
        // The exponent must be whole: a minus the low 32 bits of its truncation, read as signed.
        if (!(std::fabs(a) < kTwoPow63)) ThrowInvalid();
        const auto truncated = static_cast<std::int64_t>(a);
        const auto low = static_cast<std::int32_t>(static_cast<std::uint32_t>(truncated));
        if (a - low != 0.0) return false;
    }
    r = std::pow(b, a);
    if (std::isinf(r) && std::isfinite(a) && std::isfinite(b)) [[unlikely]]
        ReportRangeError("pow");
    return true;
}

inline bool Mod(double b, double a, double& r) {
    Compared(a);
    if (a == 0.0) return false;
    if (!std::isfinite(b))
        r = 0.0;
    else if (std::isinf(a))
        r = b;
    else
        r = std::fmod(b, a);
    return true;
}

inline bool Factorial(double c, double& r) {
    Compared(c);
    if (c > 170.0 || c < 0.0) return false;
    const int n = static_cast<int>(c);
    double product = 1.0;
    for (int i = 1; i <= n; ++i) product *= i;
    r = product;
    return true;
}

// A rectangular wave of x encoded in c: first decimal digit the step width, the others the pattern.
inline bool Rect(double c, double x, double& r) {
    Compared(c);
    if (c < 0.0 || c >= kTwoPow31) return false;
    char digits[16];
    int count = 0;
    for (auto n = static_cast<std::int32_t>(c); n > 0; n /= 10) digits[count++] = static_cast<char>(n % 10);
    // digits[count - 1] is the width, digits[count - 2] down to digits[0] the pattern p1 … pm.
    r = 0.0;
    if (count < 2) return true;
    const int width = digits[count - 1];
    const double t = x / width;
    Compared(t);
    for (int i = 1; i < count; ++i) {
        if (i - 1 <= t && t <= i) {
            r = digits[count - 1 - i] == 0 ? -1.0 : 1.0;
            break;
        }
    }
    return true;
}

inline bool Ln(double c, double& r) {
    Compared(c);
    if (c <= 0.0) return false;
    r = std::log(c);
    return true;
}

inline bool Lg(double c, double& r) {
    Compared(c);
    if (c <= 0.0) return false;
    r = std::log10(c);
    return true;
}

inline bool Sqrt(double c, double& r) {
    Compared(c);
    if (c < 0.0) return false;
    r = std::sqrt(c);
    return true;
}

inline bool ArcSinOrCos(double c, bool sine, double& r) {
    Compared(c);
    if (c > 1.0 || c < -1.0) return false;
    r = sine ? std::asin(c) : std::acos(c);
    return true;
}

inline bool Sa(double c, double& r) {
    Compared(c);
    if (c == 0.0) return false;
    r = Sine(c) / c;
    return true;
}

}  // namespace steps
