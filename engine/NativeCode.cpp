// The machine code routine of a postfix list, for x86-64 under the System V calling convention:
// the generator, which decides the instructions; Assembler.h encodes them and CodeArena.h holds
// the routines where they run.
//
// The value stack lives in registers: the value at stack position i in xmm(2 + i), xmm15 is
// scratch. Without calls, x and y stay in xmm0 and xmm1 where the caller passed them, and the
// routine needs no stack frame. A routine that calls the maths library keeps x, y and its two
// pointer arguments in a frame of its own (reading x and y from their registers until its first
// call), and stores the values below a call's argument there before the call (every xmm register
// belongs to the callee).
//
// Values of repeated operations (the same words over the same leaves) are computed once and kept,
// in registers above the stack's or, in a routine with calls, in frame slots; operations on two
// constants whose result is exact are computed when compiling.
//
// Why the fast path is exact: the code applies the same operations to the same operands as the
// evaluator, in the same order (a kept value is the same operation on the same operands; a
// folded constant is exact, so the same in every rounding mode). Wherever the evaluator stops
// (a failure, an overflow, an invalid operation, a range error), the routine's value at that point
// is infinite or NaN: x / 0 and overflows are infinite, sqrt of a negative is NaN, and ln and lg
// (which the library computes even for a subnormal the evaluator's comparison reads as zero)
// compare their argument with zero as the evaluator does. A NaN stays NaN through every word the
// routine computes, and an infinity stays infinite or becomes NaN, except where a finite value is
// divided by it or exp, tanh or atan turn it finite: there a value that may have become infinite
// where the evaluator stopped is checked first (what each value's bound and origin rule out needs
// no check), and sin, cos and tan check their argument against 2^53 as the evaluator does. So the
// root is finite only where the evaluator would not have stopped and gives the same value; any
// other root runs the whole program again under the full rules.
//
// And so in any rounding mode and with subnormals read as zero or flushed, without reading the
// environment at each entry: the rounding mode and the flushing of subnormal results act on the
// evaluator's operations as on the routine's, and subnormal arguments read as zero (DAZ) meet the
// same comparisons with zero as in the evaluator. Not with a trap unmasked: the routine computes
// operations the evaluator may never reach, so a compile while any trap is unmasked makes no
// routine (the control registers are read once per compile; reading MXCSR at each entry would cost
// more than a small formula's whole evaluation).
#include "engine/NativeCode.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

#include "engine/Checked.h"
#include "engine/FloatEnvironment.h"
#include "engine/SymbolTables.h"
#include "engine/Words.h"

// Only where the evaluator computes each operation in double precision with one rounding, as the
// routines do: not under -ffast-math (which may reorder, contract or drop the checks), nor where
// doubles are evaluated in the x87's wider registers.
#if defined(__x86_64__) && defined(__linux__) && !defined(__FAST_MATH__) && __FLT_EVAL_METHOD__ == 0
#include <xmmintrin.h>

#include "engine/Assembler.h"
#include "engine/CodeArena.h"
#define VEXTORIN_NATIVE_CODE 1
#endif

