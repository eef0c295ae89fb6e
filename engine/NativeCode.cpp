// The machine code routine of a postfix list, for x86-64 under the System V calling convention.
//
// The value stack lives in registers: the value at stack position i in xmm(2 + i), xmm15 is
// scratch. Without calls, x and y stay in xmm0 and xmm1 where the caller passed them, and the
// routine needs no stack frame. A routine that calls the maths library keeps x, y and its two
// pointer arguments in a frame of its own (reading x and y from their registers until its first
// call), and stores the values below a call's argument there before the call (every xmm register
// belongs to the callee).
//
// Why the fast path is exact: the code applies the same operations to the same operands as the
// evaluator, in the same order, and no value it computes is used unless finite: the result of
// each operation that can overflow (the four arithmetic words, exp, sinh, cosh) is checked before
// it is used, and the arguments of sqrt, ln and lg and of sin, cos and tan against their domains
// as the evaluator checks them (below zero; zero or below; 2^53 or more) before the call. The
// other words give a finite value of a finite argument. x or y infinite or NaN meets its first
// operation as in the evaluator, which also computes that operation before it checks anything
// (and a NaN stays NaN up to the root). So on the fast path no operation overflowed, divided by
// zero, left its domain, compared a NaN or reported a range error, and the full rules would give
// the same value; anything else runs the whole program again under them.
//
// And so in any rounding mode and with subnormals read as zero or flushed, without reading the
// environment at each entry: the rounding mode and the flushing of subnormal results act on the
// evaluator's operations as on the routine's, and subnormal arguments read as zero (DAZ) meet the
// same comparisons with zero as in the evaluator. Not with a trap unmasked: the routine computes
// operations the evaluator may never reach and compares values it only moves, so a compile while
// any trap is unmasked makes no routine (the control registers are read once per compile; reading
// MXCSR at each entry would cost more than a small formula's whole evaluation).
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
#include "engine/SymbolTables.h"
#include "engine/Words.h"

// Only where the evaluator computes each operation in double precision with one rounding, as the
// routines do: not under -ffast-math (which may reorder, contract or drop the checks), nor where
// doubles are evaluated in the x87's wider registers.
#if defined(__x86_64__) && defined(__linux__) && !defined(__FAST_MATH__) && __FLT_EVAL_METHOD__ == 0
#include <xmmintrin.h>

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
// A bound on |f(c)| for |c| <= argument.
double ResultBound(std::int32_t index, double argument) {
    const bool finite = argument <= kAnyFinite;
    switch (index) {
        case opSin:
        case opCos:
        case opTanH: return 1.0;
        case opArcTan:
        case opArcCot: return 4.0;
        case opTan: return kLargestBound;  // of an argument below 2^53: about 1E16 at most
        case opLn: return finite ? 746.0 : steps::kInfinity;
        case opLg: return finite ? 324.0 : steps::kInfinity;
        case opExp: return argument < 690.0 ? Bounded(std::exp(argument)) : steps::kInfinity;
        case opSinH:
        case opCosH: return argument < 690.0 ? Bounded(std::cosh(argument)) : steps::kInfinity;
        default: return steps::kInfinity;
    }
}

// The frame of a routine with calls, from the stack pointer up.
constexpr std::int32_t kXSlot = 0, kYSlot = 8, kExpressSlot = 16, kValueSlot = 24, kSpillSlots = 32;
// Leaves the stack pointer 16-byte aligned at each call: the caller's call pushed 8 bytes.
constexpr std::int32_t kFrameBytes = kSpillSlots + 8 * static_cast<std::int32_t>(kStackRegisters);
static_assert(kFrameBytes % 16 == 8);

// A routine's constants (its pool): the two masks (16-byte aligned for the packed operations),
// then the constants of the list.
constexpr std::int32_t kAbsMask = 0, kSignMask = 16, kFirstConstant = 32;

