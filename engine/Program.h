// The evaluator's program: postfix elements lowered to instructions once, when compiled.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/JExpress.h"

namespace program {

/// Frame slots a program may give its constants, after the two of x and y.
inline constexpr std::size_t kFrameConstants = 14;

/// How EvaluateExpression runs a program.
using Entry = JExpress::Entry;

/// A lowered program: its steps, the constants its tree steps read from the frame, the deepest
/// stack it reaches, and an entry of its own when the whole program is one fused step.
struct Lowered {
    std::vector<Instruction> code;
    std::vector<double> frameConstants;
    std::size_t maxDepth = 0;
    Entry whole = nullptr;
};

/// Lowers a postfix list. The stack depth before each element is fixed by the list alone, so an
/// operator short of operands and a final depth other than one become a failing step where they
/// occur.
void Lower(const std::vector<JElem>& postfix, Lowered& lowered);

}  // namespace program
