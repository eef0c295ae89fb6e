// The encodings of the assembler's instruction forms.
#include "engine/Assembler.h"

#if defined(__x86_64__) && defined(__linux__)

#include <bit>

namespace native {

void Assembler::Endbr64() {
    for (const std::uint8_t b : {0xF3, 0x0F, 0x1E, 0xFA}) Byte(b);
}

void Assembler::Mov(Gpr to, std::int32_t value) {  // B8 + r, imm32
    const auto reg = static_cast<int>(to);
    Rex(false, 0, reg);
    Byte(static_cast<std::uint8_t>(0xB8 + (reg & 7)));
    Int32(value);
}

void Assembler::JumpToFallback(Condition condition) {
    Byte(0x0F);
    Byte(condition);
    m_fallbackJumps.push_back(m_code.size());
    Int32(0);
}

void Assembler::PlaceFallback() {
    for (const std::size_t at : m_fallbackJumps) Patch(at, static_cast<std::int64_t>(m_code.size()));
}

std::int32_t Assembler::Constant(double value) {
    const auto bits = std::bit_cast<std::uint64_t>(value);
    for (std::size_t i = kFirstConstant / 8; i < m_pool.size(); ++i)
        if (m_pool[i] == bits) return static_cast<std::int32_t>(8 * i);
    m_pool.push_back(bits);
    return static_cast<std::int32_t>(8 * (m_pool.size() - 1));
}

double Assembler::ConstantAt(std::int32_t offset) const { return std::bit_cast<double>(m_pool[offset / 8]); }

Assembled Assembler::Link(std::uint64_t base, std::uint64_t poolBase) {
    const auto pool = static_cast<std::int64_t>(poolBase - base);
    for (const auto& [at, offset] : m_poolReferences) Patch(at, pool + offset);
    for (const auto& [at, address] : m_directBranches) Patch(at, static_cast<std::int64_t>(address - base));
    return {std::move(m_code), std::move(m_pool)};
}

void Assembler::Sse(std::uint8_t prefix, std::uint8_t opcode, int reg, Operand rm) {
    Byte(prefix);
    Rex(false, reg, rm.kind == Operand::kRegister ? rm.index : 0);
    Byte(0x0F);
    Byte(opcode);
    ModRm(reg, rm);
}

void Assembler::Wide(std::uint8_t opcode, Gpr reg, Operand rm) {
    Rex(true, static_cast<int>(reg), 0);
    Byte(opcode);
    ModRm(static_cast<int>(reg), rm);
}

void Assembler::Immediate(int extension, Gpr reg, std::int32_t value) {
    Rex(true, 0, static_cast<int>(reg));
    Byte(0x81);
    ModRm(extension, Register(static_cast<int>(reg)));
    Int32(value);
}

// call or jmp rel32 where the target is in reach; else mov rax, imm64 (REX.W B8 + r), then call
// rax or jmp rax (FF /2, FF /4).
void Assembler::Branch(std::uint64_t address, std::uint8_t direct, int extension) {
    const auto within = [address](std::uint64_t from) {
        const auto distance = static_cast<std::int64_t>(address - from);
        return distance == static_cast<std::int32_t>(distance);
    };
    // A routine is far shorter than the 64 KiB kept in hand.
    constexpr std::uint64_t kMargin = 1 << 16;
    if (within(m_reach.low - kMargin) && within(m_reach.high + kMargin)) {
        Byte(direct);
        m_directBranches.push_back({m_code.size(), address});
        Int32(0);
        return;
    }
    constexpr int kRax = static_cast<int>(Gpr::kRax);
    Rex(true, 0, kRax);
    Byte(0xB8 + kRax);
    for (int i = 0; i < 8; ++i) Byte(static_cast<std::uint8_t>(address >> (8 * i)));
    Rex(false, 0, kRax);
    Byte(0xFF);
    ModRm(extension, Register(kRax));
}

void Assembler::Int32(std::int32_t v) {
    for (int i = 0; i < 4; ++i) Byte(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}

// The REX prefix where one is needed: W for a 64-bit operand, R for a ModRM reg above 7, B for a
// ModRM rm (or an opcode's register) above 7.
void Assembler::Rex(bool wide, int reg, int rm) {
    const int rex = (wide ? 8 : 0) | ((reg >> 3) << 2) | (rm >> 3);
    if (rex != 0) Byte(static_cast<std::uint8_t>(0x40 | rex));
}

void Assembler::ModRm(int reg, Operand rm) {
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
        case Operand::kValue:
            Byte(static_cast<std::uint8_t>(r | static_cast<int>(Gpr::kRsi)));
            break;  // [rsi]
    }
}

// A 32-bit displacement at `at`, relative to the end of the instruction it ends.
void Assembler::Patch(std::size_t at, std::int64_t target) {
    const auto displacement = static_cast<std::int32_t>(target - static_cast<std::int64_t>(at + 4));
    for (int i = 0; i < 4; ++i)
        m_code[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(displacement) >> (8 * i));
}

}  // namespace native

#endif