// Where an SSE instruction finds its second operand.
struct Operand {
    enum Kind { kRegister, kFrame, kPool, kValue } kind;
    std::int32_t index;  // the register; the byte offset in the frame or the pool; unused for kValue
};
Operand Register(int index) { return {Operand::kRegister, index}; }
Operand Frame(std::int32_t offset) { return {Operand::kFrame, offset}; }
Operand Pool(std::int32_t offset) { return {Operand::kPool, offset}; }

// The instructions the routines need, encoded. The general-register instructions each have a
// named form that takes any of the sixteen registers (REX.R or REX.B says which half).
class Assembler {
public:
    // clang-format off
    enum : std::uint8_t {
        kScalar = 0xF2, kPacked = 0x66,                               // prefixes
        kLoad = 0x10, kStore = 0x11, kMove = 0x28, kSqrt = 0x51,      // movsd, movsd, movapd, sqrtsd
        kAnd = 0x54, kXor = 0x57, kAdd = 0x58, kMul = 0x59, kSub = 0x5C, kDiv = 0x5E,
        kCompare = 0x2E,                                              // ucomisd
    };
    // The general registers by their number in the encoding.
    enum Gpr : int { kRax = 0, kRsp = 4, kRsi = 6, kRdi = 7 };
    // clang-format on

    // reach: the addresses the code may come to lie between. A call or jump to an address within
    // 2 GiB of all of them is direct, placed when Link is told where the code lies.
    explicit Assembler(arena::Bounds reach) : m_reach(reach) {}

    // prefix [REX] 0F opcode ModRM …, with reg in ModRM's reg field.
    void Sse(std::uint8_t prefix, std::uint8_t opcode, int reg, Operand rm) {
        Byte(prefix);
        Rex(false, reg, rm.kind == Operand::kRegister ? rm.index : 0);
        Byte(0x0F);
        Byte(opcode);
        ModRm(reg, rm);
    }
    // to = from, whether from is a register or in memory.
    void Copy(int to, Operand from) {
        if (from.kind == Operand::kRegister) {
            if (from.index != to) Sse(kPacked, kMove, to, from);
        } else {
            Sse(kScalar, kLoad, to, from);
        }
    }
    void StoreScalar(Operand to, int from) { Sse(kScalar, kStore, from, to); }

    // endbr64: the mark an indirect call or jump may land on where the processor checks them.
    void EndBranch() {
        for (const std::uint8_t b : {0xF3, 0x0F, 0x1E, 0xFA}) Byte(b);
    }
    // mov [rsp + offset], r64 and mov r64, [rsp + offset]
    void StorePointer(std::int32_t offset, int gpr) { Pointer(0x89, gpr, offset); }
    void LoadPointer(int gpr, std::int32_t offset) { Pointer(0x8B, gpr, offset); }
    // sub rsp, imm32 and add rsp, imm32
    void SubtractFromStackPointer(std::int32_t bytes) { StackPointer(5, bytes); }
    void AddToStackPointer(std::int32_t bytes) { StackPointer(0, bytes); }
    void CallAddress(std::uint64_t address) { Branch(address, 0xE8, 2); }
    void JumpToAddress(std::uint64_t address) { Branch(address, 0xE9, 4); }
    // mov eax, 1; ret
    void ReturnTrue() {
        MoveImmediate(kRax, 1);
        Byte(0xC3);
    }
    // A conditional jump (jcc rel32) to the fallback, placed later. After ucomisd: ZF set for
    // equal or unordered, CF for below or unordered.
    enum Condition : std::uint8_t {
        kBelow = 0x82,
        kAboveOrEqual = 0x83,
        kEqual = 0x84,
        kBelowOrEqual = 0x86
    };
    void JumpToFallbackIf(Condition condition) {
        Byte(0x0F);
        Byte(condition);
        m_fallbackJumps.push_back(m_code.size());
        Int32(0);
    }
    void PlaceFallback() {
        for (const std::size_t at : m_fallbackJumps) Patch(at, static_cast<std::int64_t>(m_code.size()));
    }

    // The constant's offset in the pool; equal constants share one.
    std::int32_t Constant(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        for (std::size_t i = kFirstConstant / 8; i < m_pool.size(); ++i)
            if (m_pool[i] == bits) return static_cast<std::int32_t>(8 * i);
        m_pool.push_back(bits);
        return static_cast<std::int32_t>(8 * (m_pool.size() - 1));
    }

