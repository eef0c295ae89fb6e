// The evaluator's steps: the language's checked arithmetic and functions, and the routines a
// program is made of. Internal to the engine: included by the lowering, which picks the steps,
// and by the evaluator, which runs them.
#pragma once

#include <math.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>

#include "engine/Errors.h"
#include "engine/JExpress.h"
#include "engine/Program.h"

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

// clang-format off
inline bool Add(double b, double a, double& r) { r = Checked(b + a, b, a); return true; }
inline bool Subtract(double b, double a, double& r) { r = Checked(b - a, b, a); return true; }
inline bool Multiply(double b, double a, double& r) { r = Checked(b * a, b, a); return true; }
// clang-format on

inline bool Divide(double b, double a, double& r) {
    Compared(a);
    if (a == 0.0) return false;
    r = Checked(b / a, b, a);
    return true;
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

/// What a run keeps in memory besides its value stack: the values tree steps read their leaves
/// from (x, y, then the program's frame constants), and where a long program resumes after a
/// checkpoint.
struct EvaluationFrame {
    // First and 16-byte aligned: x and y are stored together (one 16-byte store) and read back at
    // once, and a store split across two cache lines would hold those reads up, by an amount that
    // depended on where the stack happened to lie.
    alignas(16) double values[2 + program::kFrameConstants];
    const Instruction* ip;
    double* sp;
    double second;
};

namespace steps {

// The program runs as a chain of small routines, each performing one step and passing control to
// the next in a tail call, so that the two topmost values of the stack, x and y stay in registers
// throughout. The values below those live in a plain array; the stack depth at every step is known
// when the program is built, so no step checks it.
using Handler = Instruction::Handler;
enum Status : std::intptr_t { kDone, kFailed, kContinue };

// Every this many steps the chain returns to the driver loop, so that the native stack stays
// shallow even where the compiler does not turn the calls into jumps (unoptimised builds).
constexpr std::size_t kStepsPerLeg = 64;

// clang-format off
#define VEXTORIN_STEP_ARGS \
    [[maybe_unused]] const Instruction* ip, [[maybe_unused]] double* sp, \
        [[maybe_unused]] EvaluationFrame* frame, double top, [[maybe_unused]] double second, \
        [[maybe_unused]] double x, [[maybe_unused]] double y
// clang-format on
#define VEXTORIN_NEXT return ip[1].handler(ip + 1, sp, frame, top, second, x, y)
#define VEXTORIN_ARGS ip, sp, frame, top, second, x, y

inline StepResult Stop(Status status, double top) { return {top, status}; }

inline StepResult End(VEXTORIN_STEP_ARGS) { return Stop(kDone, top); }
inline StepResult Fail(VEXTORIN_STEP_ARGS) { return Stop(kFailed, top); }
inline StepResult Checkpoint(VEXTORIN_STEP_ARGS) {
    frame->ip = ip + 1;
    frame->sp = sp;
    frame->second = second;
    return Stop(kContinue, top);
}

enum class Source { kTop, kStack, kConstant, kX, kY };

template <Source S>
inline double Fetch(const Instruction* ip, double x, double y) {
    if constexpr (S == Source::kConstant) return ip->operand;
    if constexpr (S == Source::kX) return x;
    if constexpr (S == Source::kY) return y;
    return 0.0;
}

// Pushing moves the second value out to the array and the top into second; popping reverses it.
#define VEXTORIN_PUSH(value) \
    *++sp = second;          \
    second = top;            \
    top = (value)
#define VEXTORIN_POP_INTO(target) \
    target = second;              \
    second = *sp--

template <Source S>
StepResult Push(VEXTORIN_STEP_ARGS) {
    VEXTORIN_PUSH(Fetch<S>(ip, x, y));
    VEXTORIN_NEXT;
}

// An unmatched grouping mark: consumes its operand, pushes nothing.
inline StepResult Discard(VEXTORIN_STEP_ARGS) {
    VEXTORIN_POP_INTO(top);
    VEXTORIN_NEXT;
}

template <double (*F)(double)>
StepResult Unary(VEXTORIN_STEP_ARGS) {
    top = F(top);
    VEXTORIN_NEXT;
}

// A function of a leaf: pushes F(leaf).
template <double (*F)(double), Source S>
StepResult UnaryOfLeaf(VEXTORIN_STEP_ARGS) {
    VEXTORIN_PUSH(F(Fetch<S>(ip, x, y)));
    VEXTORIN_NEXT;
}

template <bool (*F)(double, double&)>
StepResult UnaryOrFail(VEXTORIN_STEP_ARGS) {
    if (!F(top, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

inline StepResult RectStep(VEXTORIN_STEP_ARGS) {
    if (!Rect(top, x, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

// The functions that cannot fail, as values of their argument.
inline double NegateValue(double c) { return -c; }
inline double ArcTanValue(double c) { return std::atan(c); }
inline double ArcCotValue(double c) { return kHalfPi - std::atan(c); }
inline double AbsValue(double c) { return std::fabs(c); }
inline double ExpValue(double c) { return Reported(std::exp(c), c, "exp"); }
inline double SinHValue(double c) { return Reported(std::sinh(c), c, "sinh"); }
inline double CosHValue(double c) { return Reported(std::cosh(c), c, "cosh"); }
inline double TanHValue(double c) { return std::tanh(c); }
inline bool CotValue(double c, double& r) { return Reciprocal(Tangent(c), r); }
inline bool SecValue(double c, double& r) { return Reciprocal(Cosine(c), r); }
inline bool CscValue(double c, double& r) { return Reciprocal(Sine(c), r); }
inline bool ArcSinValue(double c, double& r) { return ArcSinOrCos(c, true, r); }
inline bool ArcCosValue(double c, double& r) { return ArcSinOrCos(c, false, r); }

using BinaryFunction = bool (*)(double b, double a, double& result);

// The four arithmetic words, and the bare operation of each.
enum class Arithmetic { kAdd, kSubtract, kMultiply, kDivide, kNone };

template <Arithmetic O>
inline double Apply(double b, double a) {
    if constexpr (O == Arithmetic::kAdd) return b + a;
    if constexpr (O == Arithmetic::kSubtract) return b - a;
    if constexpr (O == Arithmetic::kMultiply) return b * a;
    return b / a;
}

// Which arithmetic word a checked function is, told by specialisation: comparing the addresses
// of inline functions is not a constant expression everywhere.
template <BinaryFunction F>
inline constexpr Arithmetic kArithmeticOf = Arithmetic::kNone;
template <>
inline constexpr Arithmetic kArithmeticOf<Add> = Arithmetic::kAdd;
template <>
inline constexpr Arithmetic kArithmeticOf<Subtract> = Arithmetic::kSubtract;
template <>
inline constexpr Arithmetic kArithmeticOf<Multiply> = Arithmetic::kMultiply;
template <>
inline constexpr Arithmetic kArithmeticOf<Divide> = Arithmetic::kDivide;

// b op a, where a is the right operand: from the stack top (b below it) or from a leaf (b on top).
// The four arithmetic words have a fast path without calls, so their steps need no stack frame:
// a finite result is final (a finite quotient had a divisor neither zero nor NaN). Anything else
// goes on to the full rules in a separate step.
template <BinaryFunction F>
inline constexpr bool kHasFastPath = kArithmeticOf<F> != Arithmetic::kNone;

template <BinaryFunction F>
inline bool TryFast(double b, double a, double& r) {
    static_assert(kHasFastPath<F>);
    r = Apply<kArithmeticOf<F>>(b, a);
    return std::isfinite(r);
}

template <BinaryFunction F, Source A>
[[gnu::noinline]] StepResult BinaryInFull(VEXTORIN_STEP_ARGS) {
    double a, b;
    if constexpr (A == Source::kStack) {
        a = top;
        VEXTORIN_POP_INTO(b);
    } else {
        a = Fetch<A>(ip, x, y);
        b = top;
    }
    if (!F(b, a, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

template <BinaryFunction F, Source A>
StepResult Binary(VEXTORIN_STEP_ARGS) {
    if constexpr (kHasFastPath<F>) {
        double result;
        if constexpr (A == Source::kStack) {
            if (TryFast<F>(second, top, result)) [[likely]] {
                top = result;
                second = *sp--;
                VEXTORIN_NEXT;
            }
        } else if (TryFast<F>(top, Fetch<A>(ip, x, y), result)) [[likely]] {
            top = result;
            VEXTORIN_NEXT;
        }
    }
    return BinaryInFull<F, A>(VEXTORIN_ARGS);
}

// Both operands are leaves: pushes b op a.
template <BinaryFunction F, Source B, Source A>
[[gnu::noinline]] StepResult LeafBinaryInFull(VEXTORIN_STEP_ARGS) {
    double result;
    if (!F(Fetch<B>(ip, x, y), Fetch<A>(ip, x, y), result)) return Stop(kFailed, top);
    VEXTORIN_PUSH(result);
    VEXTORIN_NEXT;
}

template <BinaryFunction F, Source B, Source A>
StepResult LeafBinary(VEXTORIN_STEP_ARGS) {
    if constexpr (kHasFastPath<F>) {
        double result;
        if (TryFast<F>(Fetch<B>(ip, x, y), Fetch<A>(ip, x, y), result)) [[likely]] {
            VEXTORIN_PUSH(result);
            VEXTORIN_NEXT;
        }
    }
    return LeafBinaryInFull<F, B, A>(VEXTORIN_ARGS);
}

// top = top op a, under the full rules, for an a already computed (and not to be computed again:
// computing it may have reported a range error).
template <BinaryFunction Outer>
[[gnu::noinline]] StepResult ApplyInFull(VEXTORIN_STEP_ARGS, double a) {
    if (!Outer(top, a, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

// A function of a leaf consumed at once by the operation below it: top = top outer F(leaf).
template <BinaryFunction Outer, double (*F)(double), Source S>
StepResult UnaryOfLeafIntoTop(VEXTORIN_STEP_ARGS) {
    const double a = F(Fetch<S>(ip, x, y));
    double result;
    if (TryFast<Outer>(top, a, result)) [[likely]] {
        top = result;
        VEXTORIN_NEXT;
    }
    return ApplyInFull<Outer>(VEXTORIN_ARGS, a);
}

// Small trees of the four arithmetic words over leaves read from the frame, as one step. The
// leaves are numbered in the order the text gives them; the low six bits of the step's first four
// slots say where each is, and their top two bits the tree's operations (as Arithmetic, in text
// order; the fourth, for a tree consumed by the operation below it, that operation). The
// operations are read as the step runs rather than being part of its type: one routine per shape
// serves all 64 combinations, which the branch predictor tells apart as well as separate routines
// would, at a fraction of the code. In a tree with calls a leaf may be a function of x or y that
// cannot fail: slots 4 to 7 hold each leaf's function code (0 for none).
inline bool Finite(double v) { return std::fabs(v) < kInfinity; }

// The functions a leaf of a tree with calls may apply, by code. The quiet forms report nothing:
// they serve the fast path, which holds only where every value is finite, and so only where no
// function could have reported a range error.
using LeafFunction = double (*)(double);
inline constexpr int kLeafFunctionCount = 7;
inline constexpr LeafFunction kQuietLeafFunctions[kLeafFunctionCount] = {
    nullptr, Sine, Cosine, Tangent, ::exp, AbsValue, NegateValue};  // the library's exp itself: one call less
inline constexpr LeafFunction kLeafFunctions[kLeafFunctionCount] = {nullptr,  Sine,     Cosine,     Tangent,
                                                                    ExpValue, AbsValue, NegateValue};
// The words of those functions, by the same code.
inline constexpr std::int32_t kLeafFunctionWords[kLeafFunctionCount] = {-1,    opSin, opCos,   opTan,
                                                                        opExp, opAbs, opNegate};

// Where a tree step's slot keeps the leaf's frame slot, and where the operation.
inline constexpr std::uint8_t kSlotMask = 0x3F;
inline constexpr int kOperationShift = 6;

// What a tree step reads: its frame and its own slots, and x and y as they came in registers.
struct TreeInput {
    const EvaluationFrame* frame;
    const Instruction* ip;
    double x, y;
};

// How a tree reads its leaves: from the frame, and for the leaves in kCalls (a bit per leaf) through
// the function whose code the step gives.
template <unsigned kCalls, const LeafFunction* kFunctions>
struct TreeLeafValues {
    template <int I>
    static double Value(const TreeInput& in) {
        const std::uint8_t slot = in.ip->frameSlots[I] & kSlotMask;
        // A function applies to x or y only: taken from its register, not from the frame just
        // written, so the call need not wait for the store.
        if constexpr ((kCalls >> I) & 1) return kFunctions[in.ip->frameSlots[4 + I]](slot == 0 ? in.x : in.y);
        return in.frame->values[slot];
    }
};

// Stores a program's frame constants: usually none or one or two, so a plain loop, kept from
// becoming a call to a general copy by an index the compiler cannot follow.
[[gnu::always_inline]] inline void CopyConstants(double* to, const double* from, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        to[i] = from[i];
        asm("" : "+r"(i));
    }
}

// The operation a step's slot P holds.
inline Arithmetic OperationAt(const Instruction* ip, int position) {
    return static_cast<Arithmetic>(ip->frameSlots[position] >> kOperationShift);
}
inline double Apply(Arithmetic o, double b, double a) {
    switch (o) {
        case Arithmetic::kAdd: return b + a;
        case Arithmetic::kSubtract: return b - a;
        case Arithmetic::kMultiply: return b * a;
        default: return b / a;
    }
}
inline bool FullRules(Arithmetic o, double b, double a, double& r) {
    switch (o) {
        case Arithmetic::kAdd: return Add(b, a, r);
        case Arithmetic::kSubtract: return Subtract(b, a, r);
        case Arithmetic::kMultiply: return Multiply(b, a, r);
        default: return Divide(b, a, r);
    }
}

template <int I>
struct Leaf {};
// A node whose operation is the step's P-th.
template <int P, class B, class A>
struct Node {};

template <class T>
struct Tree;

template <int I>
struct Tree<Leaf<I>> {
    template <class Leaves>
    static double Fast(const TreeInput& in, bool&) {
        return Leaves::template Value<I>(in);
    }
    template <class Leaves>
    static bool Full(const TreeInput& in, double& r) {
        r = Leaves::template Value<I>(in);
        return true;
    }
};

// Without a check per operation: the caller checks the divisors (here) and the root.
template <int P, class B, class A>
struct Tree<Node<P, B, A>> {
    template <class Leaves>
    static double Fast(const TreeInput& in, bool& fit) {
        const double b = Tree<B>::template Fast<Leaves>(in, fit);
        const double a = Tree<A>::template Fast<Leaves>(in, fit);
        const Arithmetic o = OperationAt(in.ip, P);
        fit &= o != Arithmetic::kDivide || Finite(a);
        return Apply(o, b, a);
    }
    // In the order of the postfix list: left tree, right tree, this operation.
    template <class Leaves>
    static bool Full(const TreeInput& in, double& r) {
        double b, a;
        return Tree<B>::template Full<Leaves>(in, b) && Tree<A>::template Full<Leaves>(in, a) &&
               FullRules(OperationAt(in.ip, P), b, a, r);
    }
};

using Pair = Node<0, Leaf<0>, Leaf<1>>;                                                // a o1 b
using PairThenLeaf = Node<1, Node<0, Leaf<0>, Leaf<1>>, Leaf<2>>;                      // (a o1 b) o2 c
using LeafThenPair = Node<1, Leaf<0>, Node<0, Leaf<1>, Leaf<2>>>;                      // a o2 (b o1 c)
using PairOfPairs = Node<2, Node<0, Leaf<0>, Leaf<1>>, Node<1, Leaf<2>, Leaf<3>>>;     // (a o1 b) o3 (c o2 d)
using PairThenLeaves = Node<2, PairThenLeaf, Leaf<3>>;                                 // ((a o1 b) o2 c) o3 d
using LeavesThenPair = Node<2, Leaf<0>, Node<1, Leaf<1>, Node<0, Leaf<2>, Leaf<3>>>>;  // a o3 (b o2 (c o1 d))

// The operation below a tree that it is consumed by, in its step's fourth slot.
inline constexpr int kOuterOperation = 3;

// A tree with calls uses the quiet functions in its fast path and the reporting ones under the full
// rules. Calls are taken in the first leaf, or the first two: a formula that begins with functions
// of x and y.
template <unsigned kCalls>
struct TreeLeaves {
    static_assert(kCalls == 0 || kCalls == 1 || kCalls == 3);
    using Fast = TreeLeafValues<kCalls, kQuietLeafFunctions>;
    using Full = TreeLeafValues<kCalls, kLeafFunctions>;
};
using PlainLeaves = TreeLeaves<0>::Fast;

// A tree step's fast path computes without a check per operation. A finite root and finite
// divisors prove every operation had finite operands and a finite result: +, - and * of a
// non-finite operand are never finite, nor is a quotient of a non-finite dividend or of a zero or
// NaN divisor, and only a divisor's infinity can vanish (into a zero quotient). The full rules
// would then give the same value without an error, and no function of a leaf could have reported
// a range error. Anything else runs the tree again under the full rules, in order; what the fast
// path computed has had no effect.
template <class T, unsigned kCalls>
[[gnu::noinline]] StepResult TreeInFull(VEXTORIN_STEP_ARGS) {
    double result;
    if (!Tree<T>::template Full<typename TreeLeaves<kCalls>::Full>({frame, ip, x, y}, result))
        return Stop(kFailed, top);
    VEXTORIN_PUSH(result);
    VEXTORIN_NEXT;
}

// Pushes the tree's value.
template <class T, unsigned kCalls>
StepResult TreePush(VEXTORIN_STEP_ARGS) {
    bool fit = true;
    const double result = Tree<T>::template Fast<typename TreeLeaves<kCalls>::Fast>({frame, ip, x, y}, fit);
    if (fit & Finite(result)) [[likely]] {
        VEXTORIN_PUSH(result);
        VEXTORIN_NEXT;
    }
    return TreeInFull<T, kCalls>(VEXTORIN_ARGS);
}

template <class T>
[[gnu::noinline]] StepResult TreeIntoTopInFull(VEXTORIN_STEP_ARGS) {
    double a;
    if (!Tree<T>::template Full<PlainLeaves>({frame, ip, x, y}, a)) return Stop(kFailed, top);
    if (!FullRules(OperationAt(ip, kOuterOperation), top, a, top)) return Stop(kFailed, top);
    VEXTORIN_NEXT;
}

// The tree consumed at once by the operation below it: top = top o tree.
template <class T>
StepResult TreeIntoTop(VEXTORIN_STEP_ARGS) {
    bool fit = true;
    const double a = Tree<T>::template Fast<PlainLeaves>({frame, ip, x, y}, fit);
    const Arithmetic o = OperationAt(ip, kOuterOperation);
    fit &= o != Arithmetic::kDivide || Finite(a);
    const double result = Apply(o, top, a);
    if (fit & Finite(result)) [[likely]] {
        top = result;
        VEXTORIN_NEXT;
    }
    return TreeIntoTopInFull<T>(VEXTORIN_ARGS);
}

#undef VEXTORIN_POP_INTO
#undef VEXTORIN_PUSH
#undef VEXTORIN_ARGS
#undef VEXTORIN_NEXT
#undef VEXTORIN_STEP_ARGS

}  // namespace steps

inline void ProgramRun::FillFrame(EvaluationFrame& frame, const JExpress& express, double x, double y) {
    frame.values[0] = x;
    frame.values[1] = y;
    steps::CopyConstants(frame.values + 2, express.m_frameConstants.data(), express.m_frameConstants.size());
}

// A program that is one tree step: its value straight from x and y, without a step call. Where
// the fast path does not hold, the program runs step by step under the full rules.
template <class T, unsigned kCalls>
bool ProgramRun::WholeTree(const JExpress& express, double& value, double x, double y) {
    EvaluationFrame frame;
    FillFrame(frame, express, x, y);
    bool fit = true;
    const double result = steps::Tree<T>::template Fast<typename steps::TreeLeaves<kCalls>::Fast>(
        {&frame, express.m_program.data(), x, y}, fit);
    if (fit & steps::Finite(result)) [[likely]] {
        value = result;
        return true;
    }
    return Stepwise(express, value, frame);
}