namespace native {

#ifdef VEXTORIN_NATIVE_CODE
namespace {

// Longer lists stay with the step-by-step evaluator: their code would take more memory than it
// saves time for.
constexpr std::size_t kMostElements = 4096;
// xmm2 to xmm14 hold the value stack.
constexpr std::size_t kStackRegisters = 13;
constexpr int kScratch = 15;

using words::Native;

// Bounds on the magnitude of values (a NaN aside): a bound up to 1e300 proves a sum or product
// of two such values finite in any rounding mode; kAnyFinite stands for a value known finite of
// any size, and infinity for nothing known.
constexpr double kLargestBound = 1e300;
constexpr double kAnyFinite = std::numeric_limits<double>::max();
double Bounded(double bound) { return bound <= kLargestBound ? bound : steps::kInfinity; }

// Repeated operations are looked for in lists up to this long.
constexpr std::size_t kMostShared = 256;

// The frame of a routine with calls, from the stack pointer up: x, y, the two pointer arguments,
// a slot for each stack position, and slots for the values of repeated operations.
constexpr std::int32_t kXSlot = 0, kYSlot = 8, kExpressSlot = 16, kValueSlot = 24, kSpillSlots = 32;
constexpr std::int32_t kKeptSlots = kSpillSlots + 8 * static_cast<std::int32_t>(kStackRegisters),
                       kKeptSlotCount = 8;
// Leaves the stack pointer 16-byte aligned at each call: the caller's call pushed 8 bytes.
constexpr std::int32_t kFrameBytes = kKeptSlots + 8 * kKeptSlotCount;
static_assert(kFrameBytes % 16 == 8);

// What a routine for a list needs: nothing when the list has a word the routine does not cover, a
// constant that is not finite, too deep a stack or a malformed order.
struct ListShape {
    bool hasCalls = false;
    bool reads[2] = {};  // x, y
    std::size_t deepest = 0;
};
std::optional<ListShape> ShapeOf(const std::vector<JElem>& postfix) {
    if (postfix.size() > kMostElements) return std::nullopt;
    ListShape shape;
    std::size_t depth = 0;
    for (const JElem& element : postfix) {
        if (element.Kind == ekNumber && !std::isfinite(element.Value)) return std::nullopt;
        if (element.Kind == ekOperator) {
            const words::Word& word = words::Of(element.Index);
            if (word.native == Native::kNone) return std::nullopt;
            shape.hasCalls = shape.hasCalls || word.native == Native::kCall;
            const auto arity = static_cast<std::size_t>(word.arity);
            if (depth < arity) return std::nullopt;
            depth -= arity - 1;
        } else if (++depth > kStackRegisters) {
            return std::nullopt;
        } else if (element.Kind == ekVariable) {
            shape.reads[element.Index == 0 ? 0 : 1] = true;
        }
        shape.deepest = std::max(shape.deepest, depth);
    }
    if (depth != 1) return std::nullopt;
    return shape;
}

// Turns a postfix list into a routine, position by position of the value stack.
class Generator {
public:
    // Null when the list has a word the routine does not cover, a constant that is not finite, too
    // deep a stack or a malformed order.
    // reach: the addresses the code may come to lie between; it is linked where it lies.
    // foldExact: whether operations on constants that are exact in every rounding mode may be
    // computed here (only where this thread rounds to nearest, which the test of exactness needs).
    static std::optional<Assembler> Generate(const std::vector<JElem>& postfix, JExpress::Entry fallback,
                                             arena::Bounds reach, bool foldExact) {
        Generator generator(reach, foldExact, postfix.size());
        if (!generator.Check(postfix)) return std::nullopt;
        generator.Share(postfix);
        generator.Emit(postfix, fallback);
        return std::move(generator.m_assembler);
    }

private:
    Generator(arena::Bounds reach, bool foldExact, std::size_t elements)
        : m_assembler(reach, elements), m_foldExact(foldExact) {
        m_stack.reserve(kStackRegisters);
    }

    // Where the value at a stack position is now: its register, or still where a leaf reads it,
    // or (below a call) in its frame slot, or where a value computed before is kept for its
    // repetitions (a register of its own, or a frame slot in a routine with calls).
    struct Value {
        enum Kind { kInRegister, kX, kY, kConstant, kSpilled, kKeptInRegister, kKeptInFrame } kind;
        std::int32_t where = 0;  // pool offset of a constant, the register or frame slot of a kept value
        // What is known of the value: |v| <= bound or v is NaN (infinity: nothing is known); and
        // whether it is raw: x or y or made from them by words that cannot overflow, so infinite
        // only where they are, as in the evaluator.
        double bound = steps::kInfinity;
        bool raw = false;
    };

    bool Check(const std::vector<JElem>& postfix) {
        const std::optional<ListShape> shape = ShapeOf(postfix);
        if (!shape) return false;
        m_hasCalls = shape->hasCalls;
        m_reads[0] = shape->reads[0];
        m_reads[1] = shape->reads[1];
        m_deepest = shape->deepest;
        return true;
    }