    std::size_t CodeBytes() const { return m_code.size(); }
    std::size_t PoolBytes() const { return 8 * m_pool.size(); }

    // The code for where it lies at base, with its pool at poolBase, and the pool.
    Assembled Link(std::uint64_t base, std::uint64_t poolBase) {
        const auto pool = static_cast<std::int64_t>(poolBase - base);
        for (const auto& [at, offset] : m_poolReferences) Patch(at, pool + offset);
        for (const auto& [at, address] : m_directBranches)
            Patch(at, static_cast<std::int64_t>(address - base));
        return {std::move(m_code), std::move(m_pool)};
    }

private:
    void Byte(std::uint8_t b) { m_code.push_back(b); }
    void Int32(std::int32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    }
    // The REX prefix where one is needed: W for a 64-bit operand, R for a ModRM reg above 7, B for
    // a ModRM rm (or an opcode's register) above 7.
    void Rex(bool wide, int reg, int rm) {
        const int rex = (wide ? 8 : 0) | ((reg >> 3) << 2) | (rm >> 3);
        if (rex != 0) Byte(static_cast<std::uint8_t>(0x40 | rex));
    }
    // A 32-bit displacement at `at`, relative to the end of the instruction it ends.
    void Patch(std::size_t at, std::int64_t target) {
        const auto displacement = static_cast<std::int32_t>(target - static_cast<std::int64_t>(at + 4));
        for (int i = 0; i < 4; ++i)
            m_code[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(displacement) >> (8 * i));
    }
    void ModRm(int reg, Operand rm) {
        const int r = (reg & 7) << 3;
        switch (rm.kind) {
            case Operand::kRegister: Byte(static_cast<std::uint8_t>(0xC0 | r | (rm.index & 7))); break;
            case Operand::kFrame:  // [rsp + disp32]: rm 100 and a SIB byte of base rsp, no index
                Byte(static_cast<std::uint8_t>(0x84 | r));
                Byte(0x24);
                Int32(rm.index);
                break;
            case Operand::kPool:  // [rip + disp32]
                Byte(static_cast<std::uint8_t>(0x05 | r));
                m_poolReferences.push_back({m_code.size(), rm.index});
                Int32(0);
                break;
            case Operand::kValue: Byte(static_cast<std::uint8_t>(r | kRsi)); break;  // [rsi]
        }
    }
    // REX.W opcode ModRM: a 64-bit move between any general register and a frame slot.
    void Pointer(std::uint8_t opcode, int gpr, std::int32_t offset) {
        Rex(true, gpr, 0);
        Byte(opcode);
        ModRm(gpr, Frame(offset));
    }
    void StackPointer(int extension, std::int32_t bytes) {
        Rex(true, 0, kRsp);
        Byte(0x81);
        ModRm(extension, Register(kRsp));
        Int32(bytes);
    }
    // mov r32, imm32 (B8 + r)
    void MoveImmediate(int gpr, std::int32_t value) {
        Rex(false, 0, gpr);
        Byte(static_cast<std::uint8_t>(0xB8 + (gpr & 7)));
        Int32(value);
    }
    // call or jmp rel32 where the target is in reach; else mov rax, imm64 (REX.W B8 + r), then
    // call rax or jmp rax (FF /2, FF /4).
    void Branch(std::uint64_t address, std::uint8_t direct, int extension) {
        const auto within = [address](std::uint64_t from) {
            const std::int64_t distance = static_cast<std::int64_t>(address - from);
            return distance == static_cast<std::int32_t>(distance);
        };
        // The routine is far shorter than the 64 KiB kept in hand.
        constexpr std::uint64_t kMargin = 1 << 16;
        if (within(m_reach.low - kMargin) && within(m_reach.high + kMargin)) {
            Byte(direct);
            m_directBranches.push_back({m_code.size(), address});
            Int32(0);
            return;
        }
        Rex(true, 0, kRax);
        Byte(static_cast<std::uint8_t>(0xB8 + kRax));
        for (int i = 0; i < 8; ++i) Byte(static_cast<std::uint8_t>(address >> (8 * i)));
        Rex(false, 0, kRax);
        Byte(0xFF);
        ModRm(extension, Register(kRax));
    }

