// An x86-64 assembler for the machine code's routines: each instruction form they use, named as a
// disassembler lists it (addsd, movapd, ucomisd, mov, call …), with a constant pool addressed
// relative to the code and one label, the fallback, that conditional jumps go to. It knows nothing
// of postfix lists; the generator (NativeCode.cpp) decides what to emit. Internal to the engine;
// only where the machine code is made (x86-64 Linux).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/CodeArena.h"
#include "engine/NativeCode.h"

namespace native {

/// Where an instruction's memory or register operand is: an xmm register, a slot of the routine's
/// frame ([rsp + offset]), a constant of its pool ([rip + …]), or the value pointer ([rsi]).
struct Operand {
    enum Kind { kRegister, kFrame, kPool, kValue } kind;
    std::int32_t index;  // the register; the byte offset in the frame or the pool; unused for kValue
};
inline Operand Register(int index) { return {Operand::kRegister, index}; }
inline Operand Frame(std::int32_t offset) { return {Operand::kFrame, offset}; }
inline Operand Pool(std::int32_t offset) { return {Operand::kPool, offset}; }
inline constexpr Operand kValuePointer{Operand::kValue, 0};

/// The general registers the routines use, by their number in the encoding.
enum class Gpr : int { kRax = 0, kRsp = 4, kRsi = 6, kRdi = 7 };

/// The pool's first entries, 16-byte aligned for the packed operations: the mask that clears the
/// sign (abs) and the one that flips it (negation). The routine's constants follow.
inline constexpr std::int32_t kAbsMask = 0, kSignMask = 16, kFirstConstant = 32;

class Assembler {
public:
    /// reach: the addresses the code may come to lie between. A call or jump to an address within
    /// 2 GiB of all of them is direct, placed when Link is told where the code lies. elements: how
    /// many the list has, from which the buffers are sized once (a compile allocates little).
    Assembler(arena::Bounds reach, std::size_t elements) : m_reach(reach) {
        m_code.reserve(64 + 16 * elements);
        m_pool.reserve(m_pool.size() + elements);
        m_poolReferences.reserve(elements);
    }

    // Scalar double arithmetic: xmm(to) = xmm(to) op from.
    void Addsd(int to, Operand from) { Sse(kScalar, 0x58, to, from); }
    void Subsd(int to, Operand from) { Sse(kScalar, 0x5C, to, from); }
    void Mulsd(int to, Operand from) { Sse(kScalar, 0x59, to, from); }
    void Divsd(int to, Operand from) { Sse(kScalar, 0x5E, to, from); }
    void Sqrtsd(int to, Operand from) { Sse(kScalar, 0x51, to, from); }
    /// Bitwise on the whole register, with a register or a 16-byte-aligned pool entry.
    void Andpd(int to, Operand from) { Sse(kPacked, 0x54, to, from); }
    void Xorpd(int to, Operand from) { Sse(kPacked, 0x57, to, from); }
    /// Sets ZF for equal or unordered, CF for below or unordered; raises nothing for a quiet NaN.
    void Ucomisd(int left, Operand right) { Sse(kPacked, 0x2E, left, right); }
    /// movsd xmm, m64 (or xmm) and movsd m64, xmm.
    void Movsd(int to, Operand from) { Sse(kScalar, 0x10, to, from); }
    void Movsd(Operand to, int from) { Sse(kScalar, 0x11, from, to); }
    void Movapd(int to, int from) { Sse(kPacked, 0x28, to, Register(from)); }

    /// endbr64: the mark an indirect call or jump may land on where the processor checks them.
    void Endbr64();
    /// mov m64, r64 and mov r64, m64 (a frame slot).
    void Mov(Operand to, Gpr from) { Wide(0x89, from, to); }
    void Mov(Gpr to, Operand from) { Wide(0x8B, to, from); }
    /// mov r32, imm32
    void Mov(Gpr to, std::int32_t value);
    /// add r64, imm32 and sub r64, imm32
    void Add(Gpr to, std::int32_t value) { Immediate(0, to, value); }
    void Sub(Gpr to, std::int32_t value) { Immediate(5, to, value); }
    void Ret() { Byte(0xC3); }
    /// call or jmp to an absolute address: rel32 where it is within reach, else through rax.
    void Call(std::uint64_t address) { Branch(address, 0xE8, 2); }
    void Jmp(std::uint64_t address) { Branch(address, 0xE9, 4); }

    /// The conditions of jcc after ucomisd.
    enum Condition : std::uint8_t { kJb = 0x82, kJae = 0x83, kJe = 0x84, kJbe = 0x86 };
    /// jcc rel32 to the fallback, wherever PlaceFallback later puts it.
    void JumpToFallback(Condition condition);
    /// The fallback starts here.
    void PlaceFallback();

    /// The pool offset of a constant; equal constants share one.
    std::int32_t Constant(double value);
    double ConstantAt(std::int32_t offset) const;

    std::size_t CodeBytes() const { return m_code.size(); }
    std::size_t PoolBytes() const { return 8 * m_pool.size(); }

    /// The routine for where its code lies at base and its pool at poolBase.
    Assembled Link(std::uint64_t base, std::uint64_t poolBase);

private:
    static constexpr std::uint8_t kScalar = 0xF2, kPacked = 0x66;

    // prefix [REX] 0F opcode ModRM …, with reg in ModRM's reg field.
    void Sse(std::uint8_t prefix, std::uint8_t opcode, int reg, Operand rm);
    // REX.W opcode ModRM: a 64-bit move between a general register and memory.
    void Wide(std::uint8_t opcode, Gpr reg, Operand rm);
    // REX.W 81 /extension imm32
    void Immediate(int extension, Gpr reg, std::int32_t value);
    void Branch(std::uint64_t address, std::uint8_t direct, int extension);

    void Byte(std::uint8_t b) { m_code.push_back(b); }
    void Int32(std::int32_t v);
    void Rex(bool wide, int reg, int rm);
    void ModRm(int reg, Operand rm);
    void Patch(std::size_t at, std::int64_t target);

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

}  // namespace native