    // Finds the operations that repeat one computed before (the same words over the same leaves):
    // each is computed once and kept, and its repetitions read it. For lists up to kMostShared
    // elements, which keeps the search short.
    void Share(const std::vector<JElem>& postfix) {
        if (postfix.size() > kMostShared) return;
        struct Node {
            std::int32_t word;  // the operator index; -1 for a number, -2 for a variable
            std::uint64_t leaf;
            std::int32_t left, right;
            bool operator==(const Node&) const = default;
        };
        std::vector<Node> nodes;
        std::vector<std::int32_t> keys, starts;  // of the subtrees on the stack
        const std::size_t count = postfix.size();
        nodes.reserve(count);
        keys.reserve(count);
        starts.reserve(count);
        m_uses.reserve(count);
        m_key.assign(count, -1);
        m_start.assign(count, 0);
        m_nextFromSameStart.assign(count, -1);
        m_longestFrom.assign(count, -1);
        for (std::size_t i = 0; i < count; ++i) {
            const JElem& element = postfix[i];
            Node node{-1, std::bit_cast<std::uint64_t>(element.Value), -1, -1};
            auto start = static_cast<std::int32_t>(i);
            if (element.Kind == ekVariable) node = {-2, static_cast<std::uint64_t>(element.Index), -1, -1};
            if (element.Kind == ekOperator) {
                node = {element.Index, 0, -1, -1};
                if (words::Of(element.Index).arity == 2) {
                    node.right = keys.back();
                    keys.pop_back();
                    starts.pop_back();
                }
                node.left = keys.back();
                start = starts.back();
                keys.pop_back();
                starts.pop_back();
            }
            auto key = static_cast<std::int32_t>(std::find(nodes.begin(), nodes.end(), node) - nodes.begin());
            if (key == static_cast<std::int32_t>(nodes.size())) {
                nodes.push_back(node);
                m_uses.push_back(0);
            }
            ++m_uses[key];
            keys.push_back(key);
            starts.push_back(start);
            m_key[i] = key;
            m_start[i] = start;
            // The subtrees that start at one element, longest first.
            if (element.Kind == ekOperator) {
                m_nextFromSameStart[i] = m_longestFrom[start];
                m_longestFrom[start] = static_cast<std::int32_t>(i);
            }
        }
        m_kept.assign(nodes.size(), std::nullopt);
    }

    // The end of the longest repetition, starting at element i, of an operation kept before.
    std::optional<std::size_t> KeptFrom(std::size_t i) const {
        if (m_longestFrom.empty()) return std::nullopt;
        for (std::int32_t end = m_longestFrom[i]; end >= 0; end = m_nextFromSameStart[end])
            if (m_kept[m_key[end]]) return static_cast<std::size_t>(end);
        return std::nullopt;
    }

    // Keeps the value an operation just computed when it is repeated later, where there is room.
    void Keep(std::size_t i) {
        if (m_key.empty() || m_uses[m_key[i]] < 2 || m_kept[m_key[i]]) return;
        const std::size_t top = m_stack.size() - 1;
        Value kept = m_stack[top];
        if (kept.kind != Value::kConstant) {
            if (!m_hasCalls) {
                const int reg = RegisterAt(m_deepest) + m_keptCount;
                if (reg >= kScratch) return;
                Load(reg, Register(InRegister(top)));
                kept.kind = Value::kKeptInRegister;
                kept.where = reg;
            } else {
                if (m_keptCount >= kKeptSlotCount) return;
                kept.kind = Value::kKeptInFrame;
                kept.where = kKeptSlots + 8 * m_keptCount;
                m_assembler.Movsd(Frame(kept.where), InRegister(top));
            }
            ++m_keptCount;
        }
        m_kept[m_key[i]] = kept;
    }

    void Emit(const std::vector<JElem>& postfix, JExpress::Entry fallback) {
        Assembler& a = m_assembler;
        a.Endbr64();
        if (m_hasCalls) {
            a.Sub(Gpr::kRsp, kFrameBytes);
            // A variable the list does not read is not read after the fallback either.
            if (m_reads[0]) a.Movsd(Frame(kXSlot), 0);
            if (m_reads[1]) a.Movsd(Frame(kYSlot), 1);
            a.Mov(Frame(kExpressSlot), Gpr::kRdi);
            a.Mov(Frame(kValueSlot), Gpr::kRsi);
        }
        for (std::size_t i = 0; i < postfix.size(); ++i) {
            if (const std::optional<std::size_t> end = KeptFrom(i)) {
                m_stack.push_back(*m_kept[m_key[*end]]);
                i = *end;
                continue;
            }
            const JElem& element = postfix[i];
            if (element.Kind == ekNumber)
                PushConstant(element.Value);
            else if (element.Kind == ekVariable)
                m_stack.push_back({element.Index == 0 ? Value::kX : Value::kY, 0, steps::kInfinity, true});
            else if (const words::Word& word = words::Of(element.Index); word.arity == 2)
                Binary(word.native);
            else
                Unary(word);
            if (element.Kind == ekOperator) Keep(i);
        }
        // The root, when finite, is the value.
        const int root = InRegister(0);
        CheckFinite(Register(root));
        if (m_hasCalls) a.Mov(Gpr::kRsi, Frame(kValueSlot));
        a.Movsd(kValuePointer, root);
        if (m_hasCalls) a.Add(Gpr::kRsp, kFrameBytes);
        a.Mov(Gpr::kRax, 1);
        a.Ret();

        // Anything else: the evaluator's own entry, with the arguments as they came.
        a.PlaceFallback();
        if (m_hasCalls) {
            if (m_reads[0]) Load(0, Frame(kXSlot));
            if (m_reads[1]) Load(1, Frame(kYSlot));
            a.Mov(Gpr::kRdi, Frame(kExpressSlot));
            a.Mov(Gpr::kRsi, Frame(kValueSlot));
            a.Add(Gpr::kRsp, kFrameBytes);
        }
        a.Jmp(reinterpret_cast<std::uint64_t>(fallback));
    }