    struct PoolReference {
        std::size_t at;
        std::int32_t offset;
    };
    struct DirectBranch {
        std::size_t at;
        std::uint64_t address;
    };
    arena::Bounds m_reach;
    std::vector<std::uint8_t> m_code;
    std::vector<std::uint64_t> m_pool{0x7FFF'FFFF'FFFF'FFFF, 0x7FFF'FFFF'FFFF'FFFF, 0x8000'0000'0000'0000,
                                      0x8000'0000'0000'0000};
    std::vector<PoolReference> m_poolReferences;
    std::vector<DirectBranch> m_directBranches;
    std::vector<std::size_t> m_fallbackJumps;
};

// Turns a postfix list into a routine, position by position of the value stack.
class Generator {
public:
    // Null when the list has a word the routine does not cover, a constant that is not finite, too
    // deep a stack or a malformed order.
    // reach: the addresses the code may come to lie between; it is linked where it lies.
    static std::optional<Assembler> Generate(const std::vector<JElem>& postfix, JExpress::Entry fallback,
                                             arena::Bounds reach) {
        Generator generator(reach);
        if (!generator.Check(postfix)) return std::nullopt;
        generator.Emit(postfix, fallback);
        return std::move(generator.m_assembler);
    }

private:
    explicit Generator(arena::Bounds reach) : m_assembler(reach) {}

    // Where the value at a stack position is now: its register, or still where a leaf reads it,
    // or (below a call) in its frame slot.
    struct Value {
        enum Kind { kInRegister, kX, kY, kConstant, kSpilled } kind;
        std::int32_t constant = 0;  // pool offset of a constant
        // What is known of the value: |v| <= bound or v is NaN (infinity: nothing is known);
        // v >= 0 or NaN; whether it is x (0) or y (1) as passed; and whether it is raw: x or y
        // or made from them by words that cannot overflow, so infinite or NaN only where they
        // are, and then used by the next operation as in the evaluator (which checks nothing in
        // between).
        double bound = steps::kInfinity;
        bool nonNegative = false;
        int leaf = -1;
        bool raw = false;
    };

    bool Check(const std::vector<JElem>& postfix) {
        if (postfix.size() > kMostElements) return false;
        std::size_t depth = 0;
        for (const JElem& element : postfix) {
            if (element.Kind == ekNumber && !std::isfinite(element.Value)) return false;
            if (element.Kind == ekOperator) {
                const words::Word& word = words::Of(element.Index);
                if (word.native == Native::kNone) return false;
                m_hasCalls = m_hasCalls || word.native == Native::kCall;
                const auto arity = static_cast<std::size_t>(word.arity);
                if (depth < arity) return false;
                depth -= arity - 1;
            } else if (++depth > kStackRegisters) {
                return false;
            } else if (element.Kind == ekVariable) {
                m_reads[element.Index == 0 ? 0 : 1] = true;
            }
        }
        return depth == 1;
    }

