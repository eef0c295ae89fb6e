// The evaluator's program: postfix elements lowered to instructions once, when compiled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/JExpress.h"

namespace program {

// Binary instructions come in four forms, by where the right operand comes from: the stack, the
// instruction's own constant, x or y. The last three replace a push followed by the operator.
inline constexpr std::uint8_t kFromStack = 0;
inline constexpr std::uint8_t kFromConstant = 1;
inline constexpr std::uint8_t kFromX = 2;
inline constexpr std::uint8_t kFromY = 3;

enum Code : std::uint8_t {
    kEnd,         // exactly one value is left: it is the result
    kFail,        // too few operands here, or not exactly one value at the end
    kPushConstant,
    kPushX,
    kPushY,
    kDiscard,     // an unmatched grouping mark consumes its operand and pushes nothing
    kNegate, kSin, kCos, kTan, kCot, kArcSin, kArcCos, kArcTan, kArcCot, kSec, kCsc, kExp, kAbs,
    kSinH, kCosH, kTanH, kFactorial, kLn, kLg, kSqrt, kRect, kSa,
    kAdd, kSubtract = kAdd + 4, kMultiply = kSubtract + 4, kDivide = kMultiply + 4,
    kExponent = kDivide + 4, kPow = kExponent + 4, kMod = kPow + 4,
};

/// Lowers a postfix list. The stack depth before each element is fixed by the list alone, so an
/// operator short of operands and a final depth other than one become kFail where they occur.
/// maxDepth receives the deepest stack the program reaches.
void Lower(const std::vector<JElem>& postfix, std::vector<Instruction>& code, std::size_t& maxDepth);

}  // namespace program