    void PushConstant(double value) {
        m_stack.push_back({Value::kConstant, m_assembler.Constant(value), std::fabs(value)});
    }
    double ConstantAt(std::size_t position) const { return m_assembler.ConstantAt(m_stack[position].where); }

    static int RegisterAt(std::size_t position) { return 2 + static_cast<int>(position); }

    // Where an instruction reads the value at a position, wherever it is.
    Operand Source(std::size_t position) const {
        const Value& value = m_stack[position];
        switch (value.kind) {
            case Value::kX: return m_leavesInFrame ? Frame(kXSlot) : Register(0);
            case Value::kY: return m_leavesInFrame ? Frame(kYSlot) : Register(1);
            case Value::kConstant: return Pool(value.where);
            case Value::kSpilled: return Frame(SpillSlot(position));
            case Value::kKeptInRegister: return Register(value.where);
            case Value::kKeptInFrame: return Frame(value.where);
            default: return Register(RegisterAt(position));
        }
    }
    static std::int32_t SpillSlot(std::size_t position) {
        return kSpillSlots + 8 * static_cast<std::int32_t>(position);
    }

    // xmm(to) = from, whether from is a register or in memory.
    void Load(int to, Operand from) {
        if (from.kind != Operand::kRegister)
            m_assembler.Movsd(to, from);
        else if (from.index != to)
            m_assembler.Movapd(to, from.index);
    }

    // The value at a position, brought into its register.
    int InRegister(std::size_t position) {
        const int reg = RegisterAt(position);
        if (m_stack[position].kind != Value::kInRegister) {
            Load(reg, Source(position));
            m_stack[position].kind = Value::kInRegister;
        }
        return reg;
    }

    // Leaves the fast path unless the value is finite. |v| compared with infinity is equal for an
    // infinity and unordered for a NaN, and either sets ZF; ucomisd raises nothing for a quiet NaN.
    void CheckFinite(Operand value) {
        Assembler& a = m_assembler;
        Load(kScratch, value);
        a.Andpd(kScratch, Pool(kAbsMask));
        a.Ucomisd(kScratch, Pool(a.Constant(steps::kInfinity)));
        a.JumpToFallback(Assembler::kJe);
    }
    // Falls back unless the value at a position is above zero, as ln's and lg's domain check wants
    // it; a constant is known to be.
    void CheckAboveZero(std::size_t position) {
        if (m_stack[position].kind == Value::kConstant && ConstantAt(position) > 0.0) return;
        Assembler& a = m_assembler;
        int reg = kScratch;
        if (const Operand value = Source(position); value.kind == Operand::kRegister)
            reg = value.index;
        else
            Load(kScratch, value);
        a.Ucomisd(reg, Pool(a.Constant(0.0)));
        a.JumpToFallback(Assembler::kJbe);  // c <= 0 or NaN fails
    }

    // A value the routine computed that may have become infinite where the evaluator stopped (an
    // overflow, a division by zero, a range error).
    bool Pending(std::size_t position) const {
        const Value& v = m_stack[position];
        return !v.raw && v.bound == steps::kInfinity;
    }
    // Falls back unless a pending value is finite, where the operation about to use it could turn
    // its infinity into a finite value and so hide where the evaluator stopped. Every other
    // operation keeps an infinity infinite or makes it NaN, and a NaN stays NaN up to the root.
    void Settle(std::size_t position) {
        if (!Pending(position)) return;
        CheckFinite(Source(position));
        m_stack[position].bound = kAnyFinite;
    }