    void Emit(const std::vector<JElem>& postfix, JExpress::Entry fallback) {
        Assembler& a = m_assembler;
        a.EndBranch();
        if (m_hasCalls) {
            a.SubtractFromStackPointer(kFrameBytes);
            // A variable the list does not read is not read after the fallback either.
            if (m_reads[0]) a.StoreScalar(Frame(kXSlot), 0);
            if (m_reads[1]) a.StoreScalar(Frame(kYSlot), 1);
            a.StorePointer(kExpressSlot, Assembler::kRdi);
            a.StorePointer(kValueSlot, Assembler::kRsi);
        }
        for (const JElem& element : postfix) {
            if (element.Kind == ekNumber)
                m_stack.push_back({Value::kConstant, a.Constant(element.Value), std::fabs(element.Value),
                                   element.Value >= 0.0});
            else if (element.Kind == ekVariable)
                m_stack.push_back({element.Index == 0 ? Value::kX : Value::kY, 0, steps::kInfinity, false,
                                   element.Index == 0 ? 0 : 1, true});
            else if (const words::Word& word = words::Of(element.Index); word.arity == 2)
                Binary(word.native);
            else
                Unary(word, element.Index);
        }
        // The root, when finite, is the value.
        const int root = InRegister(0);
        CheckFinite(Register(root));
        if (m_hasCalls) a.LoadPointer(Assembler::kRsi, kValueSlot);
        a.StoreScalar({Operand::kValue, 0}, root);
        if (m_hasCalls) a.AddToStackPointer(kFrameBytes);
        a.ReturnTrue();

        // Anything else: the evaluator's own entry, with the arguments as they came.
        a.PlaceFallback();
        if (m_hasCalls) {
            if (m_reads[0]) a.Copy(0, Frame(kXSlot));
            if (m_reads[1]) a.Copy(1, Frame(kYSlot));
            a.LoadPointer(Assembler::kRdi, kExpressSlot);
            a.LoadPointer(Assembler::kRsi, kValueSlot);
            a.AddToStackPointer(kFrameBytes);
        }
        a.JumpToAddress(reinterpret_cast<std::uint64_t>(fallback));
    }

    static int RegisterAt(std::size_t position) { return 2 + static_cast<int>(position); }

    // Where an instruction reads the value at a position, wherever it is.
    Operand Source(std::size_t position) const {
        const Value& value = m_stack[position];
        switch (value.kind) {
            case Value::kX: return m_leavesInFrame ? Frame(kXSlot) : Register(0);
            case Value::kY: return m_leavesInFrame ? Frame(kYSlot) : Register(1);
            case Value::kConstant: return Pool(value.constant);
            case Value::kSpilled: return Frame(SpillSlot(position));
            default: return Register(RegisterAt(position));
        }
    }
    static std::int32_t SpillSlot(std::size_t position) {
        return kSpillSlots + 8 * static_cast<std::int32_t>(position);
    }

    // The value at a position, brought into its register.
    int InRegister(std::size_t position) {
        const int reg = RegisterAt(position);
        if (m_stack[position].kind != Value::kInRegister) {
            m_assembler.Copy(reg, Source(position));
            m_stack[position].kind = Value::kInRegister;
        }
        return reg;
    }

    // Leaves the fast path unless the value is finite. |v| compared with infinity is equal for an
    // infinity and unordered for a NaN, and either sets ZF; ucomisd raises nothing for a quiet NaN,
    // so the check itself cannot trap.
    void CheckFinite(Operand value) {
        Assembler& a = m_assembler;
        a.Copy(kScratch, value);
        a.Sse(Assembler::kPacked, Assembler::kAnd, kScratch, Pool(kAbsMask));
        a.Sse(Assembler::kPacked, Assembler::kCompare, kScratch, Pool(a.Constant(steps::kInfinity)));
        a.JumpToFallbackIf(Assembler::kEqual);
    }
    // Falls back unless the value at a position compares with zero as the evaluator's domain check
    // wants it to (above, or above or equal).
    void CheckAboveZero(std::size_t position, Assembler::Condition leaveIf) {
        Assembler& a = m_assembler;
        int reg = kScratch;
        if (const Operand value = Source(position); value.kind == Operand::kRegister)
            reg = value.index;
        else
            a.Copy(kScratch, value);
        a.Sse(Assembler::kPacked, Assembler::kCompare, reg, Pool(a.Constant(0.0)));
        a.JumpToFallbackIf(leaveIf);
    }

