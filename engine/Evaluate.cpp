// EvaluateExpression: runs a compiled program over a value stack, with the language's guards,
// its arithmetic errors and the maths library's range reports.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>

#include "engine/Errors.h"
#include "engine/Program.h"

namespace {

using RangeErrorReporter = std::function<void(std::string_view)>;

std::mutex g_reporterMutex;
std::shared_ptr<const RangeErrorReporter> g_reporter;

[[gnu::cold, gnu::noinline]] void ReportRangeError(std::string_view function) {
    std::shared_ptr<const RangeErrorReporter> reporter;
    {
        std::lock_guard lock(g_reporterMutex);
        reporter = g_reporter;
    }
    if (reporter && *reporter) (*reporter)(function);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kTwoPow53 = 9007199254740992.0;
constexpr double kTwoPow31 = 2147483648.0;
constexpr double kTwoPow63 = 9223372036854775808.0;
constexpr double kHalfPi = 1.57079632675;  // as the language defines arccot, not pi/2 exactly

[[noreturn, gnu::cold, gnu::noinline]] void ThrowInvalid() { throw FloatInvalidOperationError(); }
[[noreturn, gnu::cold, gnu::noinline]] void ThrowOverflow() { throw FloatOverflowError(); }

// An infinite result of finite operands overflowed; a NaN result of non-NaN operands was invalid.
[[gnu::cold, gnu::noinline]] void CheckArithmetic(double result, double left, double right) {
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

inline bool Add(double b, double a, double& r) { r = Checked(b + a, b, a); return true; }
inline bool Subtract(double b, double a, double& r) { r = Checked(b - a, b, a); return true; }
inline bool Multiply(double b, double a, double& r) { r = Checked(b * a, b, a); return true; }

inline bool Divide(double b, double a, double& r) {
    Compared(a);
    if (a == 0.0) return false;
    r = Checked(b / a, b, a);
    return true;
}

// b × 10^a; here any arithmetic error becomes a failure instead of leaving the evaluation.
bool Exponent(double b, double a, double& r) {
    const double power = Reported(std::pow(10.0, a), a, "pow");
    const double result = power * b;
    if (!std::isfinite(result)) {
        if (std::isinf(result) && std::isfinite(power) && std::isfinite(b)) return false;
        if (std::isnan(result) && !std::isnan(power) && !std::isnan(b)) return false;
    }
    r = result;
    return true;
}

bool Pow(double b, double a, double& r) {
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

bool Mod(double b, double a, double& r) {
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

bool Factorial(double c, double& r) {
    Compared(c);
    if (c > 170.0 || c < 0.0) return false;
    const int n = static_cast<int>(c);
    double product = 1.0;
    for (int i = 1; i <= n; ++i) product *= i;
    r = product;
    return true;
}

// A rectangular wave of x encoded in c: first decimal digit the step width, the others the pattern.
bool Rect(double c, double x, double& r) {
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

bool Ln(double c, double& r) {
    Compared(c);
    if (c <= 0.0) return false;
    r = std::log(c);
    return true;
}

bool Lg(double c, double& r) {
    Compared(c);
    if (c <= 0.0) return false;
    r = std::log10(c);
    return true;
}

bool Sqrt(double c, double& r) {
    Compared(c);
    if (c < 0.0) return false;
    r = std::sqrt(c);
    return true;
}

bool ArcSinOrCos(double c, bool sine, double& r) {
    Compared(c);
    if (c > 1.0 || c < -1.0) return false;
    r = sine ? std::asin(c) : std::acos(c);
    return true;
}

bool Sa(double c, double& r) {
    Compared(c);
    if (c == 0.0) return false;
    r = Sine(c) / c;
    return true;
}

}  // namespace

void SetRangeErrorReporter(std::function<void(std::string_view)> reporter) {
    auto shared = std::make_shared<const RangeErrorReporter>(std::move(reporter));
    std::lock_guard lock(g_reporterMutex);
    g_reporter = std::move(shared);
}

namespace program {

namespace {

Code UnaryCode(std::int32_t index) {
    switch (index) {
        case opNegate: return kNegate;
        case opSin: return kSin;
        case opCos: return kCos;
        case opTan: return kTan;
        case opCot: return kCot;
        case opArcSin: return kArcSin;
        case opArcCos: return kArcCos;
        case opArcTan: return kArcTan;
        case opArcCot: return kArcCot;
        case opSec: return kSec;
        case opCsc: return kCsc;
        case opExp: return kExp;
        case opAbs: return kAbs;
        case opSinH: return kSinH;
        case opCosH: return kCosH;
        case opTanH: return kTanH;
        case opFactorial: return kFactorial;
        case opLn: return kLn;
        case opLg: return kLg;
        case opSqrt: return kSqrt;
        case opRect: return kRect;
        case opSa: return kSa;
        default: return kDiscard;  // the grouping marks
    }
}

Code BinaryCode(std::int32_t index) {
    switch (index) {
        case opExponent: return kExponent;
        case opMod: return kMod;
        case opPow: return kPow;
        case opMultiply: return kMultiply;
        case opDivide: return kDivide;
        case opAdd: return kAdd;
        default: return kSubtract;
    }
}

}  // namespace

void Lower(const std::vector<JElem>& postfix, std::vector<Instruction>& code, std::size_t& maxDepth) {
    const auto& arities = GetOperatorSet()->GetArities();
    code.clear();
    code.reserve(postfix.size() + 1);
    std::size_t depth = 0;
    maxDepth = 0;
    for (const JElem& element : postfix) {
        if (element.Kind == ekNumber || element.Kind == ekVariable) {
            if (element.Kind == ekNumber)
                code.push_back({element.Value, kPushConstant});
            else
                code.push_back({0.0, element.Index == 0 ? kPushX : kPushY});
            maxDepth = std::max(maxDepth, ++depth);
            continue;
        }
        const int arity = arities.at(element.Index);
        if (depth < static_cast<std::size_t>(arity)) {
            code.push_back({0.0, kFail});
            return;
        }
        if (arity == 1) {
            const Code unary = UnaryCode(element.Index);
            code.push_back({0.0, unary});
            if (unary == kDiscard) --depth;
            continue;
        }
        const Code binary = BinaryCode(element.Index);
        Instruction& last = code.back();
        if (last.code == kPushConstant)
            last = {last.operand, static_cast<std::uint8_t>(binary + kFromConstant)};
        else if (last.code == kPushX)
            last = {0.0, static_cast<std::uint8_t>(binary + kFromX)};
        else if (last.code == kPushY)
            last = {0.0, static_cast<std::uint8_t>(binary + kFromY)};
        else
            code.push_back({0.0, static_cast<std::uint8_t>(binary + kFromStack)});
        --depth;
    }
    code.push_back({0.0, depth == 1 ? kEnd : kFail});
}

}  // namespace program

namespace {

constexpr std::size_t kInlineStack = 256;

bool Run(const Instruction* ip, double* stack, double& value, double x, double y) {
    using namespace program;
    // The top of the stack lives in `top`; the values below it in stack[1 .. sp].
    double top = 0.0;
    double* sp = stack;
    stack[0] = 0.0;  // read back when a grouping mark consumes the only value

#define VEXTORIN_BINARY(CODE, FUNCTION)                                                       \
    case CODE + kFromStack: {                                                                 \
        const double b = *sp--;                                                               \
        if (!FUNCTION(b, top, top)) return false;                                             \
        break;                                                                                \
    }                                                                                         \
    case CODE + kFromConstant:                                                                \
        if (!FUNCTION(top, ip->operand, top)) return false;                                   \
        break;                                                                                \
    case CODE + kFromX:                                                                       \
        if (!FUNCTION(top, x, top)) return false;                                             \
        break;                                                                                \
    case CODE + kFromY:                                                                       \
        if (!FUNCTION(top, y, top)) return false;                                             \
        break;

    for (;; ++ip) {
        switch (ip->code) {
            case kEnd: value = top; return true;
            case kFail: return false;
            case kPushConstant: *++sp = top; top = ip->operand; break;
            case kPushX: *++sp = top; top = x; break;
            case kPushY: *++sp = top; top = y; break;
            case kDiscard: top = *sp--; break;
            case kNegate: top = -top; break;
            case kSin: top = Sine(top); break;
            case kCos: top = Cosine(top); break;
            case kTan: top = Tangent(top); break;
            case kCot: if (!Reciprocal(Tangent(top), top)) return false; break;
            case kArcSin: if (!ArcSinOrCos(top, true, top)) return false; break;
            case kArcCos: if (!ArcSinOrCos(top, false, top)) return false; break;
            case kArcTan: top = std::atan(top); break;
            case kArcCot: top = kHalfPi - std::atan(top); break;
            case kSec: if (!Reciprocal(Cosine(top), top)) return false; break;
            case kCsc: if (!Reciprocal(Sine(top), top)) return false; break;
            case kExp: top = Reported(std::exp(top), top, "exp"); break;
            case kAbs: top = std::fabs(top); break;
            case kSinH: top = Reported(std::sinh(top), top, "sinh"); break;
            case kCosH: top = Reported(std::cosh(top), top, "cosh"); break;
            case kTanH: top = std::tanh(top); break;
            case kFactorial: if (!Factorial(top, top)) return false; break;
            case kLn: if (!Ln(top, top)) return false; break;
            case kLg: if (!Lg(top, top)) return false; break;
            case kSqrt: if (!Sqrt(top, top)) return false; break;
            case kRect: if (!Rect(top, x, top)) return false; break;
            case kSa: if (!Sa(top, top)) return false; break;
            VEXTORIN_BINARY(kAdd, Add)
            VEXTORIN_BINARY(kSubtract, Subtract)
            VEXTORIN_BINARY(kMultiply, Multiply)
            VEXTORIN_BINARY(kDivide, Divide)
            VEXTORIN_BINARY(kExponent, Exponent)
            VEXTORIN_BINARY(kPow, Pow)
            VEXTORIN_BINARY(kMod, Mod)
            default: return false;
        }
    }
#undef VEXTORIN_BINARY
}

}  // namespace

bool EvaluateExpression(const JExpress& express, double& value, double x, double y) {
    if (express.m_program.empty()) return false;  // never compiled: nothing to evaluate
    // One slot more than the deepest stack, for the empty slot below the first value.
    if (express.m_maxDepth < kInlineStack) {
        double stack[kInlineStack];
        return Run(express.m_program.data(), stack, value, x, y);
    }
    std::vector<double> stack(express.m_maxDepth + 1);
    return Run(express.m_program.data(), stack.data(), value, x, y);
}