    void Binary(Native word) {
        const std::size_t right = m_stack.size() - 1, left = right - 1;
        if (m_stack[left].kind == Value::kConstant && m_stack[right].kind == Value::kConstant &&
            m_foldExact) {
            if (const std::optional<double> exact = Exact(word, ConstantAt(left), ConstantAt(right))) {
                m_stack.resize(left);
                PushConstant(*exact);
                return;
            }
        }
        // A finite value divided by an infinity is zero.
        if (word == Native::kDivide) Settle(right);
        const double lb = m_stack[left].bound, rb = m_stack[right].bound;
        Value result{Value::kInRegister};
        if (word == Native::kAdd || word == Native::kSubtract) result.bound = Bounded(lb + rb);
        if (word == Native::kMultiply) result.bound = Bounded(lb * rb);
        static constexpr void (Assembler::*kForms[])(int, Operand) = {&Assembler::Addsd, &Assembler::Subsd,
                                                                      &Assembler::Mulsd, &Assembler::Divsd};
        // x*x with x in the frame: read once, and the register used twice.
        const Operand leftFrom = Source(left), rightFrom = Source(right);
        const bool same = leftFrom.kind != Operand::kRegister && leftFrom.kind == rightFrom.kind &&
                          leftFrom.index == rightFrom.index;
        const int reg = InRegister(left);
        (m_assembler.*kForms[static_cast<int>(word) - static_cast<int>(Native::kAdd)])(
            reg, same ? Register(reg) : rightFrom);
        m_stack.pop_back();
        m_stack[left] = result;
    }

    // a op b where it is exact, and so the same in every rounding mode and with subnormals read
    // or flushed as zero: normal operands and a normal result, with no rounding error.
    static std::optional<double> Exact(Native word, double a, double b) {
        if (!std::isnormal(a) || !std::isnormal(b)) return std::nullopt;
        double result = 0.0, error = 1.0;
        switch (word) {
            case Native::kAdd:
            case Native::kSubtract: {
                const double addend = word == Native::kAdd ? b : -b;
                result = a + addend;
                const double part = result - a;
                error = (a - (result - part)) + (addend - part);
                break;
            }
            case Native::kMultiply:
                result = a * b;
                error = std::fma(a, b, -result);
                break;
            default: result = a / b; error = std::fma(result, b, -a);
        }
        if (!std::isnormal(result) || error != 0.0) return std::nullopt;
        return result;
    }

    // Negation, abs, sqrt, ln, lg, sinh and cosh keep an infinity infinite (or fall back on it)
    // and sin, cos and tan fall back on it: their argument may be pending.
    void Unary(const words::Word& word) {
        Assembler& a = m_assembler;
        const std::size_t top = m_stack.size() - 1;
        const int reg = RegisterAt(top);
        const Value argument = m_stack[top];
        const bool constant = argument.kind == Value::kConstant;
        Value result{Value::kInRegister, 0, argument.bound, argument.raw};
        switch (word.native) {
            case Native::kNegate:
            case Native::kAbs: {
                // Exact on any constant: only the sign changes.
                if (constant) {
                    const double c = ConstantAt(top);
                    m_stack.pop_back();
                    PushConstant(word.native == Native::kNegate ? -c : std::fabs(c));
                    return;
                }
                const bool negate = word.native == Native::kNegate;
                if (negate)
                    a.Xorpd(InRegister(top), Pool(kSignMask));
                else
                    a.Andpd(InRegister(top), Pool(kAbsMask));
                break;
            }
            case Native::kSqrt:
                // A negative argument gives NaN, which stays NaN up to the root.
                a.Sqrtsd(reg, Source(top));
                result.bound = Bounded(std::sqrt(argument.bound));
                break;
            default: {
                const words::Word& called = word;
                if (called.turnsInfinityFinite) Settle(top);
                result.raw = argument.raw && !called.mayOverflow;
                result.bound =
                    called.resultBound ? Bounded(called.resultBound(m_stack[top].bound)) : steps::kInfinity;
                // The library computes ln and lg of a subnormal even where the evaluator's
                // comparison reads it as zero.
                if (called.positiveArgument) CheckAboveZero(top);
                for (std::size_t below = 0; below < top; ++below) {
                    if (m_stack[below].kind != Value::kInRegister) continue;
                    a.Movsd(Frame(SpillSlot(below)), RegisterAt(below));
                    m_stack[below].kind = Value::kSpilled;
                }
                Load(0, Source(top));
                // From here on xmm0 holds the argument and then the call's result, and the call
                // may change every xmm register: x and y are read from the frame.
                m_leavesInFrame = true;
                if (called.periodic && !(constant && std::fabs(ConstantAt(top)) < steps::kTwoPow53)) {
                    Load(kScratch, Register(0));
                    a.Andpd(kScratch, Pool(kAbsMask));
                    a.Ucomisd(kScratch, Pool(a.Constant(steps::kTwoPow53)));
                    a.JumpToFallback(Assembler::kJae);
                }
                a.Call(reinterpret_cast<std::uint64_t>(called.library));
                if (called.fromHalfPi) {
                    Load(reg, Pool(a.Constant(steps::kHalfPi)));
                    a.Subsd(reg, Register(0));
                } else {
                    Load(reg, Register(0));
                }
            }
        }
        m_stack[top] = result;
    }

