// EvaluateExpression: runs a compiled program over a value stack, with the language's guards,
// its arithmetic errors and the maths library's range reports.
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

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

// The program runs as a chain of small routines, each performing one step and passing control to
// the next in a tail call, so that the two topmost values of the stack, x and y stay in registers
// throughout. The values below those live in a plain array; the stack depth at every step is known when the
// program is built, so no step checks it.
struct EvaluationContext {
    enum Status { kRunning, kContinue, kDone, kFailed };
    const Instruction* ip;
    double* sp;
    double second;
    Status status;
};

namespace {

using Handler = Instruction::Handler;
using Status = EvaluationContext::Status;

// Every this many steps the chain returns to the driver loop, so that the native stack stays
// shallow even where the compiler does not turn the calls into jumps (unoptimised builds).
constexpr std::size_t kStepsPerLeg = 64;

// clang-format off
#define VEXTORIN_STEP_ARGS \
    [[maybe_unused]] const Instruction* ip, [[maybe_unused]] double* sp, EvaluationContext* context, double top, \
        [[maybe_unused]] double second, [[maybe_unused]] double x, [[maybe_unused]] double y
// clang-format on
#define VEXTORIN_NEXT return ip[1].handler(ip + 1, sp, context, top, second, x, y)

inline double Stop(EvaluationContext* context, Status status, double top) {
    context->status = status;
    return top;
}

double End(VEXTORIN_STEP_ARGS) { return Stop(context, Status::kDone, top); }
double Fail(VEXTORIN_STEP_ARGS) { return Stop(context, Status::kFailed, top); }
double Checkpoint(VEXTORIN_STEP_ARGS) {
    context->ip = ip + 1;
    context->sp = sp;
    context->second = second;
    return Stop(context, Status::kContinue, top);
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
double Push(VEXTORIN_STEP_ARGS) {
    VEXTORIN_PUSH(Fetch<S>(ip, x, y));
    VEXTORIN_NEXT;
}

// An unmatched grouping mark: consumes its operand, pushes nothing.
double Discard(VEXTORIN_STEP_ARGS) {
    VEXTORIN_POP_INTO(top);
    VEXTORIN_NEXT;
}

template <double (*F)(double)>
double Unary(VEXTORIN_STEP_ARGS) {
    top = F(top);
    VEXTORIN_NEXT;
}

// A function of a leaf: pushes F(leaf).
template <double (*F)(double), Source S>
double UnaryOfLeaf(VEXTORIN_STEP_ARGS) {
    VEXTORIN_PUSH(F(Fetch<S>(ip, x, y)));
    VEXTORIN_NEXT;
}

template <bool (*F)(double, double&)>
double UnaryOrFail(VEXTORIN_STEP_ARGS) {
    if (!F(top, top)) return Stop(context, Status::kFailed, top);
    VEXTORIN_NEXT;
}

double RectStep(VEXTORIN_STEP_ARGS) {
    if (!Rect(top, x, top)) return Stop(context, Status::kFailed, top);
    VEXTORIN_NEXT;
}

using BinaryFunction = bool (*)(double b, double a, double& result);

// b op a, where a is the right operand: from the stack top (b below it) or from a leaf (b on top).
// The four arithmetic words have a fast path without calls, so their steps need no stack frame:
// a finite result of a division by anything but zero or NaN is final. Anything else goes on to
// the full rules in a separate step.
template <BinaryFunction F>
inline constexpr bool kHasFastPath = F == Add || F == Subtract || F == Multiply || F == Divide;

template <BinaryFunction F>
inline bool TryFast(double b, double a, double& r) {
    if constexpr (F == Add) {
        r = b + a;
    } else if constexpr (F == Subtract) {
        r = b - a;
    } else if constexpr (F == Multiply) {
        r = b * a;
    } else {
        if (a == 0.0 || std::isnan(a)) return false;
        r = b / a;
    }
    return std::isfinite(r);
}

// b op a, where a is the right operand: from the stack top (b below it) or from a leaf (b on top).
template <BinaryFunction F, Source A>
[[gnu::noinline]] double BinaryInFull(VEXTORIN_STEP_ARGS) {
    double a, b;
    if constexpr (A == Source::kStack) {
        a = top;
        VEXTORIN_POP_INTO(b);
    } else {
        a = Fetch<A>(ip, x, y);
        b = top;
    }
    if (!F(b, a, top)) return Stop(context, Status::kFailed, top);
    VEXTORIN_NEXT;
}

template <BinaryFunction F, Source A>
double Binary(VEXTORIN_STEP_ARGS) {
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
    return BinaryInFull<F, A>(ip, sp, context, top, second, x, y);
}

// Both operands are leaves: pushes b op a.
template <BinaryFunction F, Source B, Source A>
[[gnu::noinline]] double LeafBinaryInFull(VEXTORIN_STEP_ARGS) {
    double result;
    if (!F(Fetch<B>(ip, x, y), Fetch<A>(ip, x, y), result)) return Stop(context, Status::kFailed, top);
    VEXTORIN_PUSH(result);
    VEXTORIN_NEXT;
}

template <BinaryFunction F, Source B, Source A>
double LeafBinary(VEXTORIN_STEP_ARGS) {
    if constexpr (kHasFastPath<F>) {
        double result;
        if (TryFast<F>(Fetch<B>(ip, x, y), Fetch<A>(ip, x, y), result)) [[likely]] {
            VEXTORIN_PUSH(result);
            VEXTORIN_NEXT;
        }
    }
    return LeafBinaryInFull<F, B, A>(ip, sp, context, top, second, x, y);
}

// A leaf operation consumed at once by the operation below it: top = top outer (b inner a).
template <BinaryFunction Outer, BinaryFunction Inner, Source B, Source A>
[[gnu::noinline]] double LeafIntoTopInFull(VEXTORIN_STEP_ARGS) {
    double inner;
    if (!Inner(Fetch<B>(ip, x, y), Fetch<A>(ip, x, y), inner)) return Stop(context, Status::kFailed, top);
    if (!Outer(top, inner, top)) return Stop(context, Status::kFailed, top);
    VEXTORIN_NEXT;
}

template <BinaryFunction Outer, BinaryFunction Inner, Source B, Source A>
double LeafIntoTop(VEXTORIN_STEP_ARGS) {
    double inner, result;
    if (TryFast<Inner>(Fetch<B>(ip, x, y), Fetch<A>(ip, x, y), inner) && TryFast<Outer>(top, inner, result))
        [[likely]] {
        top = result;
        VEXTORIN_NEXT;
    }
    return LeafIntoTopInFull<Outer, Inner, B, A>(ip, sp, context, top, second, x, y);
}

#undef VEXTORIN_POP_INTO
#undef VEXTORIN_PUSH
#undef VEXTORIN_NEXT
#undef VEXTORIN_STEP_ARGS

double NegateValue(double c) { return -c; }
double ArcTanValue(double c) { return std::atan(c); }
double ArcCotValue(double c) { return kHalfPi - std::atan(c); }
double AbsValue(double c) { return std::fabs(c); }
double ExpValue(double c) { return Reported(std::exp(c), c, "exp"); }
double SinHValue(double c) { return Reported(std::sinh(c), c, "sinh"); }
double CosHValue(double c) { return Reported(std::cosh(c), c, "cosh"); }
double TanHValue(double c) { return std::tanh(c); }
bool CotValue(double c, double& r) { return Reciprocal(Tangent(c), r); }
bool SecValue(double c, double& r) { return Reciprocal(Cosine(c), r); }
bool CscValue(double c, double& r) { return Reciprocal(Sine(c), r); }
bool ArcSinValue(double c, double& r) { return ArcSinOrCos(c, true, r); }
bool ArcCosValue(double c, double& r) { return ArcSinOrCos(c, false, r); }

Handler UnaryHandler(std::int32_t index) {
    switch (index) {
        case opNegate: return Unary<NegateValue>;
        case opSin: return Unary<Sine>;
        case opCos: return Unary<Cosine>;
        case opTan: return Unary<Tangent>;
        case opCot: return UnaryOrFail<CotValue>;
        case opArcSin: return UnaryOrFail<ArcSinValue>;
        case opArcCos: return UnaryOrFail<ArcCosValue>;
        case opArcTan: return Unary<ArcTanValue>;
        case opArcCot: return Unary<ArcCotValue>;
        case opSec: return UnaryOrFail<SecValue>;
        case opCsc: return UnaryOrFail<CscValue>;
        case opExp: return Unary<ExpValue>;
        case opAbs: return Unary<AbsValue>;
        case opSinH: return Unary<SinHValue>;
        case opCosH: return Unary<CosHValue>;
        case opTanH: return Unary<TanHValue>;
        case opFactorial: return UnaryOrFail<Factorial>;
        case opLn: return UnaryOrFail<Ln>;
        case opLg: return UnaryOrFail<Lg>;
        case opSqrt: return UnaryOrFail<Sqrt>;
        case opRect: return RectStep;
        case opSa: return UnaryOrFail<Sa>;
        default: return Discard;  // the grouping marks
    }
}

template <double (*F)(double)>
Handler UnaryOfLeafFor(Source leaf) {
    switch (leaf) {
        case Source::kX: return UnaryOfLeaf<F, Source::kX>;
        case Source::kY: return UnaryOfLeaf<F, Source::kY>;
        default: return nullptr;  // functions of constants are left to run as they are written
    }
}

// The fused form for the functions that cannot fail, applied to x or y; null otherwise.
Handler UnaryOfLeafHandler(std::int32_t index, Source leaf) {
    switch (index) {
        case opSin: return UnaryOfLeafFor<Sine>(leaf);
        case opCos: return UnaryOfLeafFor<Cosine>(leaf);
        case opTan: return UnaryOfLeafFor<Tangent>(leaf);
        case opExp: return UnaryOfLeafFor<ExpValue>(leaf);
        case opAbs: return UnaryOfLeafFor<AbsValue>(leaf);
        case opNegate: return UnaryOfLeafFor<NegateValue>(leaf);
        default: return nullptr;
    }
}

template <BinaryFunction F>
Handler BinaryFor(Source b, Source a) {
    if (b == Source::kTop) {
        switch (a) {
            case Source::kConstant: return Binary<F, Source::kConstant>;
            case Source::kX: return Binary<F, Source::kX>;
            case Source::kY: return Binary<F, Source::kY>;
            default: return Binary<F, Source::kStack>;
        }
    }
    const auto withLeft = [a]<Source B>(std::integral_constant<Source, B>) -> Handler {
        switch (a) {
            case Source::kConstant: return LeafBinary<F, B, Source::kConstant>;
            case Source::kX: return LeafBinary<F, B, Source::kX>;
            default: return LeafBinary<F, B, Source::kY>;
        }
    };
    switch (b) {
        case Source::kConstant: return withLeft(std::integral_constant<Source, Source::kConstant>{});
        case Source::kX: return withLeft(std::integral_constant<Source, Source::kX>{});
        default: return withLeft(std::integral_constant<Source, Source::kY>{});
    }
}

template <BinaryFunction Outer, BinaryFunction Inner>
Handler LeafIntoTopFor(Source b, Source a) {
    const auto withLeft = [a]<Source B>(std::integral_constant<Source, B>) -> Handler {
        switch (a) {
            case Source::kConstant: return LeafIntoTop<Outer, Inner, B, Source::kConstant>;
            case Source::kX: return LeafIntoTop<Outer, Inner, B, Source::kX>;
            default: return LeafIntoTop<Outer, Inner, B, Source::kY>;
        }
    };
    switch (b) {
        case Source::kConstant: return withLeft(std::integral_constant<Source, Source::kConstant>{});
        case Source::kX: return withLeft(std::integral_constant<Source, Source::kX>{});
        default: return withLeft(std::integral_constant<Source, Source::kY>{});
    }
}

template <BinaryFunction Outer>
Handler LeafIntoTopFor(std::int32_t inner, Source b, Source a) {
    switch (inner) {
        case opAdd: return LeafIntoTopFor<Outer, Add>(b, a);
        case opSubtract: return LeafIntoTopFor<Outer, Subtract>(b, a);
        case opMultiply: return LeafIntoTopFor<Outer, Multiply>(b, a);
        case opDivide: return LeafIntoTopFor<Outer, Divide>(b, a);
        default: return nullptr;
    }
}

// The fused form of a leaf operation followed by a stack operation, for the four arithmetic
// words; null for any other pair.
Handler LeafIntoTopHandler(std::int32_t outer, std::int32_t inner, Source b, Source a) {
    switch (outer) {
        case opAdd: return LeafIntoTopFor<Add>(inner, b, a);
        case opSubtract: return LeafIntoTopFor<Subtract>(inner, b, a);
        case opMultiply: return LeafIntoTopFor<Multiply>(inner, b, a);
        case opDivide: return LeafIntoTopFor<Divide>(inner, b, a);
        default: return nullptr;
    }
}

Handler BinaryHandler(std::int32_t index, Source b, Source a) {
    switch (index) {
        case opExponent: return BinaryFor<Exponent>(b, a);
        case opMod: return BinaryFor<Mod>(b, a);
        case opPow: return BinaryFor<Pow>(b, a);
        case opMultiply: return BinaryFor<Multiply>(b, a);
        case opDivide: return BinaryFor<Divide>(b, a);
        case opAdd: return BinaryFor<Add>(b, a);
        default: return BinaryFor<Subtract>(b, a);
    }
}

// A push of a leaf, remembered until the next element shows whether it can be folded into it.
struct Leaf {
    Source source;
    double constant;
};

class Lowering {
public:
    explicit Lowering(std::vector<Instruction>& code) : m_code(code) {}

    void PushLeaf(Leaf leaf) {
        if (m_pending.size() == 2) EmitPush(TakeOldest());
        m_pending.push_back(leaf);
    }

    void Unary(std::int32_t index) {
        if (const Handler fused =
                UnaryOfLeafHandler(index, m_pending.empty() ? Source::kTop : m_pending.back().source)) {
            const Leaf leaf = m_pending.back();
            m_pending.pop_back();
            FlushAll();
            Emit({fused, leaf.constant});
            return;
        }
        FlushAll();
        Emit({UnaryHandler(index), 0.0});
    }

    void Binary(std::int32_t index) {
        if (m_pending.size() == 2 &&
            !(m_pending[0].source == Source::kConstant && m_pending[1].source == Source::kConstant)) {
            const Leaf b = m_pending[0], a = m_pending[1];
            m_pending.clear();
            const double constant = b.source == Source::kConstant ? b.constant : a.constant;
            Emit({BinaryHandler(index, b.source, a.source), constant});
            m_lastLeafBinary = {index, b.source, a.source, m_code.size() - 1};
            return;
        }
        if (m_pending.size() == 2) EmitPush(TakeOldest());
        if (m_pending.size() == 1) {
            const Leaf a = TakeOldest();
            Emit({BinaryHandler(index, Source::kTop, a.source), a.constant});
            return;
        }
        if (m_lastLeafBinary && m_lastLeafBinary->position == m_code.size() - 1) {
            const LeafBinaryStep last = *m_lastLeafBinary;
            if (const Handler fused = LeafIntoTopHandler(index, last.index, last.b, last.a)) {
                m_code.back().handler = fused;
                m_lastLeafBinary.reset();
                return;
            }
        }
        Emit({BinaryHandler(index, Source::kTop, Source::kStack), 0.0});
    }

    void Finish(Handler last) {
        FlushAll();
        m_code.push_back({last, 0.0});
    }

private:
    Leaf TakeOldest() {
        const Leaf leaf = m_pending.front();
        m_pending.erase(m_pending.begin());
        return leaf;
    }
    void FlushAll() {
        while (!m_pending.empty()) EmitPush(TakeOldest());
    }
    void EmitPush(Leaf leaf) {
        switch (leaf.source) {
            case Source::kConstant: Emit({Push<Source::kConstant>, leaf.constant}); break;
            case Source::kX: Emit({Push<Source::kX>, 0.0}); break;
            default: Emit({Push<Source::kY>, 0.0}); break;
        }
    }
    void Emit(Instruction instruction) {
        if (++m_sinceCheckpoint == kStepsPerLeg) {
            m_code.push_back({Checkpoint, 0.0});
            m_sinceCheckpoint = 1;
        }
        m_code.push_back(instruction);
    }

    std::vector<Instruction>& m_code;
    struct LeafBinaryStep {
        std::int32_t index;
        Source b, a;
        std::size_t position;
    };

    std::vector<Leaf> m_pending;
    std::optional<LeafBinaryStep> m_lastLeafBinary;
    std::size_t m_sinceCheckpoint = 0;
};

}  // namespace

namespace program {

void Lower(const std::vector<JElem>& postfix, std::vector<Instruction>& code, std::size_t& maxDepth) {
    const auto& arities = GetOperatorSet()->GetArities();
    code.clear();
    code.reserve(postfix.size() + postfix.size() / kStepsPerLeg + 2);
    Lowering lowering(code);
    std::size_t depth = 0;
    maxDepth = 0;
    for (const JElem& element : postfix) {
        if (element.Kind == ekNumber) {
            lowering.PushLeaf({Source::kConstant, element.Value});
        } else if (element.Kind == ekVariable) {
            lowering.PushLeaf({element.Index == 0 ? Source::kX : Source::kY, 0.0});
        } else {
            const int arity = arities.at(element.Index);
            if (depth < static_cast<std::size_t>(arity)) {
                lowering.Finish(Fail);
                return;
            }
            if (arity == 1) {
                lowering.Unary(element.Index);
                if (element.Index == opOpen || element.Index == opClose) --depth;
            } else {
                lowering.Binary(element.Index);
                --depth;
            }
            continue;
        }
        maxDepth = std::max(maxDepth, ++depth);
    }
    lowering.Finish(depth == 1 ? End : Fail);
}

}  // namespace program

namespace {

constexpr std::size_t kInlineStack = 256;

[[gnu::always_inline]] inline bool Run(const Instruction* program, double* stack, double& value, double x,
                                       double y) {
    stack[0] = 0.0;  // read back when grouping marks consume the only values
    EvaluationContext context{program, stack, 0.0, EvaluationContext::kRunning};
    double top = 0.0;
    do {
        context.status = EvaluationContext::kRunning;
        top = context.ip->handler(context.ip, context.sp, &context, top, context.second, x, y);
    } while (context.status == EvaluationContext::kContinue);
    if (context.status != EvaluationContext::kDone) return false;
    value = top;
    return true;
}

// Programs whose stack outgrows the inline buffer: only very long texts.
[[gnu::noinline]] bool RunOnHeap(const Instruction* program, std::size_t depth, double& value, double x,
                                 double y) {
    std::vector<double> stack(depth + 1);
    return Run(program, stack.data(), value, x, y);
}

}  // namespace

bool EvaluateExpression(const JExpress& express, double& value, double x, double y) {
    if (express.m_program.empty()) [[unlikely]]
        return false;  // never compiled: nothing to evaluate
    // One slot more than the deepest stack, for the empty slot below the first value.
    if (express.m_maxDepth >= kInlineStack) [[unlikely]]
        return RunOnHeap(express.m_program.data(), express.m_maxDepth, value, x, y);
    double stack[kInlineStack];
    return Run(express.m_program.data(), stack, value, x, y);
}