    // A value the routine computed that may have become infinite by an overflow; the root is
    // checked anyway.
    bool Pending(std::size_t position) const {
        const Value& v = m_stack[position];
        return !v.raw && v.bound == steps::kInfinity;
    }
    bool KnownFinite(std::size_t position) const { return m_stack[position].bound <= kAnyFinite; }
    bool NonZeroConstant(std::size_t position) const {
        const Value& v = m_stack[position];
        return v.kind == Value::kConstant && v.bound > 0.0;
    }
    // Falls back unless a pending value is finite, where the operation about to use it could
    // turn its infinity into a NaN (raising invalid, which the evaluator would not have) or into
    // a finite value (hiding the overflow the evaluator would report).
    void Settle(std::size_t position, bool safe) {
        if (!Pending(position) || safe) return;
        CheckFinite(Source(position));
        m_stack[position].bound = kAnyFinite;
    }

    void Binary(Native word) {
        const std::size_t right = m_stack.size() - 1, left = right - 1;
        static constexpr std::uint8_t kOpcodes[] = {Assembler::kAdd, Assembler::kSub, Assembler::kMul,
                                                    Assembler::kDiv};
        const Value l = m_stack[left], r = m_stack[right];
        // inf - inf, inf * 0 and inf / inf are NaN; a finite value divided by an infinity is zero.
        switch (word) {
            case Native::kAdd: {
                const bool bothNonNegative = l.nonNegative && r.nonNegative;
                Settle(left, bothNonNegative || KnownFinite(right));
                Settle(right, bothNonNegative || KnownFinite(left));
                break;
            }
            case Native::kSubtract:
                Settle(left, KnownFinite(right));
                Settle(right, KnownFinite(left));
                break;
            case Native::kMultiply:
                Settle(left, NonZeroConstant(right));
                Settle(right, NonZeroConstant(left));
                break;
            default: Settle(left, NonZeroConstant(right)); Settle(right, false);
        }
        const double lb = m_stack[left].bound, rb = m_stack[right].bound;
        Value result{Value::kInRegister};
        switch (word) {
            case Native::kAdd:
            case Native::kSubtract:
                result.bound = Bounded(lb + rb);
                result.nonNegative = word == Native::kAdd && l.nonNegative && r.nonNegative;
                break;
            case Native::kMultiply:
                result.bound = Bounded(lb * rb);
                result.nonNegative = (l.nonNegative && r.nonNegative) || (l.leaf >= 0 && l.leaf == r.leaf);
                break;
            default: result.nonNegative = l.nonNegative && r.nonNegative;
        }
        const int reg = InRegister(left);
        m_assembler.Sse(Assembler::kScalar, kOpcodes[static_cast<int>(word) - static_cast<int>(Native::kAdd)],
                        reg, Source(right));
        m_stack.pop_back();
        m_stack[left] = result;
    }

    // Negation, abs, sqrt, ln, lg, sinh and cosh keep an infinity infinite (or fall back on it)
    // and sin, cos and tan fall back on it: their argument may be pending.
    void Unary(const words::Word& word, std::int32_t index) {
        Assembler& a = m_assembler;
        const std::size_t top = m_stack.size() - 1;
        const int reg = RegisterAt(top);
        const Value argument = m_stack[top];
        Value result{Value::kInRegister, 0, argument.bound, false, -1, argument.raw};
        switch (word.native) {
            case Native::kNegate:
                a.Sse(Assembler::kPacked, Assembler::kXor, InRegister(top), Pool(kSignMask));
                break;
            case Native::kAbs:
                a.Sse(Assembler::kPacked, Assembler::kAnd, InRegister(top), Pool(kAbsMask));
                result.nonNegative = true;
                break;
            case Native::kSqrt:
                CheckAboveZero(top, Assembler::kBelow);  // c < 0 fails
                a.Sse(Assembler::kScalar, Assembler::kSqrt, reg, Source(top));
                result.bound = Bounded(std::sqrt(argument.bound));
                result.nonNegative = true;
                break;
            default: {
                const words::Word& called = word;
                Settle(top, !called.turnsInfinityFinite);
                result.raw = argument.raw && !called.mayOverflow;
                result.bound = ResultBound(index, m_stack[top].bound);
                result.nonNegative = called.nonNegative;
                if (called.positiveArgument) CheckAboveZero(top, Assembler::kBelowOrEqual);  // c <= 0 fails
                for (std::size_t below = 0; below < top; ++below) {
                    if (m_stack[below].kind != Value::kInRegister) continue;
                    a.StoreScalar(Frame(SpillSlot(below)), RegisterAt(below));
                    m_stack[below].kind = Value::kSpilled;
                }
                a.Copy(0, Source(top));
                // From here on xmm0 holds the argument and then the call's result, and the call
                // may change every xmm register: x and y are read from the frame.
                m_leavesInFrame = true;
                if (called.periodic) {
                    a.Copy(kScratch, Register(0));
                    a.Sse(Assembler::kPacked, Assembler::kAnd, kScratch, Pool(kAbsMask));
                    a.Sse(Assembler::kPacked, Assembler::kCompare, kScratch,
                          Pool(a.Constant(steps::kTwoPow53)));
                    a.JumpToFallbackIf(Assembler::kAboveOrEqual);
                }
                a.CallAddress(reinterpret_cast<std::uint64_t>(called.library));
                if (called.fromHalfPi) {
                    a.Copy(reg, Pool(a.Constant(steps::kHalfPi)));
                    a.Sse(Assembler::kScalar, Assembler::kSub, reg, Register(0));
                } else {
                    a.Copy(reg, Register(0));
                }
            }
        }
        m_stack[top] = result;
    }