    Assembler m_assembler;
    bool m_foldExact;
    std::vector<Value> m_stack;
    bool m_hasCalls = false;
    std::size_t m_deepest = 0;
    // x and y have left xmm0 and xmm1 (from the first call on); until then they are read there,
    // though a routine with calls has also stored them in its frame.
    bool m_leavesInFrame = false;
    bool m_reads[2] = {};  // x, y
    // The repeated operations (empty beyond kMostShared elements): for each element its
    // operation's key and where its subtree starts; for each start the longest subtree from it
    // and the next shorter; each key's uses and, once computed, where it is kept.
    std::vector<std::int32_t> m_key, m_start, m_longestFrom, m_nextFromSameStart;
    std::vector<int> m_uses;
    std::vector<std::optional<Value>> m_kept;
    std::int32_t m_keptCount = 0;
};

// VEXTORIN_NO_NATIVE_CODE set in the environment keeps every program with the step-by-step
// evaluator (for its tests, and to tell a fault of the routines from one of the evaluator).
std::atomic<bool> g_enabled{std::getenv("VEXTORIN_NO_NATIVE_CODE") == nullptr};
bool Enabled() { return g_enabled.load(std::memory_order_relaxed); }

}  // namespace

bool MayCompile(const std::vector<JElem>& postfix) { return Enabled() && ShapeOf(postfix).has_value(); }

Code Compile(const std::vector<JElem>& postfix, JExpress::Entry fallback) {
    if (!Enabled()) return {};
    // The routines compute where the evaluator may have stopped first, and check a value only
    // where it is used, which only a trap could tell apart.
    const steps::FloatEnvironment environment = steps::ReadFloatEnvironment();
    if (!environment.trapsMasked) return {};
    const std::optional<arena::Bounds> bounds = arena::Open();
    if (!bounds) return {};  // a system that allows no such code, for now or for good
    std::optional<Assembler> assembler =
        Generator::Generate(postfix, fallback, *bounds, environment.roundsToNearest);
    if (!assembler) return {};
    std::optional<arena::Room> room = arena::Reserve(assembler->CodeBytes(), assembler->PoolBytes());
    if (!room) return {};  // the code memory is full: the evaluator runs this one
    const Assembled routine = assembler->Link(room->code, room->pool);
    if (!arena::Write(*room, routine.code, routine.pool)) return {};
    return {std::bit_cast<JExpress::Entry>(room->code), std::move(room->owner)};
}

Assembled Assemble(const std::vector<JElem>& postfix, JExpress::Entry fallback, std::uint64_t base,
                   std::uint64_t poolBase) {
    std::optional<Assembler> assembler = Generator::Generate(postfix, fallback, {base, base}, true);
    if (!assembler) return {};
    return assembler->Link(base, poolBase);
}

void SetEnabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

#else

bool MayCompile(const std::vector<JElem>&) { return false; }
Code Compile(const std::vector<JElem>&, JExpress::Entry) { return {}; }
Assembled Assemble(const std::vector<JElem>&, JExpress::Entry, std::uint64_t, std::uint64_t) { return {}; }
void SetEnabled(bool) {}

#endif

}  // namespace native