    Assembler m_assembler;
    std::vector<Value> m_stack;
    bool m_hasCalls = false;
    // x and y have left xmm0 and xmm1 (from the first call on); until then they are read there,
    // though a routine with calls has also stored them in its frame.
    bool m_leavesInFrame = false;
    bool m_reads[2] = {};  // x, y
};

// VEXTORIN_NO_NATIVE_CODE set in the environment keeps every program with the step-by-step
// evaluator (for its tests, and to tell a fault of the routines from one of the evaluator).
std::atomic<bool> g_enabled{std::getenv("VEXTORIN_NO_NATIVE_CODE") == nullptr};
bool Enabled() { return g_enabled.load(std::memory_order_relaxed); }

// Whether every floating-point trap is masked, in MXCSR (whose six mask bits include the denormal
// trap) and in the x87 control word: the routines compute where the evaluator might have stopped
// first, which only a trap could tell apart.
bool TrapsMasked() {
    constexpr unsigned kSseMasks = 0x1F80, kX87Masks = 0x3F;
    std::uint16_t x87 = 0;
    asm volatile("fnstcw %0" : "=m"(x87));
    return (_mm_getcsr() & kSseMasks) == kSseMasks && (x87 & kX87Masks) == kX87Masks;
}

}  // namespace

Code Compile(const std::vector<JElem>& postfix, JExpress::Entry fallback) {
    if (!Enabled() || !TrapsMasked()) return {};
    const std::optional<arena::Bounds> bounds = arena::Open();
    if (!bounds) return {};  // a system that allows no such code, for now or for good
    std::optional<Assembler> assembler = Generator::Generate(postfix, fallback, *bounds);
    if (!assembler) return {};
    std::optional<arena::Room> room = arena::Reserve(assembler->CodeBytes(), assembler->PoolBytes());
    if (!room) return {};  // the code memory is full: the evaluator runs this one
    const Assembled routine = assembler->Link(room->code, room->pool);
    if (!arena::Write(*room, routine.code, routine.pool)) return {};
    return {std::bit_cast<JExpress::Entry>(room->code), std::move(room->owner)};
}

Assembled Assemble(const std::vector<JElem>& postfix, JExpress::Entry fallback, std::uint64_t base,
                   std::uint64_t poolBase) {
    std::optional<Assembler> assembler = Generator::Generate(postfix, fallback, {base, base});
    if (!assembler) return {};
    return assembler->Link(base, poolBase);
}

void SetEnabled(bool enabled) { g_enabled.store(enabled, std::memory_order_relaxed); }

#else

Code Compile(const std::vector<JElem>&, JExpress::Entry) { return {}; }
Assembled Assemble(const std::vector<JElem>&, JExpress::Entry, std::uint64_t, std::uint64_t) { return {}; }
void SetEnabled(bool) {}

#endif

}  // namespace native
